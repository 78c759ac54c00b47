#pragma once
// Option menus: a control whose value is the index of the chosen entry (0, 1, 2 ...,
// separators counted) and whose click opens a pop-up menu (the pop-up menu provider,
// Providers.h). Entries may hold submenus; the menu that holds the chosen entry takes the
// index as its value and tells its listener.

#include "platform/vstgui/CParamDisplay.h"

#include <string>
#include <vector>

class COptionMenu;

class CMenuItem : public CReferenceCounter {
public:
    enum Flags : int32_t {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    // The title is copied.
    explicit CMenuItem(const char* title, int32_t flags = kNoFlags);
    // Retains the submenu.
    CMenuItem(const char* title, COptionMenu* submenu);
    ~CMenuItem() override;
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;

    virtual void setTitle(const char* title);
    const char* getTitle() const { return title.c_str(); }
    // Retains the new submenu and releases the old one.
    virtual void setSubmenu(COptionMenu* submenu);
    COptionMenu* getSubmenu() const { return submenu; }
    virtual void setChecked(bool state);
    bool isChecked() const { return (flags & kChecked) != 0; }
    virtual void setEnabled(bool state);
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    virtual void setIsTitle(bool state);
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    int32_t getFlags() const { return flags; }

private:
    std::string title;
    int32_t flags;
    COptionMenu* submenu = nullptr;
};

class COptionMenu : public CParamDisplay {
public:
    // bgWhenClick: the bitmap drawn while the pop-up is open (may be null).
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    // Takes over the caller's reference; index -1 appends. Null for a null item.
    virtual CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    // A submenu entry (the menu retains the submenu); null for a menu that holds this one.
    virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    // A text entry (copied); the text "-" makes a separator.
    virtual CMenuItem* addEntry(const char* title, int32_t index = -1,
                                int32_t itemFlags = CMenuItem::kNoFlags);
    virtual CMenuItem* addSeparator(int32_t index = -1);
    virtual bool removeEntry(int32_t index);
    virtual bool removeAllEntry();
    // The entry with this index (separators counted), or null.
    virtual CMenuItem* getEntry(int32_t index) const;
    virtual CMenuItem* getCurrent() const { return getEntry(currentIndex); }
    // The current entry's index: with countSeparator as it stands, else not counting the
    // separators before it; -1 when there is none.
    virtual int32_t getCurrentIndex(bool countSeparator = false) const;
    // With countSeparator false the index skips separators.
    virtual bool setCurrent(int32_t index, bool countSeparator = true);
    int32_t getNbEntries() const { return static_cast<int32_t>(items.size()); }
    virtual bool checkEntry(int32_t index, bool state);
    // Checks this entry and unchecks every other; -1 unchecks all.
    virtual bool checkEntryAlone(int32_t index);
    virtual bool isCheckEntry(int32_t index) const;
    // After a choice: the chosen index and the menu that holds it.
    int32_t getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int32_t& index) const;
    int32_t getLastButton() const { return lastButton; }
    void setLastButton(int32_t buttons) { lastButton = buttons; }
    CBitmap* getBackgroundWhenClick() const { return bgWhenClick; }

    // Sets the current index and the value; an index outside the entries changes nothing.
    void setValue(float value) override;
    // The background (bgWhenClick while the pop-up is open), then the current entry's title.
    void draw(CDrawContext* context) override;
    // The left or right button opens the pop-up (the menu becomes the frame's focus view until
    // it closes); 3. The menu opens no edit gesture of its own: menus of tag 0 (the curve
    // editor's right-click menu) must not touch parameter 0.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    // Runs the pop-up. On a choice the holding menu's value becomes the index and its listener
    // (else this menu's) hears valueChanged. An edit gesture begun before the pop-up opened
    // (a subclass's beginEdit) ends when it closes; then the menu loses the focus.
    void takeFocus() override;
    void looseFocus() override;
    bool isTypeOf(const char* type) const override;
    // Whether a menu is this one or one of its submenus, at any depth.
    bool holdsMenu(const COptionMenu* menu) const;

protected:
    void rangeChanged();

    std::vector<CMenuItem*> items;
    int32_t currentIndex = -1;
    int32_t lastResult = -1;
    COptionMenu* lastMenu = nullptr;
    int32_t lastButton = 0;
    CBitmap* bgWhenClick = nullptr;
    bool popupOpen = false;
};
