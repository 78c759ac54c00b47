#pragma once
// The editor side of an instance: the GUI object the host creates through create procedure 1 and
// the view container in which the host offers it a native window.

#include <cstdint>

#include "platform/aax/AAXConstants.h"
#include "platform/aax/AAXTypes.h"
#include "platform/aax/AAXUnknown.h"

// The host's view: what kind of view it is, the native handle, and the host's share of mouse
// handling on parameter controls (a call answering AAX_SUCCESS means the host took the event).
class AAX_IViewContainer : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_ViewContainer;

    virtual int32_t GetType() = 0;  // AAX_EViewContainerType
    virtual void* GetPtr() = 0;
    virtual AAX_Result GetModifiers(uint32_t* modifiers) = 0;  // AAX_EModifiers bits
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID identifier, uint32_t modifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID identifier, uint32_t modifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID identifier, uint32_t modifiers) = 0;
};

// A view container without a window: when the editor painted, the GUI object hands it the
// frame's pixels, 32-bit top-down BGRA rows of stride bytes, valid during the call. Of them only
// the area `changed` (whole pixels) differs from what was handed over before: the container
// need copy no more. The first hand-over, and the first after a new size, changes the whole
// frame; when nothing was painted nothing is handed over.
class AAX_IOffscreenViewContainer : public AAX_IViewContainer {
public:
    static constexpr AAX_IID kIID = AAX_IID_OffscreenViewContainer;

    virtual void FramePainted(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                              const AAX_Rect& changed) = 0;
};

// Input to a GUI object opened in an offscreen container, in the editor's coordinates, with the
// toolkit's button and modifier bits (left 0x02, right 0x08, Shift 0x10, Control 0x20, Alt
// 0x40, double-click 0x400). Each call answers the editor's result (mouse: 0 not implemented,
// 1 handled, 2 not handled, 3 handled without further events; wheel and keys: 1 taken, 0 not)
// or AAX_ERROR_NULL_OBJECT when no editor is open. The pixels are handed over again when the
// event painted anything.
class AAX_IOffscreenView : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_OffscreenView;

    virtual AAX_Result MouseDown(int32_t x, int32_t y, int32_t buttons) = 0;
    virtual AAX_Result MouseMoved(int32_t x, int32_t y, int32_t buttons) = 0;
    virtual AAX_Result MouseUp(int32_t x, int32_t y, int32_t buttons) = 0;
    // wheelDelta: 120 per notch, positive away from the user.
    virtual AAX_Result Wheel(int32_t x, int32_t y, int32_t wheelDelta, int32_t buttons) = 0;
    // virtualKey: the toolkit's virtual key numbers (Return 4, Escape 6, ...), or 0 with a
    // character.
    virtual AAX_Result KeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) = 0;
    virtual AAX_Result KeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) = 0;
};

// What the host calls on a GUI object, in this order.
class AAX_IEffectGUI : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_EffectGUI;

    // Binds the GUI to the instance's effect-parameters object.
    virtual AAX_Result Initialize(AAX_IUnknown* effectParameters) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;
    // A view container to open the editor in, or null to close it.
    virtual AAX_Result SetViewContainer(AAX_IUnknown* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result Draw(AAX_Rect* area) = 0;
    // The host's periodic idle call on the UI thread.
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated(AAX_CParamID identifier) = 0;
    virtual AAX_Result GetCustomLabel(AAX_CTypeID selector, AAX_CString* label) const = 0;
    virtual AAX_Result SetControlHighlightInfo(AAX_CParamID identifier, bool highlighted,
                                               int32_t colour) = 0;
};

// A GUI object's own handle on the host's container: holds a reference to it while it lives.
// Every call on a wrapper whose object offers no view container answers AAX_ERROR_NULL_OBJECT
// (GetType: the null type, GetPtr: null).
class AAX_VViewContainer {
public:
    explicit AAX_VViewContainer(AAX_IUnknown* container);
    ~AAX_VViewContainer();
    AAX_VViewContainer(const AAX_VViewContainer&) = delete;
    AAX_VViewContainer& operator=(const AAX_VViewContainer&) = delete;

    bool IsValid() const { return mContainer != nullptr; }
    int32_t GetType();
    void* GetPtr();
    AAX_Result GetModifiers(uint32_t* modifiers);
    AAX_Result SetViewSize(const AAX_Point& size);
    AAX_Result HandleParameterMouseDown(AAX_CParamID identifier, uint32_t modifiers);
    AAX_Result HandleParameterMouseDrag(AAX_CParamID identifier, uint32_t modifiers);
    AAX_Result HandleParameterMouseUp(AAX_CParamID identifier, uint32_t modifiers);

private:
    AAX_IViewContainer* mContainer = nullptr;
};
