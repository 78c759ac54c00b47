#include "platform/vstgui/COptionMenu.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/Providers.h"

#include <cmath>
#include <cstring>

// ---- CMenuItem ----

CMenuItem::CMenuItem(const char* t, int32_t f) : title(t != nullptr ? t : ""), flags(f) {}

CMenuItem::CMenuItem(const char* t, COptionMenu* menu)
    : title(t != nullptr ? t : ""), flags(kNoFlags) {
    setSubmenu(menu);
}

CMenuItem::~CMenuItem() { setSubmenu(nullptr); }

void CMenuItem::setTitle(const char* t) { title = t != nullptr ? t : ""; }

void CMenuItem::setSubmenu(COptionMenu* menu) {
    // The new menu is retained before the old one is released, so setting the same menu again
    // cannot destroy it.
    if (menu != nullptr) menu->remember();
    if (submenu != nullptr) submenu->forget();
    submenu = menu;
}

void CMenuItem::setChecked(bool state) { flags = state ? flags | kChecked : flags & ~kChecked; }
void CMenuItem::setEnabled(bool state) { flags = state ? flags & ~kDisabled : flags | kDisabled; }
void CMenuItem::setIsTitle(bool state) { flags = state ? flags | kTitle : flags & ~kTitle; }

// ---- COptionMenu ----

COptionMenu::COptionMenu(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                         CBitmap* whenClick, int32_t s)
    : CParamDisplay(rect, background, s), bgWhenClick(whenClick) {
    listener = l;
    tag = t;
    if (bgWhenClick != nullptr) bgWhenClick->remember();
    bWantsFocus = true;
    vmin = 0;
    vmax = 0;
}

COptionMenu::~COptionMenu() {
    removeAllEntry();
    if (bgWhenClick != nullptr) bgWhenClick->forget();
}

void COptionMenu::rangeChanged() {
    vmin = 0;
    // Five entries give a range of 0 to 4; an empty menu and one with a single entry both give 0
    // to 0.
    vmax = items.empty() ? 0.0f : static_cast<float>(items.size() - 1);
}

// The menu takes over the caller's reference: nothing is retained here, and removal calls forget.
// A negative index, or one at or past the end, appends.
CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index) {
    if (item == nullptr) return nullptr;
    if (index < 0 || index >= getNbEntries())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    rangeChanged();
    return item;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
    // A ring of menus would make the recursion in holdsMenu endless. The new item takes its own
    // reference to the submenu, so the caller keeps the one it had.
    if (submenu == nullptr || submenu->holdsMenu(this)) return nullptr;  // no menu inside itself
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t itemFlags) {
    // The title "-" makes a separator, and itemFlags is then ignored.
    if (title != nullptr && std::strcmp(title, "-") == 0) return addSeparator(index);
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator(int32_t index) {
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry(int32_t index) {
    if (index < 0 || index >= getNbEntries()) return false;
    CMenuItem* item = items[static_cast<size_t>(index)];
    items.erase(items.begin() + index);
    if (currentIndex >= getNbEntries()) currentIndex = -1;
    // The last choice may lie in a submenu that goes away with this item, so it is dropped before
    // forget.
    lastMenu = nullptr;
    rangeChanged();
    item->forget();
    return true;
}

bool COptionMenu::removeAllEntry() {
    std::vector<CMenuItem*> old;
    // The list is already empty when the items are released, so anything their destruction calls
    // finds a consistent menu.
    old.swap(items);
    currentIndex = -1;
    lastMenu = nullptr;
    rangeChanged();
    for (CMenuItem* item : old) item->forget();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return nullptr;
    return items[static_cast<size_t>(index)];
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const {
    if (currentIndex < 0 || currentIndex >= getNbEntries()) return -1;
    if (countSeparator) return currentIndex;
    // For the entries A, separator, B with B chosen, currentIndex is 2 and the result without
    // separators is 1.
    int32_t index = currentIndex;
    for (int32_t i = 0; i < currentIndex; ++i)
        if (items[static_cast<size_t>(i)]->isSeparator()) --index;
    return index;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
    int32_t at = index;
    if (!countSeparator) {
        at = -1;
        for (int32_t i = 0, n = 0; i < getNbEntries(); ++i) {
            if (items[static_cast<size_t>(i)]->isSeparator()) continue;
            // n counts only entries that are not separators. With A, separator, B, index 1 is
            // reached at position 2, and that full position is what currentIndex and value store.
            if (n++ == index) {
                at = i;
                break;
            }
        }
    }
    if (at < 0 || at >= getNbEntries()) return false;
    currentIndex = at;
    value = static_cast<float>(at);
    setDirty(true);
    return true;
}

bool COptionMenu::checkEntry(int32_t index, bool state) {
    CMenuItem* item = getEntry(index);
    if (item == nullptr || item->isSeparator()) return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index) {
    for (int32_t i = 0; i < getNbEntries(); ++i)
        items[static_cast<size_t>(i)]->setChecked(i == index);
    return index >= -1 && index < getNbEntries();
}

bool COptionMenu::isCheckEntry(int32_t index) const {
    const CMenuItem* item = getEntry(index);
    return item != nullptr && item->isChecked();
}

// holdsMenu only compares the pointer it is given and never follows it, so lastMenu can be tested
// even if that menu no longer exists.
COptionMenu* COptionMenu::getLastItemMenu(int32_t& index) const {
    // A submenu taken out of the tree since the choice is not reported.
    COptionMenu* menu = lastMenu != nullptr && holdsMenu(lastMenu) ? lastMenu : nullptr;
    index = menu != nullptr ? lastResult : -1;
    return menu;
}

void COptionMenu::setValue(float v) {
    // Values that are not finite or lie out of range leave the choice as it was. Otherwise the
    // fraction is cut off: 2.7 in a menu of four entries chooses 2.
    if (!std::isfinite(v) || v < 0.0f || v >= static_cast<float>(getNbEntries())) return;
    currentIndex = static_cast<int32_t>(v);
    value = static_cast<float>(currentIndex);
}

void COptionMenu::draw(CDrawContext* context) {
    CBitmap* bitmap = popupOpen && bgWhenClick != nullptr ? bgWhenClick : nullptr;
    const CMenuItem* current = getCurrent();
    drawText(context, current != nullptr ? current->getTitle() : nullptr, bitmap);
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(const CPoint&, int32_t buttons) {
    lastButton = buttons;
    if (!bMouseEnabled || !(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    else
        takeFocus();
    // The popup has already finished when setFocusView returns, so the menu needs no capture; with
    // this answer the frame does not start tracking.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::holdsMenu(const COptionMenu* menu) const {
    // A menu counts as holding itself, so an entry chosen in the top menu passes the same test as
    // one in a submenu.
    if (menu == this) return true;
    for (const CMenuItem* item : items)
        if (item->getSubmenu() != nullptr && item->getSubmenu()->holdsMenu(menu)) return true;
    return false;
}

void COptionMenu::takeFocus() {
    if (popupOpen) return;
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() != this) {
        frame->setFocusView(this);  // comes back here as the new focus view
        return;
    }
    remember();
    const bool endEditAfter = editing > 0;
    popupOpen = true;
    invalid();  // shows the look of the open menu
    COptionMenu* chosen = nullptr;
    int32_t index = -1;
    IPopupMenuProvider* provider = getPopupMenuProvider();
    const bool picked = provider != nullptr &&
                        provider->popup(*this, getFrameRect().getTopLeft(), chosen, index);
    popupOpen = false;
    lastResult = -1;
    lastMenu = nullptr;
    // Only an enabled, plain entry of this menu tree counts as a choice.
    if (picked && chosen != nullptr && holdsMenu(chosen)) {
        const CMenuItem* item = chosen->getEntry(index);
        if (item != nullptr && !item->isSeparator() && item->isEnabled() &&
            item->getSubmenu() == nullptr) {
            lastResult = index;
            lastMenu = chosen;
            chosen->remember();
            chosen->setValue(static_cast<float>(index));
            chosen->setDirty(true);
            CControlListener* target =
                    chosen->getListener() != nullptr ? chosen->getListener() : getListener();
            if (target != nullptr) target->valueChanged(chosen);
            chosen->forget();
        }
    }
    if (endEditAfter) endEdit();
    setDirty(true);
    invalid();
    frame = getFrame();  // the listener may have taken the menu out of its frame
    if (frame != nullptr && frame->getFocusView() == this) frame->setFocusView(nullptr);
    forget();
}

void COptionMenu::looseFocus() { setDirty(true); }

bool COptionMenu::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "COptionMenu") == 0) ||
           CParamDisplay::isTypeOf(type);
}
