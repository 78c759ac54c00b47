#pragma once
// The value text: a small field that shows one parameter's display text in the bitmap font.
// A vertical drag changes the value (400 pixels for the whole range, a tenth of that with the
// right button or Shift), the wheel steps it, Control or Alt with the left button resets it to
// the default, Shift+Control toggles the alternate display (cents for the pitch fields) and a
// double-click opens a typing field. The field composes each draw in a buffer of its own,
// starting from a copy of what its parents' backgrounds show under it.
//
// The same class is the floating value label of the sliders (boxed, shown only while the
// pointer is over the slider) and the name field of the preset and delay menus (plain text,
// typed into, never dragged; it has no editor and tells its listener what was typed).
//
// Typed entry is one edit gesture: it begins when the typing field opens and ends once when
// the field closes, whether the text was committed or not.

#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/nControl.h"
#include "platform/vstgui/CParamDisplay.h"

#include <cstdint>
#include <string>

class VGEditor;

// How the field draws its text.
enum CEQTextMode : int32_t {
    kTextPlain = 0,      // the whole text in the text colour
    kTextValueUnit = 1,  // the number in white, the unit after it in the unit colour
    kTextBoxed = 2,      // the number only, in white, in a one-pixel frame on a clear field
};

// Bits of CEQText::setDisplayFlags.
enum CEQTextDisplay : int32_t {
    kDisplayHiddenNow = 1 << 0,
    kDisplayAlwaysHidden = 1 << 1,
    kDisplayHoverOnly = 1 << 2,  // shown only while the pointer is over it
};

// Colours as Windows colour values (red in the low byte, then green, then blue).
inline constexpr uint32_t kTextWhite = 0xFFFFFF;
inline constexpr uint32_t kTextUnitColour = 0xA68557;  // red 87, green 133, blue 166
inline constexpr uint32_t kTextLightGrey = 0xC0C0C0;

// Pixels of drag for the whole range at normal speed.
inline constexpr float kTextDragPixels = 400.0f;

// Removes a leading program number ("003 - Lead" gives "Lead"): digits, optional spaces, a
// dash and one space after it. A text without such a prefix comes back unchanged, dashes
// inside a name included ("Side-chain Ducked Up").
std::string stripNumberPrefix(const std::string& text);

class CEQText : public CTextEdit, public CHighlightControl, public nControlMouse {
public:
    // font: the glyph strip (the control does not own it). editor: source of the display
    // texts and receiver of typed values, or null. notifyOnCommit: a committed text is also
    // reported to the listener.
    CEQText(const CRect& size, CControlListener* listener, int32_t tag, CDIB* font,
            VGEditor* editor, int32_t mode, bool notifyOnCommit);
    CEQText(const CEQText&) = delete;
    CEQText& operator=(const CEQText&) = delete;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons) override;
    using CTextEdit::onWheel;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    // Opens the typing field with the text; the entry's edit gesture begins here unless a
    // double-click began it.
    void takeFocus() override;
    // Closes the typing field: a text closed with Return is committed, anything else
    // restores the display text; either way a field with an editor then shows the value it
    // has, and the area the typing field covered is drawn again. The typed entry's edit
    // gesture ends here.
    void looseFocus() override;
    // Takes the size again (buffers follow a rectangle changed before attaching) and the
    // image under the field.
    bool attached(CView* parent) override;
    // Stores the value and fetches its display text from the editor.
    void setValue(float value) override;
    void setTag(int32_t tag) override;
    CControlListener* getListener() const override { return listener_; }
    void setListener(CControlListener* listener) override { listener_ = listener; }
    bool isTypeOf(const char* type) const override;

    // The default value as one edit; true.
    virtual bool resetToDefault();
    // Stores the flags (CEQTextDisplay) and marks the field dirty.
    virtual void setDisplayFlags(int32_t flags);
    int32_t getDisplayFlags() const { return displayFlags_; }
    bool isHidden() const {
        return (displayFlags_ & (kDisplayHiddenNow | kDisplayAlwaysHidden)) != 0;
    }
    // Whether the typing field is open.
    virtual bool isEditing() const { return isTyping(); }
    // Plain text in this colour from now on.
    virtual void setTextColor(uint32_t colour);
    // Shows a bitmap as the field's background, the field sitting dx, dy inside its old
    // rectangle on every side: the bitmap's pixels go to the background copy (what fits of
    // them), the rectangle shrinks and the buffers are read from (dx, dy). A missing bitmap
    // leaves the background as it is.
    virtual void setInsetBackground(CDIB* bitmap, int32_t dx, int32_t dy);

    void setNoteMode(bool on) { noteMode_ = on; }
    bool getNoteMode() const { return noteMode_; }
    void setLeftAlign(bool on) { leftAlign_ = on; }
    void setStripPrefix(bool on) { stripPrefix_ = on; }
    void setTruncateToFit(bool on) { truncateToFit_ = on; }
    // [ui-thread] The alternate display (cents for the shifts), as the "Pitch values in"
    // preference chooses; the text follows at the next value.
    void setAltDisplay(bool on) { altDisplay_ = on; }
    bool getAltDisplay() const { return altDisplay_; }
    int32_t getMode() const { return mode_; }
    uint32_t getTextColour() const { return textColour_; }
    const CDIB* getDrawBuffer() const { return drawBuffer_; }
    const BitmapFont& getBitmapFont() const { return font_; }

private:
    void composePlain();
    void composeValueUnit();
    void composeBoxed(const char* number, int32_t numberWidth);
    // Whether the composed field is drawn over what lies under it (the boxed label) rather
    // than copied with the image under it.
    bool drawsTransparent() const;
    // New blank buffers of the current size when the size has changed.
    void fitBuffers();
    void commitTypedText();
    // The display text of the current value from the editor.
    void refreshText(bool alternate);
    // The pixels of the field's rectangle are drawn again from its parents down.
    void redrawArea();

    VGEditor* editor_;
    BitmapFont font_;
    CControlListener* listener_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    BitmapRef<CDIB> drawBuffer_;
    BitmapRef<CDIB> backgroundCopy_;
    int32_t mode_;
    uint32_t textColour_ = kTextWhite;
    int32_t ownTag_;
    int32_t insetX_ = 0;
    int32_t insetY_ = 0;
    bool altDisplay_ = false;
    bool notifyOnCommit_;
    bool stripPrefix_ = false;
    bool truncateToFit_ = false;
    bool leftAlign_ = false;
    bool noteMode_ = false;
    int32_t lastY_ = 0;
    int32_t displayFlags_ = 0;
    // The typed entry's edit gesture is open, and the text before the field opened.
    bool typingEdit_ = false;
    std::string textBeforeTyping_;
};
