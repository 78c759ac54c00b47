#include "editor/toolkit/VGEditor.h"

#include "editor/toolkit/nControl.h"
#include "platform/vst/AudioEffect.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

std::atomic<int32_t> editorInstanceCount{0};

// Shifts the index by one and wraps it into 0 to 4, negatives included: -1 and 4 both give entry
// 0, and -7 gives -6 % 5 + 5 = 4. The 64-bit sum keeps the largest int32_t from overflowing.
CColor highlightColourOf(int32_t colourIndex) {
    const int64_t entry = ((int64_t{colourIndex} + 1) % 5 + 5) % 5;
    return kHighlightColours[entry];
}

// ---- iControlWrapper ----

iControlWrapper::iControlWrapper(iControl* wrapped)
    : CControl(*wrapped->getViewRect(), nullptr, 0, nullptr), control(wrapped) {}

// ---- CGViewContainer ----

CGViewContainer::CGViewContainer(const CRect& rect, CFrame* frame, CBitmap* background, bool hide)
    : CViewContainer(rect, frame, background), hidden(hide) {
    // The visible flag has to be the opposite of hidden, so equality means the two disagree; only
    // then is a redraw requested.
    if (isVisible() == hidden) {
        setVisible(!hidden);
        setDirty(true);
    }
}

void CGViewContainer::setHidden(bool hide) {
    hidden = hide;
    setVisible(!hide);
    setDirty(true);
}

void CGViewContainer::draw(CDrawContext* context) {
    if (hidden) return;
    CViewContainer::draw(context);
}

void CGViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    if (hidden) return;
    CViewContainer::drawRect(context, updateRect);
}

CMouseEventResult CGViewContainer::onMouseDown(const CPoint& where, int32_t buttons) {
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseUp(const CPoint& where, int32_t buttons) {
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseMoved(const CPoint& where, int32_t buttons) {
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseMoved(where, buttons);
}

bool CGViewContainer::hitTest(const CPoint& where, int32_t) {
    return !hidden && where.isInside(mouseableArea);
}

bool CGViewContainer::onWheel(const CPoint& where, float distance, int32_t buttons) {
    return !hidden && onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                              int32_t buttons) {
    return !hidden && CViewContainer::onWheel(where, axis, distance, buttons);
}

bool CGViewContainer::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CGViewContainer") == 0) ||
           CViewContainer::isTypeOf(type);
}

// ---- nCGViewContainer ----

nCGViewContainer::nCGViewContainer(const CRect& rect, CFrame* frame, bool hide)
    : CGViewContainer(rect, frame, nullptr, hide) {
    backgroundDIB.reset(new CDIB(rect.width(), rect.height()));
    setBackground(backgroundDIB);
}

nCGViewContainer::~nCGViewContainer() {
    setBackground(nullptr);  // before the holder lets the bitmap go
}

// The image is taken before the container attaches its children, so that children added
// before the container joined its parent copy the filled image, not a blank one.
bool nCGViewContainer::attached(CView* parent) {
    copyParentBackground(this, backgroundDIB);
    CGViewContainer::attached(parent);
    return true;
}

// ---- CGFrame ----

CGFrame::CGFrame(const CRect& rect, void* systemWindow, VSTGUIEditorInterface* editor)
    : CFrame(rect, systemWindow, editor) {}

CMouseEventResult CGFrame::onMouseDown(const CPoint& where, int32_t buttons) {
    if (callback != nullptr) {
        // getTagAt leaves the tag alone when no control lies under the pointer, so -1 means
        // nothing was hit. A nonzero answer from the callback consumes the click before the
        // control sees it.
        int32_t tag = -1;
        callback->getTagAt(where.x, where.y, &tag);
        if (tag != -1 && callback->onFrameEvent(kFrameEventMouseDown, tag) != 0)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CFrame::onMouseDown(where, buttons);
}

namespace {

// The innermost view that holds the mouse capture below a container, or null.
CView* captureHolder(const CViewContainer* container) {
    CView* view = container->getMouseDownView();
    // isContainer is tested before the cast. A container that has passed the capture to no child
    // is itself the holder.
    while (view != nullptr && view->isContainer()) {
        CView* inner = static_cast<CViewContainer*>(view)->getMouseDownView();
        if (inner == nullptr) break;
        view = inner;
    }
    return view;
}

}  // namespace

bool CGFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) {
    CView* target = getModalView() != nullptr ? getModalView() : getViewAt(where, false);
    if (target == nullptr) return false;
    if (isTracking()) {
        // Only the control that holds the drag may take the wheel meanwhile.
        CView* dragged = captureHolder(this);
        // The deep search finds the innermost view under the pointer; if that is not the one being
        // dragged, the wheel is refused.
        if (dragged != nullptr && getViewAt(where, true) != dragged) return false;
    }
    return target->onWheel(target->frameToParent(where), axis, distance, buttons);
}

// ---- VGEditor ----

VGEditor::VGEditor(AudioEffect* owner) : AEffGUIEditor(owner) {
    uiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    editorInstanceCount.fetch_add(1);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 675;
    rect.right = 776;
}

VGEditor::~VGEditor() {
    if (frame_ != nullptr) VGEditor::close();
    clearControls();
    if (editorInstanceCount.fetch_sub(1) == 1) releaseBitmapCache();
}

bool VGEditor::openFromResource(void* parent, const char* resourceName) {
    if (frame_ != nullptr) VGEditor::close();
    uiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // A new view tree takes every value afresh; what other threads recorded before is dropped.
    for (std::atomic<uint64_t>& word : recordedTags_) word.store(0, std::memory_order_relaxed);
    systemWindow = parent;
    setKnobMode(kLinearMode);
    frame_ = new CGFrame(CRect(0, 0, rect.right, rect.bottom), parent, &frameEditor_);
    frame_->callback = this;
    loadUI(resourceName);
    return true;
}

void VGEditor::close() {
    if (frame_ != nullptr) {
        CGFrame* old = frame_;
        frame_ = nullptr;
        old->forget();
    }
    clearControls();
    AEffGUIEditor::close();
}

void VGEditor::idle() {
    if (inIdle_ || frame_ == nullptr) return;
    applyRecordedParameters();
    inIdle_ = true;
    frame_->idle();
    inIdle_ = false;
}

bool VGEditor::onKeyDown(VstKeyCode& keyCode) {
    if (keyCode.virt == kVKeyTab || frame_ == nullptr) return false;
    return frame_->onKeyDown(keyCode) > 0;
}

bool VGEditor::onKeyUp(VstKeyCode& keyCode) {
    if (keyCode.virt == kVKeyTab || frame_ == nullptr) return false;
    return frame_->onKeyUp(keyCode) > 0;
}

bool VGEditor::setKnobMode(VstInt32 mode) {
    knobMode_ = mode;
    return true;
}

bool VGEditor::onUiThread() const {
    return uiThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void VGEditor::setParameter(VstInt32 index, float value) {
    if (onUiThread()) {
        applyParameter(index, value);
        return;
    }
    if (index < 0 || index >= kRecordedTags) return;
    recordedValues_[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    recordedTags_[static_cast<size_t>(index) / 64].fetch_or(uint64_t{1} << (index % 64),
                                                            std::memory_order_release);
}

void VGEditor::applyRecordedParameters() {
    if (frame_ == nullptr) return;
    for (size_t word = 0; word < recordedTags_.size(); ++word) {
        uint64_t bits = recordedTags_[word].exchange(0, std::memory_order_acquire);
        while (bits != 0) {
            const int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            const int32_t index = static_cast<int32_t>(word * 64) + bit;
            applyParameter(index, recordedValues_[static_cast<size_t>(index)].load(
                                          std::memory_order_relaxed));
        }
    }
}

void VGEditor::applyParameter(int32_t index, float value) {
    if (frame_ == nullptr) return;
    for (int32_t i = findNextControl(index, -1); i >= 0; i = findNextControl(index, i)) {
        controls_[i]->setValue(value);
        controls_[i]->setDirty(true);
    }
}

void VGEditor::setHighlight(int32_t tag, bool on, int16_t colourIndex) {
    const CColor colour = highlightColourOf(colourIndex);
    if (on)
        highlights_[tag] = colourIndex;
    else
        highlights_.erase(tag);
    for (int32_t i = findNextControl(tag, -1); i >= 0; i = findNextControl(tag, i)) {
        auto* highlightable = dynamic_cast<CHighlightControl*>(controls_[i]);
        if (highlightable == nullptr) continue;
        highlightable->setHighlight(on, colour);
        controls_[i]->setDirty(true);
    }
}

void VGEditor::setInnerHighlight(int32_t tag, bool on, int32_t which) {
    const CColor colour = which % 2 == 0 ? kCyanCColor : kMagentaCColor;
    for (int32_t i = findNextControl(tag, -1); i >= 0; i = findNextControl(tag, i)) {
        auto* highlightable = dynamic_cast<CHighlightControl*>(controls_[i]);
        if (highlightable == nullptr) continue;
        highlightable->setInnerHighlight(on, colour);
        controls_[i]->setDirty(true);
    }
}

void VGEditor::reapplyHighlights() {
    const auto remembered = highlights_;
    for (const auto& [tag, index] : remembered)
        setHighlight(tag, true, static_cast<int16_t>(index));
}

void VGEditor::getParameterDisplay(int32_t index, char* text, bool) {
    if (text == nullptr) return;
    text[0] = 0;
    if (effect != nullptr) effect->getParameterDisplay(index, text);
}

float VGEditor::getParameter(int32_t index) {
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

void VGEditor::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (effect != nullptr) effect->getParameterName(index, text);
}

void VGEditor::getParameterLabel(int32_t index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (effect != nullptr) effect->getParameterLabel(index, text);
}

// Reads the leading number and ignores what follows: "0.5 dB" sets 0.5. Text without a number, or
// with one beyond the range of double such as "1e999", sets 0.
void VGEditor::setParameterFromText(int32_t index, const char* text, bool) {
    if (effect == nullptr || text == nullptr) return;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // "+-5" keeps its plus, which makes it fail to parse and count as 0 rather than -5.
    if (*p == '+' && p[1] != '-') ++p;
    const char* end = p + std::strlen(p);
    double number = 0;
    const auto [stop, error] = std::from_chars(p, end, number, std::chars_format::general);
    if (error == std::errc{} && !std::isfinite(number)) return;  // "inf" and "nan" are refused
    if (error != std::errc{}) number = 0;
    (void)stop;
    effect->setParameterAutomated(index, static_cast<float>(number));
}

void VGEditor::rebuildControlList() {
    clearControls();
    registerControls(frame_);
    reapplyHighlights();
}

void VGEditor::registerControls(iCGinterface* container) {
    if (container == nullptr) return;
    // Depth first in child-list order, without recursion: the pending siblings of each level
    // wait on the stack.
    std::vector<CCView*> pending{container->getChildList()};
    while (!pending.empty()) {
        CCView* node = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        pending.push_back(node->pNext);
        CView* view = node->pView;
        if (view == nullptr) continue;
        if (auto* control = dynamic_cast<CControl*>(view)) {
            controls_.push_back(control);
            controlTags_.push_back(control->getTag());
        }
        if (auto* driven = dynamic_cast<iControl*>(view)) {
            auto* wrapper = new iControlWrapper(driven);
            wrappers_.push_back(wrapper);
            controls_.push_back(wrapper);
            controlTags_.push_back(driven->getTag());
        }
        if (auto* inner = dynamic_cast<iCGinterface*>(view))
            pending.push_back(inner->getChildList());
    }
}

void VGEditor::clearControls() {
    for (iControlWrapper* wrapper : wrappers_) wrapper->forget();
    wrappers_.clear();
    controls_.clear();
    controlTags_.clear();
}

CControl* VGEditor::getControl(int32_t index) {
    if (frame_ == nullptr) return nullptr;
    if (index >= 0 && index < getControlCount()) return controls_[index];
    return dynamic_cast<CControl*>(frame_->getView(index));
}

int32_t VGEditor::getControlTag(int32_t index) {
    return index >= 0 && index < getControlCount() ? controlTags_[index] : -1;
}

int32_t VGEditor::findNextControl(int32_t tag, int32_t after) {
    const int32_t count = getControlCount();
    for (int32_t i = after < -1 ? 0 : after + 1; i < count; ++i)
        if (controlTags_[i] == tag) return i;
    return -1;
}

float VGEditor::getValueOfTag(int32_t tag) {
    const int32_t i = findNextControl(tag, -1);
    return i >= 0 ? controls_[i]->getValue() : -1.0f;
}

int32_t VGEditor::getControlCount() { return static_cast<int32_t>(controls_.size()); }

const char* VGEditor::findAttribute(const char* const* attributes, const char* name) {
    return name != nullptr ? xmlFindAttribute(attributes, name) : nullptr;
}

const char* VGEditor::getAttributeString(const char* const* attributes, const char* name) {
    return findAttribute(attributes, name);
}

const char* VGEditor::getNodeString(const XmlNode* node, const char* name) {
    return node != nullptr ? getAttributeString(node->attributes, name) : nullptr;
}

int32_t VGEditor::getAttributeInt(const char* const* attributes, const char* name) {
    const char* p = findAttribute(attributes, name);
    if (p == nullptr) return 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t{1} << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t VGEditor::getNodeInt(const XmlNode* node, const char* name) {
    return node != nullptr ? getAttributeInt(node->attributes, name) : 0;
}

bool VGEditor::getAttributeBool(const char* const* attributes, const char* name) {
    const char* value = findAttribute(attributes, name);
    if (value == nullptr) return false;
    if (strcasecmp(value, "true") == 0) return true;
    if (strcasecmp(value, "false") == 0) return false;
    // Other text is read as a number: "1" is true, while "yes" reads as 0 and is false.
    return getAttributeInt(attributes, name) != 0;
}

bool VGEditor::getNodeBool(const XmlNode* node, const char* name) {
    return node != nullptr && getAttributeBool(node->attributes, name);
}

CDIB* VGEditor::getAttributeBitmap2(const char* const* attributes, const char* name) {
    return getAttributeBitmap(attributes, name);
}

CDIB* VGEditor::getAttributeBitmap(const char* const* attributes, const char* name) {
    const int32_t id = getAttributeInt(attributes, name);
    // Id 0 stands for no bitmap, so a missing or non-numeric attribute gives null without a cache
    // lookup.
    return id == 0 ? nullptr : getCachedBitmap(id);
}

void VGEditor::valueChanged(CControl* control) {
    if (control != nullptr && effect != nullptr)
        effect->setParameterAutomated(control->getTag(), control->getValue());
}

void VGEditor::getTagAt(int32_t x, int32_t y, int32_t* tag) {
    if (frame_ == nullptr || tag == nullptr) return;
    if (auto* control = dynamic_cast<CControl*>(frame_->getViewAt(CPoint(x, y), true)))
        *tag = control->getTag();
}

int32_t VGEditor::onFrameEvent(int32_t kind, int32_t tag) {
    // Without a callback the answer is 0, which lets CGFrame::onMouseDown go on with its normal
    // handling.
    return frameCallback != nullptr ? frameCallback->onFrameEvent(kind, tag) : 0;
}
