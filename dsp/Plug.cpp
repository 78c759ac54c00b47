#include "dsp/Plug.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/InstanceTimer.h"
#include "core/ParameterIdTable.h"
#include "core/PreferenceStore.h"
#include "core/TextFormat.h"
#include "platform/vst/AEffEditor.h"

#include "dsp/Shifter.h"

namespace {

// Shared by all instances and read once in the Plug constructor, so a factory must be set before
// an effect is created to give that effect an editor.
std::atomic<PlugEditorFactory> editorFactory{nullptr};

constexpr int kFirstLfoShape = kGUILFOShape1 - kGUISavedParams;  // 4

bool isSavedGuiValue(int index) { return index >= kGUISavedParams && index < kGUIEndOfSavedParams; }

int retriggerLfo(int index) {
    switch (index) {
        case kRetrigger1: return 0;
        case kRetrigger2: return 1;
        case kRetrigger3: return 2;
        default: return -1;
    }
}

}  // namespace

void setPlugEditorFactory(PlugEditorFactory factory) { editorFactory.store(factory); }

PlugEditorFactory getPlugEditorFactory() { return editorFactory.load(); }

Plug* createEffectInstance(audioMasterCallback audioMaster) {
    try {
        return new Plug(audioMaster);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// SharedCurveText

void SharedCurveText::store(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), kCurveTextCapacity);
    std::uint32_t s = sequence_.load(std::memory_order_relaxed);
    for (int half = 0; half < 2; ++half) {
        // Readers move to the other copy (which holds a whole text) before this one changes. Each
        // character store is a release, so a reader that sees it also sees the move.
        sequence_.store(++s, std::memory_order_release);
        Copy& c = copies_[(s + 1) & 1];
        c.length.store(static_cast<int>(n), std::memory_order_release);
        for (std::size_t w = 0; w * 8 < n; ++w) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + w * 8, std::min<std::size_t>(8, n - w * 8));
            c.words[w].store(word, std::memory_order_release);
        }
    }
}

int SharedCurveText::copy(char* out, int capacity, int attempts) const {
    if (!out) return -1;
    for (int a = 0; a < attempts; ++a) {
        const std::uint32_t s = sequence_.load(std::memory_order_acquire);
        const Copy& c = copies_[s & 1];
        // Acquire loads: the sequence is read again only after them, and sees any move that
        // preceded a character they read.
        const int n = c.length.load(std::memory_order_acquire);
        if (n < 0 || n > capacity) continue;
        for (int w = 0; w * 8 < n; ++w) {
            const std::uint64_t word =
                    c.words[static_cast<std::size_t>(w)].load(std::memory_order_acquire);
            std::memcpy(out + w * 8, &word, static_cast<std::size_t>(std::min(8, n - w * 8)));
        }
        if (sequence_.load(std::memory_order_relaxed) == s) return n;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// ProgramExtras

ProgramExtras::ProgramExtras() {
    for (int k = 0; k < kNumSavedGuiValues; ++k)
        savedValues_[static_cast<std::size_t>(k)].store(
                k >= kFirstLfoShape && k < kFirstLfoShape + kNumLfos ? 4.0f : 0.0f,
                std::memory_order_relaxed);
    for (SharedCurveText& text : curveTexts_) text.store(kDefaultCurveText);
}

float ProgramExtras::getSavedValue(int k) const {
    if (k < 0 || k >= kNumSavedGuiValues) return 0.0f;
    return savedValues_[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
}

void ProgramExtras::setSavedValue(int k, float value) {
    if (k < 0 || k >= kNumSavedGuiValues) return;
    savedValues_[static_cast<std::size_t>(k)].store(value, std::memory_order_relaxed);
}

std::string ProgramExtras::getCurveText(int lfo) const {
    std::string text(static_cast<std::size_t>(kCurveTextCapacity), '\0');
    // Off the audio thread the writer is this side itself, so the first attempt succeeds; the
    // bound only keeps a misuse from spinning for ever.
    const int n = copyCurveTextTrying(lfo, text.data(), kCurveTextCapacity, 1 << 20);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

bool ProgramExtras::setCurveText(int lfo, std::string_view text) {
    if (lfo < 0 || lfo >= kNumLfos) return false;
    SharedCurveText& shared = curveTexts_[static_cast<std::size_t>(lfo)];
    if (text.size() <= static_cast<std::size_t>(kCurveTextCapacity)) {
        shared.store(text);
        return true;
    }
    BezierCurve curve;
    if (!curve.fromText(text)) return false;
    shared.store(curve.toText());
    return true;
}

int ProgramExtras::copyCurveText(int lfo, char* out, int capacity) const {
    return copyCurveTextTrying(lfo, out, capacity, 8);
}

int ProgramExtras::copyCurveTextTrying(int lfo, char* out, int capacity, int attempts) const {
    if (lfo < 0 || lfo >= kNumLfos) return -1;
    return curveTexts_[static_cast<std::size_t>(lfo)].copy(out, capacity, attempts);
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

Plug::Plug(audioMasterCallback audioMaster) : PlugBaseJSON(audioMaster) {
    strips_[0] = std::make_unique<Shifter>();
    strips_[1] = std::make_unique<Shifter>();
    // The curves exist as members; the identifier table was filled by the framework part.
    setNumInputs(4);
    for (BezierCurve& curve : curves_) curve.fromText(kDefaultCurveText);
    extras_ = std::make_unique<ProgramExtras[]>(kNumPrograms);
    ensureScratchBuffers(kScratchInitialFrames);

    if (PlugEditorFactory factory = getPlugEditorFactory()) {
        if (AEffEditor* made = factory(*this))
            if (getEditor() != made)
                setEditor(made);  // the effect owns it whatever its constructor did
    }

    PreferenceStore& preferences = getPreferences();
    loadPreferenceDefinitionsFromResources(preferences);
    preferencesChanged();
    defaultBankPath_ = loadDefaultBank(preferences, *this);
    resume();
    joinInstanceList(this);
}

Plug::~Plug() {
    removeTimerInstance(this);
    for (auto& buffer : scratchBuffers_) buffer.reset();
    scratchCapacity_ = 0;
    strips_[1].reset();
    strips_[0].reset();
    extras_.reset();
}

// ---------------------------------------------------------------------------------------------
// Parameters and programs

ProgramExtras& Plug::currentExtras() {
    const int n = getProgram();
    return extras_[static_cast<std::size_t>(n >= 0 && n < kNumPrograms ? n : 0)];
}

void Plug::setParameter(VstInt32 index, float value) {
    if (!std::isfinite(value)) return;
    // The rules of a user's edit.
    if ((index == kPitchShift && getParameterPlain(kPitchLock) != 0.0f) ||
        (index == kPitchShift_b && getParameterPlain(kPitchLock_b) != 0.0f)) {
        // Every set snaps, also one of the value already held (snapping a snapped value
        // gives it back unchanged).
        const double percent = normalizedToPlain(index, value);
        const double semitones = std::floor(percent * 0.12 + 0.5);
        value = plainToNormalized(index, static_cast<float>(semitones / 0.12));
    } else if ((index == kDelaySynch || index == kDelaySynch_b) &&
               getParameterPlain(index) != 0.0f && value == 0.0f) {
        const int set = index == kDelaySynch ? 0 : 1;
        const int delay = set == 0 ? kDelay : kDelay_b;
        const float ms =
                syncedDelayTimes_[static_cast<std::size_t>(set)].load(std::memory_order_relaxed) *
                1000.0f;
        setParameterAutomated(delay, plainToNormalized(delay, ms));
    }
    storeParameter(index, value);
}

void Plug::storeParameter(int index, float value, bool programChange) {
    // A mode change resets its strip without a click; asked for before the new mode flags are
    // set, so that the strip holds its old mode until its wet output has faded out. (A program
    // change restarts both strips at the silent point of its own fade.)
    if (index == kMode && !programChange) strips_[0]->resetFaded();
    if (index == kMode_b && !programChange) strips_[1]->resetFaded();
    PlugBase::setParameter(index, value);
    if (index >= kNumProgramParams && index < kNumParams) {
        const float stored = getParameter(index);
        for (int p = 0; p < kNumPrograms; ++p)
            programs_[static_cast<std::size_t>(p)].setValue(index, stored);
    }
    if (index >= kGUIParams) parametersChanged(0);
    if (isSavedGuiValue(index)) {
        ProgramExtras& x = currentExtras();
        const int k = index - kGUISavedParams;
        x.setSavedValue(k, value);
        if (k >= kFirstLfoShape && k < kFirstLfoShape + kNumLfos) {
            const int lfo = k - kFirstLfoShape;
            const auto lock = lockCurves();
            collectAudioCurves();  // the text is of the curve the LFO plays
            x.setCurveText(lfo, curves_[static_cast<std::size_t>(lfo)].toText());
        }
    }
    if (const int lfo = retriggerLfo(index); lfo >= 0)
        retriggerRequests_[static_cast<std::size_t>(lfo)].store(true, std::memory_order_relaxed);
}

float Plug::getParameter(VstInt32 index) {
    if (isSavedGuiValue(index)) return currentExtras().getSavedValue(index - kGUISavedParams);
    return PlugBase::getParameter(index);
}

void Plug::setProgram(VstInt32 n) {
    if (n < 0 || n >= kNumPrograms) return;
    beginProgramChange();
    setCurrentProgram(n);
    const ProgramRecord& program = programs_[static_cast<std::size_t>(n)];
    for (int i = 0; i < kNumProgramParams; ++i) {
        const float value = program.getValue(i);
        storeParameter(i, value, true);
        callHost(audioMasterAutomate, i, 0, nullptr, value);
    }
    parametersChanged(1);
    if (AEffEditor* e = getEditor())
        for (int i = 0; i < kNumProgramParams; ++i) e->setParameter(i, PlugBase::getParameter(i));
    const ProgramExtras& x = extras_[static_cast<std::size_t>(n)];
    {
        const auto lock = lockCurves();
        for (int lfo = 0; lfo < kNumLfos; ++lfo)
            curves_[static_cast<std::size_t>(lfo)].fromText(x.getCurveText(lfo));
        publishEditedCurves();
    }
    if (EffectEditorInterface* e = getEditorInterface()) e->refreshFromEffect(n);
}

bool Plug::setBypass(bool on) {
    setParameter(kBypass, on ? 1.0f : 0.0f);
    return true;
}

bool Plug::getProductString(char* text) {
    if (!text) return false;
    copyTextField(text, kProductTextSize, "Quavorine");
    return true;
}

VstInt32 Plug::canDo(const char* text) {
    if (!text) return 0;
    for (const char* yes : {"bypass", "receiveVstEvents", "receiveVstMidiEvent"})
        if (std::strcmp(text, yes) == 0) return 1;
    return 0;
}

void Plug::getParameterDisplayAt(int index, float value, char* text, bool alternate) {
    if (text && isParameter(index))
        formatProductParameterDisplay(index, (*workingTable_)[static_cast<std::size_t>(index)],
                                      value, text, alternate);
}

// Off the audio thread: curves edited in place and not rendered yet reach their wave tables; the
// curves the audio thread made and its posted program change reach the UI side, the host and the
// editor; then the latency.
void Plug::onTimer() {
    publishEditedCurves();
    collectAudioCurves();
    deliverSequencedProgram();
    updateLatency();
}

void Plug::processDouble(double** inputs, double** outputs, int frames, double) {
    processBlockDouble(inputs, outputs, frames);
}

void Plug::processFloat(float** inputs, float** outputs, int frames, float) {
    processBlock(inputs, outputs, frames);
}

// ---------------------------------------------------------------------------------------------
// State documents

cJSON* Plug::saveStateJSON(bool isPreset) {
    cJSON* root = PlugBaseJSON::saveStateJSON(isPreset);
    if (!root) return nullptr;
    if (EffectEditorInterface* e = getEditorInterface())
        e->writeSettings(root, isPreset);
    else
        cJSON_AddItemToObject(root, "settings", cJSON_CreateObject());
    cJSON_AddItemToObject(root, "v1.2", cJSON_CreateTrue());
    return root;
}

cJSON* Plug::loadStateJSON(const char* text, bool isPreset) {
    cJSON* root = PlugBaseJSON::loadStateJSON(text, isPreset);
    if (!root) return nullptr;
    if (EffectEditorInterface* e = getEditorInterface()) e->readSettings(root, isPreset);
    // The editor's settings may have made another program current: its globals are the bank's.
    if (!isPreset) loadGlobalParametersJSON(root);
    setProgram(getProgram());
    return root;
}

namespace {

// Keys count from zero, so the first LFO is saved as "LFO0". Saving, validation and loading share
// this function and must keep doing so for documents to be found again.
std::string lfoKey(int lfo) { return "LFO" + std::to_string(lfo); }

}  // namespace

void Plug::saveProgramJSON(cJSON* object, int program) {
    const ProgramExtras* x = getProgramExtras(program);
    if (!object || !x) return;
    PlugBaseJSON::saveProgramJSON(object, program);
    cJSON* gui = cJSON_CreateObject();
    for (int k = 0; k < kNumSavedGuiValues; ++k)
        cJSON_AddItemToObject(gui, documentKeyOf(kGUISavedParams + k),
                              cJSON_CreateNumber(static_cast<double>(x->getSavedValue(k))));
    cJSON_AddItemToObject(object, "gui_parameters", gui);
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
        cJSON_AddItemToObject(object, lfoKey(lfo).c_str(),
                              cJSON_CreateString(x->getCurveText(lfo).c_str()));
}

bool Plug::loadProgramJSON(const cJSON* object, int program) {
    ProgramRecord* record = getProgramRecord(program);
    ProgramExtras* x = getProgramExtras(program);
    // Member by member: one of the wrong kind, a number that does not fit, or a curve text
    // that does not read is skipped and leaves what it would fill as it was.
    if (!record || !x || !cJSON_IsObject(object)) return false;
    const float spliceDefault = getParameterDefault(kSpliceScalar);
    record->setValue(kSpliceScalar, spliceDefault);
    record->setValue(kSpliceScalar_b, spliceDefault);
    PlugBaseJSON::loadProgramJSON(object, program);
    if (const cJSON* gui = findMember(object, "gui_parameters"); cJSON_IsObject(gui))
        for (int k = 0; k < kNumSavedGuiValues; ++k)
            if (const cJSON* m = findMember(gui, documentKeyOf(kGUISavedParams + k));
                isStorableNumber(m))
                x->setSavedValue(k, static_cast<float>(m->valuedouble));
    const auto lock = lockCurves();  // one writer of the curve texts at a time
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const cJSON* m = findMember(object, lfoKey(lfo).c_str());
        if (!cJSON_IsString(m)) continue;
        // An empty text is what a curve without segments writes; it is kept and changes no curve.
        BezierCurve probe;
        if (m->valuestring[0] != '\0' && !probe.fromText(m->valuestring)) continue;
        x->setCurveText(lfo, m->valuestring);
    }
    return true;
}

void Plug::readStateVersion(const cJSON* root) {
    legacyDocument_ = findMember(root, "v1.2") == nullptr;
}

float Plug::convertLegacyValue(int index, double value) {
    if (index == kStereoMode && legacyDocument_) return static_cast<float>((value + value) / 3.0);
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------------------------
// Own operations and accessors

std::string Plug::getDefaultBankPath() { return defaultBankPath_; }

BezierCurve* Plug::getLfoCurve(int lfo) {
    return lfo >= 0 && lfo < kNumLfos ? &curves_[static_cast<std::size_t>(lfo)] : nullptr;
}

void Plug::preferencesChanged() {
    const bool extraRange = preferenceValue(kPrefSyncNewExtraRange, getPreferences()) != 0;
    for (auto& strip : strips_)
        if (strip) strip->setSyncExtraRange(extraRange);
    if (EffectEditorInterface* e = getEditorInterface()) e->applyPreferences();
}

bool Plug::takeCurveChanged() {
    collectAudioCurves();
    return curveChangedFlag_.exchange(false, std::memory_order_relaxed);
}

float Plug::getModDisplayValue(int i) {
    if (i < 0 || i >= kNumModDisplayValues) return 0.0f;
    return modDisplayValues_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
}

void Plug::getEnvelopeHistory(float* out) {
    if (!out) return;
    const int start = envelopeWriteIndex_.load(std::memory_order_relaxed);
    for (int k = 0; k < kEnvelopeHistorySize; ++k)
        out[k] =
                envelopeHistory_[static_cast<std::size_t>((start + k) & (kEnvelopeHistorySize - 1))]
                        .load(std::memory_order_relaxed);
}

float Plug::getLfoDisplayPosition(int lfo) {
    if (lfo < 0 || lfo >= kNumLfos) return 0.0f;
    return lfoDisplayPositions_[static_cast<std::size_t>(lfo)].load(std::memory_order_relaxed);
}

void Plug::ensureScratchBuffers(int frames) {
    if (frames <= scratchCapacity_) return;
    for (auto& buffer : scratchBuffers_)
        buffer = std::make_unique<double[]>(static_cast<std::size_t>(frames));
    scratchCapacity_ = frames;
}

const ProgramExtras* Plug::getProgramExtras(int program) const {
    return program >= 0 && program < kNumPrograms ? &extras_[static_cast<std::size_t>(program)]
                                                  : nullptr;
}

ProgramExtras* Plug::getProgramExtras(int program) {
    return program >= 0 && program < kNumPrograms ? &extras_[static_cast<std::size_t>(program)]
                                                  : nullptr;
}

bool Plug::isRetriggerRequested(int lfo) const {
    return lfo >= 0 && lfo < kNumLfos &&
           retriggerRequests_[static_cast<std::size_t>(lfo)].load(std::memory_order_relaxed);
}

Shifter* Plug::getStrip(int set) { return set == 0 || set == 1 ? strips_[set].get() : nullptr; }

EffectEditorInterface* Plug::getEditorInterface() const {
    // Read from the one record of the editor (AudioEffect's), so it can never name an editor that
    // has since been replaced or deleted.
    return dynamic_cast<EffectEditorInterface*>(getEditor());
}
