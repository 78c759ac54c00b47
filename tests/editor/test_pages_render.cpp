// A small panel of pages, tabs and buttons built from a layout text, driven with the mouse
// and rendered: the pictures are written for a person to look at and checked here at chosen
// pixels.

#include "editor/EditorHarness.h"

#include "core/ParameterIds.h"
#include "editor/Buttons.h"
#include "editor/Pages.h"
#include "editor/Tabs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;
using editortest::TestImages;

constexpr uint32_t kPanel = 0x202428;
constexpr uint32_t kTileA = 0x3A4048, kTileB = 0x2C3036;
constexpr uint32_t kTab = 0x3C78B4;
constexpr uint32_t kPage0 = 0x2E5A3A, kPage1 = 0x5A2E4A;
constexpr uint32_t kOff = 0x505050, kOffHover = 0x707070, kOn = 0xE0A030, kOnHover = 0xFFC850;
constexpr uint32_t kDraggable = 0x34383E;

// The page and button kinds by their layout names, with the attributes they read.
// The listener handed to the factory is the editor, whose getters read the attributes.
CView* makePageKind(const char* name, const CRect& rect, CControlListener* listener, int32_t tag,
                    CFrame* frame, const CPoint&, const CPoint&, const char* const* attributes) {
    auto* owner = dynamic_cast<VGEditor*>(listener);
    if (owner == nullptr) return nullptr;
    VGEditor& editor = *owner;
    auto integer = [&](const char* a) { return editor.getAttributeInt(attributes, a); };
    CBitmap* background = editor.getAttributeBitmap2(attributes, "background");
    const std::string kind = name;
    if (kind == "nPage") return new nPage(frame, background, rect, tag, integer("pagenumber"));
    if (kind == "nGroup") return new nGroup(frame, background, rect, tag, integer("pagenumber"));
    if (kind == "nDraggablePage")
        return new nDraggablePage(integer("pagenumber"), tag, rect, background, frame);
    if (kind == "nPageSelect") return new nPageSelect(rect, listener, tag, integer("val"));
    if (kind == "nHover")
        return new nHover(rect, listener, tag, background, static_cast<float>(integer("val")));
    if (kind == "nTiled") return new nTiled(rect, tag, background);
    if (kind == "nHoverButton") return new nHoverButton(tag, rect, listener, background);
    if (kind == "CMovieButton3") return new CMovieButton3(tag, rect, listener, background);
    if (kind == "CMovieButton4") return new CMovieButton4(tag, rect, listener, background);
    return nullptr;
}

const char* const kLayout = R"(<ui>
<CGViewContainer x=0 y=0 width=320 height=200 background=9100>
  <nTiled x=0 y=0 width=320 height=12 background=9101/>
  <nHover x=10 y=20 width=60 height=20 tag=kGUIPanel val=0 background=9102/>
  <nHover x=80 y=20 width=60 height=20 tag=kGUIPanel val=1 background=9102/>
  <nPage x=10 y=50 width=140 height=100 tag=kGUIPanel pagenumber=0 background=9103>
    <CMovieButton3 x=10 y=10 width=30 height=15 tag=kBypass background=9104/>
    <nHoverButton x=50 y=10 width=30 height=15 tag=kGUIEditBoth background=9105/>
  </nPage>
  <nPage x=10 y=50 width=140 height=100 tag=kGUIPanel pagenumber=1 background=9106/>
  <nGroup x=160 y=50 width=150 height=100 tag=kGUIPanel pagenumber=0 background=9106>
    <CMovieButton4 x=10 y=10 width=30 height=15 tag=kGUISnap background=9104/>
  </nGroup>
  <nPageSelect x=280 y=160 width=30 height=30 tag=kGUIPanel val=0/>
</CGViewContainer>
<nDraggablePage x=340 y=20 width=200 height=150 tag=kGUIAbout pagenumber=0 background=9107>
  <CMovieButton3 x=10 y=10 width=30 height=15 tag=kGUISubdivideX background=9104/>
</nDraggablePage>
</ui>)";

class PagesRender : public ::testing::Test {
protected:
    void SetUp() override {
        images_.addSolid(9100, 320, 200, kPanel);
        images_.add(9101, 4, 12, [](int32_t x, int32_t) { return x < 2 ? kTileA : kTileB; });
        images_.addSolid(9102, 60, 20, kTab);
        images_.addSolid(9103, 140, 100, kPage0);
        images_.addSolid(9106, 140, 100, kPage1);
        images_.add(9104, 30, 30, [](int32_t, int32_t y) { return y < 15 ? kOff : kOn; });
        images_.add(9105, 60, 30, [](int32_t x, int32_t y) {
            return y < 15 ? (x < 30 ? kOff : kOffHover) : (x < 30 ? kOn : kOnHover);
        });
        images_.addSolid(9107, 200, 150, kDraggable);
    }
    TestImages images_;
};

TEST_F(PagesRender, APanelOfPagesTabsAndButtons) {
    Harness h(kLayout, makePageKind);
    ASSERT_EQ(h.frame().getNbViews(), 2);
    auto shows = [&](int32_t x, int32_t y, uint32_t rgb) {
        EXPECT_EQ(h.rgb(x, y), TestImages::asDrawn(rgb)) << x << "," << y;
    };

    // As built: page 0 with its buttons off, the group's button over the panel, no tab drawn.
    EXPECT_FALSE(h.writePng("pages_initial").empty());
    shows(1, 5, kTileA);
    shows(2, 5, kTileB);
    shows(7, 5, kTileB);
    shows(30, 30, kPanel);  // tabs show only under the pointer
    shows(15, 55, kPage0);
    shows(25, 65, kOff);
    shows(65, 65, kOff);
    shows(165, 55, kPanel);  // the group draws no background, though the layout names one
    shows(175, 65, kOff);
    shows(345, 25, kDraggable);
    shows(355, 35, kOff);

    // Buttons on: the hover button under the pointer shows its lit, hovered image.
    h.click(CPoint(25, 65));
    h.click(CPoint(175, 65));
    h.click(CPoint(65, 65));
    shows(25, 65, kOn);
    shows(175, 65, kOn);
    shows(65, 65, kOnHover);
    EXPECT_FALSE(h.writePng("pages_buttons_on").empty());
    h.moveTo(CPoint(250, 180));
    shows(65, 65, kOn);

    // The second tab: drawn under the pointer, and its click shows page 1 and hides the group.
    h.moveTo(CPoint(100, 30));
    shows(100, 30, kTab);
    h.click(CPoint(100, 30));
    EXPECT_FALSE(h.writePng("pages_second_tab").empty());
    shows(15, 55, kPage1);
    shows(25, 65, kPage1);  // page 0's button went with it
    shows(175, 65, kPanel);
    EXPECT_FLOAT_EQ(h.effect().getParameter(kGUIPanel), 1.0f);

    // The page-select area brings page 0 back; the draggable page moves by its background.
    h.click(CPoint(290, 170));
    shows(15, 55, kPage0);
    h.drag(CPoint(500, 100), CPoint(450, 300));
    shows(295, 225, kDraggable);
    shows(305, 235, kOff);  // its button moved with it
    shows(345, 25, 0x000000);
    EXPECT_FALSE(h.writePng("pages_dragged").empty());
}

}  // namespace
