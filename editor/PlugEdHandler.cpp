// The product editor's one listener: every control of the window reports here. An edit is
// mirrored to the other parameter set first (edit-both), menu entries become the normalised
// values the effect expects, editor commands run, the saved editor values go to the effect, and
// everything else reaches the effect as an automated change, whose echo brings it back to every
// control of its tag.
#include "core/ParameterIds.h"
#include "dsp/Plug.h"
#include "editor/PlugEd.h"
#include "editor/toolkit/BitmapRef.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/CParamDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How a menu's entry (or a switch's state) becomes the normalised value sent.
enum class Scale { kNone, kDivide, kMultiply, kSync, kInvalidate };

struct MenuScale {
    int32_t tag;
    Scale scale;
    float factor;
};

constexpr MenuScale kMenuScaleTable[] = {
        {kMode, Scale::kDivide, 9},
        {kMode_b, Scale::kDivide, 9},
        {kDelayMode, Scale::kMultiply, 0.5f},
        {kDelayMode_b, Scale::kMultiply, 0.5f},
        {kFiltType, Scale::kMultiply, 0.125f},
        {kFiltType_b, Scale::kMultiply, 0.125f},
        {kSync1, Scale::kSync, 0},
        {kSync2, Scale::kSync, 0},
        {kSync3, Scale::kSync, 0},
        {kTrip1, Scale::kMultiply, 0.5f},
        {kTrip2, Scale::kMultiply, 0.5f},
        {kTrip3, Scale::kMultiply, 0.5f},
        {kEnvSource, Scale::kMultiply, 0.5f},
        {kDelaySynch, Scale::kInvalidate, 0},
        {kDelaySynch_b, Scale::kInvalidate, 0},
        {kDelaySynchTime, Scale::kDivide, 14},
        {kDelaySynchTime_b, Scale::kDivide, 14},
        {kSpliceScalar, Scale::kMultiply, 0.2f},
        {kSpliceScalar_b, Scale::kMultiply, 0.2f},
        {kPolarity1, Scale::kMultiply, 0.5f},
        {kPolarity2, Scale::kMultiply, 0.5f},
        {kPolarity3, Scale::kMultiply, 0.5f},
        {kRetriggerType1, Scale::kDivide, 6},
        {kRetriggerType2, Scale::kDivide, 6},
        {kRetriggerType3, Scale::kDivide, 6},
        {kTopology, Scale::kDivide, 3},
        {kFXMixPoint, Scale::kMultiply, 0.5f},
        {kGainPoint, Scale::kMultiply, 0.25f},
        {kSequenceRate, Scale::kDivide, 6},
        {kSequenceRateDot, Scale::kMultiply, 0.5f},
};

const MenuScale* menuScaleOf(int32_t tag) {
    for (const MenuScale& m : kMenuScaleTable)
        if (m.tag == tag) return &m;
    return nullptr;
}

// The LFO (0..2) of a sync menu, a free toggle, an edit field.
int32_t lfoOfSync(int32_t syncTag) { return (syncTag - kSync1) / (kSync2 - kSync1); }
int32_t syncTagOf(int32_t lfo) { return kSync1 + lfo * (kSync2 - kSync1); }
int32_t freeTagOf(int32_t lfo) { return kSynchFree1 + lfo * (kSynchFree2 - kSynchFree1); }

bool isKickButton(CControl* control) { return dynamic_cast<CKickButton*>(control) != nullptr; }

// Digits at p read as a number, at most kMaxDigits of them. False when there is no digit at p
// or there are more: a typed length with no number where it needs one is no length, and must
// not read as 0 (the shortest or the first entry).
constexpr int kMaxDigits = 9;
bool readDigits(const char*& p, int64_t& out) {
    out = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > kMaxDigits) return false;
        out = out * 10 + (*p - '0');
    }
    return digits > 0;
}

// A temporary control that carries a value to the handler under another tag; its value is
// stored as given (a menu entry number is not limited to 0..1).
class TwinControl : public CControl {
public:
    TwinControl(int32_t tag, float v) : CControl(CRect(0, 0, 0, 0), nullptr, tag) { value = v; }
    void setValue(float v) override { value = v; }
};

}  // namespace

void PlugEd::valueChanged(CControl* control) {
    if (control == nullptr) return;
    const int32_t tag = control->getTag();
    if (tag < 0) return;  // no control's change goes to a negative tag
    const float value = control->getValue();

    if (isEditBoth())
        if (const int32_t twin = twinTag(tag); twin != -1) {
            const BitmapRef<TwinControl> copy(new TwinControl(twin, value));
            valueChanged(copy);
        }

    if (tag == kGUISetup) {
        togglePage(kGUISetup, control, value, setupShown_);
        return;
    }
    if (tag >= kMode && tag <= kSequenceRateDot) {
        if (const MenuScale* m = menuScaleOf(tag)) {
            float sent = value;
            switch (m->scale) {
                case Scale::kDivide: sent = value / m->factor; break;
                case Scale::kMultiply: sent = value * m->factor; break;
                case Scale::kSync: {
                    const int32_t lfo = lfoOfSync(tag);
                    if (!(value >= 1.0f)) {  // "Free"
                        plug_->setParameterAutomated(freeTagOf(lfo), 1.0f);
                        control->setValue(0.0f);
                        control->setDirty(true);
                        return;
                    }
                    plug_->setParameterAutomated(freeTagOf(lfo), 0.0f);
                    plug_->setParameterAutomated(tag, std::max((value - 2.0f) * 0.1f, 0.0f));
                    setParameter(tag, value);
                    return;
                }
                case Scale::kInvalidate:
                case Scale::kNone: break;
            }
            plug_->setParameterAutomated(tag, sent);
            if (m->scale == Scale::kInvalidate) invalidFrame();
            return;
        }
    }
    if (tag >= kGUIPresetMenu && tag <= kGUIEditBoth) {
        handleGuiTag(tag, control, value);
        return;
    }
    if (tag >= kGUISavedParams && tag < kGUIEndOfSavedParams) {
        handleSavedValue(tag, control, value);
        return;
    }
    VGEditor::valueChanged(control);
}

void PlugEd::togglePage(int32_t tag, CControl* control, float value, bool& flag) {
    // A kick button acts on its press and toggles; any other sender sets the flag from its value.
    if (isKickButton(control)) {
        if (value != 1.0f) return;
        flag = !flag;
    } else {
        flag = std::isfinite(value) && value != 0.0f;
    }
    setParameter(tag, flag ? 1.0f : 0.0f);
    invalidFrame();
}

void PlugEd::handleGuiTag(int32_t tag, CControl* control, float value) {
    switch (tag) {
        case kGUIPresetMenu: presetMenuChoice(control); return;
        case kGUIPresetPage:
            togglePage(kGUIPresetPage, control, value, presetBoxShown_);
            presetBoxTargetY_ = presetBoxShown_ ? kPresetBoxIn : kPresetBoxOut;
            return;
        case kGUISave:
        case kGUILoad:
        case kGUISavePreset:
        case kGUILoadPreset: fileCommand(tag, control); return;
        case kGUIPresetPrev:
        case kGUIPresetNext: {
            if (value == 0.0f) return;
            const int32_t p = plug_->getProgram();
            if (tag == kGUIPresetPrev && p > 0) plug_->setProgram(p - 1);
            if (tag == kGUIPresetNext && p < kNumPrograms - 1) plug_->setProgram(p + 1);
            showProgramInPresetMenu();
            return;
        }
        case kGUIPresetName:
            if (auto* field = dynamic_cast<CTextEdit*>(control))
                plug_->setProgramName(field->getText());
            rebuildPresetMenu();
            showProgramInPresetMenu();
            return;
        case kGUIPrefsChange: plug_->preferencesChanged(); return;
        case kGUIAbout:
            if (value != 1.0f || !showCredits()) return;
            setupShown_ = true;
            setParameter(kGUISetup, 1.0f);
            invalidFrame();
            return;
        case kGUIStereoMode: plug_->setParameterAutomated(kStereoMode, value / 3.0f); return;
        case kGUIUndo:
            if (value != 0.0f) plug_->undo();
            return;
        case kGUIRedo:
            if (value != 0.0f) plug_->redo();
            return;
        case kGUIFlat:
            if (value != 0.0f) flat();
            return;
        case kGUILFOGraph1:
        case kGUILFOGraph2:
        case kGUILFOGraph3:
            plug_->setParameter(kGUILFOShape1 + (tag - kGUILFOGraph1), kShapeCustom);
            return;
        case kGUICopyToFirst:
        case kGUICopyToSecond:
            if (value == 1.0f) copySet(tag == kGUICopyToSecond);
            return;
        case kGUIEditDelay1:
        case kGUIEditDelay2: typedDelay(tag, control); return;
        case kGUIEditSync1:
        case kGUIEditSync2:
        case kGUIEditSync3: typedSync(tag, control); return;
        case kGUIEditBoth:
            editBoth_.store(value == 1.0f, std::memory_order_relaxed);
            setParameter(kGUIEditBoth, value == 1.0f ? 1.0f : 0.0f);
            return;
        default: VGEditor::valueChanged(control); return;
    }
}

void PlugEd::handleSavedValue(int32_t tag, CControl* control, float value) {
    switch (tag) {
        case kGUIModShow:
        case kGUIControls:
            plug_->setParameter(tag, value);
            VGEditor::valueChanged(control);
            return;
        case kGUILFOShape1:
        case kGUILFOShape2:
        case kGUILFOShape3:
            if (std::isfinite(value) && value >= 0.0f &&
                value < static_cast<float>(kShapeCustom) + 1.0f)
                applyShape(kGUILFOGraph1 + (tag - kGUILFOShape1), static_cast<int32_t>(value));
            plug_->setParameter(tag, value);
            return;
        default: plug_->setParameter(tag, value); return;
    }
}

void PlugEd::flat() {
    const float shown = getValueOfTag(kGUIControls);
    const bool setA = shown == 0.0f;
    const int32_t o = setA ? 0 : kPitchShift_b - kPitchShift;
    auto send = [this](int32_t tag, float v) { plug_->setParameterAutomated(tag, v); };
    // The switches first: neither the pitch lock nor the delay sync's hand-over of its time may
    // rewrite a value sent after them.
    send(o + kPitchLock, 0.0f);
    send(setA ? kDelaySynch : kDelaySynch_b, 0.0f);
    const float strip[] = {0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 12; ++i) send(o + kPitchShift + i, strip[i]);
    for (int32_t i = kMod11; i <= kMod49; ++i) send(o + i, 0.5f);
    send(setA ? kSpliceScalar : kSpliceScalar_b, 0.0f);
}

void PlugEd::copySet(bool toSecond) {
    const int32_t strip = kPitchShift_b - kPitchShift;
    const int32_t sync = kDelaySynch_b - kDelaySynch;
    auto copy = [this](int32_t from, int32_t to) {
        plug_->setParameterAutomated(to, plug_->getParameter(from));
    };
    auto pair = [&](int32_t a, int32_t offset) {
        if (toSecond)
            copy(a, a + offset);
        else
            copy(a + offset, a);
    };
    // The target's switches first (see flat).
    pair(kPitchLock, strip);
    pair(kDelaySynch, sync);
    for (int32_t i = kPitchShift; i < kPitchLock; ++i) pair(i, strip);
    pair(kDelaySynchTime, sync);
    pair(kSpliceScalar, sync);
}

void PlugEd::typedDelay(int32_t tag, CControl* control) {
    auto* field = dynamic_cast<CTextEdit*>(control);
    if (field == nullptr) return;
    const char* p = field->getText();
    if (std::strncmp(p, "1/", 2) != 0) return;
    p += 2;
    int64_t n = 0;
    if (!readDigits(p, n)) return;
    int32_t i = 0;
    if (n != 0) {
        i = static_cast<int32_t>((std::floor(std::log2(static_cast<double>(n))) - 1.0) * 3.0);
        if (*p == 't') ++i;
        if (*p == '.') --i;
        i = std::clamp(i, 0, 13);
    }
    plug_->setParameterAutomated(tag == kGUIEditDelay1 ? kDelaySynchTime : kDelaySynchTime_b,
                                 static_cast<float>(i) / 14.0f);
}

void PlugEd::typedSync(int32_t tag, CControl* control) {
    auto* field = dynamic_cast<CTextEdit*>(control);
    if (field == nullptr) return;
    const int32_t lfo = tag - kGUIEditSync1;
    const char* p = field->getText();
    int64_t n = 0;
    int64_t m = 1;
    if (!readDigits(p, n)) return;
    if (*p == '/') {
        ++p;
        if (!readDigits(p, m)) return;
    }
    if (n == 0 && m == 0) return;  // no length at all
    const char suffix = *p;
    int32_t x = 10;
    if (m == 0) {
        x = 0;
    } else if (n != 0) {
        const double bars = static_cast<double>(n) / static_cast<double>(m);
        x = static_cast<int32_t>(std::clamp(4.0 - std::floor(std::log2(bars)), 0.0, 10.0));
    }
    // A typed length is synced, as a choice in the menu is.
    plug_->setParameterAutomated(freeTagOf(lfo), 0.0f);
    plug_->setParameterAutomated(syncTagOf(lfo), static_cast<float>(x) / 10.0f);
    plug_->setParameterAutomated(syncTagOf(lfo) + (kTrip1 - kSync1),
                                 suffix == 't' ? 1.0f : (suffix == '.' ? 0.5f : 0.0f));
}
