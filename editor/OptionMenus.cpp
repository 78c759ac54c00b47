#include "editor/OptionMenus.h"

#include "core/ParameterIds.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

bool sameName(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// Opens a menu's pop-up as one edit gesture of its tag: the toolkit's pop-up ends the gesture
// when it closes; should it not have run, the gesture is ended here.
CMouseEventResult openPopupAsOneEdit(COptionMenu& menu, int32_t buttons, bool redrawNow) {
    menu.setLastButton(buttons);
    if (!menu.getMouseEnabled() || !(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;
    menu.beginEdit();
    if (redrawNow) menu.invalid();
    if (CFrame* frame = menu.getFrame())
        frame->setFocusView(&menu);
    else
        menu.takeFocus();
    if (menu.isEditGestureOpen()) menu.endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace

// ---- SOptionMenu ----

SOptionMenu::SOptionMenu(int32_t tag, CControlListener* listener, CBitmap* bitmap,
                         const CRect& rect, int32_t altTag)
    : COptionMenu(rect, listener, tag, bitmap, bitmap, kCheckStyle),
      altTag_(altTag > 0 ? altTag : 0) {}

bool SOptionMenu::isPopupShown() const {
    const CFrame* frame = getFrame();
    return popupOpen || (frame != nullptr && frame->getFocusView() == this);
}

void SOptionMenu::drawStrip(CDrawContext* context, bool showSecond) {
    if (context == nullptr || pBackground == nullptr) return;
    CCoord x = showSecond ? size.width() : 0;
    if (x >= pBackground->getWidth()) x = 0;  // a strip of one column
    // The entry's row; an index that is no number, or one past the strip, draws from where the
    // strip ends (the bitmap draws only what it has).
    const double row = std::isfinite(value) && value > 0 ? static_cast<double>(value) : 0.0;
    const double y = std::min(std::floor(static_cast<double>(size.height()) * row),
                              static_cast<double>(pBackground->getHeight()));
    pBackground->draw(context, size, CPoint(x, static_cast<CCoord>(y)));
}

void SOptionMenu::draw(CDrawContext* context) {
    drawStrip(context, isPopupShown());
    setDirty(false);
}

CMouseEventResult SOptionMenu::onMouseDown(const CPoint&, int32_t buttons) {
    if ((buttons & kRButton) && altTag_ != 0) {
        const int32_t own = tag;
        tag = altTag_;
        if (CControlListener* l = getListener()) l->valueChanged(this);
        tag = own;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return openPopupAsOneEdit(*this, buttons, bgWhenClick != nullptr);
}

bool SOptionMenu::isTypeOf(const char* type) const {
    return sameName(type, "SOptionMenu") || COptionMenu::isTypeOf(type);
}

// ---- SOptionMenuHover ----

void SOptionMenuHover::draw(CDrawContext* context) {
    drawStrip(context, isPopupShown() || hovered_);
    setDirty(false);
}

bool SOptionMenuHover::isTypeOf(const char* type) const {
    return sameName(type, "SOptionMenuHover") || SOptionMenu::isTypeOf(type);
}

// ---- CJSONMenu ----

CJSONMenu::CJSONMenu(CBitmap* bitmap, int32_t tag, CControlListener* listener, const CRect& rect,
                     JsonNode* node)
    : COptionMenu(rect, listener, tag, bitmap, nullptr, kCheckStyle), node_(node) {}

// A walk of the menu tree without recursion, each menu visited once and no deeper than
// kMaxMenuDepth below this one.
void CJSONMenu::selectNodeEntry(JsonNode* node, int32_t index) {
    std::vector<std::pair<CJSONMenu*, int32_t>> pending{{this, 0}};
    std::unordered_set<const CJSONMenu*> visited;
    while (!pending.empty()) {
        const auto [menu, depth] = pending.back();
        pending.pop_back();
        if (!visited.insert(menu).second) continue;
        const bool shows = menu->node_ == node && index >= 0 && index < menu->getNbEntries();
        const int32_t checked = shows ? index : -1;
        menu->checkEntryAlone(checked);
        menu->currentIndex = checked;
        menu->setDirty(true);
        if (depth >= kMaxMenuDepth) continue;
        for (int32_t i = menu->getNbEntries() - 1; i >= 0; --i)
            if (auto* sub = dynamic_cast<CJSONMenu*>(menu->getEntry(i)->getSubmenu()))
                pending.emplace_back(sub, depth + 1);
    }
}

bool CJSONMenu::isTypeOf(const char* type) const {
    return sameName(type, "CJSONMenu") || COptionMenu::isTypeOf(type);
}

// ---- CPresetMenu ----

CPresetMenu::CPresetMenu(int32_t tag, const CRect& rect, CControlListener* listener, CDIB* font,
                         CDIB* background)
    : CJSONMenu(background, tag, listener, rect, nullptr),
      nameField_(rect, listener, kGUIPresetName, font, nullptr, kTextPlain, true) {
    nameField_.setTextColor(kTextLightGrey);
    nameField_.setStripPrefix(true);
    nameField_.setTruncateToFit(true);
}

CPresetMenu::~CPresetMenu() = default;

void CPresetMenu::draw(CDrawContext* context) {
    if (context != nullptr && pBackground != nullptr)
        pBackground->draw(context, size, CPoint(0, 0));
    if (value != -1.0f)
        if (const CMenuItem* current = getCurrent()) nameField_.setText(current->getTitle());
    nameField_.draw(context);
    drawHighlight(context, size.left, size.top, size.right, size.bottom);
    setDirty(false);
}

CMouseEventResult CPresetMenu::onMouseDown(const CPoint& where, int32_t buttons) {
    if (buttons & kRButton) return nameField_.onMouseDown(where, kDoubleClick);
    return CJSONMenu::onMouseDown(where, buttons);
}

void CPresetMenu::setValue(float v) {
    if (v == -1.0f) {
        value = -1.0f;
        currentIndex = -1;
        setDirty(true);
        return;
    }
    CJSONMenu::setValue(v);
}

void CPresetMenu::setDisplayText(const char* text) {
    nameField_.setText(text);
    setDirty(true);
}

bool CPresetMenu::attached(CView* parent) {
    CJSONMenu::attached(parent);
    nameField_.attached(parent);  // the field is never added to a container
    nameField_.setInsetBackground(dynamic_cast<CDIB*>(pBackground), 1, 1);
    return true;
}

bool CPresetMenu::removed(CView* parent) {
    if (nameField_.isAttached()) nameField_.removed(parent);
    return CJSONMenu::removed(parent);
}

bool CPresetMenu::isTypeOf(const char* type) const {
    return sameName(type, "CPresetMenu") || CJSONMenu::isTypeOf(type);
}

// ---- nMenu ----

nMenu::nMenu(CControlListener* listener, const CRect& rect, int32_t tag, CDIB* font,
             CDIB* background)
    : COptionMenu(rect, listener, tag, background, nullptr, kCheckStyle), font_(font),
      width_(rect.width()), height_(rect.height()) {
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
    // Until attached, the top left of the background; what fits of it.
    if (background != nullptr)
        copyDIBRect(0, 0, width_, height_, 0, 0, backgroundCopy_, background);
}

void nMenu::fitBuffers() {
    width_ = size.width();
    height_ = size.height();
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
}

const char* nMenu::shownTitle() const {
    const CMenuItem* item = getCurrent();
    if (item == nullptr && currentIndex < 0) item = getEntry(0);
    return item != nullptr ? item->getTitle() : "";
}

void nMenu::draw(CDrawContext* context) {
    copyDIBRect(0, 0, width_, height_, 0, 0, drawBuffer_, backgroundCopy_);
    const char* title = shownTitle();
    const std::string shown(title, std::min<size_t>(std::strlen(title), CTextEdit::kTextSize - 1));
    const int32_t textWidth = font_.measureString(shown.c_str());
    const int32_t x = centered_ ? static_cast<int32_t>((width_ - textWidth) * 0.5) : 0;
    const int32_t y = (height_ - 7) / 2;
    font_.drawString(kTextWhite, shown.c_str(), drawBuffer_->buffer(), x, y, 1.0f);
    if (context != nullptr) {
        drawBuffer_->draw(context, size, CPoint(0, 0));
        drawHighlight(context, size.left, size.top, size.right, size.bottom);
    }
    setDirty(false);
}

CMouseEventResult nMenu::onMouseDown(const CPoint&, int32_t buttons) {
    return openPopupAsOneEdit(*this, buttons, false);
}

bool nMenu::attached(CView* parent) {
    COptionMenu::attached(parent);
    fitBuffers();
    copyParentBackground(this, backgroundCopy_);
    return true;
}

void nMenu::setCentered(bool centered) {
    centered_ = centered;
    setDirty(true);
}

bool nMenu::isTypeOf(const char* type) const {
    return sameName(type, "nMenu") || COptionMenu::isTypeOf(type);
}

// ---- dMenu ----

dMenu::dMenu(int32_t tag, CControlListener* listener, CDIB* font, const CRect& rect,
             CDIB* background, int32_t nameTag)
    : nMenu(listener, rect, tag, font, background),
      nameField_(rect, listener, nameTag >= 0 ? nameTag : 0, font, nullptr, kTextPlain, true),
      typable_(nameTag >= 0) {}

dMenu::~dMenu() = default;

void dMenu::draw(CDrawContext* context) {
    if (nameField_.isEditing()) {
        nameField_.draw(context);
        setDirty(false);
        return;
    }
    nMenu::draw(context);
}

CMouseEventResult dMenu::onMouseDown(const CPoint& where, int32_t buttons) {
    if ((buttons & kRButton) && typable_) {
        if (const CMenuItem* current = getCurrent()) nameField_.setText(current->getTitle());
        return nameField_.onMouseDown(where, kDoubleClick);
    }
    return nMenu::onMouseDown(where, buttons);
}

bool dMenu::attached(CView* parent) {
    nMenu::attached(parent);
    nameField_.attached(parent);  // the field is never added to a container
    return true;
}

bool dMenu::removed(CView* parent) {
    if (nameField_.isAttached()) nameField_.removed(parent);
    return nMenu::removed(parent);
}

bool dMenu::isTypeOf(const char* type) const {
    return sameName(type, "dMenu") || nMenu::isTypeOf(type);
}
