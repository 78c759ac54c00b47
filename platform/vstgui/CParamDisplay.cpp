#include "platform/vstgui/CParamDisplay.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/Providers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// A null first name matches nothing, so isTypeOf(nullptr) never reaches strcmp here.
bool sameName(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

// ---- CParamDisplay ----

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* background, int32_t s)
    : CControl(rect, nullptr, 0, background), style(s) {}

// Sets both flags, so a different setTextTransparency setting has to be made after this call.
void CParamDisplay::setTransparency(bool state) {
    bTextTransparencyEnabled = state;
    CControl::setTransparency(state);
}

// A bitmap passed in replaces the control's own for this call only. With neither bitmap the
// colours are used, and a transparent control then gets its text alone.
void CParamDisplay::drawText(CDrawContext* context, const char* string, CBitmap* background) {
    if (context == nullptr || (style & kNoDrawStyle)) return;
    CBitmap* bitmap = background != nullptr ? background : pBackground;
    if (bitmap != nullptr) {
        if (bTransparencyEnabled)
            bitmap->drawTransparent(context, size, backOffset);
        else
            bitmap->draw(context, size, backOffset);
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backColor);
        context->fillRect(size);
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setFrameColor(frameColor);
            context->setLineWidth(1);
            // The far corner is pulled in by one: a control from 10 to 60 has its right line at
            // 59, within the filled area.
            context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        }
    }
    if (!(style & kNoTextStyle) && string != nullptr) {
        context->setFont(fontId);
        // The shadow goes first, one unit right and down, so the real text covers it where they
        // overlap.
        if (style & kShadowText) {
            CRect shadow(size);
            shadow.offset(1, 1);
            context->setFontColor(shadowColor);
            context->drawString(string, shadow, false, horiTxtAlign);
        }
        context->setFontColor(fontColor);
        context->drawString(string, size, false, horiTxtAlign);
    }
}

void CParamDisplay::draw(CDrawContext* context) {
    char string[32] = {};
    // An infinite or NaN value leaves the string empty, so only the background appears. Otherwise
    // 0.5 becomes "0.50", with a dot in every locale.
    if (std::isfinite(value)) {
        // The last byte is kept out of the range so that the terminating zero written at
        // result.ptr always fits.
        auto result = std::to_chars(string, string + sizeof string - 1, static_cast<double>(value),
                                    std::chars_format::fixed, 2);
        *result.ptr = 0;
    }
    drawText(context, string);
    setDirty(false);
}

bool CParamDisplay::isTypeOf(const char* type) const {
    return sameName(type, "CParamDisplay") || CControl::isTypeOf(type);
}

// ---- CTextLabel ----

CTextLabel::CTextLabel(const CRect& rect, const char* txt, CBitmap* background, int32_t s)
    : CParamDisplay(rect, background, s) {
    if (txt != nullptr) text = txt;
}

void CTextLabel::setText(const char* txt) {
    text = txt != nullptr ? txt : "";
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context) {
    drawText(context, text.c_str());
    setDirty(false);
}

bool CTextLabel::isTypeOf(const char* type) const {
    return sameName(type, "CTextLabel") || CParamDisplay::isTypeOf(type);
}

// ---- CTextEdit ----

CTextEdit::CTextEdit(const CRect& rect, CControlListener* l, int32_t t, const char* txt,
                     CBitmap* background, int32_t s)
    : CParamDisplay(rect, background, s) {
    listener = l;
    tag = t;
    bWantsFocus = true;
    if (txt != nullptr) std::strncpy(text, txt, kTextSize - 1);
}

void CTextEdit::setText(const char* txt) {
    // Clearing all 256 bytes removes the rest of a longer old text and keeps the last byte zero,
    // which strncpy would not write for 255 characters or more.
    std::memset(text, 0, sizeof text);
    if (txt != nullptr) std::strncpy(text, txt, kTextSize - 1);
    setDirty(true);
}

void CTextEdit::getText(char* out) const {
    if (out != nullptr) std::memcpy(out, text, kTextSize);
}

void CTextEdit::draw(CDrawContext* context) {
    if (typing && context != nullptr) {
        context->setFillColor(backColor);
        context->fillRect(size);
        context->setFrameColor(frameColor);
        context->setLineWidth(1);
        context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        context->setFont(fontId);
        context->setFontColor(fontColor);
        CRect inner(size);
        inner.inset(2, 0);
        context->drawString(typedText.c_str(), inner, false, horiTxtAlign);
    } else {
        drawText(context, text);
    }
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(const CPoint&, int32_t buttons) {
    if (!bMouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    // The frame answers setFocusView by calling takeFocus; without a frame it is called directly.
    // Editing is over when either returns, so no later move or release is needed.
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    else
        takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    if (typing) return;
    CFrame* frame = getFrame();
    // When called from outside, the field first becomes the focus view, and the nested call does
    // the editing.
    if (frame != nullptr && frame->getFocusView() != this) {
        frame->setFocusView(this);  // comes back here as the new focus view
        return;
    }
    // Holds a reference while the provider and listener run, as either may cause the view to be
    // released. The matching forget comes last because it may destroy the view.
    remember();
    typing = true;
    bWasReturnPressed = false;
    typedText = text;
    invalid();  // shows the typing field
    // Without a provider the field closes at once with its text unchanged, and the listener is
    // still told.
    if (ITextEditProvider* provider = getTextEditProvider()) {
        std::string typed = typedText;
        bWasReturnPressed = provider->editText(*this, getFrameRect(), typed);
        typedText = typed.substr(0, kTextSize - 1);
    }
    // The field closes: focus moves away, which ends in looseFocus.
    frame = getFrame();
    // The frame was read again because the view may have been removed during editing; looseFocus
    // is then called directly.
    if (frame != nullptr && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
    forget();
}

void CTextEdit::looseFocus() {
    if (!typing || closing) return;
    closing = true;
    typing = false;
    setText(typedText.c_str());
    if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    // The listener given at construction; a subclass that keeps its own listener reports itself.
    if (listener != nullptr) listener->valueChanged(this);
    setDirty(true);
    closing = false;
}

bool CTextEdit::isTypeOf(const char* type) const {
    return sameName(type, "CTextEdit") || CParamDisplay::isTypeOf(type);
}
