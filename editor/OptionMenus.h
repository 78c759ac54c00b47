#pragma once
// The product's choice controls, all toolkit option menus whose value is the index of the
// chosen entry and whose click opens the pop-up menu (with check marks at checked entries):
//
// SOptionMenu shows the chosen entry as a row of a bitmap strip (one row per entry, each as
// high as the view); a second column, when the strip has one, shows while the pop-up is open.
// SOptionMenuHover also shows it while the pointer is over the menu. A right-click sends the
// current value under the alternate tag instead of opening the pop-up, when there is one.
//
// CJSONMenu is bound to a node of a JSON tree (the presets folder scan builds a tree of them);
// CPresetMenu is the top of that tree and shows the current program's name in a name field
// that a right-click opens for renaming (the number before the name left out).
//
// nMenu writes the chosen entry's text with the bitmap font; dMenu adds a name field into
// which a value can be typed instead of chosen (a right-click opens it with the entry's text).
//
// A pop-up opened on a menu is one edit gesture of its tag: every choice is one undo step and
// one touch of the host parameter.

#include "editor/CEQText.h"
#include "editor/Hovered.h"
#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/nControl.h"
#include "platform/vstgui/COptionMenu.h"

#include <cJSON.h>

#include <cstdint>

using JsonNode = cJSON;

// Submenus below the top menu that a walk of a menu tree visits at most.
inline constexpr int32_t kMaxMenuDepth = 64;

class SOptionMenu : public COptionMenu {
public:
    // altTag: the tag a right-click sends; 0, or anything below 0, for none.
    SOptionMenu(int32_t tag, CControlListener* listener, CBitmap* bitmap, const CRect& size,
                int32_t altTag);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    int32_t getAltTag() const { return altTag_; }

protected:
    // The strip's row for the value and its column, the second while showSecond and when the
    // strip has one.
    void drawStrip(CDrawContext* context, bool showSecond);
    bool isPopupShown() const;

    int32_t altTag_;
};

class SOptionMenuHover : public Hovered<SOptionMenu> {
public:
    using Hovered<SOptionMenu>::Hovered;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
};

class CJSONMenu : public COptionMenu {
public:
    // node: borrowed; the tree must outlive the menu.
    CJSONMenu(CBitmap* bitmap, int32_t tag, CControlListener* listener, const CRect& size,
              JsonNode* node);

    bool isTypeOf(const char* type) const override;

    virtual JsonNode* getNode() const { return node_; }
    // Checks entry index alone (and makes it the current entry) in every menu of the tree below
    // this one that shows node; every other menu of the tree, and a menu showing node when
    // index is not one of its entries, has no checked and no current entry.
    virtual void selectNodeEntry(JsonNode* node, int32_t index);
    virtual void setNode(JsonNode* node) { node_ = node; }

private:
    JsonNode* node_;
};

class CPresetMenu : public CJSONMenu, public CHighlightControl {
public:
    CPresetMenu(int32_t tag, const CRect& size, CControlListener* listener, CDIB* font,
                CDIB* background);
    ~CPresetMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // -1: no entry is chosen, and the name field keeps its text.
    void setValue(float value) override;
    bool isTypeOf(const char* type) const override;

    // The name shown while no entry is chosen.
    virtual void setDisplayText(const char* text);
    CEQText& nameField() { return nameField_; }

private:
    CEQText nameField_;
};

class nMenu : public COptionMenu, public CHighlightControl {
public:
    nMenu(CControlListener* listener, const CRect& size, int32_t tag, CDIB* font, CDIB* background);
    nMenu(const nMenu&) = delete;
    nMenu& operator=(const nMenu&) = delete;

    void draw(CDrawContext* context) override;
    // The left or right button opens the pop-up as one edit gesture; 3.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* type) const override;

    virtual void setCentered(bool centered);
    bool isCentered() const { return centered_; }
    const CDIB* getDrawBuffer() const { return drawBuffer_; }

protected:
    // The current entry's title (the first entry's while none is current); empty without
    // entries.
    const char* shownTitle() const;

    BitmapFont font_;
    int32_t width_;
    int32_t height_;
    int32_t stride_ = 0;
    BitmapRef<CDIB> drawBuffer_;
    BitmapRef<CDIB> backgroundCopy_;
    bool centered_ = false;

private:
    void fitBuffers();
};

class dMenu : public nMenu {
public:
    // nameTag: the tag under which a typed text is reported; below 0 there is no typing and
    // the right button opens the pop-up.
    dMenu(int32_t tag, CControlListener* listener, CDIB* font, const CRect& size, CDIB* background,
          int32_t nameTag);
    ~dMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* type) const override;

    CEQText& nameField() { return nameField_; }
    bool isTypable() const { return typable_; }

private:
    CEQText nameField_;
    bool typable_;
};
