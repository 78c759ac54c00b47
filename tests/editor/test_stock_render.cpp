// The builder's stock kinds from one small layout, driven by value and rendered: film strips
// pick their image, switches their position, the meter lights its share, and layouts with
// zero sizes and counts draw without faults.

#include "editor/EditorHarness.h"

#include "core/ParameterIds.h"

#include <gtest/gtest.h>

namespace {

using editortest::Harness;
using editortest::TestImages;

// Five images of 20 x 20, each its own colour.
constexpr uint32_t kFrames[5] = {0x800000, 0x008000, 0x000080, 0x808000, 0x008080};
constexpr uint32_t kOff = 0x404040, kOn = 0x30C060, kHandle = 0xE0E0E0, kTrack = 0x303840;

class StockRender : public ::testing::Test {
protected:
    void SetUp() override {
        images_.add(9201, 20, 100, [](int32_t, int32_t y) { return kFrames[y / 20]; });
        images_.add(9202, 60, 20, [](int32_t x, int32_t) { return kFrames[x / 20]; });
        images_.add(9203, 20, 40, [](int32_t, int32_t y) { return y < 20 ? kOff : kOn; });
        images_.addSolid(9204, 10, 100, kOn);
        images_.addSolid(9205, 10, 100, kOff);
        images_.addSolid(9206, 100, 10, kTrack);
        images_.addSolid(9207, 10, 10, kHandle);
    }
    TestImages images_;
};

TEST_F(StockRender, ValuesPickImagesPositionsAndLights) {
    Harness h(R"(<ui>
<CGViewContainer x=10 y=10 width=400 height=160>
  <CAnimKnob x=0 y=0 width=20 height=20 tag=kPitchShift background=9201/>
  <CVerticalSwitch x=30 y=0 width=20 height=20 tag=kWetDry background=9201/>
  <CHorizontalSwitch x=60 y=0 width=20 height=20 tag=kDelay background=9202/>
  <CMovieBitmap x=90 y=0 width=20 height=20 tag=kFeedback background=9201/>
  <CAutoAnimation2 x=120 y=0 width=20 height=20 tag=kGain background=9201 heightofoneimage=20 subpixmaps=5/>
  <COnOffButton x=150 y=0 width=20 height=20 tag=kFreq background=9203 style=1/>
  <CKickButton x=180 y=0 width=20 height=20 tag=kQ background=9203/>
  <CVuMeter x=210 y=0 width=10 height=100 tag=kMode on=9204 off=9205 nbled=10 style=2/>
  <CHorizontalSlider x=0 y=40 width=100 height=10 tag=kOutMix background=9206 handle=9207 minpos=0 maxpos=90/>
  <CTextLabel x=0 y=60 width=120 height=16 txt="Quavorine"/>
</CGViewContainer>
</ui>)",
              nullptr);
    const struct {
        int32_t tag;
        float value;
    } values[] = {
            {kPitchShift, 0.5f}, {kWetDry, 1.0f}, {kDelay, 0.5f},
            {kFeedback, 0.25f},  {kGain, 0.75f},  {kFreq, 1.0f},
            {kOutMix, 0.0f},     {0, 0.5f}};  // the meter is display-only: tag 0 whatever the layout says
    for (const auto& v : values) h.editor().setParameter(v.tag, v.value);
    h.idle();
    EXPECT_FALSE(h.writePng("stock_kinds").empty());

    auto shows = [&](int32_t x, int32_t y, uint32_t rgb) {
        EXPECT_EQ(h.rgb(x, y), TestImages::asDrawn(rgb)) << x << "," << y;
    };
    shows(20, 20, kFrames[2]);   // knob: round(0.5 x 4)
    shows(50, 20, kFrames[4]);   // vertical switch at 1
    shows(80, 20, kFrames[1]);   // horizontal switch: image 1 of 3
    shows(110, 20, kFrames[1]);  // film strip at 0.25
    shows(140, 20, kFrames[3]);
    shows(170, 20, kOn);
    shows(200, 20, kOff);
    shows(225, 30, kOff);  // the meter's upper half unlit, its lower half lit
    shows(225, 100, kOn);
    shows(15, 55, kHandle);  // the slider's handle at its start
    shows(80, 55, kTrack);
    int32_t lettering = 0;  // the label's text in the toolkit's font
    for (int32_t y = 70; y < 86; ++y)
        for (int32_t x = 10; x < 130; ++x) lettering += h.rgb(x, y) == 0xFFFFFF;
    EXPECT_GT(lettering, 30);

    // The kick button shows its second image only while pressed.
    h.frame().dispatchMouseDown(CPoint(200, 20), kLButton);
    h.idle();
    shows(200, 20, kOn);
    h.frame().dispatchMouseUp(CPoint(200, 20), 0);
    h.idle();
    shows(200, 20, kOff);
}

TEST_F(StockRender, ZeroSizesAndCountsDrawNothingAndFaultNothing) {
    Harness h(R"(<ui>
<CAnimKnob x=0 y=0 width=0 height=0 tag=kPitchShift background=9201/>
<CAnimKnob2 x=0 y=0 width=20 height=20 tag=kPitchShift background=9201 heightofoneimage=0 subpixmaps=0/>
<CVerticalSwitch x=0 y=0 width=20 height=0 tag=kPitchShift background=9201/>
<CVerticalSwitch2 x=0 y=0 width=20 height=20 tag=kPitchShift maxpositions=0 subpixmaps=-3/>
<CHorizontalSwitch x=0 y=0 width=0 height=20 tag=kPitchShift background=9202/>
<CHorizontalSwitch2 x=0 y=0 width=20 height=20 tag=kPitchShift background=9202 maxpositions=0/>
<CMovieBitmap x=0 y=0 width=20 height=0 tag=kPitchShift background=9201/>
<CRockerSwitch x=0 y=0 width=20 height=0 tag=kPitchShift background=9201/>
<CSlider2 x=0 y=0 width=20 height=20 tag=kPitchShift handle=9207 rangehandle=0/>
<CVuMeter x=0 y=0 width=10 height=100 tag=kPitchShift on=9204 off=9205 nbled=0/>
<CKnob x=0 y=0 width=0 height=0 tag=kPitchShift/>
</ui>)",
              nullptr);
    EXPECT_EQ(h.frame().getNbViews(), 11);
    for (float v : {0.0f, 0.5f, 1.0f}) {
        h.editor().setParameter(kPitchShift, v);
        h.editor().setParameter(0, v);
        h.idle();
    }
    h.drag(CPoint(5, 5), CPoint(15, 15));
    h.wheel(CPoint(5, 5), 1);
}

}  // namespace
