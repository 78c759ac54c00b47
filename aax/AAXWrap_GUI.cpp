#include "aax/AAXWrap_GUI.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "aax/AAXWrap_Parameters.h"
#include "dsp/Plug.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/CFrame.h"
#include "platform/win/KeyState.h"
#include "platform/x11/WindowSystem.h"

namespace {

// GUI objects that opened the editor in a native window: the X11 desktop is installed while
// there is one (a window-less host never opens a connection).
int desktopUsers = 0;

}  // namespace

AAX_IUnknown* AAXWrap_GUI::Create() {
    return static_cast<AAX_IEffectGUI*>(new (std::nothrow) AAXWrap_GUI());
}

AAXWrap_GUI::~AAXWrap_GUI() {
    SetViewContainer(nullptr);
    if (parameters_ != nullptr) parameters_->Release();
    if (usesDesktop_ && --desktopUsers == 0) x11::uninstallWindowSystem();
}

AAX_Result AAXWrap_GUI::QueryInterface(AAX_IID iid, void** out) {
    if (out != nullptr && iid == AAX_IOffscreenView::kIID) {
        *out = static_cast<AAX_IOffscreenView*>(this);
        AddRef();
        return AAX_SUCCESS;
    }
    return AAX_CRefCounted<AAX_IEffectGUI>::QueryInterface(iid, out);
}

EditorHostInterface* AAXWrap_GUI::host() const {
    return dynamic_cast<EditorHostInterface*>(editor_);
}

CFrame* AAXWrap_GUI::liveFrame() {
    // The editor rebuilds its frame at every open; follow it while the editor stays open here.
    if (frame_ != nullptr)
        if (EditorHostInterface* h = host()) frame_ = h->getHostFrame();
    return frame_;
}

AAX_Result AAXWrap_GUI::Initialize(AAX_IUnknown* effectParameters) {
    if (effectParameters == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    // A second binding replaces the first: the editor is closed in its container and the old
    // instance let go before the new one is taken.
    if (parameters_ != nullptr) Uninitialize();
    void* found = nullptr;
    if (effectParameters->QueryInterface(AAX_IEffectParameters::kIID, &found) != AAX_SUCCESS ||
        found == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    auto* parameters =
            dynamic_cast<AAXWrap_Parameters*>(static_cast<AAX_IEffectParameters*>(found));
    if (parameters == nullptr) {
        static_cast<AAX_IEffectParameters*>(found)->Release();
        return AAX_ERROR_NULL_OBJECT;
    }
    parameters_ = parameters;
    editor_ = parameters_->getEffect() != nullptr ? parameters_->getEffect()->getEditor() : nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::Uninitialize() {
    SetViewContainer(nullptr);
    if (parameters_ != nullptr) parameters_->Release();
    parameters_ = nullptr;
    // The editor belongs to that instance's effect: nothing may open it without the instance.
    editor_ = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::NotificationReceived(AAX_CTypeID, const void*, uint32_t) {
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::SetViewContainer(AAX_IUnknown* container) {
    if (viewContainer_ != nullptr) {
        delete viewContainer_;
        viewContainer_ = nullptr;
        if (offscreen_ != nullptr) offscreen_->Release();
        offscreen_ = nullptr;
        if (editor_ != nullptr) {
            if (EditorHostInterface* h = host()) h->setFrameCallback(nullptr);
            editor_->close();
        }
        frame_ = nullptr;
        parentWindow_ = nullptr;
    }
    if (container == nullptr) return AAX_SUCCESS;
    viewContainer_ = new (std::nothrow) AAX_VViewContainer(container);
    if (viewContainer_ == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (viewContainer_->GetType() == AAX_eViewContainer_Type_Offscreen) {
        void* found = nullptr;
        if (container->QueryInterface(AAX_IOffscreenViewContainer::kIID, &found) == AAX_SUCCESS)
            offscreen_ = static_cast<AAX_IOffscreenViewContainer*>(found);
    }
    deliveredPaints_ = -1;
    CreateEditorView();
    return AAX_SUCCESS;
}

void AAXWrap_GUI::CreateEditorView() {
    switch (viewContainer_->GetType()) {
        case AAX_eViewContainer_Type_NativeWindow:
            OpenEditorInWindow(viewContainer_->GetPtr());
            break;
        case AAX_eViewContainer_Type_Offscreen:
            // No window: the frame draws into its own surface and the pixels go to the container.
            if (offscreen_ != nullptr) OpenEditorInWindow(nullptr);
            break;
        default: break;  // no other kind of view opens the editor
    }
}

void AAXWrap_GUI::OpenEditorInWindow(void* window) {
    parentWindow_ = window;
    if (editor_ == nullptr || parameters_ == nullptr) return;
    if (window != nullptr && !usesDesktop_) {
        // The frame opens its child window of the host's through the installed window system.
        usesDesktop_ = true;
        if (desktopUsers++ == 0) x11::installWindowSystem();
    }
    if (EditorHostInterface* h = host()) h->setFrameCallback(this);
    editor_->open(window);
    EditorHostInterface* h = host();
    frame_ = h != nullptr ? h->getHostFrame() : nullptr;
    // The size the editor reported while opening reached no frame yet: report it now.
    reportSize();
    deliverPixels(true);
}

void AAXWrap_GUI::reportSize() {
    if (viewContainer_ == nullptr) return;
    AAX_Point size;
    if (GetViewSize(&size) == AAX_SUCCESS) viewContainer_->SetViewSize(size);
}

AAX_Result AAXWrap_GUI::GetViewSize(AAX_Point* size) const {
    if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    ERect* rect = nullptr;
    if (editor_ == nullptr || !editor_->getRect(&rect) || rect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    size->horz = static_cast<float>(rect->right - rect->left);
    size->vert = static_cast<float>(rect->bottom - rect->top);
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::Draw(AAX_Rect* area) {
    if (liveFrame() == nullptr || area == nullptr) return AAX_SUCCESS;
    const double values[4] = {area->left, area->top, area->width, area->height};
    for (double v : values)
        if (!std::isfinite(v)) return AAX_SUCCESS;
    CRect bounds;
    frame_->getSize(bounds);
    // Edges truncated toward zero, then kept inside the frame.
    const auto edge = [](double v, CCoord low, CCoord high) {
        return static_cast<CCoord>(
                std::clamp(std::trunc(v), static_cast<double>(low), static_cast<double>(high)));
    };
    const double left = area->left, top = area->top;
    const CRect r(edge(left, bounds.left, bounds.right), edge(top, bounds.top, bounds.bottom),
                  edge(left + area->width, bounds.left, bounds.right),
                  edge(top + area->height, bounds.top, bounds.bottom));
    if (r.right > r.left && r.bottom > r.top) frame_->drawRect(nullptr, r);
    deliverPixels();
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::TimerWakeup() {
    if (editor_ != nullptr) editor_->idle();
    deliverPixels();
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::ParameterUpdated(AAX_CParamID) { return AAX_SUCCESS; }

AAX_Result AAXWrap_GUI::GetCustomLabel(AAX_CTypeID, AAX_CString*) const {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAXWrap_GUI::SetControlHighlightInfo(AAX_CParamID identifier, bool highlighted,
                                                int32_t colour) {
    if (parameters_ == nullptr) return AAX_SUCCESS;
    int32_t index = -1;
    if (parameters_->GetParameterIndex(identifier, &index) != AAX_SUCCESS || index < 0)
        return AAX_SUCCESS;
    if (EditorHostInterface* h = host()) {
        h->setHighlight(index, highlighted,
                        static_cast<int16_t>(std::clamp(colour, -32768, 32767)));
        deliverPixels();
    }
    return AAX_SUCCESS;
}

int32_t AAXWrap_GUI::onFrameEvent(int32_t kind, int32_t index) {
    if (editor_ == nullptr || frame_ == nullptr || parameters_ == nullptr ||
        viewContainer_ == nullptr)
        return 0;
    if (kind == kFrameEventMouseDown) {
        uint32_t modifiers = AAX_eModifiers_None;
        uint32_t hostModifiers = 0;
        if (viewContainer_->GetModifiers(&hostModifiers) == AAX_SUCCESS) {
            const int button = win::GetSystemMetrics(win::SM_SWAPBUTTON) != 0 ? win::VK_LBUTTON
                                                                              : win::VK_RBUTTON;
            if ((win::GetAsyncKeyState(button) & 0x8000) != 0)
                modifiers |= AAX_eModifiers_SecondaryButton;
        }
        if (index < 0) return 0;
        AAX_CString identifier;
        if (parameters_->GetParameterIDFromIndex(index, &identifier) != AAX_SUCCESS) return 0;
        if (viewContainer_->HandleParameterMouseDown(identifier.Get(), modifiers) == AAX_SUCCESS)
            return 1;
        if (viewContainer_->HandleParameterMouseUp(identifier.Get(), modifiers) == AAX_SUCCESS)
            return 1;
        return 0;
    }
    if (kind == kFrameEventSizeChanged) {
        reportSize();
        return 0;
    }
    return 0;
}

void AAXWrap_GUI::deliverPixels(bool force) {
    if (offscreen_ == nullptr || liveFrame() == nullptr) return;
    if (!force && frame_->getPaintCount() == deliveredPaints_) return;
    deliveredPaints_ = frame_->getPaintCount();
    const CDrawSurface& surface = frame_->getSurface();
    CRect painted = frame_->takePaintedArea();
    if (force || surface.width != deliveredWidth_ || surface.height != deliveredHeight_)
        painted = CRect(0, 0, surface.width, surface.height);
    painted.bound(CRect(0, 0, surface.width, surface.height));
    if (painted.isEmpty()) return;  // nothing of the surface was drawn
    deliveredWidth_ = surface.width;
    deliveredHeight_ = surface.height;
    AAX_Rect changed;
    changed.left = static_cast<float>(painted.left);
    changed.top = static_cast<float>(painted.top);
    changed.width = static_cast<float>(painted.width());
    changed.height = static_cast<float>(painted.height());
    offscreen_->FramePainted(surface.pixels, surface.width, surface.height, surface.stride,
                             changed);
}

// ------------------------------------------------------------------------- offscreen input

namespace {

// The module's own key state follows the buttons and modifiers of the event while it is
// dispatched, so that what the editor asks of the key state (the secondary button of a click
// offered to the host, Shift during a drag) agrees with the event.
void holdKeys(int32_t buttons) {
    win::HeadlessKeyState& keys = win::headlessKeyState();
    const bool swapped = keys.buttonsSwapped();
    keys.setKeyDown(swapped ? win::VK_RBUTTON : win::VK_LBUTTON, (buttons & kLButton) != 0);
    keys.setKeyDown(swapped ? win::VK_LBUTTON : win::VK_RBUTTON, (buttons & kRButton) != 0);
    keys.setKeyDown(win::VK_SHIFT, (buttons & kShift) != 0);
    keys.setKeyDown(win::VK_CONTROL, (buttons & kControl) != 0);
    keys.setKeyDown(win::VK_MENU, (buttons & kAlt) != 0);
}

// A key event as the editor takes it: the virtual key and the modifiers held within a byte.
VstKeyCode keyCodeOf(int32_t character, int32_t virtualKey, int32_t modifiers) {
    VstKeyCode key;
    key.character = character;
    key.virt = static_cast<unsigned char>(std::clamp(virtualKey, 0, 255));
    key.modifier = static_cast<unsigned char>(std::clamp(modifiers, 0, 255));
    return key;
}

}  // namespace

AAX_Result AAXWrap_GUI::MouseDown(int32_t x, int32_t y, int32_t buttons) {
    if (liveFrame() == nullptr) return AAX_ERROR_NULL_OBJECT;
    holdKeys(buttons);
    const CMouseEventResult result = frame_->dispatchMouseDown(CPoint(x, y), buttons);
    deliverPixels();
    return static_cast<AAX_Result>(result);
}

AAX_Result AAXWrap_GUI::MouseMoved(int32_t x, int32_t y, int32_t buttons) {
    if (liveFrame() == nullptr) return AAX_ERROR_NULL_OBJECT;
    holdKeys(buttons);
    const CMouseEventResult result = frame_->dispatchMouseMoved(CPoint(x, y), buttons);
    deliverPixels();
    return static_cast<AAX_Result>(result);
}

AAX_Result AAXWrap_GUI::MouseUp(int32_t x, int32_t y, int32_t buttons) {
    if (liveFrame() == nullptr) return AAX_ERROR_NULL_OBJECT;
    holdKeys(buttons & ~(kLButton | kRButton));
    const CMouseEventResult result = frame_->dispatchMouseUp(CPoint(x, y), buttons);
    deliverPixels();
    return static_cast<AAX_Result>(result);
}

AAX_Result AAXWrap_GUI::Wheel(int32_t x, int32_t y, int32_t wheelDelta, int32_t buttons) {
    if (liveFrame() == nullptr) return AAX_ERROR_NULL_OBJECT;
    holdKeys(buttons);
    const bool taken = frame_->dispatchWheel(CPoint(x, y), wheelDelta, buttons);
    deliverPixels();
    return taken ? 1 : 0;
}

AAX_Result AAXWrap_GUI::KeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    if (liveFrame() == nullptr || editor_ == nullptr) return AAX_ERROR_NULL_OBJECT;
    VstKeyCode key = keyCodeOf(character, virtualKey, modifiers);
    const bool taken = editor_->onKeyDown(key);
    deliverPixels();
    return taken ? 1 : 0;
}

AAX_Result AAXWrap_GUI::KeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    if (liveFrame() == nullptr || editor_ == nullptr) return AAX_ERROR_NULL_OBJECT;
    VstKeyCode key = keyCodeOf(character, virtualKey, modifiers);
    const bool taken = editor_->onKeyUp(key);
    deliverPixels();
    return taken ? 1 : 0;
}
