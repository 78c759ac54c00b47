#pragma once
// The product editor on a real effect with the product's layout and skins, opened headless:
// what a person sees in the window and the input a person gives it, through the frame's own
// dispatch. A test program that uses it registers a ConfigHome of its own, so that the
// preferences it reads are nobody's.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dsp/Plug.h"
#include "editor/Pages.h"
#include "editor/PlugEd.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/win/TickCount.h"
#include "support/RecordingHost.h"

namespace producttest {

// A rectangle of a view's parent coordinates in window coordinates.
inline CRect toWindow(CView* view, CRect r) {
    for (CView* p = view->getParentView(); p != nullptr; p = p->getParentView()) {
        const CRect& pr = p->getViewSize();
        r.offset(pr.left, pr.top);
    }
    return r;
}

inline CRect windowRect(CView* view) { return toWindow(view, view->getViewSize()); }

// Whether the view and every parent of it are shown.
inline bool shownInWindow(CView* view) {
    for (CView* v = view; v != nullptr; v = v->getParentView())
        if (!v->isVisible()) return false;
    return true;
}

class ProductWindow : public ::testing::Test {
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
            clockMs_ += 34;
            editor_->idle();
        }
    }
    CFrame& frame() { return *editor_->getFrame(); }
    const uint8_t* pixel(int x, int y) {
        const CDrawSurface& s = frame().getSurface();
        return s.pixels + static_cast<std::size_t>(y) * s.stride + x * 4;
    }
    // The pixel as 0xRRGGBB.
    uint32_t rgb(int x, int y) {
        const uint8_t* p = pixel(x, y);
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    std::vector<uint8_t> snapshot() {
        const CDrawSurface& s = frame().getSurface();
        return {s.pixels, s.pixels + static_cast<std::size_t>(s.stride) * s.height};
    }
    // Writes the window into the tests' picture folder (in the build tree) for a person to
    // look at.
    void savePicture(const std::string& name) {
        const std::filesystem::path dir = QUAVORINE_EDITOR_PNG_DIR;
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(frame().writePng((dir / (name + ".png")).string()));
    }
    void click(CPoint where, int32_t buttons = kLButton) {
        synthetic::click(frame(), where, buttons);
        settle();
    }
    void moveTo(CPoint where) {
        frame().dispatchMouseMoved(where, 0);
        settle();
    }
    // The pointer leaves the window.
    void leave() {
        frame().dispatchMouseLeft(0);
        settle();
    }
    void effectSets(int32_t tag, float normalized) {
        plug_->setParameterAutomated(tag, normalized);
        settle();
    }
    // How many pixels of a box are near the accent colour (red 87, green 133, blue 166).
    int accentPixels(int x, int y, int w, int h) {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint8_t* p = pixel(i, j);
                if (std::abs(p[2] - 87) < 24 && std::abs(p[1] - 133) < 24 &&
                    std::abs(p[0] - 166) < 24)
                    ++n;
            }
        return n;
    }
    // Every page view of the tree with its tag.
    std::vector<nPage*> pages() {
        std::vector<nPage*> out;
        std::vector<CView*> todo{&frame()};
        while (!todo.empty()) {
            CView* v = todo.back();
            todo.pop_back();
            if (auto* page = dynamic_cast<nPage*>(v)) out.push_back(page);
            if (auto* c = dynamic_cast<CViewContainer*>(v))
                for (int32_t i = 0; i < c->getNbViews(); ++i) todo.push_back(c->getView(i));
        }
        return out;
    }
    // The registered controls of a tag that are views of the tree (no page wrappers).
    std::vector<CControl*> controlsOf(int32_t tag) {
        std::vector<CControl*> out;
        for (int32_t i = editor_->findNextControl(tag, -1); i >= 0;
             i = editor_->findNextControl(tag, i))
            if (CControl* c = editor_->getControl(i); c && !dynamic_cast<iControlWrapper*>(c))
                out.push_back(c);
        return out;
    }
    // The first registered control of a tag that is a T, or null.
    template <class T>
    T* firstOf(int32_t tag) {
        for (CControl* c : controlsOf(tag))
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    RecordingHost host_;
    std::unique_ptr<Plug> plug_;
    PlugEd* editor_ = nullptr;
    int window_ = 0;

private:
    static std::uint64_t clock() { return clockMs_; }
    static inline std::uint64_t clockMs_ = 0;
    win::ScopedTickSource clock_{&ProductWindow::clock};
};

}  // namespace producttest
