#pragma once
// The product's effect with its own editor open offscreen on the product's layout and skins,
// driven by a fake 30 Hz clock: what a person meets, for tests that click, drag and look at
// pixels. Window coordinates are those of the frame (the top panel hidden unless a test shows
// it).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dsp/Plug.h"
#include "editor/PlugEd.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/win/TickCount.h"
#include "support/RecordingHost.h"

namespace editortest {

class ProductEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPlugEditorFactory(&makePlugEditor);
        plug_ = std::make_unique<Plug>(RecordingHost::callback);
        host_.attach(plug_->getAeffect());
        editor_ = dynamic_cast<PlugEd*>(plug_->getEditor());
        ASSERT_NE(editor_, nullptr);
        editor_->open(&window_);
        settle();
    }
    void TearDown() override {
        if (editor_ != nullptr) editor_->close();
        plug_.reset();
        setPlugEditorFactory(nullptr);
    }
    // Enough 30 Hz ticks for every animation (the sliding preset box) to finish.
    void settle(int ticks = 6) {
        for (int i = 0; i < ticks; ++i) {
            clockMs() += 34;
            editor_->idle();
        }
    }
    CFrame& frame() { return *editor_->getFrame(); }
    const uint8_t* pixel(int x, int y) {
        const CDrawSurface& s = frame().getSurface();
        return s.pixels + static_cast<std::size_t>(y) * s.stride + x * 4;
    }
    // 0xRRGGBB of a window pixel.
    uint32_t rgb(int x, int y) {
        const uint8_t* p = pixel(x, y);
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    // The pixels of a box of the window, row by row, as 0xRRGGBB.
    std::vector<uint32_t> area(const CRect& r) {
        std::vector<uint32_t> out;
        for (auto y = r.top; y < r.bottom; ++y)
            for (auto x = r.left; x < r.right; ++x)
                out.push_back(rgb(static_cast<int>(x), static_cast<int>(y)));
        return out;
    }
    // How many pixels of a box are near the accent colour (red 87, green 133, blue 166).
    int accentPixels(const CRect& r) {
        int n = 0;
        for (uint32_t c : area(r))
            if (std::abs(static_cast<int>(c >> 16) - 87) < 24 &&
                std::abs(static_cast<int>((c >> 8) & 0xFF) - 133) < 24 &&
                std::abs(static_cast<int>(c & 0xFF) - 166) < 24)
                ++n;
        return n;
    }
    // A person's click: the pointer arrives, presses and lets go; then the window settles.
    void click(CPoint where, int32_t buttons = kLButton) {
        synthetic::click(frame(), where, buttons);
        settle();
    }
    void drag(CPoint from, CPoint to, int32_t buttons = kLButton) {
        synthetic::drag(frame(), from, to, 8, buttons);
        settle();
    }
    void hover(CPoint where) {
        frame().dispatchMouseMoved(where, 0);
        settle(1);
    }
    // The view's rectangle in window coordinates.
    static CRect windowRect(CView* view) {
        CRect r = view->getViewSize();
        for (CView* p = view->getParentView(); p != nullptr; p = p->getParentView()) {
            const CRect& pr = p->getViewSize();
            r.offset(pr.left, pr.top);
        }
        return r;
    }
    // The registered controls of a tag that are views of the tree (no page wrappers), in the
    // registry's order.
    std::vector<CControl*> controlsOf(int32_t tag) {
        std::vector<CControl*> out;
        for (int32_t i = editor_->findNextControl(tag, -1); i >= 0;
             i = editor_->findNextControl(tag, i))
            if (CControl* c = editor_->getControl(i); c && !dynamic_cast<iControlWrapper*>(c))
                out.push_back(c);
        return out;
    }
    template <class T>
    T* firstOf(int32_t tag) {
        for (CControl* c : controlsOf(tag))
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    RecordingHost host_;
    std::unique_ptr<Plug> plug_;
    PlugEd* editor_ = nullptr;

private:
    static std::uint64_t& clockMs() {
        static std::uint64_t ms = 0;
        return ms;
    }
    static std::uint64_t clock() { return clockMs(); }

    win::ScopedTickSource clock_{&clock};
    int window_ = 0;
};

}  // namespace editortest
