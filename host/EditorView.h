#pragma once
// The host's view of an instance's editor without a window: the module's GUI object (create
// procedure 1), bound to the instance and opened in an offscreen view container of ours. The
// container keeps the pixels the editor painted last; clicks, wheel and keys go to the editor
// through the GUI object's offscreen-view interface, exactly where a window's input goes. As a
// host does while an editor is open, the view has the instance process: each settle renders a
// fixed number of blocks of silence first (host/SilentAudio.h), so that what the editor shows
// of the signal side has followed the last change, the same at every run. Used by
// `quavorine editor --png`, the validator and the tests. UI thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/SilentAudio.h"

namespace host {

// The container side: what the editor painted, and the sizes it reported.
class OffscreenContainer final : public AAX_CRefCounted<AAX_IOffscreenViewContainer> {
public:
    AAX_Result QueryInterface(AAX_IID iid, void** out) override;
    int32_t GetType() override { return AAX_eViewContainer_Type_Offscreen; }
    void* GetPtr() override { return nullptr; }
    // No keys are held on the host's side.
    AAX_Result GetModifiers(uint32_t* modifiers) override;
    AAX_Result SetViewSize(const AAX_Point& size) override;
    // The host claims no click: the editor handles every one.
    AAX_Result HandleParameterMouseDown(AAX_CParamID identifier, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseDrag(AAX_CParamID identifier, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseUp(AAX_CParamID identifier, uint32_t modifiers) override;
    // Copies the changed area, or the whole frame when its size is new.
    void FramePainted(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                      const AAX_Rect& changed) override;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Rows of width x 4 bytes, blue, green, red, alpha.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Hand-overs so far, and the pixels they changed in all.
    int32_t paints() const { return paints_; }
    int64_t pixelsHandedOver() const { return pixelsHandedOver_; }
    // The area the last hand-over changed (left, top, right, bottom).
    const std::array<int32_t, 4>& lastChanged() const { return lastChanged_; }
    const std::vector<AAX_Point>& sizes() const { return sizes_; }

private:
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0, height_ = 0, paints_ = 0;
    int64_t pixelsHandedOver_ = 0;
    std::array<int32_t, 4> lastChanged_{};
    std::vector<AAX_Point> sizes_;
};

class EditorView {
public:
    // Creates the GUI object, binds it to the instance and opens the editor; throws HostError
    // when the module has no editor view or the effect no editor.
    EditorView(Module& module, Instance& instance);
    // Closes the editor and lets go of the GUI object.
    ~EditorView();
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    // The editor's size as it reports it (776 x 675, or 776 x 575 without its top panel).
    int32_t width() const;
    int32_t height() const;

    // A click as a mouse makes it: move there, press, release. buttons: the toolkit's bits
    // (left 0x02, right 0x08, Shift 0x10, Control 0x20, Alt 0x40); with kDoubleClick (0x400)
    // a first click comes before the one that carries it.
    void click(int32_t x, int32_t y, int32_t buttons);
    void drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t buttons);
    void wheel(int32_t x, int32_t y, int32_t notches, int32_t buttons);
    void key(int32_t character, int32_t virtualKey);
    // The host's idle: blocks of silence enough for the signal side to settle, then the GUI
    // object's timer call and the module's messages, as often as the editor's 30 Hz work needs
    // to settle (sliding boxes reach their place).
    void settle(int32_t milliseconds = 200);
    // The host's control highlight of parameter index.
    void highlight(int32_t index, bool on, int32_t colour);

    const OffscreenContainer& container() const { return *container_.get(); }
    // The last pixels as an RGB PNG file; false when it cannot be written.
    bool writePng(const std::string& path) const;

private:
    Module& module_;
    Instance& instance_;
    AAX_Ref<AAX_IEffectGUI> gui_;
    AAX_Ref<AAX_IOffscreenView> view_;
    AAX_Ref<OffscreenContainer> container_;
    SilentAudio audio_;
};

}  // namespace host
