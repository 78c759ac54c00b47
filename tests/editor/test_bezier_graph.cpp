// The LFO curve editor driven as a user drives it (synthetic mouse input into the offscreen
// frame, the right-click menu answered by the scripted pop-up), and the envelope display.

#include "editor/BezierGraph.h"

#include "editor/EditorHarness.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;

constexpr char kDefaultText[] = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1";
constexpr char kSquareText[] =
        "0,0,0.5,0,0.2,0,0.3,0,0.5,0,0.5,1,0.5,0.2,0.5,0.8,0.5,1,1,1,0.7,1,0.8,1";
constexpr char kSawText[] = "0,0,1,1,0.3,0.3,0.7,0.7";
// Where the graphs sit in the frame.
constexpr CCoord kLeft = 20;
constexpr CCoord kTop = 30;

struct Graphs {
    BezierCurve curves[2];
    BezierGraph* graph[2] = {nullptr, nullptr};
    std::unique_ptr<Harness> harness;

    explicit Graphs(const char* text = kDefaultText) {
        for (BezierCurve& c : curves) c.fromText(text);
        harness = std::make_unique<Harness>([this](CGFrame& frame, HarnessEditor& editor) {
            for (int i = 0; i < 2; ++i) {
                const CCoord top = kTop + i * 300;
                graph[i] = new BezierGraph(&editor, CRect(kLeft, top, kLeft + 436, top + 277),
                                           522 + i, &curves[i], nullptr);
                frame.addView(graph[i]);
            }
        });
    }
    Harness& h() { return *harness; }
    // A frame point from graph coordinates of graph 0.
    static CPoint at(float x, float y) {
        return CPoint(kLeft + static_cast<CCoord>(x), kTop + static_cast<CCoord>(y));
    }
    int notifications(int graphIndex) const {
        int n = 0;
        for (const auto& [tag, value] : harness->effect().automated()) n += tag == 522 + graphIndex;
        return n;
    }
};

TEST(BezierGraphSnap, GridRoundingOfAPoint) {
    BezierCurve curve;
    BezierGraph graph(nullptr, CRect(0, 0, 436, 277), 522, &curve, nullptr);
    EXPECT_EQ(graph.snapPoint(120, 50).x, 120.0f);  // snapping off
    graph.setSnap(true);
    graph.setSubdivideX(3);
    struct Case {
        float x, y, wantX, wantY;
    };
    const Case cases[] = {
            {120, 50, 109, 50},    // step 436 / 4 = 109; y has no grid
            {54, 0, 0, 0},         // below half a step: the left edge
            {55, 10, 109, 10},     // half a step and more: the next line
            {430, 277, 436, 277},  // the right edge
    };
    for (const Case& c : cases) {
        const BezierPoint p = graph.snapPoint(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.wantX) << c.x;
        EXPECT_FLOAT_EQ(p.y, c.wantY) << c.x;
    }
    graph.setSubdivideY(1);
    EXPECT_FLOAT_EQ(graph.snapPoint(120, 100).y, 138.5f);
    // Grid counts beyond the editor's range are limited to it.
    graph.setSubdivideX(99);
    EXPECT_EQ(graph.getSubdivideX(), 15);
    graph.setSubdivideX(-4);
    EXPECT_EQ(graph.getSubdivideX(), 0);
}

TEST(BezierGraphMouse, DraggedPointSnapsToTheGrid) {
    Graphs g;
    g.graph[0]->setSnap(true);
    g.graph[0]->setSubdivideX(3);
    // The shared point of the default curve lies at (218, 138.5).
    g.h().drag(Graphs::at(218, 138), Graphs::at(120, 138));
    EXPECT_FLOAT_EQ(g.curves[0].segments[0].end.x, 109.0f);
    EXPECT_FLOAT_EQ(g.curves[0].segments[1].start.x, 109.0f);
    EXPECT_GT(g.notifications(0), 0);
}

TEST(BezierGraphMouse, APressBeyondTenPixelsSelectsAndMovesNothing) {
    struct Case {
        float dx;
        bool moves;
    };
    const Case cases[] = {{10, true}, {11, false}};
    for (const Case& c : cases) {
        Graphs g;
        const std::string before = g.curves[0].toText();
        // 10 or 11 pixels below the shared point (218, 138.5): y 148 is 9.5 away, 149 10.5.
        const float y = c.moves ? 148.0f : 149.0f;
        g.h().drag(Graphs::at(218, y), Graphs::at(250, 200));
        if (c.moves) {
            EXPECT_EQ(g.graph[0]->getSelected(), 2) << c.dx;
            EXPECT_NE(g.curves[0].toText(), before) << c.dx;
        } else {
            EXPECT_EQ(g.graph[0]->getSelected(), -1) << c.dx;
            EXPECT_EQ(g.curves[0].toText(), before) << c.dx;
        }
    }
}

TEST(BezierGraphMouse, OuterPointsKeepTheirX) {
    Graphs g;
    g.h().drag(Graphs::at(1, 138), Graphs::at(100, 40));
    EXPECT_EQ(g.curves[0].segments[0].start.x, 1.0f);
    EXPECT_EQ(g.curves[0].segments[0].start.y, 40.0f);
    g.h().drag(Graphs::at(435, 138), Graphs::at(300, 250));
    EXPECT_EQ(g.curves[0].segments[1].end.x, 435.0f);
    EXPECT_EQ(g.curves[0].segments[1].end.y, 250.0f);
}

TEST(BezierGraphMouse, DoubleClickInsertsAndShiftClickDeletesWithinTheRadius) {
    Graphs g(kSawText);
    const BezierPoint middle = BezierCurve::evaluateSegment(g.curves[0].segments[0], 0.5f);
    synthetic::doubleClick(g.h().frame(), Graphs::at(middle.x, middle.y));
    ASSERT_EQ(g.curves[0].count, 2);

    // Shift+click 15 pixels away from every point deletes nothing; on the point it does.
    const BezierPoint joint = g.curves[0].segments[0].end;
    g.h().click(Graphs::at(joint.x, joint.y + 15), kLButton | kShift);
    EXPECT_EQ(g.curves[0].count, 2);
    g.h().click(Graphs::at(joint.x, joint.y), kLButton | kShift);
    EXPECT_EQ(g.curves[0].count, 1);
    EXPECT_EQ(g.notifications(0), 2);  // the insert and the delete; the miss changed nothing
}

TEST(BezierGraphMenu, RightClickPasteLeavesNoExtraMove) {
    Graphs g;
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    win::EmptyClipboard();
    win::SetClipboardText(kSawText);
    win::CloseClipboard();
    BezierCurve expected;
    expected.fromText(kSawText);

    // Right-click right on the old curve's first point: the menu opens, Paste is chosen, and the
    // pasted curve stays exactly as the text gives it.
    g.h().popup().choose({kCurveMenuPaste});
    const int before = g.notifications(0);
    g.h().click(Graphs::at(1, 138), kRButton);
    EXPECT_EQ(g.curves[0].toText(), expected.toText());
    EXPECT_EQ(g.notifications(0), before + 1);
    EXPECT_EQ(g.graph[0]->getSelected(), -1);
}

TEST(BezierGraphMenu, CopyOnOneLfoAndPasteOnAnother) {
    Graphs g;
    g.curves[0].fromText(kSquareText);
    g.h().popup().choose({kCurveMenuCopy});
    g.h().click(Graphs::at(300, 200), kRButton);
    g.h().popup().choose({kCurveMenuPaste});
    g.h().click(CPoint(kLeft + 300, kTop + 300 + 200), kRButton);
    EXPECT_EQ(g.curves[1].toText(), g.curves[0].toText());
    EXPECT_EQ(g.curves[1].count, 3);
}

TEST(BezierGraphMenu, LinearizeTheSegmentUnderTheRightClickOrAll) {
    Graphs g;
    g.h().popup().choose({kCurveMenuLinearizeSegment});
    g.h().click(Graphs::at(300, 250), kRButton);  // nearest: segment 1
    const BezierSegment& s1 = g.curves[0].segments[1];
    EXPECT_EQ(s1.control1.x, s1.start.x);
    EXPECT_EQ(s1.control2.y, s1.end.y);
    EXPECT_NE(g.curves[0].segments[0].control1.y, g.curves[0].segments[0].start.y);
    g.h().popup().choose({kCurveMenuLinearizeAll});
    g.h().click(Graphs::at(300, 250), kRButton);
    EXPECT_EQ(g.curves[0].segments[0].control1.y, g.curves[0].segments[0].start.y);
}

TEST(BezierGraphMenu, PasteWithoutTextChangesNothing) {
    Graphs g;
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    win::EmptyClipboard();
    win::CloseClipboard();
    const std::string before = g.curves[0].toText();
    g.h().popup().choose({kCurveMenuPaste});
    g.h().click(Graphs::at(300, 200), kRButton);
    EXPECT_EQ(g.curves[0].toText(), before);
}

// Whether the pixel shows the filled wave's colour.
bool filled(Harness& h, int x, int y) { return h.rgb(kLeft + x, kTop + y) == 0x0C283Du; }

TEST(BezierGraphDraw, PhaseShiftsTheFilledWaveAndNotTheCurve) {
    Graphs g(kSquareText);
    g.h().idle();
    // The square is high up to x 218 and low after it: column 150 is filled at y 100.
    EXPECT_TRUE(filled(g.h(), 150, 100));
    EXPECT_TRUE(filled(g.h(), 200, 100));
    EXPECT_FALSE(filled(g.h(), 240, 100));
    // 90 degrees: 109 columns earlier.
    g.graph[0]->setPhase(90);
    g.h().idle();
    EXPECT_TRUE(filled(g.h(), 100, 100));
    EXPECT_FALSE(filled(g.h(), 118, 100));
    EXPECT_FALSE(filled(g.h(), 150, 100));
    // The curve itself is not shifted: its upright line still runs down at x 218.
    EXPECT_EQ(g.h().rgb(kLeft + 218, kTop + 100) & 0xF0F0F0u, 0xE0E0D0u);
    const std::string png = g.h().writePng("bezier_graph_phase90");
    (void)png;
}

TEST(BezierGraphDraw, PlayHeadAndGrid) {
    Graphs g(kSawText);
    g.graph[0]->setSubdivideY(1);  // a line at y 138.5
    g.graph[0]->setPlayPosition(0.25f);
    g.h().idle();
    // The play head at 436 x 0.25 = 109: a one-pixel line centred on the boundary of two columns
    // covers half of each.
    EXPECT_EQ(g.h().rgb(kLeft + 108, kTop + 20), 0x1E1E1Eu);
    EXPECT_EQ(g.h().rgb(kLeft + 109, kTop + 20), 0x1E1E1Eu);
    EXPECT_EQ(g.h().rgb(kLeft + 110, kTop + 20), 0u);
    EXPECT_EQ(g.h().rgb(kLeft + 30, kTop + 138) & 0xFFFFFFu, 0x282828u);
    g.graph[0]->setPlayPosition(1.25f);  // wraps
    g.h().idle();
    EXPECT_EQ(g.h().rgb(kLeft + 109, kTop + 20), 0x1E1E1Eu);
}

TEST(EnvPlotColumns, LargestValueOfEachColumnsShare) {
    struct Case {
        std::vector<float> history;
        int columns;
        std::vector<float> want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
            {{0, 0, 0, 0, 0, 0, 0, 0}, 4, {0, 0, 0, 0}},
            {{0, 0, 0, 1, 0, 0, 0, 0}, 4, {0, 1, 0, 0}},
            {{0.2f, 0.7f, 0.1f, 0.3f}, 2, {0.7f, 0.3f}},
            // Not finite counts as 0, values are limited to 0..1.
            {{nan, 3.0f, -2.0f, 0.5f}, 2, {1.0f, 0.5f}},
            // Wider than the history: every column takes at least one value.
            {{0.1f, 0.9f}, 5, {0.1f, 0.1f, 0.1f, 0.9f, 0.9f}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(static_cast<size_t>(c.columns), -1.0f);
        EnvPlot::columnValues(c.history.data(), static_cast<int32_t>(c.history.size()), c.columns,
                              out.data());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.want[i]) << i;
    }
}

}  // namespace
