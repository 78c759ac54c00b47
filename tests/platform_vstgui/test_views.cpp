#include "TestSupport.h"
#include "platform/win/KeyState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace testsupport;

namespace {

// A view that records what happens to it in a shared log and answers mouse-downs as told.
struct Probe : CView {
    std::string name;
    std::vector<std::string>* log;
    CMouseEventResult downResult = kMouseEventHandled;
    // Points at a flag in the test, set by the destructor, since the probe cannot be asked once it
    // is gone. The flag must live until then.
    bool* destroyed = nullptr;
    CFrame* frameAtAttach = nullptr;
    int attaches = 0;
    int draws = 0;
    bool wheelTaken = true;

    Probe(const CRect& r, std::string n, std::vector<std::string>* l)
        : CView(r), name(std::move(n)), log(l) {}
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    void note(const std::string& what, const CPoint& p) {
        log->push_back(name + " " + what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void draw(CDrawContext* context) override {
        ++draws;
        context->setFillColor(kRedCColor);
        context->fillRect(size);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(const CPoint& p, int32_t) override {
        note("down", p);
        return downResult;
    }
    CMouseEventResult onMouseMoved(const CPoint& p, int32_t) override {
        note("moved", p);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(const CPoint& p, int32_t) override {
        note("up", p);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(const CPoint& p, int32_t) override {
        note("entered", p);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(const CPoint& p, int32_t) override {
        note("exited", p);
        return kMouseEventHandled;
    }
    using CView::onWheel;
    bool onWheel(const CPoint& p, float distance, int32_t) override {
        log->push_back(name + " wheel " + std::to_string(static_cast<int>(distance)) + " at " +
                       std::to_string(p.x));
        return wheelTaken;
    }
    bool attached(CView* parent) override {
        ++attaches;
        CView::attached(parent);
        frameAtAttach = getFrame();
        return true;
    }
};

class FrameTest : public ::testing::Test {
protected:
    FrameTest() : frame_(new CFrame(CRect(0, 0, 100, 80), nullptr, &editor_)) {}
    ~FrameTest() override { delete frame_; }

    Probe* probe(const CRect& r, const std::string& name) { return new Probe(r, name, &log_); }

    RecordingEditor editor_;
    CFrame* frame_;
    std::vector<std::string> log_;
};

}  // namespace

TEST_F(FrameTest, ContainersOwnTheirChildren) {
    bool keptGone = false, droppedGone = false, lastGone = false;
    Probe* kept = probe(CRect(0, 0, 10, 10), "kept");
    Probe* dropped = probe(CRect(0, 0, 10, 10), "dropped");
    Probe* last = probe(CRect(0, 0, 10, 10), "last");
    kept->destroyed = &keptGone;
    dropped->destroyed = &droppedGone;
    last->destroyed = &lastGone;
    auto* box = new CViewContainer(CRect(10, 10, 60, 60), frame_);
    ASSERT_TRUE(frame_->addView(box));
    ASSERT_TRUE(box->addView(kept));
    ASSERT_TRUE(box->addView(dropped));
    ASSERT_TRUE(box->addView(last));
    EXPECT_FALSE(frame_->addView(kept));  // a view has one parent
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(box->getNbViews(), 3);
    EXPECT_EQ(box->getView(1), dropped);
    EXPECT_EQ(box->getView(3), nullptr);

    kept->remember();  // someone else holds it too
    EXPECT_TRUE(box->removeView(dropped));
    EXPECT_TRUE(droppedGone);
    EXPECT_TRUE(box->removeView(last, false));  // taken out, not released
    EXPECT_FALSE(lastGone);
    EXPECT_EQ(last->getParentView(), nullptr);
    EXPECT_FALSE(last->isAttached());
    last->forget();
    EXPECT_TRUE(lastGone);

    delete frame_;  // the whole tree goes with the frame
    frame_ = nullptr;
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(kept->getNbReference(), 1);
    kept->forget();
    EXPECT_TRUE(keptGone);
}

TEST_F(FrameTest, AddViewAttachesOnceTheContainerIsAttached) {
    Probe* direct = probe(CRect(0, 0, 5, 5), "direct");
    frame_->addView(direct);
    EXPECT_EQ(direct->attaches, 1);
    EXPECT_EQ(direct->frameAtAttach, frame_);
    EXPECT_EQ(direct->getParentView(), frame_);

    // Filled before it is added: the children attach when the container does, once each.
    auto* box = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
    Probe* early = probe(CRect(0, 0, 5, 5), "early");
    box->addView(early);
    EXPECT_EQ(early->attaches, 0);
    frame_->addView(box);
    EXPECT_EQ(early->attaches, 1);
    EXPECT_EQ(early->frameAtAttach, frame_);
    Probe* late = probe(CRect(0, 0, 5, 5), "late");
    box->addView(late);
    EXPECT_EQ(late->attaches, 1);
    EXPECT_EQ(late->getFrame(), frame_);
    EXPECT_EQ(late->getParentView(), box);
}

TEST_F(FrameTest, MouseResultsDecideTheCapture) {
    struct Case {
        CMouseEventResult result;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
            {kMouseEventHandled, {"p down 5,5", "p entered 6,7", "p moved 6,7", "p up 7,8"}},
            {kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"p down 5,5", "p entered 6,7"}},
            {kMouseEventNotHandled, {"p down 5,5", "p entered 6,7"}},
    };
    for (const Case& c : cases) {
        log_.clear();
        auto* box = new CViewContainer(CRect(20, 10, 80, 70), frame_);
        frame_->addView(box);
        Probe* p = probe(CRect(0, 0, 30, 30), "p");
        p->downResult = c.result;
        box->addView(p);
        EXPECT_EQ(frame_->dispatchMouseDown(CPoint(25, 15), kLButton),
                  c.result == kMouseEventNotHandled ? kMouseEventNotHandled : c.result);
        EXPECT_EQ(frame_->isTracking(), c.result == kMouseEventHandled);
        frame_->dispatchMouseMoved(CPoint(26, 17), kLButton);
        frame_->dispatchMouseUp(CPoint(27, 18), 0);
        frame_->dispatchMouseMoved(CPoint(26, 17), 0);  // after the release: nothing
        EXPECT_EQ(log_, c.expected);
        frame_->removeView(box);
    }
}

TEST_F(FrameTest, PressNotHandledReachesTheViewBeneathAndHiddenViewsAreSkipped) {
    Probe* below = probe(CRect(0, 0, 50, 50), "below");
    Probe* middle = probe(CRect(0, 0, 50, 50), "middle");
    Probe* top = probe(CRect(0, 0, 50, 50), "top");
    middle->downResult = kMouseEventNotHandled;
    frame_->addView(below);
    frame_->addView(middle);
    frame_->addView(top);
    top->setVisible(false);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(10, 10), kLButton), kMouseEventHandled);
    EXPECT_EQ(log_, (std::vector<std::string>{"middle down 10,10", "below down 10,10"}));
    EXPECT_EQ(frame_->getViewAt(CPoint(10, 10)), middle);
    EXPECT_EQ(frame_->getViewAt(CPoint(50, 50)), middle);  // hit tests include the edges
    EXPECT_EQ(frame_->getViewAt(CPoint(51, 10)), nullptr);
    // A disabled view is not offered the press.
    frame_->dispatchMouseUp(CPoint(10, 10), 0);
    log_.clear();
    middle->setMouseEnabled(false);
    below->setMouseEnabled(false);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(10, 10), kLButton), kMouseEventNotHandled);
    EXPECT_TRUE(log_.empty());
}

TEST_F(FrameTest, EnterAndExitFollowThePointerThroughNestedViews) {
    auto* box = new CViewContainer(CRect(40, 0, 100, 60), frame_);
    frame_->addView(box);
    Probe* left = probe(CRect(0, 0, 30, 30), "left");
    Probe* inner = probe(CRect(10, 10, 30, 30), "inner");
    frame_->addView(left);
    box->addView(inner);
    frame_->dispatchMouseMoved(CPoint(5, 5), 0);
    frame_->dispatchMouseMoved(CPoint(6, 5), 0);    // still over left: nothing new
    frame_->dispatchMouseMoved(CPoint(55, 15), 0);  // over inner, inside the box
    frame_->dispatchMouseMoved(CPoint(90, 55), 0);  // the box itself
    frame_->dispatchMouseLeft(0);
    EXPECT_EQ(log_, (std::vector<std::string>{"left entered 5,5", "left exited 55,15",
                                              "inner entered 15,15", "inner exited 50,55"}));
    EXPECT_EQ(frame_->getMouseOverView(), nullptr);
    // A removed view is forgotten by the frame.
    frame_->dispatchMouseMoved(CPoint(5, 5), 0);
    EXPECT_EQ(frame_->getMouseOverView(), left);
    frame_->removeView(left);
    EXPECT_EQ(frame_->getMouseOverView(), nullptr);
}

TEST_F(FrameTest, WheelDistanceIsWholeNotchesOnTheDirectChildUnderThePointer) {
    auto* box = new CViewContainer(CRect(10, 0, 60, 50), frame_);
    frame_->addView(box);
    Probe* p = probe(CRect(0, 0, 50, 50), "p");
    box->addView(p);
    EXPECT_TRUE(frame_->dispatchWheel(CPoint(20, 5), 240, 0));
    EXPECT_FALSE(frame_->dispatchWheel(CPoint(90, 5), 120, 0));  // nothing there
    frame_->dispatchWheel(CPoint(20, 5), 119, 0);
    frame_->dispatchWheelMessage(CPoint(20, 5), 0xFF880000u, 0);  // high word -120
    // The axis form hands the plain form the horizontal distance negated.
    box->onWheel(CPoint(20, 5), kMouseWheelAxisX, 3.0f, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"p wheel 2 at 10", "p wheel 0 at 10",
                                              "p wheel -1 at 10", "p wheel -3 at 10"}));
    // While a view holds the capture the frame gives the wheel to nobody.
    log_.clear();
    frame_->dispatchMouseDown(CPoint(20, 5), kLButton);
    EXPECT_FALSE(frame_->dispatchWheel(CPoint(20, 5), 120, 0));
    frame_->dispatchMouseUp(CPoint(20, 5), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"p down 10,5", "p up 10,5"}));
}

TEST_F(FrameTest, DirtyViewsAreDrawnAtIdle) {
    Probe* a = probe(CRect(0, 0, 10, 10), "a");
    Probe* b = probe(CRect(20, 0, 30, 10), "b");
    frame_->addView(a);
    frame_->addView(b);
    EXPECT_TRUE(frame_->idle());  // the first idle draws everything
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_FALSE(frame_->idle());
    a->setDirty(true);
    EXPECT_EQ(a->draws, 1);  // not before the idle
    EXPECT_TRUE(frame_->idle());
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 1);
    // invalid draws at once.
    b->invalid();
    EXPECT_EQ(b->draws, 2);
    // Hiding a view repaints what lies under it at the next idle.
    EXPECT_EQ(pixelAt(frame_->getSurface(), 25, 5), bgra(kRedCColor));
    b->setVisible(false);
    EXPECT_TRUE(frame_->idle());
    EXPECT_EQ(pixelAt(frame_->getSurface(), 25, 5), bgra(kBlackCColor));
    EXPECT_EQ(b->draws, 2);
}

// A view waiting to be drawn that an area redrawn across it draws only in part is drawn whole
// at the next idle; the frame tells a host the area it drew since it last asked.
TEST_F(FrameTest, AViewDrawnInPartIsDrawnWholeAtTheNextIdle) {
    Probe* a = probe(CRect(0, 0, 40, 40), "a");
    frame_->addView(a);
    EXPECT_TRUE(frame_->idle());
    EXPECT_EQ(frame_->takePaintedArea(), CRect(0, 0, 100, 80));
    EXPECT_FALSE(frame_->idle());
    EXPECT_TRUE(frame_->takePaintedArea().isEmpty());

    a->setDirty(true);
    frame_->invalidate(CRect(30, 30, 50, 50));
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(frame_->takePaintedArea(), CRect(30, 30, 50, 50));
    EXPECT_TRUE(frame_->idle());
    EXPECT_EQ(a->draws, 3);
    EXPECT_EQ(frame_->takePaintedArea(), CRect(0, 0, 40, 40));
    EXPECT_FALSE(frame_->idle());

    // An area that covers it draws it whole: nothing is left for the idle. The host's own
    // redraw of an area is such an area too.
    a->setDirty(true);
    frame_->invalidate(CRect(0, 0, 60, 60));
    EXPECT_EQ(frame_->takePaintedArea(), CRect(0, 0, 60, 60));
    EXPECT_FALSE(frame_->idle());
    a->setDirty(true);
    frame_->drawRect(nullptr, CRect(10, 10, 20, 20));
    EXPECT_TRUE(frame_->idle());
    EXPECT_EQ(frame_->takePaintedArea(), CRect(0, 0, 40, 40));
}

TEST_F(FrameTest, ControlsAreDirtyWhileTheirValueDiffersFromTheOneDrawn) {
    auto* control = new CControl(CRect(0, 0, 10, 10));
    frame_->addView(control);
    frame_->idle();
    EXPECT_FALSE(control->isDirty());
    control->setValue(0.25f);
    EXPECT_TRUE(control->isDirty());
    frame_->idle();
    EXPECT_FALSE(control->isDirty());
    control->setDirty(true);
    EXPECT_TRUE(control->isDirty());
}

TEST_F(FrameTest, FrameRendersBackgroundsChildrenAndText) {
    frame_->setBackgroundColor(MakeCColor(0, 0, 64));
    CBitmap* strip = makeStrip(20, 10, {kGreenCColor, kYellowCColor});
    auto* box = new CViewContainer(CRect(10, 10, 50, 40), frame_);
    box->setBackgroundColor(kWhiteCColor);
    frame_->addView(box);
    auto* film = new CMovieBitmap(CRect(5, 5, 25, 15), nullptr, 0, strip);
    film->setValue(1.0f);
    box->addView(film);
    strip->forget();
    auto* label = new CTextLabel(CRect(0, 50, 100, 70), "Hi");
    label->setFontColor(kRedCColor);
    label->setTransparency(true);
    frame_->addView(label);
    frame_->idle();
    const CDrawSurface& s = frame_->getSurface();
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 80);
    EXPECT_EQ(s.stride, 400);
    EXPECT_EQ(pixelAt(s, 2, 2), (Bgra{64, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 12, 12), bgra(kWhiteCColor));
    EXPECT_EQ(pixelAt(s, 20, 20), bgra(kYellowCColor));  // frame 1 of the strip
    EXPECT_EQ(pixelAt(s, 36, 20), bgra(kWhiteCColor));
    // "Hi" (two glyphs, 11 pixels wide) centred in the label: the H's left stem at x 44.
    int red = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 0; x < 100; ++x) red += pixelAt(s, x, y) == bgra(kRedCColor) ? 1 : 0;
    EXPECT_GT(red, 10);
    EXPECT_EQ(pixelAt(s, 44, 60), bgra(kRedCColor));
    EXPECT_EQ(pixelAt(s, 43, 60), (Bgra{64, 0, 0, 255}));
    // The PNG of the surface reads back with the same colours.
    const std::string path = ::testing::TempDir() + "frame.png";
    ASSERT_TRUE(frame_->writePng(path));
    CBitmap back(1, 1);
    const bool loaded = back.loadFromPath(path.c_str());
    std::remove(path.c_str());  // no test leaves a file behind
    ASSERT_TRUE(loaded);
    EXPECT_EQ(back.getWidth(), 100);
    EXPECT_EQ(pixelAt(back, 20, 20), (Bgra{0, 254, 254, 255}));
}

TEST_F(FrameTest, FocusViewIsToldWhenItChanges) {
    struct Focus : CView {
        std::vector<std::string>* log;
        Focus(std::vector<std::string>* l) : CView(CRect(0, 0, 1, 1)), log(l) {}
        void takeFocus() override { log->push_back("take"); }
        void looseFocus() override { log->push_back("loose"); }
    };
    auto* a = new Focus(&log_);
    frame_->addView(a);
    frame_->setFocusView(a);
    frame_->setFocusView(a);
    frame_->setFocusView(nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"take", "loose"}));
    frame_->setFocusView(a);
    frame_->removeView(a);
    EXPECT_EQ(frame_->getFocusView(), nullptr);
}

TEST_F(FrameTest, SetSizeResizesTheSurface) {
    EXPECT_TRUE(frame_->setSize(60, 30));
    CRect r;
    frame_->getSize(r);
    EXPECT_EQ(r, CRect(0, 0, 60, 30));
    EXPECT_EQ(frame_->getSurface().width, 60);
    EXPECT_EQ(frame_->getSurface().height, 30);
    EXPECT_FALSE(frame_->setSize(-1, 30));
    EXPECT_FALSE(frame_->setSize(20000, 20000));
    EXPECT_EQ(frame_->getSurface().width, 60);
    EXPECT_TRUE(frame_->idle());
}

TEST(FrameButtons, CurrentButtonsFollowTheKeyStateAndTheSwapSetting) {
    // getCurrentButtons reads this shared state rather than an event, so it is cleared before and
    // after; keys left down would show up in later tests.
    win::HeadlessKeyState& keys = win::headlessKeyState();
    keys.releaseAll();
    keys.setKeyDown(win::VK_LBUTTON, true);
    keys.setKeyDown(win::VK_CONTROL, true);
    EXPECT_EQ(CFrame::getCurrentButtons(), kLButton | kControl);
    keys.setButtonsSwapped(true);
    EXPECT_EQ(CFrame::getCurrentButtons(), kRButton | kControl);
    keys.setButtonsSwapped(false);
    keys.releaseAll();
    keys.clearRecord();
    EXPECT_EQ(CFrame::getCurrentButtons(), 0);
}

TEST(FrameList, LiveFramesInCreationOrder) {
    // Frames may already be alive, so the test looks only at its own two entries, from this index
    // on.
    const size_t before = CFrame::liveFrames().size();
    auto* a = new CFrame(CRect(0, 0, 4, 4), nullptr, nullptr);
    auto* b = new CFrame(CRect(0, 0, 4, 4), nullptr, nullptr);
    ASSERT_EQ(CFrame::liveFrames().size(), before + 2);
    EXPECT_EQ(CFrame::liveFrames()[before], a);
    EXPECT_EQ(CFrame::liveFrames()[before + 1], b);
    delete a;
    ASSERT_EQ(CFrame::liveFrames().size(), before + 1);
    // The list closes the gap, so b moves to the index that a had.
    EXPECT_EQ(CFrame::liveFrames()[before], b);
    delete b;
    EXPECT_EQ(CFrame::liveFrames().size(), before);
}

TEST(FrameList, ContainerNeverAttachedMayOutliveTheFrameItWasMadeFor) {
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    auto* box = new CViewContainer(CRect(0, 0, 5, 5), frame);
    box->addView(new CView(CRect(0, 0, 1, 1)));
    // The box was never added, so the frame does not delete it, and the frame pointer it was built
    // with now dangles. The forget below must not follow it.
    delete frame;
    box->forget();  // its child is removed without asking the frame that is gone
}
