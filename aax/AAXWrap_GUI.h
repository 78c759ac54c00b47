#pragma once
// The GUI object of one instance. It builds no editor of its own: it borrows the editor the effect
// made, opens it in the view container the host offers, tells the host the editor's size, passes
// on drawing, idle time and the host's control highlights, and answers the editor's frame when a
// click on a parameter control is first offered to the host.
//
// Two kinds of container open the editor: a native window (type 3, an X11 window id) and our
// offscreen container, which gets the frame's pixels after every paint and whose input comes back
// through this object's AAX_IOffscreenView side. Every call comes on the host's UI thread
// ([ui-thread]).

#include "core/EditorHost.h"
#include "platform/aax/AAXGUI.h"

class AAXWrap_Parameters;
class AEffEditor;
class CFrame;

class AAXWrap_GUI final : public AAX_CRefCounted<AAX_IEffectGUI>,
                          public AAX_IOffscreenView,
                          public iVSTFrameCallbackInterface {
public:
    // Create procedure 1: a new object, or null when it cannot be made.
    static AAX_IUnknown* Create();

    AAXWrap_GUI() = default;
    // Closes the editor (no container) and lets go of the instance.
    ~AAXWrap_GUI() override;

    // The effect-GUI and offscreen-view interfaces of one object.
    AAX_Result QueryInterface(AAX_IID iid, void** out) override;
    uint32_t AddRef() override { return AAX_CRefCounted<AAX_IEffectGUI>::AddRef(); }
    uint32_t Release() override { return AAX_CRefCounted<AAX_IEffectGUI>::Release(); }

    // ---- AAX_IEffectGUI ----
    // Binds to the instance: -20011 for null, -20004 when it offers no effect parameters of ours.
    // A second call lets go of the first instance first.
    AAX_Result Initialize(AAX_IUnknown* effectParameters) override;
    // Closes the editor and lets go of the instance and its editor.
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override;
    // Closes the editor in the old container (if any) and opens it in the new one; null only
    // closes. The editor's size is reported to the new container once it is open.
    AAX_Result SetViewContainer(AAX_IUnknown* container) override;
    // The editor's rectangle: 776 x 675, or 776 x 575 without its top panel. -20011 without an
    // argument, -20004 without an editor or a rectangle.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // Redraws the area now; an area that is not finite is ignored, the rest clamped to the frame.
    AAX_Result Draw(AAX_Rect* area) override;
    // The editor's idle (its 30 Hz work and the redraw of dirty views).
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated(AAX_CParamID identifier) override;
    // No custom labels: -20004.
    AAX_Result GetCustomLabel(AAX_CTypeID selector, AAX_CString* label) const override;
    // Outlines every control of the parameter in the host's colour (0 red, 1 blue, 2 green,
    // 3 yellow); an identifier the instance does not have changes nothing.
    AAX_Result SetControlHighlightInfo(AAX_CParamID identifier, bool highlighted,
                                       int32_t colour) override;

    // ---- AAX_IOffscreenView ----
    AAX_Result MouseDown(int32_t x, int32_t y, int32_t buttons) override;
    AAX_Result MouseMoved(int32_t x, int32_t y, int32_t buttons) override;
    AAX_Result MouseUp(int32_t x, int32_t y, int32_t buttons) override;
    AAX_Result Wheel(int32_t x, int32_t y, int32_t wheelDelta, int32_t buttons) override;
    AAX_Result KeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    AAX_Result KeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;

    // ---- As the editor frame's callback ----
    // Kind 0, a mouse-down on the control of tag index: 1 when the host takes the click (its
    // mouse-down or mouse-up handler answers success), with the secondary-button modifier when
    // the secondary button is held. Kind 1: the host adopts the editor's new size. Else 0.
    int32_t onFrameEvent(int32_t kind, int32_t index) override;

protected:
    void CreateEditorView();
    void OpenEditorInWindow(void* window);

private:
    EditorHostInterface* host() const;
    CFrame* liveFrame();
    // Hands the frame's pixels to an offscreen container when the frame painted since the last
    // hand-over, with the area that it painted (the whole frame when forced or resized).
    void deliverPixels(bool force = false);
    void reportSize();

    AEffEditor* editor_ = nullptr;                 // the effect's, borrowed
    CFrame* frame_ = nullptr;                      // while open in a container
    void* parentWindow_ = nullptr;                 // the native window the editor was opened in
    bool usesDesktop_ = false;                     // counted in the X11 desktop's users
    AAXWrap_Parameters* parameters_ = nullptr;     // one reference while initialised
    AAX_VViewContainer* viewContainer_ = nullptr;  // owned
    AAX_IOffscreenViewContainer* offscreen_ = nullptr;  // one reference while the container is ours
    int32_t deliveredPaints_ = -1;
    int32_t deliveredWidth_ = 0, deliveredHeight_ = 0;
};
