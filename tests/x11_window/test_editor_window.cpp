// The real module's editor in a window, driven through the X server as a person drives it: the
// window shows exactly what the offscreen view draws, and clicks, the wheel, pop-up menus,
// typing and the clipboard reach the effect. Skipped without $DISPLAY (scripts/test runs these
// under xvfb-run).

#include <gtest/gtest.h>

#include "core/ParameterIds.h"
#include "host/Bank.h"
#include "host/EditorView.h"
#include "host/EditorWindow.h"
#include "host/Host.h"
#include "tests/support/TemporaryConfigHome.h"
#include "tests/x11_window/XUser.h"
#include "tests/x11_window/WindowPass.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The host's own X error handler: the module's errors must never reach it.
int hostErrors = 0;
int countHostError(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}

// Where the editor's own controls are, with its top panel hidden (the size it opens at).
constexpr int kBarY = 12;
constexpr int kStereoMenuX = 559;
constexpr int kPanelButtonX = 622;
constexpr int kPresetsButtonX = 673;
constexpr int kBypassX = 762;
constexpr int kPitchKnobX = 117, kPitchKnobY = 93;
constexpr int kPresetNameX = 336, kPresetNameY = 40;  // while the preset box shows
constexpr int kGraphX = 240, kGraphY = 330;           // inside the curve graph
constexpr int kLfoTabX = 24, kLfo2TabY = 182;
// The curve graph's rectangle.
constexpr int kGraphLeft = 20, kGraphTop = 280, kGraphWidth = 430, kGraphHeight = 275;

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            WINDOW_TEST_SKIP("needs an X server");
        }
        ASSERT_NE(user_.display(), nullptr);
        hostErrors = 0;
        previousHandler_ = XSetErrorHandler(countHostError);
        home_.emplace("editor-window");
        module_ = std::make_unique<host::Module>(QUAVORINE_MODULE_PATH);
        instance_ = std::make_unique<host::Instance>(*module_, AAX_eStemFormat_Stereo, 48000.0);
        window_ = std::make_unique<host::EditorWindow>(*module_, *instance_);
        window_->pumpFor(200);
    }
    void TearDown() override {
        window_.reset();
        instance_.reset();
        module_.reset();
        home_.reset();
        if (previousHandler_ != nullptr) {
            EXPECT_EQ(hostErrors, 0) << "an X error of the module reached the host's handler";
            XSetErrorHandler(previousHandler_);
        }
    }

    // Pumps the window until done (a bounded time).
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            window_->pumpFor(10);
            if (done()) return true;
        }
        return done();
    }
    // A person's gesture on another thread while this one pumps the window, as a host's UI
    // thread does (a pop-up or typing field runs its own loop inside the pump).
    void act(const std::function<void(xtest::User&)>& gesture, int settleMs = 300) {
        std::atomic<bool> done{false};
        std::thread person([&] {
            xtest::User hand;
            gesture(hand);
            done = true;
        });
        pumpUntil([&] { return done.load(); });
        person.join();
        window_->pumpFor(settleMs);
    }
    void click(int x, int y, unsigned int button = 1) {
        act([&](xtest::User& hand) { hand.click(x, y, button); });
    }

    // The window's pixels (blue, green, red per pixel) in a rectangle of the root.
    std::vector<uint8_t> shot(int x, int y, int width, int height) {
        XSync(user_.display(), False);
        XImage* image =
                XGetImage(user_.display(), window_->windowId(), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<uint8_t> bytes;
        if (image == nullptr) return bytes;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                bytes.push_back(p & 0xff);
                bytes.push_back((p >> 8) & 0xff);
                bytes.push_back((p >> 16) & 0xff);
            }
        XDestroyImage(image);
        return bytes;
    }
    std::vector<uint8_t> shot() { return shot(0, 0, window_->width(), window_->height()); }
    static std::vector<uint8_t> offscreen(const host::EditorView& view) {
        std::vector<uint8_t> bytes;
        const auto& px = view.container().pixels();
        for (size_t i = 0; i < px.size(); i += 4)
            bytes.insert(bytes.end(), {px[i], px[i + 1], px[i + 2]});
        return bytes;
    }
    std::string programName() { return host::programNames(instance_->saveState()).at(0); }

    xtest::User user_;
    XErrorHandler previousHandler_ = nullptr;
    std::optional<TemporaryConfigHome> home_;
    std::unique_ptr<host::Module> module_;
    std::unique_ptr<host::Instance> instance_;
    std::unique_ptr<host::EditorWindow> window_;
};

TEST_F(EditorWindowTest, TheWindowShowsWhatTheOffscreenViewDrawsWithThePanelHiddenAndShown) {
    host::Instance twin(*module_, AAX_eStemFormat_Stereo, 48000.0);
    host::EditorView view(*module_, twin);
    view.settle(300);
    ASSERT_EQ(window_->height(), 575);
    EXPECT_TRUE(shot() == offscreen(view));

    // The panel button: the editor grows, the window with it, and both still agree.
    click(kPanelButtonX, kBarY);
    view.click(kPanelButtonX, kBarY, 0x02);
    view.settle(300);
    ASSERT_TRUE(pumpUntil([&] { return window_->height() == 675; }));
    XWindowAttributes a;
    XGetWindowAttributes(user_.display(), window_->windowId(), &a);
    EXPECT_EQ(a.width, 776);
    EXPECT_EQ(a.height, 675);
    EXPECT_TRUE(shot() == offscreen(view));

    click(kPanelButtonX, kBarY);
    ASSERT_TRUE(pumpUntil([&] { return window_->height() == 575; }));
    XGetWindowAttributes(user_.display(), window_->windowId(), &a);
    EXPECT_EQ(a.height, 575);
}

TEST_F(EditorWindowTest, BypassIsOneAutomationAndTheWheelMovesAKnobByItsStep) {
    const int64_t before = instance_->controller().automationCount();
    click(kBypassX, kBarY);
    ASSERT_TRUE(pumpUntil([&] { return instance_->parameter(kBypass) > 0.5; }));
    EXPECT_EQ(instance_->controller().automationCount(), before + 1);

    // One notch over the pitch knob moves it as far as one notch of the offscreen view's.
    host::Instance twin(*module_, AAX_eStemFormat_Stereo, 48000.0);
    {
        host::EditorView view(*module_, twin);
        view.wheel(kPitchKnobX, kPitchKnobY, 1, 0);
    }
    const double start = instance_->parameter(kPitchShift);
    ASSERT_NE(twin.parameter(kPitchShift), start);
    act([&](xtest::User& hand) {
        hand.moveTo(kPitchKnobX, kPitchKnobY);
        hand.button(4, true);
        hand.button(4, false);
    });
    EXPECT_DOUBLE_EQ(instance_->parameter(kPitchShift), twin.parameter(kPitchShift));
}

TEST_F(EditorWindowTest, TheStereoMenuIsAPopupWindowAndMSIsChosenFromIt) {
    ASSERT_LT(instance_->parameter(kStereoMode), 0.1);
    bool popped = false;
    act([&](xtest::User& hand) {
        hand.click(kStereoMenuX, kBarY);
        popped = hand.choosePopupEntry(2);  // Stereo, L+R, M+S, Dual
    });
    EXPECT_TRUE(popped);
    EXPECT_NEAR(instance_->parameter(kStereoMode), 2.0 / 3.0, 1e-6);
    EXPECT_FALSE(user_.popupShown());
}

// The window's host processes while it is open: a value typed into the window turns the knob
// without a ring (every amount is at 0 %), and the window shows what the picture of the same
// value shows.
TEST_F(EditorWindowTest, ATypedValueTurnsTheKnobWithoutARingAsInThePicture) {
    constexpr int kFreqX = 345, kFreqValueY = 127;
    constexpr int kKnobRowTop = 68, kKnobRowHeight = 50;
    act([&](xtest::User& hand) {
        hand.moveTo(kFreqX, kFreqValueY);
        std::this_thread::sleep_for(50ms);
        hand.click(kFreqX, kFreqValueY);
        hand.click(kFreqX, kFreqValueY);
        if (!hand.waitForChild(window_->windowId())) return;
        std::this_thread::sleep_for(50ms);
        hand.type("2.5k");
        hand.key(XK_Return);
    });
    act([](xtest::User& hand) { hand.moveTo(700, 560); });
    ASSERT_LT(instance_->parameter(kFreq), 0.9);
    const std::vector<uint8_t> row = shot(0, kKnobRowTop, window_->width(), kKnobRowHeight);
    int ring = 0;
    for (size_t i = 0; i + 2 < row.size(); i += 3)
        ring += row[i] == 191 && row[i + 1] == 167 && row[i + 2] == 135;  // the ring's colour
    EXPECT_EQ(ring, 0);

    host::Instance twin(*module_, AAX_eStemFormat_Stereo, 48000.0);
    twin.setParameter(kFreq, instance_->parameter(kFreq));
    host::EditorView view(*module_, twin);
    view.settle(300);
    EXPECT_TRUE(shot() == offscreen(view));
}

TEST_F(EditorWindowTest, ARightClickOnThePresetNameRenamesTheProgram) {
    click(kPresetsButtonX, kBarY);
    ASSERT_NE(programName(), "Warm");
    act([&](xtest::User& hand) {
        hand.click(kPresetNameX, kPresetNameY, 3);
        if (!hand.waitForChild(window_->windowId())) return;
        std::this_thread::sleep_for(50ms);
        hand.type("Warm");
        hand.key(XK_Return);
    });
    EXPECT_EQ(programName(), "Warm");
}

// The name opens in the typing field selected; End keeps it and what follows is added to it,
// as in any text field of the desktop.
TEST_F(EditorWindowTest, ThePresetNameIsEditedAtTheCaretInsteadOfRetyped) {
    click(kPresetsButtonX, kBarY);
    const std::string name = programName();
    ASSERT_EQ(name.find('-'), std::string::npos) << "a name the field opens unchanged";
    act([&](xtest::User& hand) {
        hand.click(kPresetNameX, kPresetNameY, 3);
        if (!hand.waitForChild(window_->windowId())) return;
        std::this_thread::sleep_for(50ms);
        hand.key(XK_End);
        hand.type(" 2");
        hand.key(XK_Home);
        hand.key(XK_Delete);
        hand.key(XK_Return);
    });
    EXPECT_EQ(programName(), name.substr(1) + " 2");
}

// Escape in the typing field closes it and the window shows again what it showed before the
// right-click, pixel for pixel: the field's white box does not stay behind.
TEST_F(EditorWindowTest, EscapeInThePresetNameLeavesTheWindowAsItWas) {
    click(kPresetsButtonX, kBarY);
    act([&](xtest::User& hand) { hand.moveTo(kPresetNameX, kPresetNameY); });
    const std::vector<uint8_t> before = shot();
    const std::string name = programName();
    bool opened = false;
    act([&](xtest::User& hand) {
        hand.click(kPresetNameX, kPresetNameY, 3);
        opened = hand.waitForChild(window_->windowId()).has_value();
        if (!opened) return;
        std::this_thread::sleep_for(50ms);
        hand.type("Other");
        hand.key(XK_Escape);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(programName(), name);
    const std::vector<uint8_t> after = shot();
    ASSERT_EQ(after.size(), before.size());
    size_t stale = 0;
    for (size_t i = 0; i < after.size(); i += 3)
        stale += after[i] != before[i] || after[i + 1] != before[i + 1] ||
                 after[i + 2] != before[i + 2];
    EXPECT_EQ(stale, 0u);
}

TEST_F(EditorWindowTest, ACurveCopiedOnLfoOnePastesOnLfoTwoThroughTheSelection) {
    // The graph as it shows with the pointer away from it.
    const auto graph = [&] {
        act([](xtest::User& hand) { hand.moveTo(700, 560); }, 100);
        return shot(kGraphLeft, kGraphTop, kGraphWidth, kGraphHeight);
    };
    const auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i + 2 < std::min(a.size(), b.size()); i += 3)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    };
    // Copies the shown LFO's curve, as another application then reads it from the selection.
    const auto copy = [&] {
        std::optional<std::string> text;
        act([&](xtest::User& hand) {
            const Window mine = hand.takeClipboard();
            hand.click(kGraphX, kGraphY, 3);
            if (hand.choosePopupEntry(0) && hand.waitForClipboardOwnerOtherThan(mine))  // Copy
                text = hand.readClipboard();
        });
        return text;
    };
    // Give LFO 1 a curve of its own: drag its middle point down.
    act([&](xtest::User& hand) {
        hand.moveTo(236, 418);
        hand.button(1, true);
        for (int y = 420; y <= 500; y += 10) hand.moveTo(236, y);
        hand.button(1, false);
    });
    const std::vector<uint8_t> lfo1 = graph();
    const std::optional<std::string> copied = copy();
    ASSERT_TRUE(copied);
    EXPECT_GT(copied->size(), 20u) << *copied;

    click(kLfoTabX, kLfo2TabY);
    const size_t before = differing(graph(), lfo1);
    ASSERT_GT(before, 1000u) << "LFO 2 shows its own curve before the paste";
    bool pasted = false;
    act([&](xtest::User& hand) {
        hand.click(kGraphX, kGraphY, 3);
        pasted = hand.choosePopupEntry(1);  // Paste
    });
    ASSERT_TRUE(pasted);
    // LFO 2 now holds the text LFO 1 gave; drawn from that text, its picture differs from LFO 1's
    // only by the rounding of the text's numbers.
    EXPECT_EQ(copy(), copied);
    EXPECT_LT(differing(graph(), lfo1), before / 20);
}

}  // namespace
