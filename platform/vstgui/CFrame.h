#pragma once
// The frame: the top container of an editor window. It draws into an offscreen 32-bit
// top-down BGRA surface of its own size (bytes blue, green, red, alpha), which a host shows in
// a window or writes to PNG, and takes input as synthetic events through its dispatch
// operations, which do what a window's mouse, wheel and key messages do.

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CView.h"
#include "platform/vstgui/WindowSystem.h"

#include <memory>

#include <string>
#include <vector>

// What the frame asks of the editor that owns it.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    // A control's edit gesture of the parameter with this tag begins or ends.
    virtual void beginEdit(int32_t index) { (void)index; }
    virtual void endEdit(int32_t index) { (void)index; }
    // How knobs follow a drag (CKnobMode).
    virtual int32_t getKnobMode() const { return kCircularMode; }
};

// Virtual key numbers of VstKeyCode::virt that the toolkit looks at.
inline constexpr unsigned char kVKeyBack = 1;
inline constexpr unsigned char kVKeyTab = 2;
inline constexpr unsigned char kVKeyReturn = 4;
inline constexpr unsigned char kVKeyEscape = 6;
inline constexpr unsigned char kVKeyEnd = 9;
inline constexpr unsigned char kVKeyHome = 10;
inline constexpr unsigned char kVKeyLeft = 11;
inline constexpr unsigned char kVKeyRight = 13;
inline constexpr unsigned char kVKeyEnter = 19;
inline constexpr unsigned char kVKeyDelete = 22;

class CFrame : public CViewContainer {
public:
    // size: the frame's rectangle in the window (its left and top are taken as 0).
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    // Destroys every view of the frame.
    ~CFrame() override;

    // ---- Input, as the window delivers it (frame coordinates) ----
    // A mouse-down; a press answered 1 holds the capture until the button is up.
    CMouseEventResult dispatchMouseDown(const CPoint& where, int32_t buttons);
    // Pointer movement: enter and exit notifications, then the move to the view that holds
    // the capture (none without one).
    CMouseEventResult dispatchMouseMoved(const CPoint& where, int32_t buttons);
    CMouseEventResult dispatchMouseUp(const CPoint& where, int32_t buttons);
    // The pointer left the window: the view under it hears an exit.
    void dispatchMouseLeft(int32_t buttons);
    // A wheel message: wheelDelta in the window system's units (120 per notch); the distance
    // is wheelDelta / 120 in integer division, on the vertical axis.
    bool dispatchWheel(const CPoint& where, int32_t wheelDelta, int32_t buttons);
    // The same from a wheel message's wParam: the delta is its signed high word.
    bool dispatchWheelMessage(const CPoint& where, uint32_t wParam, int32_t buttons) {
        return dispatchWheel(where, static_cast<int16_t>(wParam >> 16), buttons);
    }
    int32_t dispatchKeyDown(VstKeyCode& keyCode) { return onKeyDown(keyCode); }
    int32_t dispatchKeyUp(VstKeyCode& keyCode) { return onKeyUp(keyCode); }
    // The button and modifier bits of the mouse and keyboard state right now (platform/win
    // key state, with the swapped-buttons setting).
    static int32_t getCurrentButtons();

    // ---- Drawing ----
    // Draws the dirty views (and areas scheduled for redrawing) into the surface. True when
    // something was drawn.
    virtual bool idle();
    // Redraws a rectangle (frame coordinates) now; while the frame draws, at the next idle.
    virtual void invalidate(const CRect& rect);
    void invalid() override { invalidate(size); }
    // Redraws a rectangle at the next idle.
    void scheduleRedraw(const CRect& rect);
    // With a null context the frame draws into its own surface.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    const CDrawSurface& getSurface() const { return surface; }
    // The surface as an RGB PNG file.
    bool writePng(const std::string& path) const;
    // How many times the frame has drawn into its surface.
    int32_t getPaintCount() const { return paintCount; }
    // The smallest rectangle holding every area drawn into the surface since the last call (the
    // whole surface after a new size), and forgets it; empty when nothing was drawn. A host that
    // copies the surface elsewhere copies only this.
    CRect takePaintedArea();
    // The window the frame is shown in (null while offscreen): made through the window system
    // when the frame was constructed with a system window.
    IFrameWindow* getFrameWindow() const { return pWindow.get(); }

    // ---- Frame state ----
    // A new size clears the surface and redraws everything at the next idle; a size beyond
    // the pixel limit of PngCodec.h is refused (false). A frame constructed that large has
    // no surface and draws nothing.
    virtual bool setSize(CCoord width, CCoord height);
    bool getSize(CRect* rect) const;
    bool getSize(CRect& rect) const { return getSize(&rect); }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The focus view: the old one is told looseFocus, then the new one takeFocus.
    void setFocusView(CView* view);
    CView* getFocusView() const { return pFocusView; }
    // A modal view takes every mouse, wheel and key event while set; it stays owned by its
    // container. False when another modal view is set.
    bool setModalView(CView* view);
    CView* getModalView() const { return pModalView; }
    CView* getMouseOverView() const { return pMouseOverView; }
    bool isTracking() const { return tracking; }
    VSTGUIEditorInterface* getEditor() const { return pEditor; }
    void* getSystemWindow() const { return pSystemWindow; }
    int32_t getKnobMode() const {
        return pEditor != nullptr ? pEditor->getKnobMode() : kCircularMode;
    }
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    // ---- The frame's own handling of events (overridable) ----
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    using CViewContainer::onWheel;
    // The modal view, else the direct child under the point; false while a view holds the
    // mouse capture.
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                 int32_t buttons) override;
    // The focus view, then the modal view.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    bool isTypeOf(const char* type) const override;

    // Called by a view that leaves the frame's tree.
    void viewRemoved(CView* view);

    // Every frame of the process that exists, in creation order (the editor frame windows a
    // wheel forwarder looks through). UI thread only.
    static const std::vector<CFrame*>& liveFrames();

private:
    void paint(const CRect& rect);
    // Paints an area at once, outside the idle's drawing.
    void paintNow(const CRect& rect);
    void updateMouseOver(const CPoint& where, int32_t buttons);
    void allocateSurface();

    void* pSystemWindow;
    VSTGUIEditorInterface* pEditor;
    CView* pFocusView = nullptr;
    CView* pModalView = nullptr;
    CView* pMouseOverView = nullptr;
    bool tracking = false;
    bool drawing = false;
    bool needsFullRedraw = true;
    int32_t paintCount = 0;
    CRect paintedArea;  // since the last takePaintedArea
    std::vector<CRect> scheduled;
    std::vector<uint8_t> surfaceMemory;
    CDrawSurface surface;
    std::unique_ptr<IFrameWindow> pWindow;  // last: it goes first, while the frame is whole
};
