#include "editor/toolkit/VGEditor.h"

#include "editor/toolkit/nControl.h"
#include "platform/vst/AudioEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class TestEffect : public AudioEffect {
public:
    TestEffect() : AudioEffect(nullptr, 1, 8) {}
    void processReplacing(float**, float**, VstInt32) override {}
    void setParameterAutomated(VstInt32 index, float value) override {
        automated.push_back({index, value});
    }
    bool beginEdit(VstInt32 index) override {
        edits.push_back("begin " + std::to_string(index));
        return true;
    }
    bool endEdit(VstInt32 index) override {
        edits.push_back("end " + std::to_string(index));
        return true;
    }
    std::vector<std::pair<int, float>> automated;
    std::vector<std::string> edits;
};

// A control that records what reaches it.
class Probe : public CControl, public CHighlightControl {
public:
    // The answer decides what the frame does after a press; the default, handled, makes this
    // control the target of the drag.
    Probe(const CRect& r, int32_t tag, CMouseEventResult answer = kMouseEventHandled)
        : CControl(r, nullptr, tag), answer(answer) {}
    CMouseEventResult onMouseDown(const CPoint&, int32_t) override {
        ++downs;
        return answer;
    }
    CMouseEventResult onMouseUp(const CPoint&, int32_t) override {
        ++ups;
        return kMouseEventHandled;
    }
    using CControl::onWheel;
    // Declaring this overload would hide the base class's other onWheel versions, hence the using
    // declaration above.
    bool onWheel(const CPoint&, float, int32_t) override {
        ++wheels;
        return true;
    }
    // Accepts any key, so when the editor refuses one, the refusal is the editor's own.
    int32_t onKeyDown(VstKeyCode&) override { return 1; }
    int32_t onKeyUp(VstKeyCode&) override { return 1; }
    CMouseEventResult answer;
    int downs = 0, ups = 0, wheels = 0;
};

// A page: shown while the value of its tag equals its number.
class Page : public CGViewContainer, public iControl {
public:
    // Pages other than number 0 start hidden, which matches a tag value of 0 before the first
    // setValue.
    Page(const CRect& r, CFrame* frame, int32_t tag, int32_t number)
        : CGViewContainer(r, frame, nullptr, number != 0), iControl(tag, r), number(number) {}
    void setValue(float v) override {
        value = v;
        // The comparison is exact, so a value between two page numbers, such as 0.5, hides both
        // pages.
        setHidden(v != static_cast<float>(number));
    }
    // The qualified name matters: a plain setDirty here would call itself.
    void setDirty(bool state) override { CGViewContainer::setDirty(state); }
    int32_t number;
};

// A view that tells when it is destroyed.
class Witness : public CView {
public:
    // The flag is written in the destructor, so it has to outlive the view.
    Witness(const CRect& r, bool* gone) : CView(r), gone(gone) {}
    ~Witness() override { *gone = true; }
    bool* gone;
};

class TestEditor : public VGEditor {
public:
    using VGEditor::VGEditor;
    void loadUI(const char* name) override {
        if (build) build(*frame_);
        VGEditor::loadUI(name);
    }
    std::function<void(CGFrame&)> build;
};

class FakeHost : public iVSTFrameCallbackInterface {
public:
    // Returning 1 claims the event for the host and 0 leaves it to the control. Events are logged
    // either way.
    int32_t onFrameEvent(int32_t kind, int32_t tag) override {
        events.push_back({kind, tag});
        return tag == claimed ? 1 : 0;
    }
    // Matches no tag used here, nor the -1 that stands for no control, so nothing is claimed until
    // a test sets it.
    int32_t claimed = -2;
    std::vector<std::pair<int32_t, int32_t>> events;
};

// A layout of three levels:
//   A (tag 1), C: container { B (tag 2), P: page 0 of tag 3 { D (tag 4) }, Q: page 1 of tag 3 },
//   E (tag 1), L (a plain view)
class EditorBase : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = std::make_unique<TestEditor>(&effect_);
        editor_->build = [this](CGFrame& frame) {
            a_ = new Probe(CRect(0, 0, 20, 20), 1);
            frame.addView(a_);
            auto* c = new CGViewContainer(CRect(100, 0, 300, 100), &frame, nullptr, false);
            frame.addView(c);
            b_ = new Probe(CRect(0, 0, 20, 20), 2);
            c->addView(b_);
            p_ = new Page(CRect(50, 0, 150, 100), &frame, 3, 0);
            c->addView(p_);
            d_ = new Probe(CRect(0, 0, 20, 20), 4);
            p_->addView(d_);
            q_ = new Page(CRect(50, 0, 150, 100), &frame, 3, 1);
            c->addView(q_);
            e_ = new Probe(CRect(400, 0, 420, 20), 1);
            frame.addView(e_);
            frame.addView(new CView(CRect(500, 0, 520, 20)));
        };
    }
    void open() { ASSERT_TRUE(editor_->openFromResource(&window_, "ui")); }
    CGFrame& frame() { return *editor_->getFrame(); }

    TestEffect effect_;
    int window_ = 0;
    std::unique_ptr<TestEditor> editor_;
    Probe *a_ = nullptr, *b_ = nullptr, *d_ = nullptr, *e_ = nullptr;
    Page *p_ = nullptr, *q_ = nullptr;
};

TEST_F(EditorBase, ConstructionAndOpen) {
    ERect* r = nullptr;
    ASSERT_TRUE(editor_->getRect(&r));
    EXPECT_EQ(r->right, 776);
    EXPECT_EQ(r->bottom, 675);
    EXPECT_EQ(effect_.getEditor(), editor_.get());
    EXPECT_FALSE(editor_->isOpen());
    EXPECT_EQ(editor_->getControl(0), nullptr);
    open();
    EXPECT_TRUE(editor_->isOpen());
    EXPECT_EQ(frame().getKnobMode(), kLinearMode);
    CRect size;
    frame().getSize(size);
    EXPECT_EQ(size, CRect(0, 0, 776, 675));
    EXPECT_EQ(frame().callback, editor_.get());
    editor_->close();
    EXPECT_EQ(editor_->getFrame(), nullptr);
    EXPECT_EQ(editor_->getControlCount(), 0);
    EXPECT_FALSE(editor_->isOpen());
}

TEST_F(EditorBase, RegistryIsADepthFirstWalkWithPagesBeforeTheirChildren) {
    open();
    ASSERT_EQ(editor_->getControlCount(), 6);
    const std::vector<int32_t> tags = {1, 2, 3, 4, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(editor_->getControlTag(i), tags[i]) << i;
    EXPECT_EQ(editor_->getControl(0), a_);
    EXPECT_EQ(editor_->getControl(1), b_);
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(editor_->getControl(2))->control, p_);
    EXPECT_EQ(editor_->getControl(3), d_);
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(editor_->getControl(4))->control, q_);
    EXPECT_EQ(editor_->getControl(5), e_);
    EXPECT_EQ(editor_->getControlTag(-1), -1);
    EXPECT_EQ(editor_->getControlTag(6), -1);
    EXPECT_EQ(editor_->getControl(-1), nullptr);
    EXPECT_EQ(editor_->getControl(6), nullptr);  // the frame has only 4 children
    EXPECT_EQ(editor_->findNextControl(1, -1), 0);
    EXPECT_EQ(editor_->findNextControl(1, 0), 5);
    EXPECT_EQ(editor_->findNextControl(1, 5), -1);
    EXPECT_EQ(editor_->findNextControl(9, -1), -1);
}

TEST_F(EditorBase, GetControlPastTheRegistryGivesTheFramesChild) {
    open();
    editor_->clearControls();
    EXPECT_EQ(editor_->getControl(0), a_);
    EXPECT_EQ(editor_->getControl(1), nullptr);  // a container, not a control
    EXPECT_EQ(editor_->getControl(2), e_);
}

TEST_F(EditorBase, SetParameterReachesEveryControlOfTheTag) {
    editor_->setParameter(1, 0.25f);  // closed: nothing, no failure
    open();
    a_->setDirty(false);
    e_->setDirty(false);
    editor_->setParameter(1, 0.7f);
    EXPECT_FLOAT_EQ(a_->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(e_->getValue(), 0.7f);
    EXPECT_TRUE(a_->isDirty());
    EXPECT_TRUE(e_->isDirty());
    EXPECT_FLOAT_EQ(editor_->getValueOfTag(1), 0.7f);
    EXPECT_FLOAT_EQ(editor_->getValueOfTag(99), -1.0f);
    // Pages of one tag: the one with the number shows, the others hide.
    EXPECT_TRUE(p_->isVisible());
    EXPECT_FALSE(q_->isVisible());
    editor_->setParameter(3, 1);
    EXPECT_FALSE(p_->isVisible());
    EXPECT_TRUE(q_->isVisible());
    EXPECT_FLOAT_EQ(editor_->getValueOfTag(3), 1);
    editor_->close();
    editor_->setParameter(1, 0.1f);
}

TEST_F(EditorBase, ValuesSetFromAnotherThreadWaitForTheIdle) {
    open();
    editor_->setParameter(1, 0.2f);
    std::thread host([this] {
        editor_->setParameter(1, 0.4f);
        editor_->setParameter(1, 0.9f);  // the latest value of a tag is the one applied
        editor_->setParameter(3, 1);
        editor_->setParameter(VGEditor::kRecordedTags, 1);  // beyond the record: dropped
    });
    host.join();
    // No view was touched off the UI thread.
    EXPECT_FLOAT_EQ(a_->getValue(), 0.2f);
    EXPECT_TRUE(p_->isVisible());
    editor_->idle();
    EXPECT_FLOAT_EQ(a_->getValue(), 0.9f);
    EXPECT_FLOAT_EQ(e_->getValue(), 0.9f);
    EXPECT_FALSE(p_->isVisible());
    EXPECT_TRUE(q_->isVisible());
    // Applied once: a later value set on the UI thread is not undone by the next idle.
    editor_->setParameter(1, 0.3f);
    editor_->idle();
    EXPECT_FLOAT_EQ(a_->getValue(), 0.3f);
}

TEST_F(EditorBase, HostHighlightColours) {
    const std::pair<int16_t, CColor> table[] = {
            {0, kRedCColor},     {1, kBlueCColor},  {2, kGreenCColor},
            {3, kYellowCColor},  {4, kBlackCColor}, {-1, kBlackCColor},
            {-2, kYellowCColor}, {9, kBlackCColor}, {-32768, kGreenCColor}};
    for (const auto& [index, colour] : table) EXPECT_EQ(highlightColourOf(index), colour) << index;
    open();
    editor_->setHighlight(1, true, 0);
    EXPECT_TRUE(a_->highlightOn);
    EXPECT_TRUE(e_->highlightOn);
    EXPECT_EQ(a_->highlightColour, kRedCColor);
    editor_->setHighlight(1, true, 3);
    EXPECT_EQ(e_->highlightColour, kYellowCColor);
    EXPECT_EQ(editor_->getHighlights().at(1), 3);
    editor_->setHighlight(1, false, 2);
    EXPECT_FALSE(a_->highlightOn);
    EXPECT_TRUE(editor_->getHighlights().empty());
    editor_->setInnerHighlight(2, true, 0);
    EXPECT_EQ(b_->innerHighlightColour, kCyanCColor);
    editor_->setInnerHighlight(2, true, -1);
    EXPECT_EQ(b_->innerHighlightColour, kMagentaCColor);
    EXPECT_TRUE(editor_->getHighlights().empty());  // inner highlights are not remembered
}

TEST_F(EditorBase, HighlightsRequestedWhileClosedShowAfterTheNextOpen) {
    editor_->setHighlight(2, true, 2);
    editor_->setHighlight(4, true, 1);
    open();
    EXPECT_TRUE(b_->highlightOn);
    EXPECT_EQ(b_->highlightColour, kGreenCColor);
    EXPECT_EQ(d_->highlightColour, kBlueCColor);
    editor_->close();
    open();  // kept across close and open
    EXPECT_TRUE(b_->highlightOn);
}

TEST_F(EditorBase, HostClaimedClicksAnswerThreeAndTheControlSeesNothing) {
    FakeHost host;
    host.claimed = 1;
    editor_->frameCallback = &host;
    open();
    EXPECT_EQ(frame().dispatchMouseDown(CPoint(10, 10), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame().dispatchMouseMoved(CPoint(12, 10), kLButton);
    frame().dispatchMouseUp(CPoint(12, 10), 0);
    EXPECT_EQ(a_->downs, 0);
    EXPECT_EQ(a_->ups, 0);
    // A tag the host does not take reaches its control; so does every click without a host.
    EXPECT_EQ(frame().dispatchMouseDown(CPoint(105, 5), kLButton), kMouseEventHandled);
    frame().dispatchMouseUp(CPoint(105, 5), 0);
    EXPECT_EQ(b_->downs, 1);
    EXPECT_EQ(b_->ups, 1);
    EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}}));
    frame().dispatchMouseDown(CPoint(510, 5), kLButton);  // no control there: the host is not asked
    EXPECT_EQ(host.events.size(), 2u);
    editor_->frameCallback = nullptr;
    EXPECT_EQ(editor_->onFrameEvent(0, 1), 0);
    frame().dispatchMouseDown(CPoint(10, 10), kLButton);
    EXPECT_EQ(a_->downs, 1);
}

TEST_F(EditorBase, TagUnderAPoint) {
    open();
    int32_t tag = 55;
    editor_->getTagAt(155, 5, &tag);
    EXPECT_EQ(tag, 4);
    tag = 55;
    editor_->getTagAt(180, 50, &tag);  // on the page, not a control
    EXPECT_EQ(tag, 55);
    editor_->getTagAt(700, 600, &tag);
    EXPECT_EQ(tag, 55);
}

TEST_F(EditorBase, AHiddenContainerPassesTheClickThrough) {
    Probe *below = nullptr, *inside = nullptr;
    CGViewContainer* cover = nullptr;
    editor_->build = [&](CGFrame& frame) {
        below = new Probe(CRect(600, 0, 700, 100), 7);
        frame.addView(below);
        cover = new CGViewContainer(CRect(600, 0, 700, 100), &frame, nullptr, true);
        frame.addView(cover);
        inside = new Probe(CRect(0, 0, 100, 100), 8);
        cover->addView(inside);
    };
    open();
    EXPECT_EQ(frame().dispatchMouseDown(CPoint(650, 50), kLButton), kMouseEventHandled);
    frame().dispatchMouseUp(CPoint(650, 50), 0);
    EXPECT_EQ(below->downs, 1);
    EXPECT_EQ(inside->downs, 0);
    EXPECT_TRUE(frame().dispatchWheel(CPoint(650, 50), 120, 0));
    EXPECT_EQ(below->wheels, 1);
    EXPECT_EQ(inside->wheels, 0);
    EXPECT_FALSE(cover->onWheel(CPoint(650, 50), 1.0f, 0));
    EXPECT_FALSE(cover->hitTest(CPoint(650, 50)));
    EXPECT_EQ(cover->onMouseDown(CPoint(650, 50), kLButton), kMouseEventNotHandled);
    // Shown again, it takes the click.
    cover->setHidden(false);
    frame().dispatchMouseDown(CPoint(650, 50), kLButton);
    EXPECT_EQ(inside->downs, 1);
}

TEST_F(EditorBase, TheWheelReachesNoOtherControlDuringADrag) {
    open();
    ASSERT_EQ(frame().dispatchMouseDown(CPoint(10, 10), kLButton), kMouseEventHandled);
    EXPECT_FALSE(frame().dispatchWheel(CPoint(410, 10), 120, kLButton));
    EXPECT_EQ(e_->wheels, 0);
    EXPECT_TRUE(frame().dispatchWheel(CPoint(10, 10), 120, kLButton));
    EXPECT_EQ(a_->wheels, 1);
    frame().dispatchMouseUp(CPoint(10, 10), 0);
    EXPECT_TRUE(frame().dispatchWheel(CPoint(410, 10), -120, 0));
    EXPECT_EQ(e_->wheels, 1);
}

TEST_F(EditorBase, TheTabKeyIsLeftToTheHost) {
    VstKeyCode tab;
    tab.virt = kVKeyTab;
    VstKeyCode other;
    other.character = 'a';
    EXPECT_FALSE(editor_->onKeyDown(other));  // closed
    open();
    frame().setFocusView(a_);  // a view that handles every key
    EXPECT_FALSE(editor_->onKeyDown(tab));
    EXPECT_FALSE(editor_->onKeyUp(tab));
    EXPECT_TRUE(editor_->onKeyDown(other));
    EXPECT_TRUE(editor_->onKeyUp(other));
    frame().setFocusView(nullptr);
    EXPECT_FALSE(editor_->onKeyDown(other));
}

TEST_F(EditorBase, ValuesAndEditsReachTheEffect) {
    open();
    a_->setValue(0.4f);
    editor_->valueChanged(a_);
    a_->beginEdit();
    a_->endEdit();
    EXPECT_EQ(effect_.automated, (std::vector<std::pair<int, float>>{{1, 0.4f}}));
    EXPECT_EQ(effect_.edits, (std::vector<std::string>{"begin 1", "end 1"}));
    effect_.automated.clear();
    const std::pair<const char*, float> texts[] = {
            {"0.25", 0.25f}, {"  +0.5 dB", 0.5f}, {"-1e-1", -0.1f}, {"abc", 0.0f}, {"", 0.0f}};
    for (const auto& [text, value] : texts) editor_->setParameterFromText(2, text, false);
    editor_->setParameterFromText(2, "inf", false);
    editor_->setParameterFromText(2, "nan", false);
    ASSERT_EQ(effect_.automated.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(effect_.automated[i].second, texts[i].second) << texts[i].first;
}

TEST(EditorLifetime, DestroyingAnOpenEditorClosesItFirst) {
    bool gone = false;
    auto editor = std::make_unique<TestEditor>(nullptr);
    editor->build = [&](CGFrame& frame) { frame.addView(new Witness(CRect(0, 0, 5, 5), &gone)); };
    editor->openFromResource(nullptr, "ui");
    // The counter is shared by the whole program, so the test compares with an earlier reading
    // instead of a fixed number.
    const int32_t count = editorInstanceCount.load();
    editor.reset();
    EXPECT_TRUE(gone);
    EXPECT_EQ(editorInstanceCount.load(), count - 1);
}

TEST(EditorLifetime, AnEffectDeletesItsEditor) {
    auto effect = std::make_unique<TestEffect>();
    const int32_t count = editorInstanceCount.load();
    // The effect owns the editor once it is constructed with it, so the test holds a plain pointer
    // and must not delete it.
    auto* editor = new TestEditor(effect.get());
    editor->openFromResource(nullptr, "ui");
    EXPECT_EQ(editorInstanceCount.load(), count + 1);
    effect.reset();
    EXPECT_EQ(editorInstanceCount.load(), count);
}

}  // namespace

namespace {

TEST(EditorAttributes, TypedGettersOfTheLayout) {
    std::string text = "<ui><e x=10 y=-20 width=\"30\" big=99999999999 word=\"12ab\" hide=TRUE "
                       "show=False two=2 "
                       "zero=0 junk=\"x1\"/></ui>";
    XmlDocumentPtr doc(xmlParseText(text.data(), text.size()));
    const XmlNode* e = doc->child;
    ASSERT_NE(e, nullptr);
    VGEditor editor(nullptr);
    const struct {
        const char* name;
        int32_t value;
    } ints[] = {{"x", 10},    {"Y", -20},  {"width", 30}, {"big", 2147483647},
                {"word", 12}, {"junk", 0}, {"absent", 0}};
    for (const auto& k : ints) EXPECT_EQ(editor.getNodeInt(e, k.name), k.value) << k.name;
    const struct {
        const char* name;
        bool value;
    } bools[] = {
            {"hide", true}, {"show", false}, {"two", true}, {"zero", false}, {"absent", false}};
    for (const auto& k : bools) EXPECT_EQ(editor.getNodeBool(e, k.name), k.value) << k.name;
    EXPECT_STREQ(editor.getNodeString(e, "WORD"), "12ab");
    EXPECT_EQ(editor.getNodeString(e, "10"), nullptr);  // a value token is never a name
    EXPECT_EQ(editor.getNodeString(nullptr, "x"), nullptr);
    EXPECT_EQ(editor.getNodeInt(nullptr, "x"), 0);
}

}  // namespace
