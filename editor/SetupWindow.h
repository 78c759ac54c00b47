#pragma once
// The preferences and credits page: one self-drawn control inside the draggable setup page.
// Along its top runs a strip of tabs, one per preferences page and a last "Credits" tab. A
// preferences tab shows a row per preference of its page, its name and a box per value; a click
// on a box stores that value in the process-wide preference store (written to the registry at
// once) and tells the listener (tag kGUIPrefsChange), which applies the preferences again. The
// credits tab shows the version line, the credits and a "Save" box that writes the state of all
// programs as the default bank, which later instances load when they are created.
//
// Geometry, from the control's width W and height H: the strip is s = H / 8 high and each tab
// W / tabs wide; rows start at s + 10, 24 apart, with 60 x 18 boxes at x 150, 220, 290 ...

#include "editor/toolkit/nControl.h"

#include <cstdint>
#include <vector>

class Plug;

// Tabs at most: the preferences pages that definitions may name, and "Credits".
inline constexpr int32_t kMaxSetupTabs = 8;

class SetupWindow : public nControl {
public:
    // effect: borrowed, the effect whose state "Save" writes.
    SetupWindow(CControlListener* listener, const CRect& size, Plug* effect);

    void draw(CDrawContext* context) override;
    // Left button: a tab of the strip, a value box of a row or the "Save" box; 1 (handled) for
    // any point, 2 without the left button.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    CView* newCopy() const override;

    // Shows tab n; -1 (or anything beyond the tabs) the last one, "Credits".
    virtual void setPage(int32_t n);

    int32_t getTabCount() const { return tabCount_; }
    int32_t getPage() const { return page_; }
    int32_t getRowsShown() const { return rowsShown_; }
    bool isSaved() const { return saved_; }
    // The last "Save" could not write the default bank file (said under the box).
    bool saveFailed() const { return saveFailed_; }
    // The title of tab i: "Preferences" (a number after it on further pages), the last "Credits".
    const char* tabTitle(int32_t i) const;

    // The "Save" box, relative to the control's top left (and the strip height).
    static constexpr int32_t kSaveLeft = 180;
    static constexpr int32_t kSaveRight = 240;
    static constexpr int32_t kSaveTop = 194;     // + s
    static constexpr int32_t kSaveBottom = 212;  // + s

private:
    int32_t stripHeight() const;
    bool onCredits() const { return page_ == tabCount_ - 1; }
    void drawLine(CDrawContext* context, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void drawCenteredText(CDrawContext* context, const CColor& colour, const char* text, int32_t cx,
                          int32_t y);
    void drawValueBox(CDrawContext* context, int32_t y, bool selected, int32_t x, const char* text);
    void saveDefaultBank();

    int32_t tabCount_ = 2;
    int32_t page_ = 0;
    int32_t rowsShown_ = 0;
    bool saved_ = false;
    bool saveFailed_ = false;
    Plug* effect_;
    std::vector<int32_t> rowDefinitions_;
};
