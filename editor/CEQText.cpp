#include "editor/CEQText.h"

#include "editor/toolkit/Rasterizer.h"
#include "editor/toolkit/VGEditor.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number a text starts with (after white space and an optional sign), read the same way
// in every locale; 0 when it starts with none or the number is not finite.
double leadingNumber(const char* text) {
    if (text == nullptr) return 0;
    while (isSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double number = 0;
    const auto [stop, error] =
            std::from_chars(text, text + std::strlen(text), number, std::chars_format::fixed);
    (void)stop;
    if (error != std::errc{} || !std::isfinite(number)) return 0;
    return negative ? -number : number;
}

// The whole number a text starts with, as "%d" reads it, kept within a range that leaves
// room for the conversion to cents; false when the text starts with no digits.
bool leadingWholeNumber(const char* text, int64_t& out) {
    constexpr int64_t kLimit = 20000000;
    if (text == nullptr) return false;
    while (isSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (*text < '0' || *text > '9') return false;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min(value * 10 + (*text - '0'), kLimit);
    out = negative ? -value : value;
    return true;
}

// Characters of the number at the start of a value text.
bool isNumeric(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

}  // namespace

std::string stripNumberPrefix(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return text;  // no number first
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || text[i] != '-') return text;
    ++i;
    if (i < text.size() && text[i] == ' ') ++i;
    return text.substr(i);
}

CEQText::CEQText(const CRect& rect, CControlListener* listener, int32_t tag, CDIB* font,
                 VGEditor* editor, int32_t mode, bool notifyOnCommit)
    : CTextEdit(rect, nullptr, tag, nullptr, nullptr, 0), editor_(editor), font_(font),
      listener_(listener), width_(rect.width()), height_(rect.height()), mode_(mode), ownTag_(tag),
      notifyOnCommit_(notifyOnCommit) {
    // Between a number and its unit a space is only the letter spacing wide.
    if (mode_ != kTextPlain) font_.spaceWidth = 0;
    if (editor_ != nullptr) refreshText(false);
    setDirty(true);
    // The typing field's look.
    setFont(kNormalFontSmall);
    setHoriAlign(kCenterText);
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
}

void CEQText::refreshText(bool alternate) {
    char display[kTextSize] = {};
    editor_->getParameterDisplay(ownTag_, display, alternate);
    display[kTextSize - 1] = 0;
    CTextEdit::setText(display);
}

void CEQText::fitBuffers() {
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
}

void CEQText::redrawArea() { setDirty(true); }

void CEQText::setValue(float v) {
    value = v;
    if (editor_ == nullptr) return;
    refreshText(altDisplay_ || noteMode_);
    if (noteMode_) {
        // The display text is in cents: whole semitones, always signed. A division, so that
        // a half semitone (-50 cents) lies exactly on the boundary and rounds up.
        const double semitones = std::floor(leadingNumber(text) / 100.0 + 0.5);
        const auto whole = static_cast<int32_t>(std::clamp(semitones, -1e9, 1e9));
        char note[32];
        std::snprintf(note, sizeof note, "%+d", whole);
        CTextEdit::setText(note);
    }
}

void CEQText::setTag(int32_t t) {
    CTextEdit::setTag(t);
    ownTag_ = t;
}

void CEQText::setDisplayFlags(int32_t flags) {
    displayFlags_ = flags;
    setDirty(true);
}

void CEQText::setTextColor(uint32_t colour) {
    textColour_ = colour;
    mode_ = kTextPlain;
}

void CEQText::setInsetBackground(CDIB* bitmap, int32_t dx, int32_t dy) {
    dx = std::max(dx, 0);
    dy = std::max(dy, 0);
    // Only what lies inside both the bitmap and the background copy is taken.
    if (bitmap != nullptr)
        copyDIBRect(0, 0, bitmap->getWidth(), bitmap->getHeight(), 0, 0, backgroundCopy_, bitmap);
    // The insets apply to the rectangle the field had before any inset.
    CRect inner(size);
    inner.inset(-insetX_, -insetY_);
    inner.inset(dx, dy);
    insetX_ = dx;
    insetY_ = dy;
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    CTextEdit::setViewSize(inner, false);
    CTextEdit::setMouseableArea(inner);
}

void CEQText::composePlain() {
    std::string shown(text, std::min<size_t>(std::strlen(text), kTextSize - 1));
    int32_t textWidth = font_.measureString(shown.c_str());
    while (truncateToFit_ && textWidth > width_ && !shown.empty()) {
        shown.pop_back();
        textWidth = font_.measureString(shown.c_str());
    }
    const int32_t x = leftAlign_ ? 0 : (width_ - textWidth) / 2;
    const int32_t y = (height_ - 7) / 2;
    font_.drawString(textColour_, shown.c_str(), drawBuffer_->buffer(), x, y, 1.0f);
}

void CEQText::composeValueUnit() {
    const size_t length = std::strlen(text);
    size_t split = 0;
    while (split < length && isNumeric(text[split])) ++split;
    const std::string number(text, split);
    const std::string unit(text + split, length - split);
    const int32_t numberWidth = font_.measureString(number.c_str());
    const PixelBuffer buffer = drawBuffer_->buffer();
    const int32_t y = (height_ - 7) / 2;
    if (mode_ == kTextBoxed) {
        composeBoxed(number.c_str(), numberWidth);
        return;
    }
    const int32_t unitWidth = font_.measureString(unit.c_str());
    const int32_t x = leftAlign_ ? 0 : (width_ - numberWidth - unitWidth) / 2;
    font_.drawString(kTextWhite, number.c_str(), buffer, x, y, 1.0f);
    font_.drawString(kTextUnitColour, unit.c_str(), buffer, x + numberWidth, y, 1.0f);
}

// The number in white and the one-pixel frame on a transparent field, kept premultiplied by
// alpha so that what lies under the field shows through it: the white text drawn on the
// all-zero field is its own coverage, and the frame is opaque.
void CEQText::composeBoxed(const char* number, int32_t numberWidth) {
    const PixelBuffer buffer = drawBuffer_->buffer();
    if (!buffer.valid()) return;
    for (int32_t row = 0; row < buffer.height; ++row)
        std::memset(buffer.at(0, row), 0, static_cast<size_t>(buffer.width) * 4);
    const int32_t x = leftAlign_ ? 0 : (width_ - numberWidth) / 2;
    font_.drawString(kTextWhite, number, buffer, x, (height_ - 7) / 2, 1.0f);
    for (int32_t row = 0; row < buffer.height; ++row) {
        uint8_t* p = buffer.at(0, row);
        for (int32_t column = 0; column < buffer.width; ++column, p += 4)
            p[3] = std::max({p[0], p[1], p[2]});
    }
    drawLine(buffer, 0, 0, width_ - 1, 0);
    drawLine(buffer, 0, height_ - 1, width_ - 1, height_ - 1);
    drawLine(buffer, 0, 0, 0, height_ - 1);
    drawLine(buffer, width_ - 1, 0, width_ - 1, height_ - 1);
    for (int32_t column = 0; column < buffer.width; ++column) {
        buffer.at(column, 0)[3] = 255;
        buffer.at(column, buffer.height - 1)[3] = 255;
    }
    for (int32_t row = 0; row < buffer.height; ++row) {
        buffer.at(0, row)[3] = 255;
        buffer.at(buffer.width - 1, row)[3] = 255;
    }
}

bool CEQText::drawsTransparent() const { return mode_ == kTextBoxed && !altDisplay_ && !noteMode_; }

void CEQText::draw(CDrawContext* context) {
    if (isTyping()) {
        CTextEdit::draw(context);
        return;
    }
    copyDIBRect(0, 0, width_, height_, 0, 0, drawBuffer_, backgroundCopy_);
    if (!isHidden()) {
        if (mode_ == kTextPlain || altDisplay_ || noteMode_)
            composePlain();
        else
            composeValueUnit();
        if (context != nullptr) {
            const CPoint from(insetX_, insetY_);
            if (const PixelBuffer b = drawBuffer_->buffer(); drawsTransparent())
                context->drawBitmapPixels(b.pixels, b.width, b.height, b.stride, size, from,
                                          CBlitMode::kPremultipliedOver);
            else
                drawBuffer_->draw(context, size, from);
            drawHighlight(context, size.left, size.top, size.right, size.bottom);
        }
    }
    setDirty(false);
}

CMouseEventResult CEQText::onMouseDown(const CPoint& where, int32_t buttons) {
    if (isHidden()) return kMouseEventNotHandled;
    if ((buttons & kLButton) && (buttons & kShift) && (buttons & kControl)) {
        altDisplay_ = !altDisplay_;
        CEQText::setValue(value);  // fetches the other display text
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & (kControl | kAlt))) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    if ((buttons & kDoubleClick) && (frame == nullptr || frame->getFocusView() != this) &&
        !isTyping()) {
        beginEdit();
        typingEdit_ = true;
        if (editor_ != nullptr && !noteMode_) refreshText(altDisplay_);
        textBeforeTyping_ = text;
        if (stripPrefix_ && !noteMode_) CTextEdit::setText(stripNumberPrefix(text).c_str());
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;
    lastY_ = where.y;
    beginEdit();
    showPointer(false, true);
    onMouseEntered(where, buttons);
    if (buttons & (kRButton | kShift)) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CEQText::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (!(buttons & (kLButton | kRButton))) return kMouseEventHandled;
    const int32_t dy = where.y - lastY_;
    lastY_ = where.y;
    const float factor = (buttons & (kRButton | kShift)) ? 0.1f : 1.0f;
    value -= factor * (static_cast<float>(dy) / kTextDragPixels);
    bounceValue();
    if (isDirty() && listener_ != nullptr) listener_->valueChanged(this);
    CEQText::setValue(value);
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseUp(const CPoint& where, int32_t buttons) {
    onMouseExited(where, buttons);
    endEdit();
    showPointer(true, true);
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseEntered(const CPoint&, int32_t) {
    if ((displayFlags_ & kDisplayHoverOnly) && (displayFlags_ & kDisplayHiddenNow)) {
        displayFlags_ &= ~kDisplayHiddenNow;
        redrawArea();
    }
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseExited(const CPoint&, int32_t buttons) {
    if ((displayFlags_ & kDisplayHoverOnly) && buttons == 0 &&
        !(displayFlags_ & kDisplayHiddenNow)) {
        displayFlags_ |= kDisplayHiddenNow;
        redrawArea();  // what lies under it shows again
    }
    return kMouseEventHandled;
}

bool CEQText::onWheel(const CPoint& where, float distance, int32_t buttons) {
    if (!bMouseEnabled || isHidden() || !where.isInside(size)) return false;
    const float speed = (buttons & kShift) ? 0.1f : 1.0f;
    value += wheelInc * distance * speed * 0.01f;
    bounceValue();
    if (isDirty() && listener_ != nullptr) {
        beginEdit();
        listener_->valueChanged(this);
        endEdit();
    }
    return true;
}

// However the typing field comes to open, its entry is one edit gesture.
void CEQText::takeFocus() {
    if (!isTyping() && !typingEdit_) {
        beginEdit();
        typingEdit_ = true;
        textBeforeTyping_ = text;
    }
    CTextEdit::takeFocus();
    if (typingEdit_ && !isTyping()) {  // the field did not open, or has closed without us
        typingEdit_ = false;
        endEdit();
    }
}

void CEQText::looseFocus() {
    showPointer(true, true);
    if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);  // comes back here
        return;
    }
    const bool wasTyping = isTyping();
    CTextEdit::looseFocus();
    if (wasTyping && wasReturnPressed()) {
        commitTypedText();
    } else {
        // Nothing is sent; the field shows what it showed before.
        if (wasTyping && editor_ == nullptr) CTextEdit::setText(textBeforeTyping_.c_str());
        CEQText::setValue(value);
    }
    setDirty(true);
    // The typing field's box goes at once, also where nothing else redraws: a refused or
    // cancelled entry changes no value, and a menu's own field is not a view of the tree.
    if (wasTyping) invalid();
    if (typingEdit_) {
        typingEdit_ = false;
        endEdit();
    }
}

// A typed text closed with Return. In note mode the text must start with a whole number of
// semitones, else nothing is sent. A field with an editor then shows the display text of the
// value it has, so that a refused text does not stay in it.
void CEQText::commitTypedText() {
    bool refused = false;
    if (noteMode_) {
        int64_t semitones = 0;
        refused = !leadingWholeNumber(text, semitones);
        if (!refused) {
            char cents[32];
            std::snprintf(cents, sizeof cents, "%lld", static_cast<long long>(semitones * 100));
            CTextEdit::setText(cents);
        }
    }
    if (!refused) {
        if (editor_ != nullptr) {
            editor_->setParameterFromText(ownTag_, text, altDisplay_ || noteMode_);
            value = editor_->getParameter(ownTag_);
        }
        if (notifyOnCommit_ && listener_ != nullptr) listener_->valueChanged(this);
    }
    if (editor_ != nullptr) CEQText::setValue(value);
}

bool CEQText::resetToDefault() {
    beginEdit();
    CEQText::setValue(getDefaultValue());
    if (isDirty() && listener_ != nullptr) listener_->valueChanged(this);
    endEdit();
    return true;
}

bool CEQText::attached(CView* parent) {
    CTextEdit::attached(parent);
    // The buffers cover the rectangle before any inset.
    width_ = size.width() + 2 * insetX_;
    height_ = size.height() + 2 * insetY_;
    fitBuffers();
    copyParentBackground(this, backgroundCopy_);
    return true;
}

bool CEQText::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CEQText") == 0) || CTextEdit::isTypeOf(type);
}
