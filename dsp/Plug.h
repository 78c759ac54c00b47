#pragma once
// The product's effect: Plug : PlugBaseJSON : PlugBase, one object per plug-in instance.
//
// This file holds the state side: construction and destruction, the product's parameter rules,
// program changes with the per-program extras (saved editor values and LFO curve texts), the
// state documents' product members, the preference hook and the small answers for host and
// editor. The signal side (block process, LFOs, envelope, parametersChanged, resume, MIDI,
// latency) lives in its own files and fills the operations marked "signal side" below.
//
// Parameter rules of a user's edit (setParameter):
//   - while kPitchLock (kPitchLock_b) is on, every set of kPitchShift (kPitchShift_b), also
//     of the value it already holds, snaps to the nearest semitone;
//   - switching kDelaySynch (kDelaySynch_b) off hands the last synced delay time over to kDelay
//     (kDelay_b), with host automation;
//   - the global parameters (149..153) are written into all 64 programs;
//   - kMode / kMode_b reset that strip (faded: Shifter::resetFaded) and kRetrigger1..3 restart
//     that LFO, whatever the value.
// A program change (setProgram) applies the program's own stored values: the edit rules above
// do not rewrite them, and nothing is written back into the stored program.
//
// Threads: parameters are set from host, UI and audio threads (the preset sequencer changes
// programs inside the block); stores are single relaxed atomics. Curves have owners:
//   - The three BezierCurve records (getLfoCurve) belong to the UI side: the editor's thread, the
//     host's non-real-time calls (parameters, programs, chunks, resume) and the timer's tick,
//     which may all run at once. Each of them holds the curve lock (lockCurves) while it uses a
//     record. The editor edits them in place and sets needsRender; parametersChanged, setProgram
//     and the timer tick render such a curve into its LFO's wave table, which reaches the audio
//     thread whole through the LFO's table exchange. The audio thread never touches these
//     records and never takes the lock.
//   - Curves the audio thread makes (random shapes, the sequencer's program change) it plays at
//     once and hands back whole (CurveHandOver); the UI side copies them into its records at its
//     next tick (onTimer, takeCurveChanged), except over an edit it has not rendered yet.
//   - The programs' curve texts are SharedCurveText: replaced by the UI side under the curve
//     lock, copied out whole by any thread without waiting.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/EffectEditorInterface.h"
#include "core/PlugBaseJSON.h"
#include "dsp/BezierCurve.h"
#include "dsp/CurveHandOver.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Lfo.h"
#include "dsp/PresetSequencer.h"
#include "dsp/Shifter.h"

inline constexpr int kNumLfos = 3;
inline constexpr int kNumScratchBuffers = 17;
inline constexpr int kScratchInitialFrames = 1024;
inline constexpr int kScratchMinimumFrames =
        8192;  // what resume gives the scratch buffers at least
inline constexpr int kEnvelopeHistorySize = 8192;
inline constexpr int kNumModDisplayValues = 18;
inline constexpr int kProductTextSize = 64;  // vendor and product string buffers

// The curve every LFO starts with, in every program.
inline constexpr char kDefaultCurveText[] = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1";

// The longest curve text a program keeps as it was written: 34 segments of 8 numbers, each at
// most "-1000000.000000,". A longer text is kept in the form toText gives the curve it reads as.
inline constexpr int kCurveTextCapacity = BezierCurve::kMaxSegments * 8 * 16;

// A curve text that one writer replaces while other threads, the audio thread included, copy it
// out whole without waiting, allocating or ever seeing a half-written text. Two copies behind a
// sequence number: a reader copies the one the sequence names and tries again when the sequence
// moved meanwhile; the writer first sends readers to the other copy and only then changes one.
// A writer that stops half-way therefore never holds a reader up. One writer at a time.
class SharedCurveText {
public:
    SharedCurveText() = default;
    SharedCurveText(const SharedCurveText&) = delete;
    SharedCurveText& operator=(const SharedCurveText&) = delete;

    // At most kCurveTextCapacity characters are kept.
    void store(std::string_view text);
    // The text into out (capacity at least kCurveTextCapacity); its length, or -1 when writers kept
    // it moving through every one of `attempts` tries.
    int copy(char* out, int capacity, int attempts) const;

private:
    static constexpr int kWords = (kCurveTextCapacity + 7) / 8;
    struct Copy {
        std::atomic<int> length{0};
        std::array<std::atomic<std::uint64_t>, kWords> words{};  // the characters, 8 to a word
    };
    std::atomic<std::uint32_t> sequence_{0};  // readers read copies[sequence & 1]
    Copy copies_[2];
};

// Per program: the 8 saved editor values (kGUIModShow .. kGUIControls, 1000..1007) and the
// curve texts of the three LFOs.
class ProgramExtras {
public:
    // 0 except 4 in the three LFO shape values (1004..1006); the default curve text in all three.
    ProgramExtras();

    // [any-thread] k = 0..7 (identifier - 1000); out of range 0 and nothing stored.
    float getSavedValue(int k) const;
    void setSavedValue(int k, float value);
    // [ui-thread] lfo = 0..2; out of range an empty text and nothing stored. Texts are replaced
    // whole by one thread at a time (edits, loads: the effect's writers hold its curve lock).
    std::string getCurveText(int lfo) const;
    // [ui-thread] A text longer than kCurveTextCapacity is stored as the text of the curve it reads
    // as, or refused (false, nothing stored) when it reads as none.
    bool setCurveText(int lfo, std::string_view text);
    // [any-thread] The audio thread's read: the text into out (capacity at least
    // kCurveTextCapacity) without allocating or waiting; its length, or -1 (lfo out of range, or
    // replaced all the while).
    int copyCurveText(int lfo, char* out, int capacity) const;

private:
    int copyCurveTextTrying(int lfo, char* out, int capacity, int attempts) const;

    std::array<std::atomic<float>, kNumSavedGuiValues> savedValues_;
    std::array<SharedCurveText, kNumLfos> curveTexts_;
};

class Plug;

// Makes the product editor of an effect: an AEffEditor (which registers itself with the effect)
// that also implements EffectEditorInterface. Installed once per process by the layer that has
// the editor; without one effects run without an editor.
using PlugEditorFactory = AEffEditor* (*)(Plug& effect);
void setPlugEditorFactory(PlugEditorFactory factory);
PlugEditorFactory getPlugEditorFactory();

// One effect with the host callback the adapter gives; null when it cannot be made.
Plug* createEffectInstance(audioMasterCallback audioMaster);

class Plug : public PlugBaseJSON {
public:
    // In order: the framework part; both strips; the three curves; four inputs (main and
    // side-chain pairs); the default curve text in every curve; the 64 program extras; the scratch
    // buffers (1024 frames); the editor (from the installed factory); the preference definitions
    // from the "defaults" resource; "Sync New Extra Range" applied; the default bank; resume;
    // joining the instance list.
    explicit Plug(audioMasterCallback audioMaster);
    // Leaves the instance list first; then scratch buffers, curves, strips, extras; the bases free
    // the last chunk, programs and tables and destroy the editor.
    ~Plug() override;

    // --- overrides, in slot order
    // [not-while-processing] Signal side: resets the signal state (see Plug.cpp for what this file
    // already does).
    void resume() override;
    // [ui-thread] The edit rules above, then the store (PlugBase), then the product's effects of
    // the store; the audio thread takes them up at its next block. A value that is not finite is
    // refused.
    void setParameter(VstInt32 index, float value) override;
    // [any-thread] 1000..1007: the current program's saved editor value; otherwise the working
    // value.
    float getParameter(VstInt32 index) override;
    // [ui-thread] Out of range nothing. Sends parameters 0..148 of the program as stored (with host
    // automation), parametersChanged(1), echoes them to the editor, reads the three curves from the
    // program's curve texts and lets the editor refresh.
    void setProgram(VstInt32 program) override;
    // [ui-thread] kBypass := 1 or 0; true.
    bool setBypass(bool on) override;
    // [audio-thread] Signal side: MIDI input, before the block. Answers 1.
    VstInt32 processEvents(VstEvents* events) override;
    // "Quavorine".
    bool getProductString(char* text) override;
    // 1 for "bypass", "receiveVstEvents" and "receiveVstMidiEvent", else 0.
    VstInt32 canDo(const char* text) override;
    // [ui-thread] The product's display texts (cents when alternate is set for the shifts).
    void getParameterDisplayAt(int index, float value, char* text, bool alternate) override;
    // [ui-thread] The instance timer's tick: the edited curves rendered, the audio thread's curves
    // taken, the sequencer's program change delivered (deliverSequencedProgram), updateLatency.
    void onTimer() override;
    // [ui-thread] Signal side: recomputes the derived values and the strips' settings, which the
    // audio thread takes up at its next block.
    void parametersChanged(int full) override;
    // [audio-thread] processBlock / processBlockDouble on the same buffers; accumulate is not used.
    void processDouble(double** inputs, double** outputs, int frames, double accumulate) override;
    void processFloat(float** inputs, float** outputs, int frames, float accumulate) override;

    // --- the state documents' product members
    // The base document, then "settings" (the editor's, or an empty object without an editor)
    // and "v1.2": true.
    cJSON* saveStateJSON(bool isPreset) override;
    // The base load; on success the editor reads its settings, a bank's global parameters are
    // taken from the program that is then current, and that program is applied again. A refused
    // document changes nothing.
    cJSON* loadStateJSON(const char* text, bool isPreset) override;
    // "parameters", then "gui_parameters" (1000..1007) and "LFO0".."LFO2".
    void saveProgramJSON(cJSON* object, int program) override;
    // Both splice scalars fall back to their default, then the document's parameters, saved
    // editor values and curve texts overwrite what they hold. The curves themselves change when
    // the program is applied.
    bool loadProgramJSON(const cJSON* object, int program) override;
    // Marks the document legacy when its top level has no member "v1.2".
    void readStateVersion(const cJSON* root) override;
    // A legacy kStereoMode value v is stored as 2v/3 (the mode "Dual" came later).
    float convertLegacyValue(int index, double value) override;

    // --- own operations, in slot order
    // The default bank file's path that construction recorded (whether or not it existed).
    virtual std::string getDefaultBankPath();
    // [ui-thread] The curve of LFO 0..2, which the editor's curve graphs edit in place on the UI
    // side (setting needsRender and changed as they do), holding lockCurves() all the while; null
    // out of range.
    virtual BezierCurve* getLfoCurve(int lfo);
    // [ui-thread] Signal side: reports the latency to the host when it changed.
    virtual void updateLatency();
    // [ui-thread] "Sync New Extra Range" to both strips, then the editor's applyPreferences.
    virtual void preferencesChanged();
    // [ui-thread] Takes the curves the audio thread handed back into the LFO curves, then the
    // curve-changed flag, cleared.
    virtual bool takeCurveChanged();
    // [any-thread] The knob position 0..1 of a modulated destination (0..8 set 1, 9..17 set 2); 0
    // out of range.
    virtual float getModDisplayValue(int i);
    // [ui-thread] A new random curve for LFO 0..2 through BezierCurve::fromText (flat: one level
    // segment). The editor calls it for the random shapes; the LFO engine draws its own at every
    // cycle.
    virtual void randomizeLfoCurve(int lfo, bool flat = false);
    // [any-thread] The envelope history, oldest first, into out[0 .. kEnvelopeHistorySize).
    virtual void getEnvelopeHistory(float* out);
    // [any-thread] The play position of LFO 0..2; 0 out of range.
    virtual float getLfoDisplayPosition(int lfo);
    // [not-while-processing] Makes every scratch buffer hold at least that many frames; never
    // shrinks.
    virtual void ensureScratchBuffers(int frames);

    // --- signal side: one block, float and double channels ([audio-thread])
    virtual void processBlock(float** inputs, float** outputs, int frames);
    virtual void processBlockDouble(double** inputs, double** outputs, int frames);

    // --- the curve lock
    // [ui-thread] Held around every use of the curve records off the audio thread: by the editor
    // while it reads or edits a record, and by the effect's own operations that touch them
    // (setProgram, setting a saved LFO shape value, parametersChanged, onTimer, resume,
    // randomizeLfoCurve, takeCurveChanged), which take it themselves. It is recursive, so the
    // editor may call those operations while it holds it. Never taken on the audio thread.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lockCurves() {
        return std::unique_lock<std::recursive_mutex>(curveMutex_);
    }

    // --- state access
    // [any-thread] Null for numbers out of range.
    const ProgramExtras* getProgramExtras(int program) const;
    ProgramExtras* getProgramExtras(int program);
    // The legacy mark of the document last given to readStateVersion.
    bool isLegacyDocument() const { return legacyDocument_; }
    // [any-thread] Whether the LFO's restart was requested (the LFO engine reads and clears it).
    bool isRetriggerRequested(int lfo) const;
    // [any-thread] The strip of parameter set 0 or 1; null out of range.
    Shifter* getStrip(int set);
    // [ui-thread] The product editor: the effect's editor (getEditor) as the product's interface,
    // or null when the effect runs without one.
    EffectEditorInterface* getEditorInterface() const;
    // [any-thread] The signal side's view of the parameters and MIDI, as the next block will use
    // them: the stereo mode, the bypass flag, the held transposition note in semitones from note
    // 60 (0: none) and the last pitch bend (0..16383, 8192 centre).
    StereoMode getStereoMode() const {
        return static_cast<StereoMode>(stereoMode_.load(std::memory_order_relaxed));
    }
    bool isBypassed() const { return bypassFlag_.load(std::memory_order_relaxed); }
    double getNoteShift() const { return noteShift_.load(std::memory_order_relaxed); }
    double getPitchBend() const { return pitchBend_.load(std::memory_order_relaxed); }
    // The scratch buffers' length in frames (resume makes it at least kScratchMinimumFrames and
    // the host's block size); longer blocks are processed in pieces of this length.
    int getScratchCapacity() const { return scratchCapacity_; }

protected:
    // The store of a parameter and its product effects, without the edit rules; as part of a
    // program change (which restarts the strips at its own fade's silent point) or alone.
    void storeParameter(int index, float value, bool programChange = false);
    ProgramExtras& currentExtras();

    std::unique_ptr<ProgramExtras[]> extras_;
    std::unique_ptr<Shifter> strips_[2];
    std::array<BezierCurve, kNumLfos>
            curves_;  // the UI side's, under curveMutex (see Threads above)
    std::recursive_mutex curveMutex_;
    std::string defaultBankPath_;
    bool legacyDocument_ = false;

    // --- signal state (written by the signal side; read by the accessors above)
    std::array<std::atomic<bool>, kNumLfos> retriggerRequests_{};
    std::array<std::atomic<float>, 2> syncedDelayTimes_{};  // seconds, set 1 and set 2
    std::array<std::atomic<float>, kNumModDisplayValues> modDisplayValues_{};
    std::array<std::atomic<float>, kNumLfos> lfoDisplayPositions_{};
    std::array<std::atomic<float>, kEnvelopeHistorySize> envelopeHistory_{};
    std::atomic<int> envelopeWriteIndex_{0};
    std::atomic<bool> curveChangedFlag_{false};
    std::array<std::unique_ptr<double[]>, kNumScratchBuffers> scratchBuffers_;
    int scratchCapacity_ = 0;

    // --- modulation sources: the LFO engine and the envelope follower (dsp/PlugLfo.cpp)
public:
    // [audio-thread] LFO 0..2 into buffer[0 .. frames) for one block; the block process calls it
    // for LFO 1, 2 and 3 in that order, only when the host gave a time info. Takes the LFO's
    // restart request, and sets the requests of the LFOs whose retrigger type follows this one's
    // top or bottom (so LFO 1 restarts LFO 2 and 3 in the same block, the others in the next).
    void renderLfo(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames);
    // [audio-thread] The summed envelope input in buffer becomes the follower's output; every
    // eighth value is filed into the envelope history.
    void followEnvelope(int frames, double* buffer);
    // [audio-thread] The block process's form of the two above: renderLfoRaw is renderLfo without
    // the smoothing and polarity, which followEnvelopeAndFinishLfos then applies to every LFO
    // rendered so, in one loop with the envelope follower (the filters' chains overlap there).
    void renderLfoRaw(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames);
    // [audio-thread] renderLfoRaw, or with a null buffer the LFO's play state moved on over the
    // block without its values (LfoState::advance), for an LFO that lfoIsHeard says nobody hears.
    void playLfo(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames);
    // [audio-thread] Whether LFO 0..2's values reach anything: a modulation amount of the first
    // set (of the second too when secondSet), another LFO's retrigger that follows its top or
    // bottom, or a random shape (which draws its curves whether heard or not).
    bool lfoIsHeard(int lfo, bool secondSet);
    void followEnvelopeAndFinishLfos(int frames, double* envelope,
                                     double* const lfoBuffers[kNumLfos]);
    // [any-thread] parametersChanged's part: the LFO smoothing coefficients and the follower's
    // settings; the audio thread takes them up at its next block.
    void updateModulationSources();
    // [ui-thread] Each curve whose needsRender is set rendered into its LFO's wave table (and the
    // flag cleared); a curve the audio thread handed back before is dropped for it.
    void publishEditedCurves();
    // [ui-thread] The curves the audio thread handed back since the last call become the LFO curves
    // (needsRender clear: they already play; changed set), except where an edit waits in
    // publishEditedCurves. True when one did; it also sets the curve-changed flag.
    bool collectAudioCurves();
    // [not-while-processing] resume's part: LFO play states and restart requests, every curve
    // rendered into its table, the follower's memory.
    void resetModulationSources();
    const LfoState& getLfoState(int lfo) const {
        return lfos_[static_cast<std::size_t>(lfo < 0 || lfo >= kNumLfos ? 0 : lfo)];
    }
    const EnvelopeFollower& getEnvelopeFollower() const { return envelopeFollower_; }

protected:
    LfoSettings readLfoSettings(int lfo);
    std::array<LfoState, kNumLfos> lfos_;
    std::array<CurveHandOver, kNumLfos> audioCurves_;  // audio thread to the UI side
    EnvelopeFollower envelopeFollower_;

    // --- block process (audio thread)
    template <typename Sample>
    void processAnyBlock(Sample** inputs, Sample** outputs, int frames);
    // One piece of at most scratchCapacity frames; mode and mono as the block read them. Answers
    // the frames processed: fewer when a sequencer step starts a fade-out that ends earlier.
    template <typename Sample>
    int processPiece(const Sample* const sideChain[3], int frames, const VstTimeInfo* timeInfo,
                     StereoMode mode, bool mono);
    // [audio-thread] The preset sequencer inside a block: steps when a period boundary falls into
    // it; frames becomes the piece's length up to the silent point of the fade it starts.
    void runSequencer(const VstTimeInfo& timeInfo, int& frames);
    // [audio-thread] The sequencer's program change, at the silent point of its fade: program n's
    // values and curves take effect without allocating; its host automation, the editor's echo
    // and refresh are posted for deliverSequencedProgram.
    void applySequencedProgram(int n);
    // [ui-thread] The instance timer's tick: tells the host and the editor about the
    // last program the sequencer chose, if any.
    void deliverSequencedProgram();
    // [any-thread] parametersChanged without the curves, also for the audio thread's program
    // change; the strips take the settings up at their next block.
    void applySignalSettings();

    // A program change while audio plays is one fade of the whole output: out over
    // Shifter::kFadeMilliseconds in the sound from before the change (the strips hold their
    // settings, the block its parameter values, the LFOs their restarts and new tables), then at
    // the silent point the new program takes effect and the strips restart, and after the
    // strips' latency the output fades in again. Without audio since resume a change takes
    // effect at once; into or out of a bypassed program the input that passes fades.
    enum class ChangeFade { none, out, hold, in };
    // [any-thread] A program change is about to write the working table: the strips hold their
    // settings and the next block starts the fade.
    void beginProgramChange();
    // [audio-thread] The fade-out starts (or, without audio to fade, the change is made at once).
    void startChangeFade();
    // [audio-thread] The silent point: the sequencer's program (if any) is applied, the strips
    // restart with the new settings, the block's values and the LFOs follow the working table.
    void finishChangeFadeOut();
    // [audio-thread] The values the block reads while a fade-out runs, from the working table;
    // false (nothing changed) when a program change began while they were read.
    bool refreshSoundingValues();
    // [audio-thread] The fade's gain on the piece's output channels; the gain of the next sample.
    void applyChangeFade(double* left, double* right, int frames);
    double nextChangeGain();
    // [audio-thread] A parameter as the block hears it: the working table's, or while a change
    // fades out the value from before it.
    float heardPlain(int index);
    float heardNormalized(int index);

    PresetSequencer sequencer_;
    std::atomic<int> sequencedProgram_{-1};        // posted by the audio thread, taken by onTimer
    char sequencedCurveText_[kCurveTextCapacity];  // the audio thread's copy of a program's text
    // The parameters (bit i of word i / 64) whose values the sequencer's changes altered since
    // the last delivery.
    static constexpr int kSequencedChangeWords = (kNumProgramParams + 63) / 64;
    std::array<std::atomic<std::uint64_t>, kSequencedChangeWords> sequencedChanges_{};
    std::atomic<int> stereoMode_{0};
    std::atomic<bool> bypassFlag_{false};

    // The change fade (audio thread, but for the request).
    std::atomic<bool> changeRequest_{false};
    ChangeFade changeFade_ = ChangeFade::none;
    int changeSteps_ = 1;  // steps of a fade
    int changeCount_ = 0;  // the gain in steps: 0 silent, changeSteps_ full
    int changeHold_ = 0;   // silent samples left before the fade-in
    bool soundedSinceResume_ = false;
    int pendingProgram_ = -1;  // the sequencer's choice, applied at the silent point
    bool lastBypass_ = false;  // what the last block played
    StereoMode lastMode_ = kStereoModeStereo;
    std::array<float, kNumParams> heardPlain_{}, heardNormalized_{};
    std::array<float, kNumParams> freshPlain_{}, freshNormalized_{};
    std::atomic<double> noteShift_{0.0};
    std::atomic<double> pitchBend_{8192.0};
};
