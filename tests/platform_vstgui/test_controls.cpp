#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using namespace testsupport;

namespace {

class ControlTest : public ::testing::Test {
protected:
    ControlTest() : frame_(new CFrame(CRect(0, 0, 200, 150), nullptr, &editor_)) {}
    ~ControlTest() override { delete frame_; }

    template <typename T>
    T* add(T* view) {
        frame_->addView(view);
        return view;
    }
    void click(const CPoint& p, int32_t buttons = kLButton) {
        frame_->dispatchMouseDown(p, buttons);
        frame_->dispatchMouseUp(p, 0);
    }

    RecordingEditor editor_;
    RecordingListener listener_;
    CFrame* frame_;
};

}  // namespace

TEST_F(ControlTest, ValueDefaultsAndReset) {
    auto* control = add(new CControl(CRect(0, 0, 10, 10), &listener_, 7));
    EXPECT_FLOAT_EQ(control->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(control->getWheelInc(), 0.1f);
    EXPECT_FLOAT_EQ(control->getValue(), 0.0f);
    control->setValue(1.7f);
    control->bounceValue();
    EXPECT_FLOAT_EQ(control->getValue(), 1.0f);
    control->setValue(-3.0f);
    control->bounceValue();
    EXPECT_FLOAT_EQ(control->getValue(), 0.0f);
    control->setDefaultValue(0.3f);
    EXPECT_FALSE(control->checkDefaultValue(kLButton));
    EXPECT_FALSE(control->checkDefaultValue(kLButton | kControl | kShift));
    EXPECT_TRUE(control->checkDefaultValue(kLButton | kControl));
    EXPECT_FLOAT_EQ(control->getValue(), 0.3f);
    ASSERT_EQ(listener_.changes.size(), 1u);
    EXPECT_EQ(editor_.begins, std::vector<int32_t>{7});
    EXPECT_EQ(editor_.ends, std::vector<int32_t>{7});
}

TEST_F(ControlTest, KickButtonReportsAtTheReleaseInside) {
    CBitmap* strip = makeStrip(20, 10, {kBlueCColor, kGreenCColor});
    auto* button = add(new CKickButton(CRect(10, 10, 30, 20), &listener_, 3, strip));
    strip->forget();
    frame_->idle();
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(15, 15), kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(pixelAt(frame_->getSurface(), 15, 15), bgra(kGreenCColor));  // pressed look at once
    EXPECT_TRUE(listener_.changes.empty());
    frame_->dispatchMouseMoved(CPoint(50, 15), kLButton);  // outside: released look
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    frame_->dispatchMouseMoved(CPoint(30, 20), kLButton);  // the edges count as inside
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    frame_->dispatchMouseUp(CPoint(30, 20), 0);
    EXPECT_EQ(listener_.values(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(editor_.begins.size(), 1u);
    EXPECT_EQ(editor_.ends.size(), 1u);
    // Released outside: only the 0.
    listener_.changes.clear();
    frame_->dispatchMouseDown(CPoint(15, 15), kLButton);
    frame_->dispatchMouseMoved(CPoint(80, 80), kLButton);
    frame_->dispatchMouseUp(CPoint(80, 80), 0);
    EXPECT_EQ(listener_.values(), (std::vector<float>{0.0f}));
    // Only the left button presses it.
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(15, 15), kRButton), kMouseEventNotHandled);
}

TEST_F(ControlTest, MovieButtonTogglesWhenReleasedInside) {
    CBitmap* strip = makeStrip(20, 10, {kBlueCColor, kRedCColor});
    auto* button = add(new CMovieButton(CRect(0, 0, 20, 10), &listener_, 4, strip));
    strip->forget();
    click(CPoint(5, 5));
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    frame_->idle();
    EXPECT_EQ(pixelAt(frame_->getSurface(), 5, 5), bgra(kRedCColor));
    click(CPoint(5, 5));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    frame_->dispatchMouseDown(CPoint(5, 5), kLButton);
    frame_->dispatchMouseMoved(CPoint(60, 60), kLButton);
    frame_->dispatchMouseUp(CPoint(60, 60), 0);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener_.values(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ControlTest, MovieBitmapShowsTheFrameOfItsValue) {
    CBitmap* strip =
            makeStrip(10, 10, {kBlackCColor, kRedCColor, kGreenCColor, kBlueCColor, kWhiteCColor});
    auto* film = add(new CMovieBitmap(CRect(0, 0, 10, 10), nullptr, 0, strip));
    strip->forget();
    EXPECT_EQ(film->getNumSubPixmaps(), 5);
    EXPECT_EQ(film->getHeightOfOneImage(), 10);
    const std::pair<float, CColor> cases[] = {{0.0f, kBlackCColor},
                                              {0.3f, kRedCColor},
                                              {0.5f, kGreenCColor},
                                              {0.9f, kWhiteCColor},
                                              {4.0f, kWhiteCColor}};
    for (const auto& [value, colour] : cases) {
        film->setValue(value);
        frame_->idle();
        EXPECT_EQ(pixelAt(frame_->getSurface(), 5, 5), bgra(colour)) << value;
    }
}

TEST_F(ControlTest, OnOffButtonTogglesAtThePress) {
    auto* button = add(new COnOffButton(CRect(0, 0, 10, 10), &listener_, 9, nullptr));
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(1, 1), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    frame_->dispatchMouseDown(CPoint(1, 1), kLButton);
    EXPECT_EQ(listener_.values(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ControlTest, KnobFollowsLinearDragsAndTheWheel) {
    editor_.knobMode = kLinearMode;
    auto* knob = add(new CKnob(CRect(50, 50, 90, 90), &listener_, 12, nullptr, nullptr));
    knob->setValue(0.5f);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(70, 70), kLButton), kMouseEventHandled);
    frame_->dispatchMouseMoved(CPoint(70, 30), kLButton);  // 40 up
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-5);
    frame_->dispatchMouseMoved(CPoint(90, 30), kLButton);  // and 20 right
    EXPECT_NEAR(knob->getValue(), 0.8f, 1e-5);
    frame_->dispatchMouseMoved(CPoint(90, -100), kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    frame_->dispatchMouseUp(CPoint(90, -100), 0);
    EXPECT_EQ(editor_.begins, std::vector<int32_t>{12});
    EXPECT_EQ(editor_.ends, std::vector<int32_t>{12});
    EXPECT_FALSE(listener_.changes.empty());

    // Shift divides the movement by the zoom factor.
    knob->setValue(0.0f);
    knob->setZoomFactor(20.0f);
    frame_->dispatchMouseDown(CPoint(70, 70), kLButton | kShift);
    frame_->dispatchMouseMoved(CPoint(70, 30), kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.01f, 1e-5);
    frame_->dispatchMouseUp(CPoint(70, 30), 0);

    knob->setValue(0.5f);
    knob->setWheelInc(0.1f);
    EXPECT_TRUE(frame_->dispatchWheel(CPoint(70, 70), 120, 0));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
    frame_->dispatchWheel(CPoint(70, 70), -240, kShift);
    EXPECT_NEAR(knob->getValue(), 0.58f, 1e-5);

    // Left+Control resets to the default without a drag.
    knob->setDefaultValue(0.25f);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(70, 70), kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
}

TEST_F(ControlTest, KnobInCircularModeFollowsTheAngle) {
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener_, 1, nullptr, nullptr));
    const std::pair<CPoint, float> cases[] = {
            {CPoint(20, 0), 0.5f},  // straight up is the middle of the 270 degrees
            {CPoint(0, 20), 1.0f / 6.0f}, {CPoint(40, 20), 5.0f / 6.0f},
            {CPoint(5, 35), 0.0f},   // lower left: the start
            {CPoint(35, 35), 1.0f},  // lower right: the end
    };
    for (const auto& [point, expected] : cases) {
        EXPECT_NEAR(knob->valueFromPoint(point), expected, 0.01f) << point.x << "," << point.y;
    }
    knob->setValue(0.0f);
    frame_->dispatchMouseDown(CPoint(20, 0), kLButton);
    EXPECT_NEAR(knob->getValue(), 0.5f, 0.01f);
    frame_->dispatchMouseMoved(CPoint(40, 20), kLButton);
    EXPECT_NEAR(knob->getValue(), 5.0f / 6.0f, 0.01f);
    frame_->dispatchMouseUp(CPoint(40, 20), 0);
    // With Alt the knob drags linearly instead.
    knob->setValue(0.5f);
    frame_->dispatchMouseDown(CPoint(20, 0), kLButton | kAlt);
    frame_->dispatchMouseMoved(CPoint(20, -20), kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
}

TEST_F(ControlTest, SliderDragsItsHandle) {
    CBitmap* handle = makeStrip(10, 8, {kRedCColor});
    // A horizontal slider at x 20 whose 10-pixel handle travels 100 pixels.
    auto* slider = add(
            new CSlider(CRect(20, 10, 140, 30), &listener_, 5, CPoint(0, 2), 110, handle, nullptr));
    handle->forget();
    EXPECT_EQ(slider->getRangeHandle(), 100);
    EXPECT_EQ(slider->getHandleRect(), CRect(20, 12, 30, 20));
    // Free click: the handle's centre jumps to the pointer.
    frame_->dispatchMouseDown(CPoint(74, 15), kLButton);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5);
    frame_->dispatchMouseMoved(CPoint(94, 15), kLButton);
    EXPECT_NEAR(slider->getValue(), 0.7f, 1e-5);
    frame_->dispatchMouseMoved(CPoint(500, 15), kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    frame_->dispatchMouseUp(CPoint(500, 15), 0);
    frame_->idle();
    EXPECT_EQ(pixelAt(frame_->getSurface(), 125, 15), bgra(kRedCColor));  // handle at the right end

    // Free click off: a press beside the handle does nothing, a press on it drags relatively.
    slider->setFreeClick(false);
    slider->setValue(0.0f);
    listener_.changes.clear();
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(80, 15), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_TRUE(listener_.changes.empty());
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(22, 15), kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    frame_->dispatchMouseMoved(CPoint(47, 15), kLButton);
    EXPECT_NEAR(slider->getValue(), 0.25f, 1e-5);
    frame_->dispatchMouseMoved(CPoint(57, 15), kLButton | kShift);  // fine: a tenth
    EXPECT_NEAR(slider->getValue(), 0.26f, 1e-5);
    frame_->dispatchMouseUp(CPoint(57, 15), 0);

    slider->setValue(0.5f);
    slider->setWheelInc(0.01f);
    frame_->dispatchWheel(CPoint(50, 15), 360, 0);
    EXPECT_NEAR(slider->getValue(), 0.53f, 1e-5);

    // A value from outside keeps the handle on its travel; no number puts it at the start.
    const std::pair<float, CRect> outside[] = {
            {3.0f, CRect(120, 12, 130, 20)},
            {-2.0f, CRect(20, 12, 30, 20)},
            {std::numeric_limits<float>::quiet_NaN(), CRect(20, 12, 30, 20)},
            {std::numeric_limits<float>::infinity(), CRect(120, 12, 130, 20)}};
    for (const auto& [value, at] : outside) {
        slider->setValue(value);
        EXPECT_EQ(slider->getHandleRect(), at) << value;
        frame_->idle();
    }
}

TEST_F(ControlTest, VerticalSliderRunsFromTheBottomUp) {
    CBitmap* handle = makeStrip(10, 10, {kRedCColor});
    auto* slider = add(new CVerticalSlider(CRect(0, 0, 10, 110), &listener_, 5, CPoint(0, 0), 110,
                                           handle, nullptr));
    handle->forget();
    EXPECT_EQ(slider->getStyle(), kBottom | kVertical);
    // The handle's centre follows the pointer: value 1 with the handle at the top.
    frame_->dispatchMouseDown(CPoint(5, 4), kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    EXPECT_EQ(slider->getHandleRect(), CRect(0, 0, 10, 10));
    frame_->dispatchMouseMoved(CPoint(5, 54), kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    frame_->dispatchMouseMoved(CPoint(5, 104), kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(slider->getHandleRect(), CRect(0, 100, 10, 110));
}

TEST_F(ControlTest, TextLabelAndTextEditCopyTheirTexts) {
    char buffer[32] = "first";
    auto* label = add(new CTextLabel(CRect(0, 0, 50, 10), buffer));
    auto* edit = add(new CTextEdit(CRect(0, 20, 50, 30), &listener_, 2, buffer));
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(label->getText(), "first");
    EXPECT_STREQ(edit->getText(), "first");
    edit->setText(buffer);
    std::strcpy(buffer, "again");
    EXPECT_STREQ(edit->getText(), "changed");
    const std::string longText(400, 'x');
    edit->setText(longText.c_str());
    EXPECT_EQ(std::strlen(edit->getText()), 255u);
    char out[CTextEdit::kTextSize];
    edit->getText(out);
    EXPECT_EQ(std::strlen(out), 255u);
    edit->setText(nullptr);
    EXPECT_STREQ(edit->getText(), "");
}

TEST_F(ControlTest, TextEditTypesThroughTheProvider) {
    ScriptedTextEdit typing;
    ScopedProviders providers(nullptr, &typing, nullptr);
    struct Watch : ScriptedTextEdit {
        CFrame* frame = nullptr;
        CView* focus = nullptr;
        bool typingSeen = false;
        bool editText(CTextEdit& field, const CRect& rect, std::string& text) override {
            focus = frame->getFocusView();
            typingSeen = field.isTyping();
            return ScriptedTextEdit::editText(field, rect, text);
        }
    } watch;
    watch.frame = frame_;
    setTextEditProvider(&watch);
    auto* box = new CViewContainer(CRect(10, 10, 100, 100), frame_);
    frame_->addView(box);
    auto* edit = new CTextEdit(CRect(5, 5, 65, 17), &listener_, 2, "1.0k");
    box->addView(edit);

    watch.type("2.5k", true);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(20, 20), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(watch.openedWith, std::vector<std::string>{"1.0k"});
    EXPECT_EQ(watch.openedAt[0], CRect(15, 15, 75, 27));
    EXPECT_EQ(watch.focus, edit);
    EXPECT_TRUE(watch.typingSeen);
    EXPECT_STREQ(edit->getText(), "2.5k");
    EXPECT_TRUE(edit->wasReturnPressed());
    EXPECT_FALSE(edit->isTyping());
    EXPECT_EQ(frame_->getFocusView(), nullptr);
    ASSERT_EQ(listener_.changes.size(), 1u);
    EXPECT_EQ(listener_.changes[0].control, edit);

    watch.type("abc", false);  // closed without Return
    frame_->dispatchMouseDown(CPoint(20, 20), kLButton);
    EXPECT_FALSE(edit->wasReturnPressed());
    EXPECT_STREQ(edit->getText(), "abc");
    EXPECT_EQ(listener_.changes.size(), 2u);

    setTextEditProvider(nullptr);  // no provider: closes unchanged
    frame_->dispatchMouseDown(CPoint(20, 20), kLButton);
    EXPECT_STREQ(edit->getText(), "abc");
    EXPECT_FALSE(edit->wasReturnPressed());
}

TEST_F(ControlTest, OptionMenuTakesTheChosenIndexAsItsValue) {
    ScriptedPopupMenu popup;
    ScopedProviders providers(&popup, nullptr, nullptr);
    auto* menu = add(
            new COptionMenu(CRect(10, 10, 60, 22), &listener_, 8, nullptr, nullptr, kCheckStyle));
    char entry[16] = "Copy";
    menu->addEntry(entry);
    std::strcpy(entry, "Paste");
    menu->addEntry(entry);
    std::strcpy(entry, "junk");
    menu->addEntry("-");
    menu->addEntry("Linearize All");
    menu->addEntry("Linearize Segment");
    ASSERT_EQ(menu->getNbEntries(), 5);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Copy");
    EXPECT_STREQ(menu->getEntry(1)->getTitle(), "Paste");
    EXPECT_TRUE(menu->getEntry(2)->isSeparator());
    EXPECT_EQ(menu->getCurrentIndex(), -1);

    popup.choose({3});
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(12, 12), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(menu->getValue(), 3.0f);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    ASSERT_EQ(listener_.changes.size(), 1u);
    EXPECT_EQ(listener_.changes[0].control, menu);
    EXPECT_FLOAT_EQ(listener_.changes[0].value, 3.0f);
    EXPECT_EQ(popup.shown[0].where, CPoint(10, 10));
    EXPECT_EQ(popup.shown[0].entries, 5);
    EXPECT_TRUE(editor_.begins.empty());  // the menu itself opens no edit
    EXPECT_TRUE(editor_.ends.empty());
    EXPECT_EQ(frame_->getFocusView(), nullptr);

    // Nothing chosen, a separator or an index past the end: no change, nobody told.
    popup.choose({});
    popup.choose({2});
    popup.choose({9});
    for (int i = 0; i < 3; ++i) frame_->dispatchMouseDown(CPoint(12, 12), kRButton);
    EXPECT_FLOAT_EQ(menu->getValue(), 3.0f);
    EXPECT_EQ(listener_.changes.size(), 1u);
    EXPECT_EQ(frame_->dispatchMouseDown(CPoint(12, 12), kMButton), kMouseEventNotHandled);

    menu->setValue(7.0f);  // not an entry
    EXPECT_FLOAT_EQ(menu->getValue(), 3.0f);
    menu->checkEntryAlone(1);
    EXPECT_TRUE(menu->isCheckEntry(1));
    menu->checkEntryAlone(-1);
    EXPECT_FALSE(menu->isCheckEntry(1));
    menu->removeAllEntry();
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getCurrentIndex(), -1);
}

TEST_F(ControlTest, SubmenuThatHoldsTheChoiceTellsItsListener) {
    ScriptedPopupMenu popup;
    ScopedProviders providers(&popup, nullptr, nullptr);
    RecordingListener subListener;
    auto* menu = add(new COptionMenu(CRect(0, 0, 50, 12), &listener_, 1));
    auto* sub = new COptionMenu(CRect(0, 0, 50, 12), &subListener, 2);
    sub->addEntry("A");
    sub->addEntry("B");
    menu->addEntry("top");
    menu->addEntry(sub, "Banks");
    EXPECT_EQ(sub->getNbReference(), 2);
    sub->forget();  // the menu keeps the submenu alive
    EXPECT_EQ(sub->getNbReference(), 1);
    EXPECT_EQ(menu->getEntry(1)->getSubmenu(), sub);

    popup.choose({1, 1});
    frame_->dispatchMouseDown(CPoint(5, 5), kLButton);
    EXPECT_TRUE(listener_.changes.empty());
    ASSERT_EQ(subListener.changes.size(), 1u);
    EXPECT_EQ(subListener.changes[0].control, sub);
    EXPECT_FLOAT_EQ(sub->getValue(), 1.0f);
    int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sub->addEntry(menu, "loop"), nullptr);  // no menu inside itself
    EXPECT_EQ(menu->addEntry(menu, "self"), nullptr);
    // An entry that holds a submenu is no choice itself.
    popup.choose({1});
    frame_->dispatchMouseDown(CPoint(5, 5), kLButton);
    EXPECT_TRUE(listener_.changes.empty());
    EXPECT_EQ(subListener.changes.size(), 1u);
    popup.choose({1, 0});
    frame_->dispatchMouseDown(CPoint(5, 5), kLButton);
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 0);
    menu->removeEntry(1);  // the submenu goes; the last choice is no longer reported
    EXPECT_EQ(menu->getLastItemMenu(index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ControlTest, FileSelectorAsksTheProvider) {
    ScriptedFileSelector files;
    ScopedProviders providers(nullptr, nullptr, &files);
    VstFileType type;
    std::strcpy(type.dosType, "qvb");
    // The path buffer holds 16 bytes including the terminator, enough for the 10 characters of the
    // first answer but not for the 28 of the later one.
    char path[16] = {};
    VstFileSelect request;
    request.command = kVstFileSave;
    request.nbFileTypes = 1;
    request.fileTypes = &type;
    std::strcpy(request.title, "Save bank");
    char start[] = "/home/user";
    request.initialPath = start;
    request.returnPath = path;
    request.sizeReturnPath = sizeof path;

    CFileSelector selector(nullptr);
    files.answer("/tmp/a.qvb");
    EXPECT_EQ(selector.run(&request), 1);
    EXPECT_STREQ(path, "/tmp/a.qvb");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].title, "Save bank");
    EXPECT_EQ(files.requests[0].initialPath, "/home/user");
    EXPECT_EQ(files.requests[0].extensions, std::vector<std::string>{"qvb"});

    files.answer(std::nullopt);  // cancelled
    files.answer("/a/path/that/is/too/long.qvb");
    // Text placed here beforehand shows that neither a cancelled dialog nor an oversized answer
    // writes to the caller's buffer.
    std::strcpy(path, "kept");
    EXPECT_EQ(selector.run(&request), 0);
    EXPECT_EQ(selector.run(&request), 0);
    EXPECT_STREQ(path, "kept");
    request.command = kVstDirectorySelect;
    EXPECT_EQ(selector.run(&request), 0);
    // Still three, one success and two failures: a directory request is turned down before the
    // provider is asked.
    EXPECT_EQ(files.requests.size(), 3u);
    setFileSelectorProvider(nullptr);
    request.command = kVstFileLoad;
    EXPECT_EQ(selector.run(&request), 0);
}

TEST_F(ControlTest, OpenMenuShowsItsPressedBitmapAndEndsAnEditBegunBeforeIt) {
    struct Watch : ScriptedPopupMenu {
        CFrame* frame = nullptr;
        Bgra seen{};
        CView* focus = nullptr;
        bool popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosen,
                   int32_t& index) override {
            seen = pixelAt(frame->getSurface(), 5, 5);
            focus = frame->getFocusView();
            return ScriptedPopupMenu::popup(menu, where, chosen, index);
        }
    } watch;
    watch.frame = frame_;
    ScopedProviders providers(&watch, nullptr, nullptr);
    // A menu that begins the edit itself before it opens, as a strip menu does.
    struct EditingMenu : COptionMenu {
        using COptionMenu::COptionMenu;
        CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override {
            beginEdit();
            return COptionMenu::onMouseDown(where, buttons);
        }
    };
    CBitmap* normal = makeStrip(20, 10, {kBlueCColor});
    CBitmap* pressed = makeStrip(20, 10, {kRedCColor});
    auto* menu =
            add(new EditingMenu(CRect(0, 0, 20, 10), &listener_, 6, normal, pressed, kNoTextStyle));
    normal->forget();
    pressed->forget();
    menu->addEntry("one");
    menu->addEntry("two");
    frame_->idle();
    EXPECT_EQ(pixelAt(frame_->getSurface(), 5, 5), bgra(kBlueCColor));
    watch.choose({1});
    frame_->dispatchMouseDown(CPoint(5, 5), kLButton);
    EXPECT_EQ(watch.seen, bgra(kRedCColor));
    EXPECT_EQ(watch.focus, menu);
    EXPECT_EQ(pixelAt(frame_->getSurface(), 5, 5), bgra(kBlueCColor));
    EXPECT_EQ(editor_.begins, std::vector<int32_t>{6});
    EXPECT_EQ(editor_.ends, std::vector<int32_t>{6});
    EXPECT_FALSE(menu->isEditGestureOpen());
    EXPECT_EQ(listener_.values(), std::vector<float>{1.0f});
}

TEST_F(ControlTest, SyntheticGesturesDriveTheControls) {
    editor_.knobMode = kLinearMode;
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener_, 3, nullptr, nullptr));
    knob->setValue(0.0f);
    EXPECT_EQ(synthetic::drag(*frame_, CPoint(20, 20), CPoint(20, -80)), kMouseEventHandled);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5);
    EXPECT_EQ(listener_.changes.size(), 8u);  // one report per step
    EXPECT_TRUE(synthetic::wheel(*frame_, CPoint(20, 20), -2));
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-5);
    knob->setDefaultValue(0.1f);
    synthetic::click(*frame_, CPoint(20, 20), kLButton | kControl);
    EXPECT_NEAR(knob->getValue(), 0.1f, 1e-5);
}

// Knobs and sliders step by the wheel increment per wheel step (a tenth with Shift), clamped,
// and each turn that moves the value is one edit the editor and the listener hear.
TEST_F(ControlTest, KnobsAndSlidersStepByTheWheel) {
    CKnob* knob = add(new CKnob(CRect(0, 0, 20, 20), &listener_, 5, nullptr, nullptr));
    CSlider* slider = add(
            new CSlider(CRect(30, 0, 130, 20), &listener_, 6, CPoint(0, 0), 100, nullptr, nullptr));
    for (CControl* control : {static_cast<CControl*>(knob), static_cast<CControl*>(slider)}) {
        SCOPED_TRACE(control->getTag());
        listener_.changes.clear();
        editor_.begins.clear();
        editor_.ends.clear();
        control->setValue(0.5f);
        control->setDirty(false);
        EXPECT_TRUE(control->onWheel(CPoint(1, 1), 2.0f, 0));
        EXPECT_FLOAT_EQ(control->getValue(), 0.7f);
        EXPECT_TRUE(control->onWheel(CPoint(1, 1), -1.0f, kShift));
        EXPECT_FLOAT_EQ(control->getValue(), 0.69f);
        EXPECT_TRUE(control->onWheel(CPoint(1, 1), 10.0f, 0));  // clamped at the maximum
        EXPECT_FLOAT_EQ(control->getValue(), 1.0f);
        EXPECT_TRUE(control->onWheel(CPoint(1, 1), 1.0f, 0));  // at the maximum: no edit
        EXPECT_EQ(listener_.changes.size(), 3u);
        EXPECT_EQ(editor_.begins, std::vector<int32_t>(3, control->getTag()));
        EXPECT_EQ(editor_.ends, std::vector<int32_t>(3, control->getTag()));
        control->setMouseEnabled(false);
        EXPECT_FALSE(control->onWheel(CPoint(1, 1), -1.0f, 0));
        EXPECT_FLOAT_EQ(control->getValue(), 1.0f);
    }
}
