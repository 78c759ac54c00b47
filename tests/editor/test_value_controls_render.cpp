// A small panel of every value control kind, built from a layout text with the product's skin
// images (knob strips, glyph strips, menu strips, slider handle, preset menu), driven with the
// mouse and rendered: the pictures are written for a person to look at and checked here at
// chosen pixels.

#include "editor/CEQKnob.h"
#include "editor/CEQSlider.h"
#include "editor/CEQText.h"
#include "editor/OptionMenus.h"

#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "editor/EditorHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <strings.h>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;
using editortest::TestImages;

constexpr uint32_t kPanel = 0x1C2026;
constexpr uint32_t kTrack = 0x30363E;
constexpr int32_t kPanelId = 9400;
constexpr int32_t kTrackId = 9401;

// Entries separated by the two characters backslash and n.
void addEntries(COptionMenu& menu, const char* text) {
    if (text == nullptr) return;
    std::string all = text;
    size_t from = 0;
    while (true) {
        const size_t at = all.find("\\n", from);
        menu.addEntry(all.substr(from, at - from).c_str());
        if (at == std::string::npos) break;
        from = at + 2;
    }
}

// The value control kinds by their layout names, with the attributes they read.
CView* makeValueKind(const char* name, const CRect& rect, CControlListener* listener, int32_t tag,
                     CFrame*, const CPoint& offset, const CPoint& handleOffset,
                     const char* const* attributes) {
    auto* editor = dynamic_cast<VGEditor*>(listener);
    if (editor == nullptr) return nullptr;
    auto bitmap = [&](const char* a) { return editor->getAttributeBitmap2(attributes, a); };
    auto integer = [&](const char* a) { return editor->getAttributeInt(attributes, a); };
    auto text = [&](const char* a) { return editor->getAttributeString(attributes, a); };
    auto is = [&](const char* kind) { return strcasecmp(name, kind) == 0; };
    if (is("CEQText") || is("CEQTextNote") || is("CEQTextL")) {
        auto* field = new CEQText(rect, listener, tag, getCachedBitmap(102), editor, kTextValueUnit,
                                  false);
        field->setNoteMode(is("CEQTextNote"));
        field->setLeftAlign(is("CEQTextL"));
        return field;
    }
    if (is("CEQKnob")) return new CEQKnob(listener, rect, tag, getCachedBitmap(700));
    if (is("CEQKnobD")) {
        auto* knob = new CEQKnob(listener, rect, tag, getCachedBitmap(701));
        knob->setDisabled(true);
        return knob;
    }
    if (is("CEQHSlider"))
        return new CEQHSlider(bitmap("handle"), integer("rangehandle"), bitmap("background"), rect,
                              listener, tag, handleOffset, getCachedBitmap(101), editor, offset,
                              integer("style") | kHorizontal);
    if (is("SOptionMenu") || is("SOptionMenuH")) {
        const int32_t altTag = parameterIdOf(text("alttag"));
        SOptionMenu* menu =
                is("SOptionMenu")
                        ? new SOptionMenu(tag, listener, bitmap("background"), rect, altTag)
                        : new SOptionMenuHover(tag, listener, bitmap("background"), rect, altTag);
        addEntries(*menu, text("txt"));
        return menu;
    }
    if (is("nMenu")) {
        auto* menu = new nMenu(listener, rect, tag, bitmap("font"), bitmap("background"));
        addEntries(*menu, text("text"));
        return menu;
    }
    if (is("dMenu") || is("dMenuC")) {
        auto* menu = new dMenu(tag, listener, bitmap("font"), rect, bitmap("background"),
                               parameterIdOf(text("nametag")));
        if (is("dMenuC")) menu->setCentered(true);
        addEntries(*menu, text("text"));
        return menu;
    }
    if (is("CPresetMenu"))
        return new CPresetMenu(tag, rect, listener, bitmap("font"), bitmap("background"));
    return nullptr;
}

const char* const kLayout = R"(<ui>
<CGViewContainer x=0 y=0 width=400 height=190 background=9400>
  <SOptionMenuH x=10 y=8 width=143 height=11 tag=kMode background=600
    txt="Sync Fwd New\nSync Rev New\nSync Fwd Old\nSync Rev Old\nAsync Fwd\nAsync Rev\nAsync Fwd Geo\nAsync Rev Geo\nSemiSynch Fwd\nSemiSynch Rev"/>
  <SOptionMenuH x=170 y=8 width=67 height=11 tag=kDelayMode background=601 txt="Bit\nCrunchy\nModern"/>
  <CEQKnob x=22 y=30 width=45 height=45 tag=kFreq/>
  <CEQText x=10 y=80 width=70 height=14 tag=kFreq/>
  <CEQKnob x=98 y=30 width=45 height=45 tag=kPitchShift/>
  <CEQTextNote x=86 y=80 width=70 height=14 tag=kPitchShift/>
  <CEQKnobD x=174 y=30 width=45 height=45 tag=kDelay/>
  <dMenuC x=162 y=80 width=70 height=14 tag=kDelaySynchTime nametag=kGUIEditDelay1 font=102
    text="1/2\n1/2t\n1/4.\n1/4\n1/4t\n1/8.\n1/8\n1/8t"/>
  <CEQHSlider x=240 y=30 width=148 height=23 tag=kDistortion handle=402 rangehandle=148 style=8 background=9401/>
  <nMenu x=250 y=80 width=70 height=14 tag=kGainPoint font=102 text="Input\nShifter\nDelay\nFilter\nMix"/>
  <CEQTextL x=10 y=110 width=70 height=14 tag=kSwing1/>
  <CPresetMenu x=114 y=140 width=172 height=18 tag=kGUIPresetMenu background=506 font=101/>
</CGViewContainer>
</ui>)";

std::string display(int32_t index, float v, bool alternate) {
    char text[64];
    switch (index) {
        case kFreq: std::snprintf(text, sizeof text, "%.0f Hz", 20.0 + v * 19980.0); break;
        case kPitchShift:
            if (alternate)
                std::snprintf(text, sizeof text, "%.0f", (v - 0.5) * 4800.0);  // cents
            else
                std::snprintf(text, sizeof text, "%.2f st", (v - 0.5) * 48.0);
            break;
        case kSwing1: std::snprintf(text, sizeof text, "%.1f %%", v * 100.0); break;
        case kDistortion: std::snprintf(text, sizeof text, "%.1f", v * 100.0); break;
        default: std::snprintf(text, sizeof text, "%.2f", v);
    }
    return text;
}

// The skin image's own pixel as an opaque image draws it (0 when transparent).
uint32_t skinPixel(int32_t id, int32_t x, int32_t y) {
    const CDIB* skin = getCachedBitmap(id);
    if (skin->pixels == nullptr || x >= skin->getWidth() || y >= skin->getHeight()) return 0;
    const uint8_t* p = skin->pixels + y * skin->stride + x * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool isWhiteInk(uint32_t rgb) {
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 200 && r == g && g == b;
}

int countWhite(const Harness& h, const CRect& r) {
    int n = 0;
    for (CCoord y = r.top; y < r.bottom; ++y)
        for (CCoord x = r.left; x < r.right; ++x) n += isWhiteInk(h.rgb(x, y));
    return n;
}

class ValueControlsRender : public ::testing::Test {
protected:
    void SetUp() override {
        images_.addSolid(kPanelId, 400, 190, kPanel);
        images_.addSolid(kTrackId, 148, 23, kTrack);
    }
    TestImages images_;
};

TEST_F(ValueControlsRender, APanelOfValueControls) {
    Harness h(kLayout, makeValueKind);
    HarnessEditor& editor = h.editor();
    editor.display_ = display;
    auto set = [&](int32_t tag, float v) { h.effect().setParameterAutomated(tag, v); };
    set(kMode, 4);
    set(kDelayMode, 1);
    set(kFreq, 0.25f);
    set(kPitchShift, 0.5f + 7.0f / 48.0f);
    set(kDelay, 0.8f);
    set(kDelaySynchTime, 6);
    set(kDistortion, 0.3f);
    set(kGainPoint, 2);
    set(kSwing1, 0.5f);
    auto* preset = dynamic_cast<CPresetMenu*>(
            editor.getControl(editor.findNextControl(kGUIPresetMenu, -1)));
    ASSERT_NE(preset, nullptr);
    addEntries(*preset, "001 - Init\\n002 - Side-chain Ducked Up\\n003 - Bright");
    set(kGUIPresetMenu, 1);
    auto* freqKnob = dynamic_cast<CEQKnob*>(editor.getControl(editor.findNextControl(kFreq, -1)));
    ASSERT_NE(freqKnob, nullptr);
    freqKnob->setModulationValue(0.75f);
    h.idle();
    EXPECT_FALSE(h.writePng("value_controls").empty());

    // The strip menus show the chosen row, first column: kDelayMode's row 1 of 601.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{33, 5}, std::pair{60, 8}}) {
        const uint32_t skin = skinPixel(601, x, 11 + y);
        EXPECT_EQ(h.rgb(170 + x, 8 + y), skin) << x << "," << y;
    }
    EXPECT_EQ(h.rgb(10 + 70, 8 + 5), skinPixel(600, 70, 44 + 5));  // kMode, row 4
    // The panel shows between the controls.
    EXPECT_EQ(h.rgb(5, 25), TestImages::asDrawn(kPanel));
    // The knob of kFreq: its ring runs from the value (0.25, the left) to the modulation
    // (0.75, the right) over the top.
    constexpr uint32_t kRing = (135u << 16) | (167u << 8) | 191u;
    EXPECT_EQ(h.rgb(22 + 22, 30 + 6), kRing);
    EXPECT_NE(h.rgb(22 + 22, 30 + 38), kRing);  // nothing below
    // The disabled knob shows frame 0 of its own strip.
    int same = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) same += h.rgb(174 + x, 30 + y) == h.rgb(98 + x, 30 + y);
    EXPECT_LT(same, 45 * 45);
    // Value texts: white numbers, the note text whole semitones.
    EXPECT_GT(countWhite(h, CRect(10, 80, 80, 94)), 15);
    auto* note = dynamic_cast<CEQText*>(editor.getControl(
            editor.findNextControl(kPitchShift, editor.findNextControl(kPitchShift, -1))));
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->getText(), "+7");
    // Text menus: the chosen entry in white.
    EXPECT_GT(countWhite(h, CRect(250, 80, 320, 94)), 10);
    EXPECT_GT(countWhite(h, CRect(162, 80, 232, 94)), 10);
    // The preset menu's name in light grey on its own bitmap (the number goes only when typing).
    EXPECT_STREQ(preset->nameField().getText(), "002 - Side-chain Ducked Up");
    EXPECT_EQ(h.rgb(115, 141), skinPixel(506, 1, 1));

    // A host highlight outlines the knob: its first row and column, one pixel short of its
    // last ones.
    editor.setHighlight(kFreq, true, 0);
    h.idle();
    EXPECT_EQ(h.rgb(22, 30), 0xFF0000u);
    EXPECT_EQ(h.rgb(22 + 43, 30 + 20), 0xFF0000u);
    EXPECT_NE(h.rgb(22 + 44, 30 + 20), 0xFF0000u);
    editor.setHighlight(kFreq, false, 0);
    h.idle();
    EXPECT_NE(h.rgb(22, 30), 0xFF0000u);

    // The slider's label shows while the pointer is over the slider.
    auto* slider =
            dynamic_cast<CEQSlider*>(editor.getControl(editor.findNextControl(kDistortion, -1)));
    ASSERT_NE(slider, nullptr);
    const CRect label = slider->getLabel()->getViewSize();
    EXPECT_EQ(label.left, slider->getHandleRect().left + 16);
    constexpr uint32_t kBoxFrame = (92u << 16) | (136u << 8) | 161u;
    EXPECT_NE(h.rgb(label.left + 5, label.top), kBoxFrame);
    h.moveTo(CPoint(300, 40));
    EXPECT_EQ(h.rgb(label.left + 5, label.top), kBoxFrame);
    EXPECT_GT(countWhite(h, label), 5);
    EXPECT_FALSE(h.writePng("value_controls_slider_label").empty());
    // The hover menu lights its second column.
    h.moveTo(CPoint(180, 12));
    EXPECT_EQ(h.rgb(170 + 33, 8 + 5), skinPixel(601, 67 + 33, 11 + 5));
    EXPECT_FALSE(h.writePng("value_controls_hover").empty());
}

}  // namespace
