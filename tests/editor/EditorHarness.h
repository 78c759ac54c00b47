#pragma once
// What the editor's control tests share: an effect that echoes every automated change back to
// its editor (as the product's effect does, so a control's own change comes back to every
// control of its tag), an editor whose view tree a test builds by hand, and a harness that
// opens it headless and drives its offscreen frame with synthetic mouse, wheel and key input,
// with scripted pop-up menus and typing fields installed for its lifetime.

#include "editor/toolkit/VGEditor.h"
#include "platform/vst/AudioEffect.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/vstgui/Providers.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/win/KeyState.h"
#include "platform/win/Resources.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace editortest {

// Stores every value it is given and echoes automated changes to the editor; records the
// automation and the edit gestures in order.
class EchoEffect : public AudioEffect {
public:
    EchoEffect() : AudioEffect(nullptr, 1, 1024) {}
    void processReplacing(float**, float**, VstInt32) override {}

    void setParameter(VstInt32 index, float value) override { values_[index] = value; }
    float getParameter(VstInt32 index) override {
        const auto found = values_.find(index);
        return found != values_.end() ? found->second : 0.0f;
    }
    void setParameterAutomated(VstInt32 index, float value) override {
        automated_.push_back({index, value});
        setParameter(index, value);
        if (echo_ && getEditor() != nullptr) getEditor()->setParameter(index, value);
    }
    bool beginEdit(VstInt32 index) override {
        edits_.push_back("begin " + std::to_string(index));
        return true;
    }
    bool endEdit(VstInt32 index) override {
        edits_.push_back("end " + std::to_string(index));
        return true;
    }

    // Stops (or resumes) the echo, to see what a control does before the effect answers.
    void setEcho(bool on) { echo_ = on; }
    const std::vector<std::pair<int32_t, float>>& automated() const { return automated_; }
    const std::vector<std::string>& edits() const { return edits_; }
    int32_t countEdits(const std::string& what) const {
        int32_t n = 0;
        for (const std::string& e : edits_) n += e == what;
        return n;
    }
    void clearRecord() {
        automated_.clear();
        edits_.clear();
    }

private:
    std::map<int32_t, float> values_;
    std::vector<std::pair<int32_t, float>> automated_;
    std::vector<std::string> edits_;
    bool echo_ = true;
};

// Fills its rectangle with one colour (0xRRGGBB): what another view draws under a control.
class Fill : public CView {
public:
    Fill(const CRect& r, uint32_t rgb)
        : CView(r), colour_{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 255} {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour_);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }

private:
    CColor colour_;
};

// Skin images made by a test: PNG resources by id beside the product's own (use ids the
// product does not use, 9000 and up), registered for the object's lifetime. Register them
// before the editor opens: the bitmap cache keeps what it decoded until the last editor goes.
class TestImages {
public:
    // An image given by a colour function of (x, y) giving 0xRRGGBB (opaque).
    void add(int32_t id, int32_t width, int32_t height,
             const std::function<uint32_t(int32_t, int32_t)>& colour) {
        std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = colour(x, y);
                uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = 0xFF;
            }
        Image& image = images_.emplace_back();
        encodePngBGRA(bgra.data(), width, height, width * 4, false, image.png);
        image.entry = {"png", nullptr, id, image.png.data(), image.png.size()};
        image.registration = std::make_unique<win::ResourceRegistration>(&image.entry, 1);
    }
    // What an opaque image colour looks like on screen: skin images are kept premultiplied by
    // their alpha, (c x 255) >> 8.
    static uint32_t asDrawn(uint32_t rgb) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= ((((rgb >> shift) & 0xFF) * 255) >> 8) << shift;
        return out;
    }
    void addSolid(int32_t id, int32_t width, int32_t height, uint32_t rgb) {
        add(id, width, height, [rgb](int32_t, int32_t) { return rgb; });
    }

private:
    struct Image {
        std::vector<uint8_t> png;
        win::ResourceEntry entry{};
        std::unique_ptr<win::ResourceRegistration> registration;
    };
    std::deque<Image> images_;
};

// An editor whose views a test builds: with a build function set, loading the layout calls it
// on the new frame instead and then registers what it built; with a layout text set, the
// builder builds that text; with neither, the editor loads the named layout resource. The
// element names the builder does not know go to the factory function when one is set.
class HarnessEditor : public VGEditor {
public:
    using Factory =
            std::function<CView*(const char* name, const CRect& rect, CControlListener* listener,
                                 int32_t tag, CFrame* frame, const CPoint& offset,
                                 const CPoint& handleOffset, const char* const* attributes)>;
    using VGEditor::VGEditor;
    void loadUI(const char* resourceName) override {
        if (build_) {
            build_(*getFrame(), *this);
            rebuildControlList();
        } else if (!layout_.empty()) {
            std::vector<char> copy(layout_.begin(), layout_.end());
            copy.push_back(0);
            buildFromText(copy.data(), layout_.size());
        } else {
            VGEditor::loadUI(resourceName);
        }
    }
    CView* createCustomControl(const char* name, const CRect& rect, CControlListener* listener,
                               int32_t tag, CFrame* frame, const CPoint& offset,
                               const CPoint& handleOffset, const char* const* attributes) override {
        return factory_ ? factory_(name, rect, listener, tag, frame, offset, handleOffset,
                                   attributes)
                        : nullptr;
    }
    std::function<void(CGFrame&, HarnessEditor&)> build_;

    // Display texts a test gives (index, value, alternate); without one, the effect's.
    void getParameterDisplay(int32_t index, char* text, bool alternate) override {
        if (!display_) return VGEditor::getParameterDisplay(index, text, alternate);
        const std::string shown = display_(index, getParameter(index), alternate);
        std::snprintf(text, 256, "%s", shown.c_str());
    }
    // Records each typed text (index, text, alternate) before converting it as the base does.
    void setParameterFromText(int32_t index, const char* text, bool alternate) override {
        typed_.push_back({index, text != nullptr ? text : "", alternate});
        VGEditor::setParameterFromText(index, text, alternate);
    }
    struct Typed {
        int32_t index;
        std::string text;
        bool alternate;
    };
    std::function<std::string(int32_t, float, bool)> display_;
    std::vector<Typed> typed_;
    std::string layout_;
    Factory factory_;
};

// One open editor over an echoing effect, with scripted providers and a clean key state for
// the harness's lifetime.
class Harness {
public:
    explicit Harness(std::function<void(CGFrame&, HarnessEditor&)> build)
        : providers_(&popup_, &typing_, &files_) {
        editor_ = new HarnessEditor(&effect_);  // the effect owns its editor
        editor_->build_ = std::move(build);
        open();
    }
    // Builds a layout text, offering the names the builder does not know to the factory.
    Harness(std::string layout, HarnessEditor::Factory factory)
        : providers_(&popup_, &typing_, &files_) {
        editor_ = new HarnessEditor(&effect_);
        editor_->layout_ = std::move(layout);
        editor_->factory_ = std::move(factory);
        open();
    }
    ~Harness() {
        editor_->close();
        win::headlessKeyState().releaseAll();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    EchoEffect& effect() { return effect_; }
    HarnessEditor& editor() { return *editor_; }
    CGFrame& frame() { return *editor_->getFrame(); }
    ScriptedPopupMenu& popup() { return popup_; }
    ScriptedTextEdit& typing() { return typing_; }
    ScriptedFileSelector& files() { return files_; }

    // ---- Input (frame coordinates), each followed by an idle so the frame is drawn ----
    CMouseEventResult click(CPoint where, int32_t buttons = kLButton) {
        const CMouseEventResult r = synthetic::click(frame(), where, buttons);
        idle();
        return r;
    }
    CMouseEventResult drag(CPoint from, CPoint to, int32_t buttons = kLButton, int32_t steps = 8) {
        const CMouseEventResult r = synthetic::drag(frame(), from, to, steps, buttons);
        idle();
        return r;
    }
    bool wheel(CPoint where, int32_t notches, int32_t buttons = 0) {
        const bool r = synthetic::wheel(frame(), where, notches, buttons);
        idle();
        return r;
    }
    void moveTo(CPoint where, int32_t buttons = 0) {
        frame().dispatchMouseMoved(where, buttons);
        idle();
    }
    void leave() {
        frame().dispatchMouseLeft(0);
        idle();
    }
    int32_t key(int32_t character, unsigned char virt = 0, unsigned char modifier = 0) {
        VstKeyCode code;
        code.character = character;
        code.virt = virt;
        code.modifier = modifier;
        const int32_t r = frame().dispatchKeyDown(code);
        frame().dispatchKeyUp(code);
        idle();
        return r;
    }
    // Holds a key (win::VK_SHIFT, win::VK_CONTROL, ...) in the key state that controls read.
    void hold(int virtualKey, bool down = true) {
        win::headlessKeyState().setKeyDown(virtualKey, down);
    }
    void idle() { editor_->idle(); }

    // ---- What the frame shows ----
    // The pixel at (x, y) of the frame's surface as 0xRRGGBB.
    uint32_t rgb(int32_t x, int32_t y) const {
        const CDrawSurface& s = editor_->getFrame()->getSurface();
        if (s.pixels == nullptr || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
        const uint8_t* p = s.pixels + static_cast<ptrdiff_t>(y) * s.stride + x * 4;
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    // Writes the surface to the tests' picture folder (in the build tree) for a person to look
    // at; the path, or empty when no folder is configured.
    std::string writePng(const std::string& name) {
#ifdef QUAVORINE_EDITOR_PNG_DIR
        std::filesystem::create_directories(QUAVORINE_EDITOR_PNG_DIR);
        const std::string path = std::string(QUAVORINE_EDITOR_PNG_DIR) + "/" + name + ".png";
        return frame().writePng(path) ? path : std::string();
#else
        (void)name;
        return {};
#endif
    }

private:
    void open() {
        win::headlessKeyState().releaseAll();
        editor_->openFromResource(&window_, "ui");
        frame().idle();
    }

    ScriptedPopupMenu popup_;
    ScriptedTextEdit typing_;
    ScriptedFileSelector files_;
    ScopedProviders providers_;
    EchoEffect effect_;
    HarnessEditor* editor_ = nullptr;
    int window_ = 0;
};

}  // namespace editortest
