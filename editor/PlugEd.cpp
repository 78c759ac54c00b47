#include "editor/PlugEd.h"

#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "core/PreferenceStore.h"
#include "dsp/Plug.h"
#include "editor/BezierGraph.h"
#include "editor/toolkit/CDIB.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/win/TickCount.h"

#include <cJSON.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <system_error>

const char* const kDefaultCurveShapes[kNumDefaultShapes] = {
        "0,0,0.5,0,0.2,0,0.3,0,0.5,0,0.5,1,0.5,0.2,0.5,0.8,0.5,1,1,1,0.7,1,0.8,1",
        "0,1,0.5,0,0.1,0.8,0.4,0.2,0.5,0,1,1,0.6,0.2,0.9,0.8",
        "0,0,1,1,0.3,0.3,0.7,0.7",
        "0,1,1,0,0.3,0.7,0.7,0.3",
        "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1",
};

const int32_t kModDisplayTags[kNumModDisplayTags] = {
        kWetDry,     kPitchShift, kDelay,  kFeedback, kFreq,         kQ,
        kGain,       kFadeTime,   kOutMix, kWetDry_b, kPitchShift_b, kDelay_b,
        kFeedback_b, kFreq_b,     kQ_b,    kGain_b,   kFadeTime_b,   kOutMix_b,
};

namespace {

constexpr int32_t kSectionTopPanel = 132;
constexpr int32_t kSectionTopNoPanel = 32;
constexpr int32_t kModSectionTopPanel = 355;
constexpr int32_t kModSectionTopNoPanel = 255;
constexpr size_t kMenuEntryLimit = 255;
constexpr size_t kTypedTextLimit = 31;

// A GUI value as on or off: a finite value other than 0 is on.
bool isOn(float value) { return std::isfinite(value) && value != 0.0f; }

int32_t onOff(bool on) { return on ? 1 : 0; }

// The rectangle a registered control stands for (a page's own, through its wrapper).
CRect viewRectOf(CControl* control) {
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        if (wrapper->control != nullptr && wrapper->control->getViewRect() != nullptr)
            return *wrapper->control->getViewRect();
    return control->getViewSize();
}

// The number a typed text starts with, as the runtime's string-to-double reads decimal text
// (white space, a sign, digits, a point, an exponent), whatever the locale; false when it starts
// with none or reads as a value that is not finite.
bool readNumber(const char* text, double& out) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
    const char* end = p + std::strlen(p);
    double number = 0;
    const auto [stop, error] = std::from_chars(p, end, number, std::chars_format::general);
    (void)stop;
    if (error != std::errc{} || !std::isfinite(number)) return false;
    out = number;
    return true;
}

// The integer a text starts with (white space, a sign, digits), saturated to 32 bits; false
// when there are no digits.
bool readInteger(const char* text, int64_t& out) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) n = std::min<int64_t>(n * 10 + (*p - '0'), INT32_MAX);
    out = negative ? -n : n;
    return true;
}

}  // namespace

AEffEditor* makePlugEditor(Plug& effect) { return new PlugEd(&effect); }

PlugEd::PlugEd(Plug* effect) : VGEditor(effect), plug_(effect) {}

PlugEd::~PlugEd() {
    if (frame_ != nullptr) PlugEd::close();
    freePresetTree();
}

// ---------------------------------------------------------------------------------------------
// Open, close, layout, idle

bool PlugEd::open(void* parent) {
    if (frame_ != nullptr) close();
    openFromResource(parent, "ui");
    panelLaidOut_ = panelShown_.load(std::memory_order_relaxed);
    layout();
    return true;
}

void PlugEd::close() {
    presetMenu_ = nullptr;
    VGEditor::close();
    freePresetTree();
    loadedSource_.clear();
    presetRebuildPending_ = false;
}

bool PlugEd::getRect(ERect** r) {
    if (frame_ == nullptr)
        rect.bottom = static_cast<int16_t>(panelShown_.load(std::memory_order_relaxed) != 0
                                                   ? kEditorHeightPanel
                                                   : kEditorHeightNoPanel);
    return VGEditor::getRect(r);
}

CControl* PlugEd::firstControl(int32_t tag) {
    const int32_t i = findNextControl(tag, -1);
    return i >= 0 ? getControl(i) : nullptr;
}

BezierGraph* PlugEd::graphOf(int32_t tag) { return dynamic_cast<BezierGraph*>(firstControl(tag)); }

void PlugEd::invalidFrame() {
    if (frame_ != nullptr) frame_->invalid();
}

void PlugEd::layout() {
    if (frame_ == nullptr) return;
    const bool panel = panelShown_.load(std::memory_order_relaxed) != 0;
    if (CControl* root = getControl(0)) {
        const int32_t h = panel ? kEditorHeightPanel : kEditorHeightNoPanel;
        rect.bottom = static_cast<int16_t>(h);
        CRect r = viewRectOf(root);
        r.bottom = r.top + h;
        frame_->setSize(r.width(), h);
        onFrameEvent(kFrameEventSizeChanged, 0);
        root->setViewSize(r, true);
        root->setMouseableArea(r);
        root->setBackground(getCachedBitmap(panel ? kBackgroundPanel : kBackgroundNoPanel));
        const struct {
            int32_t tag, top;
        } sections[] = {
                {kGUIMainSection, panel ? kSectionTopPanel : kSectionTopNoPanel},
                {kGUIModSection, panel ? kModSectionTopPanel : kModSectionTopNoPanel},
        };
        for (const auto& s : sections) {
            if (CControl* section = firstControl(s.tag)) {
                CRect sr = viewRectOf(section);
                sr.offset(0, s.top - sr.top);
                section->setViewSize(sr, true);
                section->setMouseableArea(sr);
            }
        }
        setParameter(kGUIPanel, static_cast<float>(onOff(panel)));
    }
    if (presetMenu_ == nullptr) {
        CControl* menu = firstControl(kGUIPresetMenu);
        if (menu != nullptr && menu->isTypeOf("CPresetMenu")) {
            presetMenu_ = menu;
            presetMenu_->setTransparency(true);
            rebuildPresetMenu();
        }
    }
    // The pages of the editor's own flags show as the flags say, also after a reopen.
    setParameter(kGUIEditBoth, static_cast<float>(onOff(isEditBoth())));
    setParameter(kGUISetup, static_cast<float>(onOff(setupShown_)));
    setParameter(kGUIPresetPage, static_cast<float>(onOff(presetBoxShown_)));
    refreshFromEffect(plug_->getProgram());
    for (int32_t i = 0; i < getControlCount(); ++i)
        if (CControl* c = getControl(i))
            c->setDefaultValue(plug_->getParameterDefault(c->getTag()));
    for (int32_t i = 0; i < kNumParams; ++i) setParameter(i, plug_->getParameter(i));
    plug_->preferencesChanged();
}

void PlugEd::slidePresetBox() {
    if (presetBoxY_ != presetBoxTargetY_) {
        const int32_t distance = presetBoxTargetY_ - presetBoxY_;
        presetBoxY_ += std::clamp(distance, -kPresetBoxStep, kPresetBoxStep);
    }
    CControl* box = firstControl(kGUIPresetBox);
    if (box == nullptr) return;
    const CRect old = viewRectOf(box);
    const CCoord w = old.width();
    const CCoord left = (kEditorWidth - w) / 2;
    const CRect now(left, presetBoxY_, left + w, presetBoxY_ + old.height());
    if (now == old) return;
    box->setViewSize(now, true);
    box->setMouseableArea(now);
    CRect both = old;
    both.unite(now);
    frame_->invalidate(both);
}

void PlugEd::idle() {
    if (frame_ == nullptr) return;
    applyRecordedParameters();
    if (const int32_t program = refreshRequest_.exchange(-1); program >= 0)
        refreshFromEffect(program);
    if (preferencesRequest_.exchange(false)) applyPreferences();
    if (menuStateLoads_ != stateLoads_.load(std::memory_order_acquire))
        refreshPresetMenuAfterStateLoad();
    else if (presetRebuildPending_)
        rebuildPresetMenu();
    if (panelShown_.load(std::memory_order_relaxed) != panelLaidOut_) {
        panelLaidOut_ = panelShown_.load(std::memory_order_relaxed);
        layout();
        invalidFrame();
    }
    const int32_t tick = static_cast<int32_t>(static_cast<double>(win::GetTickCount()) * 0.001 *
                                              kEditorTicksPerSecond);
    if (tick == lastTick_) return;
    lastTick_ = tick;

    slidePresetBox();
    // The envelope display reads the history at every tick and is drawn when it changed.
    if (auto* plot = dynamic_cast<EnvPlot*>(firstControl(kGUIEnvFollowerGraph))) plot->refresh();
    if (plug_->takeCurveChanged())
        for (int32_t lfo = 0; lfo < kNumLfos; ++lfo)
            if (CControl* graph = firstControl(kGUILFOGraph1 + lfo)) graph->setDirty(true);
    for (int32_t i = 0; i < kNumModDisplayTags; ++i) {
        const float v = plug_->getModDisplayValue(i);
        for (int32_t c = findNextControl(kModDisplayTags[i], -1); c >= 0;
             c = findNextControl(kModDisplayTags[i], c))
            setModulationDisplay(getControl(c), v);
    }
    for (int32_t lfo = 0; lfo < kNumLfos; ++lfo)
        if (BezierGraph* graph = graphOf(kGUILFOGraph1 + lfo))
            graph->setPlayPosition(plug_->getLfoDisplayPosition(lfo));
    VGEditor::idle();
}

// ---------------------------------------------------------------------------------------------
// The echo

void PlugEd::setParameter(VstInt32 index, float value) {
    if (index == kGUIPanel) panelShown_.store(onOff(isOn(value)), std::memory_order_relaxed);
    VGEditor::setParameter(index, value);
}

void PlugEd::applyParameter(int32_t index, float value) {
    float v = value;
    if (index >= 0 && index < kNumParams) {
        const float plain = plug_->getParameterPlain(index);
        // A menu, page stack or switch shows the entry or state the effect computed; every
        // other parameter its normalised value (a stepped taper of many steps, the shift's
        // included, is a knob).
        if (const ParameterRecord* r = plug_->getWorkingRecord(index))
            if (r->taper == kTaperStepped || r->taper == kTaperSwitch) v = plain;
        switch (index) {
            case kMode:
            case kMode_b:
                setParameter(index == kMode ? kGUIShowSpliceScalar1 : kGUIShowSpliceScalar2,
                             plain > 3.0f && plain < 8.0f ? 1.0f : 0.0f);
                invalidFrame();
                break;
            case kSync1:
            case kSync2:
            case kSync3: {
                const int32_t free = kSynchFree1 + (index - kSync1) / (kSync2 - kSync1) *
                                                           (kSynchFree2 - kSynchFree1);
                v = plug_->getParameterPlain(free) != 0.0f ? 0.0f : plain + 2.0f;
                break;
            }
            case kPhase1:
            case kPhase2:
            case kPhase3:
                if (BezierGraph* graph =
                            graphOf(kGUILFOGraph1 + (index - kPhase1) / (kPhase2 - kPhase1)))
                    graph->setPhase(value * 360.0f - 180.0f);
                break;
            case kStereoMode:
                setParameter(kGUIStereoMode, plain);
                if (plain == 0.0f) setParameter(kGUIControls, 0.0f);
                break;
            case kSynchFree1:
            case kSynchFree2:
            case kSynchFree3: {
                const int32_t sync = kSync1 + (index - kSynchFree1) / (kSynchFree2 - kSynchFree1) *
                                                      (kSync2 - kSync1);
                if (plain == 0.0f)
                    setParameter(sync, plug_->getParameter(sync));
                else
                    VGEditor::applyParameter(sync, 0.0f);
                break;
            }
            default: break;
        }
    } else {
        switch (index) {
            case kGUIPanel: v = static_cast<float>(onOff(isOn(value))); break;
            case kGUISubdivideX:
            case kGUISubdivideY: {
                const int32_t n = std::isfinite(value)
                                          ? static_cast<int32_t>(std::clamp(value, 0.0f, 15.0f))
                                          : 0;
                for (int32_t i = 0; i < getControlCount(); ++i)
                    if (auto* graph = dynamic_cast<BezierGraph*>(getControl(i))) {
                        if (index == kGUISubdivideX)
                            graph->setSubdivideX(n);
                        else
                            graph->setSubdivideY(n);
                    }
                break;
            }
            case kGUISnap:
                for (int32_t i = 0; i < getControlCount(); ++i)
                    if (auto* graph = dynamic_cast<BezierGraph*>(getControl(i)))
                        graph->setSnap(isOn(value));
                break;
            case kGUIPresetMenu:
                // The preset menu never takes a program number as its value: its name and check
                // mark follow the current program.
                showProgramInPresetMenu();
                return;
            default: break;
        }
    }
    VGEditor::applyParameter(index, v);
}

void PlugEd::refreshFromEffect(int program) {
    if (!onUiThread()) {
        refreshRequest_.store(std::clamp(program, 0, kNumPrograms - 1), std::memory_order_relaxed);
        return;
    }
    if (frame_ == nullptr) return;
    for (int32_t id = kGUISavedParams; id < kGUIEndOfSavedParams; ++id)
        setParameter(id, plug_->getParameter(id));
    showProgramInPresetMenu();
    if (plug_->getParameterPlain(kStereoMode) == 0.0f) setParameter(kGUIControls, 0.0f);
    invalidFrame();
}

// ---------------------------------------------------------------------------------------------
// Settings and preferences

void PlugEd::writeSettings(cJSON* root, bool preset) {
    if (root == nullptr) return;
    cJSON* settings = cJSON_CreateObject();
    if (settings == nullptr) return;
    if (!preset) {
        cJSON_AddItemToObject(settings, "editBoth", cJSON_CreateNumber(onOff(isEditBoth())));
        cJSON_AddItemToObject(settings, "currentPreset", cJSON_CreateNumber(plug_->getProgram()));
        cJSON_AddItemToObject(settings, "currentPage", cJSON_CreateNumber(getPanelShown()));
    }
    cJSON_AddItemToObject(root, "settings", settings);
}

void PlugEd::readSettings(const cJSON* root, bool preset) {
    if (root == nullptr) return;
    stateLoads_.fetch_add(1, std::memory_order_release);  // after the programs' names
    if (onUiThread()) refreshPresetMenuAfterStateLoad();
    refreshFromEffect(plug_->getProgram());
    const cJSON* settings = cJSON_GetObjectItem(root, "settings");
    if (settings == nullptr || preset || !cJSON_IsObject(settings)) return;
    // Each value as its integer part; a member that is missing, or not a finite number, leaves
    // its state as it was.
    auto integer = [settings](const char* key, int64_t& out) {
        const cJSON* item = cJSON_GetObjectItem(settings, key);
        if (item == nullptr || !cJSON_IsNumber(item) || !std::isfinite(item->valuedouble))
            return false;
        out = static_cast<int64_t>(std::clamp(item->valuedouble, -1e9, 1e9));
        return true;
    };
    int64_t n = 0;
    if (integer("editBoth", n)) {
        editBoth_.store(n != 0, std::memory_order_relaxed);
        setParameter(kGUIEditBoth, static_cast<float>(onOff(n != 0)));
    }
    if (integer("currentPreset", n) && n >= 0 && n < kNumPrograms) {
        plug_->setCurrentProgram(static_cast<int>(n));
        setParameter(kGUIPresetMenu, static_cast<float>(n));
    }
    if (integer("currentPage", n)) panelShown_.store(onOff(n != 0), std::memory_order_relaxed);
}

void PlugEd::applyPreferences() {
    if (!onUiThread()) {
        preferencesRequest_.store(true, std::memory_order_relaxed);
        return;
    }
    if (frame_ == nullptr) return;
    PreferenceStore& store = getPreferences();
    const int32_t wheel = getPreference("MouseWheel Sensitivity", store);
    const float increment = wheel == 0 ? 4.0f : (wheel == 1 ? 1.0f : 0.1f);
    const bool hideMouse = getPreference("Hide Mouse", store) != 0;
    const bool sticky = getPreference("Sticky Hover", store) != 0;
    const bool cents = getPreference("Pitch values in", store) == 0;
    for (int32_t i = 0; i < getControlCount(); ++i) {
        CControl* c = getControl(i);
        if (c == nullptr) continue;
        c->setWheelInc(dynamic_cast<CSlider*>(c) != nullptr ? increment * 0.01f : increment);
        applyControlPreferences(c, hideMouse, sticky, cents);
    }
    for (int32_t i = 0; i < kNumParams; ++i) setParameter(i, plug_->getParameter(i));
    invalidFrame();
}

// ---------------------------------------------------------------------------------------------
// Texts, shapes, twins

void PlugEd::getParameterDisplay(int32_t index, char* text, bool alternate) {
    if (text == nullptr) return;
    text[0] = 0;
    plug_->getParameterText(index, text, alternate);
}

void PlugEd::setParameterFromText(int32_t index, const char* text, bool alternate) {
    if (text == nullptr) return;
    if (alternate && (index == kPitchShift || index == kPitchShift_b)) {
        int64_t cents = 0;
        if (!readInteger(text, cents)) return;
        const float v = plug_->plainToNormalized(index, static_cast<float>(cents / 12.0));
        plug_->setParameterAutomated(index, v);
        if (isEditBoth())
            plug_->setParameterAutomated(index == kPitchShift ? kPitchShift_b : kPitchShift, v);
        return;
    }
    std::string typed(text, std::min(std::strlen(text), kTypedTextLimit));
    // A decimal comma reads as the point ("50,5" is 50.5, "1,5k" is 1500), whatever the
    // locale the person types in.
    std::replace(typed.begin(), typed.end(), ',', '.');
    double factor = 1.0;
    if (const size_t k = typed.find('k'); k != std::string::npos) {
        typed[k] = '.';
        factor = 1000.0;
    }
    double number = 0;
    if (!readNumber(typed.c_str(), number)) return;
    const double plain = number * factor;
    if (!std::isfinite(static_cast<float>(plain))) return;
    const float v = plug_->plainToNormalized(index, static_cast<float>(plain));
    plug_->setParameterAutomated(index, v);
    if (isEditBoth())
        if (const int32_t twin = twinTag(index); twin != -1) plug_->setParameterAutomated(twin, v);
}

void PlugEd::applyShape(int32_t graphTag, int32_t shape) {
    if (shape < 0 || shape >= kShapeCustom) return;
    BezierGraph* graph = graphOf(graphTag);
    if (graph == nullptr) return;
    if (shape < kNumDefaultShapes) {
        graph->setCurveText(kDefaultCurveShapes[shape]);
    } else {
        plug_->randomizeLfoCurve(graphTag - kGUILFOGraph1, false);
        graph->setDirty(true);
    }
}

int32_t PlugEd::twinTag(int32_t tag) {
    const float shown = plug_->getParameter(kGUIControls);
    if (shown == 0.0f) {
        if (tag >= kPitchShift && tag <= kPitchLock) return tag + (kPitchShift_b - kPitchShift);
        if (tag >= kDelaySynch && tag <= kSpliceScalar) return tag + (kDelaySynch_b - kDelaySynch);
    } else if (shown >= 1.0f && shown < 2.0f) {
        if (tag >= kPitchShift_b && tag <= kPitchLock_b) return tag - (kPitchShift_b - kPitchShift);
        if (tag >= kDelaySynch_b && tag <= kSpliceScalar_b)
            return tag - (kDelaySynch_b - kDelaySynch);
    }
    return -1;
}

void PlugEd::splitMenuEntries(const char* text, COptionMenu* menu) {
    if (text == nullptr || menu == nullptr) return;
    const std::string all(text);
    size_t start = 0;
    while (true) {
        const size_t stop = all.find("\\n", start);
        const std::string entry =
                all.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        menu->addEntry(entry.substr(0, kMenuEntryLimit).c_str(), -1, 0);
        if (stop == std::string::npos) break;
        start = stop + 2;
    }
}

// ---------------------------------------------------------------------------------------------
// Edit gestures

bool PlugEd::beginEdit(VstInt32 index) {
    if (isEditBoth())
        if (const int32_t twin = twinTag(index); twin != -1) VGEditor::beginEdit(twin);
    return VGEditor::beginEdit(index);
}

bool PlugEd::endEdit(VstInt32 index) {
    const bool done = VGEditor::endEdit(index);
    if (isEditBoth())
        if (const int32_t twin = twinTag(index); twin != -1) VGEditor::endEdit(twin);
    return done;
}

// ---------------------------------------------------------------------------------------------
// The product's element kinds

CView* PlugEd::createCustomControl(const char* name, const CRect& r, CControlListener* listener,
                                   int32_t tag, CFrame* frame, const CPoint& offset,
                                   const CPoint& handleOffset, const char* const* attributes) {
    (void)offset;
    (void)handleOffset;
    if (name == nullptr) return nullptr;
    auto is = [name](const char* kind) { return strcasecmp(name, kind) == 0; };
    if (is("nCGViewContainer"))
        return new nCGViewContainer(r, frame, getAttributeBool(attributes, "hide"));
    if (is("TextLabel")) {
        auto* label = new CTextLabel(r, getAttributeString(attributes, "txt"));
        label->setFontColor(kWhiteCColor);
        label->setFont(kNormalFontSmall);
        label->setTransparency(true);
        return label;
    }
    if (is("BGraph")) {
        const int32_t lfo = tag - kGUILFOGraph1;
        BezierCurve* curve = lfo >= 0 && lfo < kNumLfos ? plug_->getLfoCurve(lfo) : nullptr;
        if (curve == nullptr) return nullptr;  // a graph without its curve is left out
        return new BezierGraph(listener, r, tag, curve, plug_);
    }
    if (is("EnvGraph")) return new EnvPlot(listener, r, tag, plug_);
    return createControlKind(name, r, listener, tag, frame, offset, handleOffset, attributes);
}
