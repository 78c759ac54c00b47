#pragma once
// Text controls: CParamDisplay shows its value as text, CTextLabel a fixed text and CTextEdit
// an editable text whose typing field is a modal part (Providers.h). All draw with the
// toolkit's built-in font.

#include "platform/vstgui/CControl.h"

#include <string>

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    // The background (bitmap, else the back colour and a frame unless transparent or
    // kNoFrame), then the value as "%.2f" unless kNoTextStyle.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;

    virtual void setFont(CFont font) { fontId = font; }
    CFont getFont() const { return fontId; }
    virtual void setFontColor(const CColor& colour) { fontColor = colour; }
    const CColor& getFontColor() const { return fontColor; }
    virtual void setBackColor(const CColor& colour) { backColor = colour; }
    const CColor& getBackColor() const { return backColor; }
    virtual void setFrameColor(const CColor& colour) { frameColor = colour; }
    const CColor& getFrameColor() const { return frameColor; }
    virtual void setShadowColor(const CColor& colour) { shadowColor = colour; }
    virtual void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setStyle(int32_t s) { style = s; }
    int32_t getStyle() const { return style; }
    void setTransparency(bool state) override;
    void setTextTransparency(bool state) { bTextTransparencyEnabled = state; }
    bool getTextTransparency() const { return bTextTransparencyEnabled; }

protected:
    // Background and text as draw describes.
    void drawText(CDrawContext* context, const char* text, CBitmap* background = nullptr);

    CHoriTxtAlign horiTxtAlign = kCenterText;
    int32_t style;
    CFont fontId = kNormalFontSmall;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    bool bTextTransparencyEnabled = false;
};

class CTextLabel : public CParamDisplay {
public:
    // The text is copied.
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    // Copies the text (null: empty) and marks the label dirty.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text.c_str(); }

protected:
    std::string text;
};

class CTextEdit : public CParamDisplay {
public:
    static constexpr int32_t kTextSize = 256;  // the buffer: at most 255 characters

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);

    // While typing, the typing field (back colour, frame, text); else as CParamDisplay with
    // the text.
    void draw(CDrawContext* context) override;
    // The left button opens the typing field (the field becomes the frame's focus view); 3.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    // Opens the typing field with the text and runs it (the text edit provider) until it
    // closes; then the frame's focus moves away, which calls looseFocus.
    void takeFocus() override;
    // When the typing field was open: the typed text becomes the text, the field closes and
    // the listener given at construction (not getListener) hears valueChanged.
    void looseFocus() override;
    bool isTypeOf(const char* type) const override;

    // Copies at most 255 characters (null: empty) and marks the field dirty.
    virtual void setText(const char* text);
    // Copies the text with its terminating zero into a buffer of kTextSize bytes.
    virtual void getText(char* out) const;
    const char* getText() const { return text; }

    bool isTyping() const { return typing; }
    // Whether the typing field last closed with Return.
    bool wasReturnPressed() const { return bWasReturnPressed; }
    // The text in the typing field while it is open.
    const std::string& getTypedText() const { return typedText; }

protected:
    char text[kTextSize] = {};
    bool typing = false;
    bool closing = false;
    bool bWasReturnPressed = false;
    std::string typedText;
};
