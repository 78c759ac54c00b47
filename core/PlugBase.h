#pragma once
// The effect framework: the working parameter table, 64 named programs, eight A/B snapshots,
// undo and redo of edit gestures, and the process entries that the product implements.
//
// Every parameter store goes to the working table, the current program and the current A/B slot;
// parametersChanged (empty here) lets the product recompute what depends on them, and the value is
// echoed to the attached editor. Stores are single relaxed atomic floats: host, UI and audio
// threads all set and read parameters without a lock. The undo and redo stacks belong to the UI
// thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AuWrappableInterface.h"
#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "platform/vst/AudioEffectX.h"

constexpr int kProgramNameSize = 24;  // at most 23 characters and the zero
constexpr int kNumABSlots = 8;

// A program's name, replaced by state loads and renames (host and UI threads) while other threads
// read it (the editor's preset menu, the host, the preset sequencer on the audio thread) without
// a lock and without ever taking half of one name and half of another. The characters are
// atomics behind a sequence number that is odd while a writer writes: a reader copies them and
// tries again when the number was odd or moved meanwhile. Writers take turns; readers never wait
// for them.
class ProgramName {
public:
    ProgramName();
    ProgramName(const ProgramName&) = delete;
    ProgramName& operator=(const ProgramName&) = delete;

    // [any-thread] At most 23 characters of the text. Never on the audio thread: a writer waits
    // while another one writes.
    void store(const char* text);
    // [any-thread] The name with its zero into out (kProgramNameSize bytes).
    void copy(char* out) const;

private:
    // Tries before a reader takes the copy it has: only a writer that keeps the name moving all
    // the while makes it run out, and even then the copy is a zero-terminated text.
    static constexpr int kReadAttempts = 64;

    std::atomic<std::uint32_t> sequence_{0};
    std::array<std::atomic<char>, kProgramNameSize> characters_{};
};

// A program: a name ("-" marks an empty program) and one normalised value per parameter.
struct ProgramRecord {
    // Named "-", holding the default normalised values of the constant table.
    ProgramRecord();
    ProgramRecord(const ProgramRecord& other) { *this = other; }
    ProgramRecord& operator=(const ProgramRecord& other);

    // [any-thread] Copies at most 23 characters of the name (none for a null name); never on the
    // audio thread (ProgramName::store).
    void setName(const char* text);
    // [any-thread] The name, whole, into out (kProgramNameSize bytes).
    void copyName(char* out) const { name_.copy(out); }
    // [any-thread] The name as a text (allocates: not on the audio thread).
    std::string getName() const;
    // [any-thread] Whether the name is "-".
    bool isEmpty() const;
    // [any-thread] Values of indexes out of range read as 0 and are not stored.
    float getValue(int index) const;
    void setValue(int index, float value);

    std::array<std::atomic<float>, kNumParams> values;

private:
    ProgramName name_;
};

// An A/B snapshot of all parameter values; slot 0 follows every parameter change.
using ABSlot = ProgramRecord;

// One step of the edit history: the parameter and its normalised value before the edit.
struct UndoEntry {
    int index;
    float value;

    bool operator==(const UndoEntry&) const = default;
};

class PlugBase : public AudioEffectX, public AuWrappableInterface {
public:
    // The effect record: 64 programs, 154 parameters, 2 inputs and 2 outputs, replacing in float
    // and double, unique ID "QVBX"; working table, programs and A/B slots from the defaults;
    // program 0.
    explicit PlugBase(audioMasterCallback audioMaster);
    ~PlugBase() override;

    // --- effect base operations
    // [not-while-processing] Refuses rates that are not finite and above 0; then
    // parametersChanged(0).
    void setSampleRate(float rate) override;
    // [audio-thread] processFloat / processDouble with accumulate 0.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    // [ui-thread] For a parameter index the value, clamped to 0..1, is stored in the working table,
    // the current program and the current A/B slot, then parametersChanged(0). Any index (the
    // editor's tags too) is then echoed to the attached editor. A value that is not finite is
    // refused: nothing stored, nothing echoed.
    void setParameter(VstInt32 index, float value) override;
    // [any-thread] The working normalised value; 0 out of range.
    float getParameter(VstInt32 index) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    // [ui-thread] Copy the record's label / name with its zero; out of range the text is left
    // untouched.
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    // [ui-thread] Pushes (index, current value) for a parameter index; sends begin-edit for any
    // index.
    bool beginEdit(VstInt32 index) override;
    // Drops the newest entry of the index when the value did not change; parametersChanged(1);
    // sends end-edit.
    bool endEdit(VstInt32 index) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getVendorString(char* text) override;

    // --- the framework's own operations
    virtual void setProgramNameIndexed(const char* name, int index);
    // [any-thread] The taper conversions of the working record of a parameter index (0 for others).
    virtual float plainToNormalized(int index, float plain);
    virtual float normalizedToPlain(int index, float normalized);
    // [any-thread] The working plain value; 0 out of range.
    virtual float getParameterPlain(int index);
    // [ui-thread] getParameterDisplayAt with the working normalised value; out of range nothing.
    virtual void getParameterText(int index, char* text, bool alternate);
    // [ui-thread] The display text of a normalised value into a buffer of kDisplayTextSize bytes;
    // out of range the text is left untouched. The base ignores alternate; the product overrides
    // this with formatProductParameterDisplay.
    virtual void getParameterDisplayAt(int index, float value, char* text, bool alternate);
    virtual int getParameterStepCount(int index);
    // [any-thread] Sets the current program number (0..63) without sending any parameter (the
    // sequencer's program change does so on the audio thread).
    virtual void setCurrentProgram(int n);
    // [ui-thread] Called every 10 ms by the instance timer; empty here.
    virtual void onTimer();
    // [ui-thread] Replays the newest undo (redo) entry as begin-edit, automated set and end-edit,
    // keeping the value it replaces on the redo (undo) stack. A new edit empties neither stack.
    virtual void undo();
    virtual void redo();
    // [ui-thread] Empty here: the product recomputes derived values. full is 0 after a single
    // parameter change and 1 after whole-state changes (program change, state load, end of an edit
    // gesture, resume).
    virtual void parametersChanged(int full);
    virtual void processDouble(double** inputs, double** outputs, int frames,
                               double accumulate) = 0;
    virtual void processFloat(float** inputs, float** outputs, int frames, float accumulate) = 0;

    // --- AuWrappableInterface
    float getParameterDefault(int index) override;

    // --- state access for the later layers (documents, product, editor)
    // Null for numbers out of range.
    ProgramRecord* getProgramRecord(int n);
    const ProgramRecord* getProgramRecord(int n) const;
    ABSlot* getABSlot(int n);
    const ABSlot* getABSlot(int n) const;
    int getCurrentABSlot() const { return currentABSlot_; }
    int getABSlotCount() const { return abSlotCount_; }
    const ParameterRecord* getWorkingRecord(int index) const;
    const std::vector<UndoEntry>& getUndoStack() const { return undoStack_; }
    const std::vector<UndoEntry>& getRedoStack() const { return redoStack_; }
    // What the host answered to the vendor request made during construction (empty when nothing).
    const char* getHostVendor() const { return hostVendor_; }

protected:
    static bool isParameter(int index) { return index >= 0 && index < kNumParams; }
    // The current program's record (the number is always kept in range).
    ProgramRecord& currentProgram();

    std::unique_ptr<ProgramRecord[]> programs_;
    std::unique_ptr<ParameterTable> workingTable_;
    std::unique_ptr<ABSlot[]> abSlots_;
    int currentABSlot_ = 0;
    int abSlotCount_ = kNumABSlots;
    const ParameterTable* constantTable_;
    std::vector<UndoEntry> undoStack_;  // newest last
    std::vector<UndoEntry> redoStack_;  // newest last

private:
    void replay(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to);

    char hostVendor_[64] = {};
};
