#include "host/EditorView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "host/Bank.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/vstgui/VSTGUIBase.h"

namespace host {

// ------------------------------------------------------------------------------ container

AAX_Result OffscreenContainer::QueryInterface(AAX_IID iid, void** out) {
    if (out != nullptr && iid == AAX_IViewContainer::kIID) {
        *out = static_cast<AAX_IViewContainer*>(this);
        AddRef();
        return AAX_SUCCESS;
    }
    return AAX_CRefCounted<AAX_IOffscreenViewContainer>::QueryInterface(iid, out);
}

AAX_Result OffscreenContainer::GetModifiers(uint32_t* modifiers) {
    if (modifiers == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *modifiers = AAX_eModifiers_None;
    return AAX_SUCCESS;
}

AAX_Result OffscreenContainer::SetViewSize(const AAX_Point& size) {
    sizes_.push_back(size);
    return AAX_SUCCESS;
}

AAX_Result OffscreenContainer::HandleParameterMouseDown(AAX_CParamID, uint32_t) {
    return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result OffscreenContainer::HandleParameterMouseDrag(AAX_CParamID, uint32_t) {
    return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result OffscreenContainer::HandleParameterMouseUp(AAX_CParamID, uint32_t) {
    return AAX_ERROR_UNIMPLEMENTED;
}

void OffscreenContainer::FramePainted(const uint8_t* bgra, int32_t width, int32_t height,
                                      int32_t stride, const AAX_Rect& changed) {
    ++paints_;
    // A surface the module describes badly is not copied.
    if (bgra == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        stride < width * 4) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    // The changed area in whole pixels inside the frame; all of it for a frame of a new size.
    const auto edge = [](float v, int32_t high) {
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp<double>(std::floor(v), 0, high))
                                : 0;
    };
    int32_t left = edge(changed.left, width), top = edge(changed.top, height);
    int32_t right = edge(changed.left + changed.width, width);
    int32_t bottom = edge(changed.top + changed.height, height);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height), 0);
        left = top = 0;
        right = width;
        bottom = height;
    }
    lastChanged_ = {left, top, right, bottom};
    if (right <= left || bottom <= top) return;
    pixelsHandedOver_ += static_cast<int64_t>(right - left) * (bottom - top);
    const auto row = static_cast<std::size_t>(width) * 4;
    const auto offset = static_cast<std::size_t>(left) * 4;
    const auto bytes = static_cast<std::size_t>(right - left) * 4;
    for (int32_t y = top; y < bottom; ++y)
        std::memcpy(pixels_.data() + row * static_cast<std::size_t>(y) + offset,
                    bgra + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y) + offset,
                    bytes);
}

// ------------------------------------------------------------------------------------ view

EditorView::EditorView(Module& module, Instance& instance)
    : module_(module), instance_(instance), container_(new OffscreenContainer()), audio_(instance) {
    AAX_Point size;
    gui_ = bindEditorGUI(module, instance, size);
    if (gui_->QueryInterface(AAX_IOffscreenView::kIID, view_.putVoid()) != AAX_SUCCESS || !view_) {
        gui_->Uninitialize();
        throw HostError("the editor view takes no offscreen input");
    }
    gui_->SetViewContainer(static_cast<AAX_IViewContainer*>(container_.get()));
    settle(0);
    if (container_->pixels().empty()) {
        gui_->SetViewContainer(nullptr);
        gui_->Uninitialize();
        throw HostError("the editor painted nothing");
    }
}

EditorView::~EditorView() {
    gui_->SetViewContainer(nullptr);
    gui_->Uninitialize();
    view_.reset();
    gui_.reset();
    module_.pumpMessages();
}

int32_t EditorView::width() const { return static_cast<int32_t>(editorSize(*gui_.get()).horz); }

int32_t EditorView::height() const { return static_cast<int32_t>(editorSize(*gui_.get()).vert); }

void EditorView::click(int32_t x, int32_t y, int32_t buttons) {
    if ((buttons & kDoubleClick) != 0) click(x, y, buttons & ~kDoubleClick);
    view_->MouseMoved(x, y, 0);
    view_->MouseDown(x, y, buttons);
    view_->MouseUp(x, y, buttons & ~(kLButton | kRButton | kDoubleClick));
    settle(0);
}

void EditorView::drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t buttons) {
    constexpr int kSteps = 8;
    view_->MouseMoved(fromX, fromY, 0);
    view_->MouseDown(fromX, fromY, buttons);
    for (int i = 1; i <= kSteps; ++i)
        view_->MouseMoved(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps,
                          buttons);
    view_->MouseUp(toX, toY, buttons & ~(kLButton | kRButton));
    settle(0);
}

void EditorView::wheel(int32_t x, int32_t y, int32_t notches, int32_t buttons) {
    view_->MouseMoved(x, y, 0);
    view_->Wheel(x, y, notches * 120, buttons);
    settle(0);
}

void EditorView::key(int32_t character, int32_t virtualKey) {
    view_->KeyDown(character, virtualKey, 0);
    view_->KeyUp(character, virtualKey, 0);
    settle(0);
}

void EditorView::settle(int32_t milliseconds) {
    audio_.render(audio_.settleBlocks());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        gui_->TimerWakeup();
        module_.pumpMessages();
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EditorView::highlight(int32_t index, bool on, int32_t colour) {
    const std::string id = instance_.parameterID(index);
    gui_->SetControlHighlightInfo(id.c_str(), on, colour);
    settle(0);
}

bool EditorView::writePng(const std::string& path) const {
    const OffscreenContainer& c = *container_.get();
    if (c.pixels().empty()) return false;
    std::vector<uint8_t> png;
    if (!encodePngBGRA(c.pixels().data(), c.width(), c.height(), c.width() * 4, false, png))
        return false;
    writeFileBytes(path, Bytes(png.begin(), png.end()));
    return true;
}

}  // namespace host
