#include "editor/toolkit/VGEditor.h"

#include "editor/toolkit/nControl.h"
#include "platform/vst/AudioEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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
    bool onWheel(const CPoint&, float, int32_t) override {
        ++wheels;
        return true;
    }
    int32_t onKeyDown(VstKeyCode&) override { return 1; }
    int32_t onKeyUp(VstKeyCode&) override { return 1; }
    CMouseEventResult answer;
    int downs = 0, ups = 0, wheels = 0;
};

// A page: shown while the value of its tag equals its number.
class Page : public CGViewContainer, public iControl {
public:
    Page(const CRect& r, CFrame* frame, int32_t tag, int32_t number)
        : CGViewContainer(r, frame, nullptr, number != 0), iControl(tag, r), number(number) {}
    void setValue(float v) override {
        value = v;
        setHidden(v != static_cast<float>(number));
    }
    void setDirty(bool state) override { CGViewContainer::setDirty(state); }
    int32_t number;
};

// A view that tells when it is destroyed.
class Witness : public CView {
public:
    Witness(const CRect& r, bool* gone) : CView(r), gone(gone) {}
    ~Witness() override { *gone = true; }
    bool* gone;
};

class TestEditor : public VGEditor {
public:
    using VGEditor::VGEditor;
    void loadUI(const char* name) override {
        if (build) build(*frame);
        VGEditor::loadUI(name);
    }
    std::function<void(CGFrame&)> build;
};

class FakeHost : public iVSTFrameCallbackInterface {
public:
    int32_t onFrameEvent(int32_t kind, int32_t tag) override {
        events.push_back({kind, tag});
        return tag == claimed ? 1 : 0;
    }
    int32_t claimed = -2;
    std::vector<std::pair<int32_t, int32_t>> events;
};

// A layout of three levels:
//   A (tag 1), C: container { B (tag 2), P: page 0 of tag 3 { D (tag 4) }, Q: page 1 of tag 3 },
//   E (tag 1), L (a plain view)
class EditorBase : public ::testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<TestEditor>(&effect);
        editor->build = [this](CGFrame& frame) {
            a = new Probe(CRect(0, 0, 20, 20), 1);
            frame.addView(a);
            auto* c = new CGViewContainer(CRect(100, 0, 300, 100), &frame, nullptr, false);
            frame.addView(c);
            b = new Probe(CRect(0, 0, 20, 20), 2);
            c->addView(b);
            p = new Page(CRect(50, 0, 150, 100), &frame, 3, 0);
            c->addView(p);
            d = new Probe(CRect(0, 0, 20, 20), 4);
            p->addView(d);
            q = new Page(CRect(50, 0, 150, 100), &frame, 3, 1);
            c->addView(q);
            e = new Probe(CRect(400, 0, 420, 20), 1);
            frame.addView(e);
            frame.addView(new CView(CRect(500, 0, 520, 20)));
        };
    }
    void open() { ASSERT_TRUE(editor->openFromResource(&window, "ui")); }
    CGFrame& frame() { return *editor->getFrame(); }

    TestEffect effect;
    int window = 0;
    std::unique_ptr<TestEditor> editor;
    Probe *a = nullptr, *b = nullptr, *d = nullptr, *e = nullptr;
    Page *p = nullptr, *q = nullptr;
};

TEST_F(EditorBase, ConstructionAndOpen) {
    ERect* r = nullptr;
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right, 776);
    EXPECT_EQ(r->bottom, 675);
    EXPECT_EQ(effect.getEditor(), editor.get());
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getControl(0), nullptr);
    open();
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(frame().getKnobMode(), kLinearMode);
    CRect size;
    frame().getSize(size);
    EXPECT_EQ(size, CRect(0, 0, 776, 675));
    EXPECT_EQ(frame().callback, editor.get());
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getControlCount(), 0);
    EXPECT_FALSE(editor->isOpen());
}

TEST_F(EditorBase, RegistryIsADepthFirstWalkWithPagesBeforeTheirChildren) {
    open();
    ASSERT_EQ(editor->getControlCount(), 6);
    const std::vector<int32_t> tags = {1, 2, 3, 4, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(editor->getControlTag(i), tags[i]) << i;
    EXPECT_EQ(editor->getControl(0), a);
    EXPECT_EQ(editor->getControl(1), b);
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(editor->getControl(2))->control, p);
    EXPECT_EQ(editor->getControl(3), d);
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(editor->getControl(4))->control, q);
    EXPECT_EQ(editor->getControl(5), e);
    EXPECT_EQ(editor->getControlTag(-1), -1);
    EXPECT_EQ(editor->getControlTag(6), -1);
    EXPECT_EQ(editor->getControl(-1), nullptr);
    EXPECT_EQ(editor->getControl(6), nullptr);  // the frame has only 4 children
    EXPECT_EQ(editor->findNextControl(1, -1), 0);
    EXPECT_EQ(editor->findNextControl(1, 0), 5);
    EXPECT_EQ(editor->findNextControl(1, 5), -1);
    EXPECT_EQ(editor->findNextControl(9, -1), -1);
}

TEST_F(EditorBase, GetControlPastTheRegistryGivesTheFramesChild) {
    open();
    editor->clearControls();
    EXPECT_EQ(editor->getControl(0), a);
    EXPECT_EQ(editor->getControl(1), nullptr);  // a container, not a control
    EXPECT_EQ(editor->getControl(2), e);
}

TEST_F(EditorBase, SetParameterReachesEveryControlOfTheTag) {
    editor->setParameter(1, 0.25f);  // closed: nothing, no failure
    open();
    a->setDirty(false);
    e->setDirty(false);
    editor->setParameter(1, 0.7f);
    EXPECT_FLOAT_EQ(a->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(e->getValue(), 0.7f);
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(e->isDirty());
    EXPECT_FLOAT_EQ(editor->getValueOfTag(1), 0.7f);
    EXPECT_FLOAT_EQ(editor->getValueOfTag(99), -1.0f);
    // Pages of one tag: the one with the number shows, the others hide.
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(q->isVisible());
    editor->setParameter(3, 1);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(q->isVisible());
    EXPECT_FLOAT_EQ(editor->getValueOfTag(3), 1);
    editor->close();
    editor->setParameter(1, 0.1f);
}

TEST_F(EditorBase, HostHighlightColours) {
    const std::pair<int16_t, CColor> table[] = {
            {0, kRedCColor},     {1, kBlueCColor},  {2, kGreenCColor},
            {3, kYellowCColor},  {4, kBlackCColor}, {-1, kBlackCColor},
            {-2, kYellowCColor}, {9, kBlackCColor}, {-32768, kGreenCColor}};
    for (const auto& [index, colour] : table) EXPECT_EQ(highlightColourOf(index), colour) << index;
    open();
    editor->setHighlight(1, true, 0);
    EXPECT_TRUE(a->highlightOn);
    EXPECT_TRUE(e->highlightOn);
    EXPECT_EQ(a->highlightColour, kRedCColor);
    editor->setHighlight(1, true, 3);
    EXPECT_EQ(e->highlightColour, kYellowCColor);
    EXPECT_EQ(editor->getHighlights().at(1), 3);
    editor->setHighlight(1, false, 2);
    EXPECT_FALSE(a->highlightOn);
    EXPECT_TRUE(editor->getHighlights().empty());
    editor->setInnerHighlight(2, true, 0);
    EXPECT_EQ(b->innerHighlightColour, kCyanCColor);
    editor->setInnerHighlight(2, true, -1);
    EXPECT_EQ(b->innerHighlightColour, kMagentaCColor);
    EXPECT_TRUE(editor->getHighlights().empty());  // inner highlights are not remembered
}

TEST_F(EditorBase, HighlightsRequestedWhileClosedShowAfterTheNextOpen) {
    editor->setHighlight(2, true, 2);
    editor->setHighlight(4, true, 1);
    open();
    EXPECT_TRUE(b->highlightOn);
    EXPECT_EQ(b->highlightColour, kGreenCColor);
    EXPECT_EQ(d->highlightColour, kBlueCColor);
    editor->close();
    open();  // kept across close and open
    EXPECT_TRUE(b->highlightOn);
}

TEST_F(EditorBase, HostClaimedClicksAnswerThreeAndTheControlSeesNothing) {
    FakeHost host;
    host.claimed = 1;
    editor->frameCallback = &host;
    open();
    EXPECT_EQ(frame().dispatchMouseDown(CPoint(10, 10), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame().dispatchMouseMoved(CPoint(12, 10), kLButton);
    frame().dispatchMouseUp(CPoint(12, 10), 0);
    EXPECT_EQ(a->downs, 0);
    EXPECT_EQ(a->ups, 0);
    // A tag the host does not take reaches its control; so does every click without a host.
    EXPECT_EQ(frame().dispatchMouseDown(CPoint(105, 5), kLButton), kMouseEventHandled);
    frame().dispatchMouseUp(CPoint(105, 5), 0);
    EXPECT_EQ(b->downs, 1);
    EXPECT_EQ(b->ups, 1);
    EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}}));
    frame().dispatchMouseDown(CPoint(510, 5), kLButton);  // no control there: the host is not asked
    EXPECT_EQ(host.events.size(), 2u);
    editor->frameCallback = nullptr;
    EXPECT_EQ(editor->onFrameEvent(0, 1), 0);
    frame().dispatchMouseDown(CPoint(10, 10), kLButton);
    EXPECT_EQ(a->downs, 1);
}

TEST_F(EditorBase, TagUnderAPoint) {
    open();
    int32_t tag = 55;
    editor->getTagAt(155, 5, &tag);
    EXPECT_EQ(tag, 4);
    tag = 55;
    editor->getTagAt(180, 50, &tag);  // on the page, not a control
    EXPECT_EQ(tag, 55);
    editor->getTagAt(700, 600, &tag);
    EXPECT_EQ(tag, 55);
}

TEST_F(EditorBase, AHiddenContainerPassesTheClickThrough) {
    Probe *below = nullptr, *inside = nullptr;
    CGViewContainer* cover = nullptr;
    editor->build = [&](CGFrame& frame) {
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
    EXPECT_EQ(e->wheels, 0);
    EXPECT_TRUE(frame().dispatchWheel(CPoint(10, 10), 120, kLButton));
    EXPECT_EQ(a->wheels, 1);
    frame().dispatchMouseUp(CPoint(10, 10), 0);
    EXPECT_TRUE(frame().dispatchWheel(CPoint(410, 10), -120, 0));
    EXPECT_EQ(e->wheels, 1);
}

TEST_F(EditorBase, TheTabKeyIsLeftToTheHost) {
    VstKeyCode tab;
    tab.virt = kVKeyTab;
    VstKeyCode other;
    other.character = 'a';
    EXPECT_FALSE(editor->onKeyDown(other));  // closed
    open();
    frame().setFocusView(a);  // a view that handles every key
    EXPECT_FALSE(editor->onKeyDown(tab));
    EXPECT_FALSE(editor->onKeyUp(tab));
    EXPECT_TRUE(editor->onKeyDown(other));
    EXPECT_TRUE(editor->onKeyUp(other));
    frame().setFocusView(nullptr);
    EXPECT_FALSE(editor->onKeyDown(other));
}

TEST_F(EditorBase, ValuesAndEditsReachTheEffect) {
    open();
    a->setValue(0.4f);
    editor->valueChanged(a);
    a->beginEdit();
    a->endEdit();
    EXPECT_EQ(effect.automated, (std::vector<std::pair<int, float>>{{1, 0.4f}}));
    EXPECT_EQ(effect.edits, (std::vector<std::string>{"begin 1", "end 1"}));
    effect.automated.clear();
    const std::pair<const char*, float> texts[] = {
            {"0.25", 0.25f}, {"  +0.5 dB", 0.5f}, {"-1e-1", -0.1f}, {"abc", 0.0f}, {"", 0.0f}};
    for (const auto& [text, value] : texts) editor->setParameterFromText(2, text, false);
    editor->setParameterFromText(2, "inf", false);
    editor->setParameterFromText(2, "nan", false);
    ASSERT_EQ(effect.automated.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(effect.automated[i].second, texts[i].second) << texts[i].first;
}

TEST(EditorLifetime, DestroyingAnOpenEditorClosesItFirst) {
    bool gone = false;
    auto editor = std::make_unique<TestEditor>(nullptr);
    editor->build = [&](CGFrame& frame) { frame.addView(new Witness(CRect(0, 0, 5, 5), &gone)); };
    editor->openFromResource(nullptr, "ui");
    const int32_t count = editorInstanceCount.load();
    editor.reset();
    EXPECT_TRUE(gone);
    EXPECT_EQ(editorInstanceCount.load(), count - 1);
}

TEST(EditorLifetime, AnEffectDeletesItsEditor) {
    auto effect = std::make_unique<TestEffect>();
    const int32_t count = editorInstanceCount.load();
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
