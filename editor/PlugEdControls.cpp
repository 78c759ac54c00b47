// The parts of the product editor that know its control classes: building the layout's element
// kinds from them, the modulation rings and the per-control preferences.
#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "editor/Buttons.h"
#include "editor/CEQKnob.h"
#include "editor/CEQSlider.h"
#include "editor/CEQText.h"
#include "editor/OptionMenus.h"
#include "editor/Pages.h"
#include "editor/SetupWindow.h"
#include "editor/PlugEd.h"
#include "editor/Tabs.h"
#include "editor/toolkit/nControl.h"

#include <strings.h>

namespace {

// Skin images the element kinds take without an attribute.
constexpr int32_t kKnobStrip = 700;
constexpr int32_t kDisabledKnobStrip = 701;
constexpr int32_t kSmallGlyphs = 101;
constexpr int32_t kLargeGlyphs = 102;

}  // namespace

CView* PlugEd::createControlKind(const char* name, const CRect& r, CControlListener* listener,
                                 int32_t tag, CFrame* frame, const CPoint& offset,
                                 const CPoint& handleOffset, const char* const* attributes) {
    auto is = [name](const char* kind) { return strcasecmp(name, kind) == 0; };
    auto bitmap = [&](const char* attribute) { return getAttributeBitmap2(attributes, attribute); };
    auto integer = [&](const char* attribute) { return getAttributeInt(attributes, attribute); };
    // A tag named by an attribute; an absent or unknown name gives -1, which is no tag for
    // every use: no alternate tag for a strip menu, no name field for a delay menu (0 would be
    // the bypass).
    auto tagNamed = [&](const char* attribute) -> int32_t {
        return parameterIdOf(getAttributeString(attributes, attribute));
    };
    auto entries = [&](COptionMenu* menu, const char* attribute) {
        splitMenuEntries(getAttributeString(attributes, attribute), menu);
        return menu;
    };

    if (is("CEQKnob")) return new CEQKnob(listener, r, tag, getCachedBitmap(kKnobStrip));
    if (is("CEQKnobD")) {
        auto* knob = new CEQKnob(listener, r, tag, getCachedBitmap(kDisabledKnobStrip));
        knob->setDisabled(true);
        return knob;
    }
    if (is("CEQText") || is("CEQTextNote") || is("CEQTextL")) {
        auto* text = new CEQText(r, listener, tag, getCachedBitmap(kLargeGlyphs), this,
                                 kTextValueUnit, false);
        if (is("CEQTextNote")) text->setNoteMode(true);
        if (is("CEQTextL")) text->setLeftAlign(true);
        return text;
    }
    if (is("nPage")) return new nPage(frame, bitmap("background"), r, tag, integer("pagenumber"));
    if (is("nGroup")) return new nGroup(frame, bitmap("background"), r, tag, integer("pagenumber"));
    if (is("nModalPage"))
        return new nModalPage(frame, bitmap("background"), r, tag, integer("pagenumber"));
    if (is("nDraggablePage"))
        return new nDraggablePage(integer("pagenumber"), tag, r, bitmap("background"), frame);
    if (is("nPageSelect")) return new nPageSelect(r, listener, tag, integer("val"));
    if (is("CEQHSlider"))
        return new CEQHSlider(bitmap("handle"), integer("rangehandle"), bitmap("background"), r,
                              listener, tag, handleOffset, getCachedBitmap(kSmallGlyphs), this,
                              offset, integer("style") | kHorizontal);
    if (is("SOptionMenu"))
        return entries(new SOptionMenu(tag, listener, bitmap("background"), r, tagNamed("alttag")),
                       "txt");
    if (is("SOptionMenuH"))
        return entries(
                new SOptionMenuHover(tag, listener, bitmap("background"), r, tagNamed("alttag")),
                "txt");
    if (is("nHoverButton")) return new nHoverButton(tag, r, listener, bitmap("background"));
    if (is("CPresetMenu"))
        return new CPresetMenu(tag, r, listener, bitmap("font"), bitmap("background"));
    if (is("nMenu"))
        return entries(new nMenu(listener, r, tag, bitmap("font"), bitmap("background")), "text");
    if (is("dMenu") || is("dMenuC")) {
        auto* menu = new dMenu(tag, listener, bitmap("font"), r, bitmap("background"),
                               tagNamed("nametag"));
        if (is("dMenuC")) menu->setCentered(true);
        return entries(menu, "text");
    }
    if (is("SetupWindow")) return new SetupWindow(listener, r, plug_);
    if (is("CMovieButton3")) return new CMovieButton3(tag, r, listener, bitmap("background"));
    if (is("CMovieButton4")) return new CMovieButton4(tag, r, listener, bitmap("background"));
    if (is("nTiled")) return new nTiled(r, tag, bitmap("background"));
    if (is("nHover"))
        return new nHover(r, listener, tag, bitmap("background"),
                          static_cast<float>(integer("val")));
    return nullptr;
}

void PlugEd::setModulationDisplay(CControl* control, float value) {
    if (auto* knob = dynamic_cast<CEQKnob*>(control)) knob->setModulationValue(value);
}

void PlugEd::applyControlPreferences(CControl* control, bool hideMouse, bool stickyHover,
                                     bool cents) {
    if (auto* mouse = dynamic_cast<nControlMouse*>(control)) mouse->setHideMouse(hideMouse);
    if (auto* hover = dynamic_cast<nHover*>(control)) hover->setStickyHover(stickyHover ? 1 : 0);
    if (control->getTag() == kPitchShift || control->getTag() == kPitchShift_b)
        if (auto* text = dynamic_cast<CEQText*>(control)) {
            text->setAltDisplay(cents);
            text->setDirty(true);
        }
}
