// The host's offscreen view of the real module's editor: opened through the module's GUI object,
// painted into the host's container, clicked where a person clicks, and the command that writes
// the picture.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "core/ParameterIds.h"
#include "host/Bank.h"
#include "host/CommandLine.h"
#include "host/EditorView.h"
#include "host/Host.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/vstgui/VSTGUIBase.h"
#include "tests/host/HostTestSupport.h"

namespace {

class EditorViewTest : public HostModule {
protected:
    int command(const std::vector<std::string>& args, std::string* err = nullptr) {
        std::ostringstream out, errors;
        const int status = host::runCommandLine(args, QUAVORINE_MODULE_PATH, out, errors);
        if (err != nullptr) *err = errors.str();
        return status;
    }
    static std::vector<uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(EditorViewTest, TheModulesEditorOpensInTheOffscreenContainer) {
    host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0);
    {
        host::EditorView view(*module_, instance);
        view.settle(50);
        // A new instance shows its window without the top panel.
        EXPECT_EQ(view.width(), 776);
        EXPECT_EQ(view.height(), 575);
        const host::OffscreenContainer& c = view.container();
        EXPECT_EQ(c.width(), 776);
        EXPECT_EQ(c.height(), 575);
        EXPECT_GE(c.paints(), 1);
        // Every size the editor reported reached the container, the last one its own.
        ASSERT_FALSE(c.sizes().empty());
        EXPECT_EQ(c.sizes().back().horz, 776.0f);
        EXPECT_EQ(c.sizes().back().vert, 575.0f);
        EXPECT_TRUE(view.writePng(file("editor.png")));
        const std::vector<uint8_t> png = bytesOf(file("editor.png"));
        const auto decoded = decodePngPremultiplied(png.data(), png.size());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, 776);
        EXPECT_EQ(decoded->height, 575);
    }
    // A second view of the same instance opens again; the first one let go of everything.
    host::EditorView again(*module_, instance);
    EXPECT_EQ(again.height(), 575);
}

// The knobs' row of the window without its top panel, and the colour of a modulation ring.
constexpr int32_t kKnobRowTop = 68, kKnobRowBottom = 118, kKnobY = 93;
constexpr int32_t kFreqKnobX = 345, kQKnobX = 421;
constexpr uint8_t kRingRed = 135, kRingGreen = 167, kRingBlue = 191;

// Pixels of the ring's own colour in the knobs' row.
int32_t ringPixels(const host::OffscreenContainer& c) {
    int32_t n = 0;
    for (int32_t y = kKnobRowTop; y < kKnobRowBottom && y < c.height(); ++y)
        for (int32_t x = 0; x < c.width(); ++x) {
            const uint8_t* p =
                    c.pixels().data() + (static_cast<std::size_t>(y) * c.width() + x) * 4;
            n += p[2] == kRingRed && p[1] == kRingGreen && p[0] == kRingBlue;
        }
    return n;
}

std::vector<uint8_t> knobRow(const host::OffscreenContainer& c) {
    const auto row = static_cast<std::size_t>(c.width()) * 4;
    return {c.pixels().begin() + static_cast<std::ptrdiff_t>(row * kKnobRowTop),
            c.pixels().begin() + static_cast<std::ptrdiff_t>(row * kKnobRowBottom)};
}

// A host processes while its editor is open, and the view does as one: after a change, however
// it is made, a knob's ring shows how far the modulation moves it: with every amount at 0 %
// nowhere, with an LFO's amount on the knob away from its value. Without processing each
// changed knob drew an arc from its old value, and an amount drew none.
TEST_F(EditorViewTest, AKnobsRingShowsTheModulationAfterAChange) {
    struct Case {
        const char* what;
        bool beforeOpening;
        std::function<void(host::Instance&, host::EditorView*)> change;
        bool ring;
    } cases[] = {
            {"the host's value before the editor opens (--set)", true,
             [](host::Instance& i, host::EditorView*) { i.setParameter(kFreq, 0.3); }, false},
            {"the host's automation while it is open", false,
             [](host::Instance& i, host::EditorView*) { i.setParameter(kWetDry, 0.2); }, false},
            {"a drag down on a knob at the end of its range, hovered first", false,
             [](host::Instance&, host::EditorView* v) {
                 v->drag(kFreqKnobX, kKnobY, kFreqKnobX, kKnobY + 40, kLButton);
             },
             false},
            {"the wheel on a knob", false,
             [](host::Instance&, host::EditorView* v) { v->wheel(kQKnobX, kKnobY, 3, 0); }, false},
            {"a program change", false,
             [](host::Instance& i, host::EditorView*) {
                 host::loadBank(i, host::bankWithProgramFirst(i.saveState(), 1), "program 2");
             },
             false},
            // LFO 1 at "+" stands at half its range with the transport stopped: +50 % of it on Q.
            {"LFO 1 on the Q knob", true,
             [](host::Instance& i, host::EditorView*) {
                 i.setParameter(kPolarity1, 0.5);
                 i.setParameter(kMod16, 0.75);
             },
             true},
    };
    for (const Case& c : cases) {
        host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0);
        if (c.beforeOpening) c.change(instance, nullptr);
        host::EditorView view(*module_, instance);
        view.settle(100);
        const std::vector<uint8_t> before = knobRow(view.container());
        if (!c.beforeOpening) {
            c.change(instance, &view);
            view.settle(100);
            // The change is seen: some knob turned.
            EXPECT_TRUE(knobRow(view.container()) != before) << c.what;
        }
        if (c.ring)
            EXPECT_GT(ringPixels(view.container()), 50) << c.what;
        else
            EXPECT_EQ(ringPixels(view.container()), 0) << c.what;
    }
}

// An idle editor hands nothing over: with the instance processing silence and nothing changing,
// tick after tick paints nothing, on the LFO page and on the envelope page alike. One change
// hands over the area it painted, not the whole frame.
TEST_F(EditorViewTest, IdleTicksHandOverOnlyWhatChanged) {
    host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0);
    host::EditorView view(*module_, instance);
    const host::OffscreenContainer& c = view.container();
    constexpr int32_t kEnvelopeTabX = 24, kEnvelopeTabY = 232;
    for (const char* page : {"LFO 1", "envelope"}) {
        if (std::string(page) == "envelope") view.click(kEnvelopeTabX, kEnvelopeTabY, kLButton);
        view.settle(200);
        const int32_t paints = c.paints();
        const int64_t pixels = c.pixelsHandedOver();
        view.settle(400);  // a dozen ticks
        EXPECT_EQ(c.paints(), paints) << page;
        EXPECT_EQ(c.pixelsHandedOver(), pixels) << page;
    }

    const int64_t pixels = c.pixelsHandedOver();
    const std::vector<uint8_t> before = c.pixels();
    instance.setParameter(kQ, 0.8);
    view.settle(100);
    const int64_t handed = c.pixelsHandedOver() - pixels;
    // The knob and its value text, well under a twentieth of the frame.
    EXPECT_GT(handed, 0);
    EXPECT_LT(handed, int64_t{c.width()} * c.height() / 20);
    const std::array<int32_t, 4> r = c.lastChanged();
    EXPECT_TRUE(r[0] <= kQKnobX && kQKnobX < r[2] && r[1] <= kKnobY && kKnobY < r[3])
            << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
    // What the container holds is the frame as it is now: the knob turned there.
    EXPECT_TRUE(c.pixels() != before);
}

// A host sizes its window from what the GUI object reports before it opens the editor: that is
// the size the editor then opens at, without the top panel and with it, so the window never
// opens at one height and changes to the other at once.
TEST_F(EditorViewTest, TheSizeReportedBeforeOpeningIsTheSizeItOpensAt) {
    host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0);
    for (const float expected : {575.0f, 675.0f}) {
        AAX_Point before;
        host::bindEditorGUI(*module_, instance, before)->Uninitialize();
        EXPECT_EQ(before.horz, 776.0f);
        EXPECT_EQ(before.vert, expected);
        host::EditorView view(*module_, instance);
        EXPECT_EQ(view.height(), static_cast<int32_t>(expected));
        for (const AAX_Point& reported : view.container().sizes())
            EXPECT_EQ(reported.vert, expected);
        // The panel button: the instance's next window has the top panel.
        if (expected == 575.0f) view.click(622, 12, kLButton);
        view.settle(50);
    }
}

TEST_F(EditorViewTest, TheCommandRefusesWhatItCannotRead) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
            {{"editor", "--png"}, "needs a value"},
            {{"editor", "--png", "x.png", "--quit-after", "2"}, "for the window"},
            {{"editor", "--quit-after", "soon"}, "seconds"},
            {{"editor", "--png", "x.png", "--page", "mixer"}, "--page"},
            {{"editor", "--png", "x.png", "--click", "10"}, "--click"},
            {{"editor", "--png", "x.png", "--click", "10,-3"}, "pixel position"},
            {{"editor", "--png", "x.png", "--click", "1,2,middle"}, "middle"},
            {{"editor", "--png", "x.png", "--bogus"}, "unknown option"},
            {{"editor", "--png", "x.png", "--state", "a", "--bank", "b"}, "not both"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(command(c.args, &err), 2) << c.args.back();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    std::string err;
    EXPECT_EQ(command({"editor", "--png", file("x.png"), "--state", file("missing.qvb")}, &err), 1);
    EXPECT_FALSE(std::filesystem::exists(file("x.png")));

    // Without a display the window cannot open: one line says so and points at the picture.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    err.clear();
    EXPECT_EQ(command({"editor", "--save-state", file("s.qvb")}, &err), 1);
    if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--png"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(std::filesystem::exists(file("s.qvb")));
}

TEST_F(EditorViewTest, TheCommandIsDeterministic) {
    const std::vector<std::string> actions = {"--page",  "lfo2",   "--click",
                                              "400,200", "--page", "no-panel"};
    std::vector<std::string> a = {"editor", "--png", file("a.png")};
    std::vector<std::string> b = {"editor", "--png", file("b.png")};
    a.insert(a.end(), actions.begin(), actions.end());
    b.insert(b.end(), actions.begin(), actions.end());
    ASSERT_EQ(command(a), 0);
    ASSERT_EQ(command(b), 0);
    const std::vector<uint8_t> first = bytesOf(file("a.png")), second = bytesOf(file("b.png"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

}  // namespace
