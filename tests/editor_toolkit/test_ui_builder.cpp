// The UI builder: every stock element kind from one layout text, the subclass's factory, the
// layout faults and their messages, and nesting far deeper than any layout.

#include "editor/toolkit/VGEditor.h"

#include "core/ParameterIds.h"
#include "editor_toolkit/PngResources.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/win/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kStrip = 901;   // 20 x 100: five images of 20 x 20
constexpr int32_t kWide = 902;    // 60 x 20: three images side by side
constexpr int32_t kHandle = 903;  // 8 x 8

// An editor that builds a layout text given by the test when it opens, and offers the
// elements named "Custom*" to a factory of the test.
class BuilderEditor : public VGEditor {
public:
    using VGEditor::VGEditor;
    void loadUI(const char* name) override {
        if (layout_.empty()) {
            VGEditor::loadUI(name);
            return;
        }
        std::vector<char> copy(layout_.begin(), layout_.end());
        copy.push_back(0);
        buildFromText(copy.data(), layout_.size());
    }
    CView* createCustomControl(const char* name, const CRect& rect, CControlListener* listener,
                               int32_t tag, CFrame* frame, const CPoint& offset,
                               const CPoint& handleOffset, const char* const* attributes) override {
        offered_.push_back(name);
        if (factory_)
            return factory_(name, rect, listener, tag, frame, offset, handleOffset, attributes);
        return nullptr;
    }

    std::string layout_;
    std::vector<std::string> offered_;
    std::function<CView*(const char*, const CRect&, CControlListener*, int32_t, CFrame*,
                         const CPoint&, const CPoint&, const char* const*)>
            factory_;
};

class UIBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        pngs_.addSolid(kStrip, 20, 100, 10, 20, 30, 255, false);
        pngs_.addSolid(kWide, 60, 20, 40, 50, 60, 255, false);
        pngs_.addSolid(kHandle, 8, 8, 70, 80, 90, 255, false);
    }
    // Opens the editor on the layout; the messages written meanwhile are returned.
    std::string open(const std::string& layout) {
        editor_.layout_ = layout;
        testing::internal::CaptureStderr();
        editor_.openFromResource(&window_, "ui");
        return testing::internal::GetCapturedStderr();
    }
    CGFrame& frame() { return *editor_.getFrame(); }
    CView* child(int32_t index) { return frame().getView(index); }

    PngResources pngs_;
    BuilderEditor editor_{nullptr};
    int window_ = 0;
};

TEST_F(UIBuilder, EveryStockKindFromOneLayout) {
    const std::string layout = R"(<ui>
<CGViewContainer x=1 y=2 width=100 height=50 background=901 hide=true/>
<COnOffButton x=10 y=20 width=30 height=40 tag=kPitchShift background=901 style=2/>
<CParamDisplay x=0 y=0 width=10 height=10 tag=kPitchShift style=16384/>
<CTextLabel x=0 y=0 width=10 height=10 tag=kPitchShift txt="Hello"/>
<CTextEdit x=0 y=0 width=10 height=10 tag=kWetDry txt="Typed"/>
<COptionMenu x=0 y=0 width=10 height=10 tag=kDelay background=901 bgclicked=902 style=4/>
<CKnob x=5 y=6 width=20 height=20 tag=kFeedback background=901 handle=903 xoff=3 yoff=4/>
<CAnimKnob x=0 y=0 width=20 height=20 tag=kPitchShift background=901/>
<CAnimKnob2 x=0 y=0 width=20 height=20 background=901 heightofoneimage=25 subpixmaps=4/>
<CVerticalSwitch x=0 y=0 width=20 height=20 background=901/>
<CVerticalSwitch2 x=0 y=0 width=20 height=20 background=901 maxpositions=3 heightofoneimage=20 subpixmaps=5/>
<CHorizontalSwitch x=0 y=0 width=20 height=20 background=902/>
<CHorizontalSwitch2 x=0 y=0 width=20 height=20 background=902 maxpositions=2 heightofoneimage=20 subpixmaps=3/>
<CRockerSwitch x=0 y=0 width=20 height=20 background=901 style=2/>
<CRockerSwitch2 x=0 y=0 width=20 height=20 background=901 style=1 heightofoneimage=30/>
<CMovieBitmap x=0 y=0 width=20 height=20 background=901/>
<CMovieBitmap2 x=0 y=0 width=20 height=20 background=901 heightofoneimage=10 subpixmaps=10/>
<CMovieButton x=0 y=0 width=20 height=20 background=901/>
<CMovieButton2 x=0 y=0 width=20 height=20 background=901 heightofoneimage=50/>
<CAutoAnimation x=0 y=0 width=20 height=20 background=901/>
<CAutoAnimation2 x=0 y=0 width=20 height=20 background=901 heightofoneimage=10 subpixmaps=10/>
<CSlider x=0 y=0 width=100 height=10 background=902 handle=903 minpos=2 maxpos=90 style=8/>
<CSlider2 x=0 y=0 width=100 height=10 background=902 handle=903 offsetx=1 offsety=2 rangehandle=80 style=8/>
<CVerticalSlider x=0 y=0 width=10 height=100 handle=903 minpos=0 maxpos=90 style=64/>
<CHorizontalSlider x=0 y=0 width=100 height=10 handle=903 minpos=0 maxpos=90 style=16/>
<CVerticalSlider2 x=0 y=0 width=10 height=100 handle=903 rangehandle=70 style=64/>
<CHorizontalSlider2 x=0 y=0 width=100 height=10 handle=903 rangehandle=60 style=16/>
<CKickButton x=0 y=0 width=20 height=20 background=901/>
<CKickButton2 x=0 y=0 width=20 height=20 background=901 heightofoneimage=10/>
<CSplashScreen x=0 y=0 width=20 height=20 background=901 dleft=50 dtop=60 dright=10 dbottom=20/>
<CVuMeter x=0 y=0 width=20 height=100 tag=kPitchShift on=901 off=902 nbled=12 style=1/>
</ui>)";
    EXPECT_EQ(open(layout), "");
    ASSERT_EQ(frame().getNbViews(), 31);

    // Class, tag and images of each view, in document order; -1: not looked at.
    const struct {
        const char* type;
        int32_t tag;
        CCoord imageHeight;
        int32_t images;
    } kinds[] = {
            {"CViewContainer", -1, -1, -1},    {"COnOffButton", kPitchShift, -1, -1},
            {"CParamDisplay", 0, -1, -1},  // display-only: tag 0 whatever the layout says
            {"CTextLabel", 0, -1, -1},         {"CTextEdit", kWetDry, -1, -1},
            {"COptionMenu", kDelay, -1, -1},   {"CKnob", kFeedback, -1, -1},
            {"CAnimKnob", kPitchShift, 20, 5},  // bitmap height / element height
            {"CAnimKnob", -1, 25, 4},           // as the layout says
            {"CVerticalSwitch", -1, 20, 5},    {"CVerticalSwitch", -1, 20, 5},
            {"CHorizontalSwitch", -1, -1, 3},  // bitmap width / element width
            {"CHorizontalSwitch", -1, 20, 3},  {"CRockerSwitch", -1, 20, -1},
            {"CRockerSwitch", -1, 30, -1},     {"CMovieBitmap", -1, 20, 5},
            {"CMovieBitmap", -1, 10, 10},      {"CMovieButton", -1, 20, -1},
            {"CMovieButton", -1, 50, -1},      {"CAutoAnimation", -1, 20, 5},
            {"CAutoAnimation", -1, 10, 10},    {"CSlider", -1, -1, -1},
            {"CSlider", -1, -1, -1},           {"CSlider", -1, -1, -1},
            {"CSlider", -1, -1, -1},           {"CSlider", -1, -1, -1},
            {"CSlider", -1, -1, -1},           {"CKickButton", -1, 20, -1},
            {"CKickButton", -1, 10, -1},       {"CSplashScreen", -1, -1, -1},
            {"CVuMeter", 0, -1, -1},
    };
    for (int32_t i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        CView* view = child(i);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isTypeOf(kinds[i].type)) << kinds[i].type;
        if (auto* control = dynamic_cast<CControl*>(view)) {
            EXPECT_EQ(control->getTag(), kinds[i].tag);
        }
        auto* multi = dynamic_cast<IMultiBitmapControl*>(view);
        if (kinds[i].imageHeight >= 0) {
            ASSERT_NE(multi, nullptr);
            EXPECT_EQ(multi->getHeightOfOneImage(), kinds[i].imageHeight);
        }
        if (kinds[i].images >= 0) {
            ASSERT_NE(multi, nullptr);
            EXPECT_EQ(multi->getNumSubPixmaps(), kinds[i].images);
        }
    }

    // Rectangles, containers and bitmaps.
    auto* container = dynamic_cast<CGViewContainer*>(child(0));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getViewSize(), CRect(1, 2, 101, 52));
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(container->getBackground(), getCachedBitmap(kStrip));
    EXPECT_EQ(child(1)->getViewSize(), CRect(10, 20, 40, 60));
    EXPECT_EQ(child(6)->getViewSize(), CRect(5, 6, 25, 26));
    EXPECT_EQ(dynamic_cast<CKnob*>(child(6))->getHandleBitmap(), getCachedBitmap(kHandle));
    EXPECT_EQ(child(7)->getBackground(), getCachedBitmap(kStrip));

    // Style bits: as written, plus the axis bit of the axis kinds.
    EXPECT_EQ(dynamic_cast<COnOffButton*>(child(1))->getStyle(), 2);
    EXPECT_EQ(dynamic_cast<CParamDisplay*>(child(2))->getStyle(), kNoFrame);
    EXPECT_EQ(dynamic_cast<COptionMenu*>(child(5))->getStyle(), 4);
    const struct {
        int32_t index;
        int32_t style;
    } sliders[] = {{21, kLeft},
                   {22, kLeft},
                   {23, kBottom | kVertical},
                   {24, kRight | kHorizontal},
                   {25, kBottom | kVertical},
                   {26, kRight | kHorizontal}};
    for (const auto& s : sliders)
        EXPECT_EQ(dynamic_cast<CSlider*>(child(s.index))->getStyle(), s.style) << s.index;
    EXPECT_EQ(dynamic_cast<CSlider*>(child(21))->getMinPos(), 2);
    EXPECT_EQ(dynamic_cast<CSlider*>(child(22))->getOffsetHandle(), CPoint(1, 2));
    EXPECT_EQ(dynamic_cast<CSlider*>(child(25))->getOffsetHandle(), CPoint(0, 0));

    // Positions, texts, the display rectangle and the meter.
    EXPECT_EQ(dynamic_cast<CVerticalSwitch*>(child(9))->getMaxPositions(), 5);
    EXPECT_EQ(dynamic_cast<CVerticalSwitch*>(child(10))->getMaxPositions(), 3);
    EXPECT_EQ(dynamic_cast<CHorizontalSwitch*>(child(11))->getMaxPositions(), 3);
    EXPECT_EQ(dynamic_cast<CHorizontalSwitch*>(child(12))->getMaxPositions(), 2);
    EXPECT_STREQ(dynamic_cast<CTextLabel*>(child(3))->getText(), "Hello");
    EXPECT_STREQ(dynamic_cast<CTextEdit*>(child(4))->getText(), "Typed");
    EXPECT_EQ(dynamic_cast<CSplashScreen*>(child(29))->getDisplayRect(), CRect(10, 20, 50, 60));
    EXPECT_EQ(dynamic_cast<CVuMeter*>(child(30))->getNbLed(), 12);

    // The controls reach the editor: listeners and the registry in document order.
    EXPECT_EQ(dynamic_cast<CControl*>(child(1))->getListener(), &editor_);
    EXPECT_EQ(dynamic_cast<CControl*>(child(2))->getListener(), nullptr);
    EXPECT_EQ(editor_.getControlCount(), 30);
    EXPECT_EQ(editor_.getControlTag(0), kPitchShift);
    EXPECT_TRUE(editor_.offered_.empty());  // no stock kind is offered to the factory
}

TEST_F(UIBuilder, NamesTagsAndTheFactory) {
    CView* made = nullptr;
    CRect madeRect;
    int32_t madeTag = 0;
    CPoint madeOffset, madeHandleOffset;
    std::string madeWord;
    editor_.factory_ = [&](const char* name, const CRect& rect, CControlListener* listener,
                           int32_t tag, CFrame* frame, const CPoint& offset,
                           const CPoint& handleOffset, const char* const* attributes) -> CView* {
        if (std::string(name) != "CustomBox") return nullptr;
        EXPECT_EQ(listener, &editor_);
        EXPECT_EQ(frame, editor_.getFrame());
        madeRect = rect;
        madeTag = tag;
        madeOffset = offset;
        madeHandleOffset = handleOffset;
        const char* word = editor_.getAttributeString(attributes, "word");
        madeWord = word != nullptr ? word : "";
        made = new CGViewContainer(rect, frame, nullptr, false);
        return made;
    };
    const std::string messages =
            open("<ui><cknob x=1 y=1 width=5 height=5 TAG=kPitchShift/>"
                 "<CKnob x=1 y=1 width=5 height=5 tag=kpitchshift/>"
                 "<CKnob x=1 y=1 width=5 height=5/>"
                 "<CustomBox x=10 y=20 width=30 height=40 tag=kGUIPresetBox xoff=1 yoff=2 "
                 "offsetx=3 offsety=4 word=\"hi\"><CKnob x=2 y=3 width=4 height=5/></CustomBox>"
                 "<CustomUnknown x=0 y=0 width=9 height=9><CKnob/><CKnob/></CustomUnknown>"
                 "<CKnob x=7 y=7 width=1 height=1/></ui>");
    EXPECT_EQ(messages, "");  // a kind nobody knows is left out silently, with its children
    ASSERT_EQ(frame().getNbViews(), 5);
    EXPECT_EQ(dynamic_cast<CControl*>(child(0))->getTag(), kPitchShift);
    EXPECT_EQ(dynamic_cast<CControl*>(child(1))->getTag(), -1);  // names match exactly
    EXPECT_EQ(dynamic_cast<CControl*>(child(2))->getTag(), -1);
    EXPECT_EQ(child(3), made);
    EXPECT_EQ(madeRect, CRect(10, 20, 40, 60));
    EXPECT_EQ(madeTag, kGUIPresetBox);
    EXPECT_EQ(madeOffset, CPoint(1, 2));
    EXPECT_EQ(madeHandleOffset, CPoint(3, 4));
    EXPECT_EQ(madeWord, "hi");
    // The factory's container holds its children; the later sibling comes after it.
    ASSERT_EQ(dynamic_cast<CViewContainer*>(made)->getNbViews(), 1);
    EXPECT_EQ(dynamic_cast<CViewContainer*>(made)->getView(0)->getViewSize(), CRect(2, 3, 6, 8));
    EXPECT_EQ(child(4)->getViewSize(), CRect(7, 7, 8, 8));
    EXPECT_EQ(editor_.offered_, (std::vector<std::string>{"CustomBox", "CustomUnknown"}));
}

TEST_F(UIBuilder, LayoutFaultsAreReportedAndBuildingGoesOn) {
    const std::string messages =
            open("<ui><CTextLabel x=0 y=0 width=10 height=10 txt=\"Label\"><CKnob/></CTextLabel>"
                 "<CKnob x=1 y=1 width=5 height=5/></ui>");
    EXPECT_EQ(messages,
              "XML is wrong! Trying to add child controls to a non ViewContainer class. Did "
              "you forget a /?\n");
    ASSERT_EQ(frame().getNbViews(), 2);  // the label without its child, then the knob
    EXPECT_TRUE(child(0)->isTypeOf("CTextLabel"));
    EXPECT_TRUE(child(1)->isTypeOf("CKnob"));

    // Numbers beyond 16-bit coordinates are held at their ends, so that nothing the toolkit
    // computes from them can overflow.
    open("<ui><CKnob x=2147483647 y=-2147483647 width=99 height=-99/>"
         "<CHorizontalSlider x=5 y=0 width=10 height=10 minpos=-2147483648 maxpos=2147483647/>"
         "<CAnimKnob2 x=0 y=0 width=9 height=9 background=901 heightofoneimage=99999999 "
         "subpixmaps=99999999/></ui>");
    ASSERT_EQ(frame().getNbViews(), 3);
    EXPECT_EQ(child(0)->getViewSize(), CRect(32767, -32768, 32866, -32867));
    EXPECT_EQ(dynamic_cast<CSlider*>(child(1))->getRangeHandle(), 65535);
    EXPECT_EQ(dynamic_cast<IMultiBitmapControl*>(child(2))->getNumSubPixmaps(), 32767);
    dynamic_cast<CControl*>(child(2))->setValue(1.0f);
    frame().idle();
    open("<ui><CKnob x=1 y=1 width=5 height=5/><CTextLabel x=0 y=0 width=9 height=9><CKnob/>"
         "</CTextLabel></ui>");

    // Without a parent container a view cannot be placed: it is released, not kept.
    std::string text = "<ui><CKnob x=0 y=0 width=1 height=1 tag=kPitchShift/></ui>";
    XmlDocumentPtr doc(xmlParseText(text.data(), text.size()));
    testing::internal::CaptureStderr();
    editor_.buildViews(doc->child, &frame(), nullptr, &editor_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Something very odd happened. name=CKnob, tag=1\n");
    EXPECT_EQ(frame().getNbViews(), 2);
}

TEST_F(UIBuilder, AViewTheContainerRefusesIsReleased) {
    // The factory hands over the same view twice: the second time the container refuses it
    // (it has a parent) and the builder must leave the placed view alone.
    CView* shared = nullptr;
    int32_t made = 0;
    editor_.factory_ = [&](const char*, const CRect& rect, CControlListener*, int32_t, CFrame*,
                           const CPoint&, const CPoint&, const char* const*) -> CView* {
        ++made;
        if (shared == nullptr) shared = new CView(rect);
        return shared;
    };
    EXPECT_EQ(open("<ui><CustomA x=0 y=0 width=5 height=5/><CustomA/></ui>"), "");
    EXPECT_EQ(made, 2);
    ASSERT_EQ(frame().getNbViews(), 1);
    EXPECT_EQ(child(0), shared);
    EXPECT_EQ(shared->getNbReference(), 1);
}

TEST_F(UIBuilder, TenThousandNestedContainersBuildSixtyFourLevels) {
    std::string layout = "<ui>";
    for (int i = 0; i < 10000; ++i) layout += "<CGViewContainer x=1 y=1 width=500 height=500>";
    for (int i = 0; i < 10000; ++i) layout += "</CGViewContainer>";
    layout += "<CKnob x=2 y=2 width=3 height=3/></ui>";
    EXPECT_EQ(open(layout),
              "XML is nested too deeply! Elements more than 64 levels down are left out.\n");
    ASSERT_EQ(frame().getNbViews(), 2);  // the outermost container and the knob after it
    int32_t levels = 0;
    for (CView* v = child(0); v != nullptr; ++levels) {
        auto* c = dynamic_cast<CViewContainer*>(v);
        ASSERT_NE(c, nullptr);
        v = c->getNbViews() > 0 ? c->getView(0) : nullptr;
    }
    EXPECT_EQ(levels, VGEditor::kMaxLayoutDepth);
    EXPECT_TRUE(child(1)->isTypeOf("CKnob"));
}

TEST_F(UIBuilder, LayoutResources) {
    // From the module's resources: a zero-terminated copy is parsed, the resource is untouched.
    static const char kLayout[] = "<ui><CKnob x=1 y=2 width=3 height=4/></ui>";
    const win::ResourceEntry entries[] = {{"xml", "builder-test", 0,
                                           reinterpret_cast<const uint8_t*>(kLayout),
                                           sizeof kLayout - 1}};
    const win::ResourceRegistration registration(entries, 1);
    editor_.openFromResource(&window_, "builder-test");
    ASSERT_EQ(frame().getNbViews(), 1);
    EXPECT_EQ(child(0)->getViewSize(), CRect(1, 2, 4, 6));
    EXPECT_EQ(editor_.getControlCount(), 1);

    // Missing or empty: nothing is built, the registry is empty and values go nowhere.
    for (const char* name : {"no-such-layout", "builder-empty"}) {
        static const char kEmpty[] = "";
        const win::ResourceEntry empty[] = {
                {"xml", "builder-empty", 0, reinterpret_cast<const uint8_t*>(kEmpty), 0}};
        const win::ResourceRegistration emptyRegistration(empty, 1);
        editor_.openFromResource(&window_, name);
        EXPECT_EQ(frame().getNbViews(), 0) << name;
        EXPECT_EQ(editor_.getControlCount(), 0) << name;
        editor_.setParameter(0, 0.5f);
    }
    // Text that stops parsing part way: what came before is built.
    editor_.layout_ = "<ui><CKnob x=1 y=1 width=2 height=2/><CKnob x=3 y=3 width=2 height=2/><<";
    editor_.openFromResource(&window_, "ui");
    EXPECT_EQ(frame().getNbViews(), 2);
    editor_.buildFromText(nullptr, 5);
    EXPECT_EQ(frame().getNbViews(), 2);
}

TEST_F(UIBuilder, OverlappingSiblingsDrawAndRegisterInDocumentOrder) {
    pngs_.addSolid(904, 20, 20, 0, 0, 255, 255, false);  // red
    pngs_.addSolid(905, 20, 20, 255, 0, 0, 255, false);  // blue
    open("<ui><CMovieBitmap x=0 y=0 width=20 height=20 tag=kWetDry background=904/>"
         "<CMovieBitmap x=10 y=10 width=20 height=20 tag=kPitchShift background=905/></ui>");
    frame().idle();
    const CDrawSurface& s = frame().getSurface();
    auto red = [&](int x, int y) { return s.pixels[y * s.stride + x * 4 + 2]; };
    auto blue = [&](int x, int y) { return s.pixels[y * s.stride + x * 4]; };
    EXPECT_GE(red(5, 5), 250);
    EXPECT_GE(blue(15, 15), 250);  // the later one over the earlier one
    EXPECT_EQ(red(15, 15), 0);
    EXPECT_EQ(editor_.getControlTag(0), kWetDry);
    EXPECT_EQ(editor_.getControlTag(1), kPitchShift);
}

TEST(UIBuilderAttributes, AnEmptyQuotedValueHidesTheUnquotedAttributeAfterIt) {
    // Kept as the layout format has it; the product's layout writes no empty quoted values.
    std::string text = "<ui><e c=7 bmp=901 none=0 a=\"\" b=5/></ui>";
    XmlDocumentPtr doc(xmlParseText(text.data(), text.size()));
    VGEditor editor(nullptr);
    EXPECT_STREQ(editor.getNodeString(doc->child, "a"), "b");
    EXPECT_EQ(editor.getNodeString(doc->child, "b"), nullptr);
    EXPECT_EQ(editor.getNodeInt(doc->child, "c"), 7);
    PngResources pngs;
    pngs.addSolid(901, 2, 2, 1, 2, 3, 255, false);
    EXPECT_EQ(editor.getAttributeBitmap(doc->child->attributes, "bmp"), getCachedBitmap(901));
    EXPECT_EQ(editor.getAttributeBitmap2(doc->child->attributes, "bmp"), getCachedBitmap(901));
    EXPECT_EQ(editor.getAttributeBitmap(doc->child->attributes, "none"), nullptr);
    EXPECT_EQ(editor.getAttributeBitmap(doc->child->attributes, "absent"), nullptr);
}

}  // namespace
