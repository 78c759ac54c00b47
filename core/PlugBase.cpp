#include "core/PlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/ParameterIdTable.h"
#include "core/TextFormat.h"
#include "platform/vst/AEffEditor.h"

// ---------------------------------------------------------------------------------------------
// ProgramName

ProgramName::ProgramName() { store("-"); }

void ProgramName::store(const char* text) {
    char field[kProgramNameSize] = {};
    copyTextField(field, sizeof field, text);
    // Odd while this writer writes; a writer that finds it odd waits for the other to finish.
    std::uint32_t even = sequence_.load();
    for (;;) {
        even &= ~1u;
        if (sequence_.compare_exchange_weak(even, even + 1)) break;
        if (even & 1u) std::this_thread::yield();
    }
    for (int i = 0; i < kProgramNameSize; ++i)
        characters_[static_cast<std::size_t>(i)].store(field[i]);
    sequence_.store(even + 2);
}

void ProgramName::copy(char* out) const {
    if (!out) return;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::uint32_t before = sequence_.load();
        for (int i = 0; i < kProgramNameSize; ++i)
            out[i] = characters_[static_cast<std::size_t>(i)].load();
        if ((before & 1u) == 0 && sequence_.load() == before) break;
    }
    out[kProgramNameSize - 1] = '\0';
}

// ---------------------------------------------------------------------------------------------
// ProgramRecord

ProgramRecord::ProgramRecord() {
    const ParameterTable& defaults = getConstantParameterTable();
    for (int i = 0; i < kNumParams; ++i)
        setValue(i, defaults[static_cast<std::size_t>(i)].getNormalized());
}

ProgramRecord& ProgramRecord::operator=(const ProgramRecord& other) {
    if (this == &other) return *this;
    char copy[kProgramNameSize];
    other.copyName(copy);
    name_.store(copy);
    for (int i = 0; i < kNumParams; ++i) setValue(i, other.getValue(i));
    return *this;
}

void ProgramRecord::setName(const char* text) {
    if (text) name_.store(text);
}

std::string ProgramRecord::getName() const {
    char text[kProgramNameSize];
    copyName(text);
    return text;
}

bool ProgramRecord::isEmpty() const {
    char text[kProgramNameSize];
    copyName(text);
    return text[0] == '-' && text[1] == '\0';
}

float ProgramRecord::getValue(int index) const {
    if (index < 0 || index >= kNumParams) return 0.0f;
    return values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void ProgramRecord::setValue(int index, float value) {
    if (index < 0 || index >= kNumParams) return;
    values[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// PlugBase

PlugBase::PlugBase(audioMasterCallback master)
    : AudioEffectX(master, kNumPrograms, kNumParams), constantTable_(&getConstantParameterTable()) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCharCode("QVBX"));
    canProcessReplacing();
    canDoubleReplacing();
    // The constant table carries its normalised defaults from its construction; programs and
    // A/B slots start from them.
    workingTable_ = std::make_unique<ParameterTable>(*constantTable_);
    programs_ = std::make_unique<ProgramRecord[]>(kNumPrograms);
    abSlots_ = std::make_unique<ABSlot[]>(kNumABSlots);
    curProgram.store(0, std::memory_order_relaxed);
    // The layout and the documents name numbers through the process-wide identifier table.
    getParameterIdTable();
    getHostVendorString(hostVendor_);
}

PlugBase::~PlugBase() = default;

void PlugBase::setSampleRate(float rate) {
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    AudioEffectX::setSampleRate(rate);
    parametersChanged(0);
}

void PlugBase::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processFloat(inputs, outputs, sampleFrames, 0.0f);
}

void PlugBase::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    processDouble(inputs, outputs, sampleFrames, 0.0);
}

ProgramRecord& PlugBase::currentProgram() {
    const int n = getProgram();
    return programs_[static_cast<std::size_t>(n >= 0 && n < kNumPrograms ? n : 0)];
}

void PlugBase::setParameter(VstInt32 index, float value) {
    if (!std::isfinite(value)) return;
    if (isParameter(index)) {
        value = std::clamp(value, 0.0f, 1.0f);
        ParameterRecord& record = (*workingTable_)[static_cast<std::size_t>(index)];
        record.setNormalized(value);
        currentProgram().setValue(index, value);
        if (ABSlot* slot = getABSlot(currentABSlot_)) slot->setValue(index, value);
        record.setPlain(normalizedToPlain(index, value));
        parametersChanged(0);
    }
    if (editor) editor->setParameter(index, value);
}

float PlugBase::getParameter(VstInt32 index) {
    return isParameter(index) ? (*workingTable_)[static_cast<std::size_t>(index)].getNormalized()
                              : 0.0f;
}

void PlugBase::setProgramName(const char* name) { currentProgram().setName(name); }

void PlugBase::getProgramName(char* name) {
    if (name) currentProgram().copyName(name);
}

void PlugBase::getParameterLabel(VstInt32 index, char* label) {
    if (label && isParameter(index))
        copyTextField(label, kParameterTextSize,
                      (*workingTable_)[static_cast<std::size_t>(index)].label);
}

void PlugBase::getParameterDisplay(VstInt32 index, char* text) {
    getParameterText(index, text, false);
}

void PlugBase::getParameterName(VstInt32 index, char* text) {
    if (text && isParameter(index))
        copyTextField(text, kParameterTextSize,
                      (*workingTable_)[static_cast<std::size_t>(index)].name);
}

bool PlugBase::beginEdit(VstInt32 index) {
    if (isParameter(index)) undoStack_.push_back({index, getParameter(index)});
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool PlugBase::endEdit(VstInt32 index) {
    if (isParameter(index)) {
        const auto newest = std::find_if(undoStack_.rbegin(), undoStack_.rend(),
                                         [index](const UndoEntry& e) { return e.index == index; });
        if (newest != undoStack_.rend() && newest->value == getParameter(index))
            undoStack_.erase(std::next(newest).base());
    }
    parametersChanged(1);
    return callHost(audioMasterEndEdit, index) != 0;
}

bool PlugBase::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    const ProgramRecord* program = getProgramRecord(index);
    if (!program || !text) return false;
    program->copyName(text);
    return true;
}

bool PlugBase::getVendorString(char* text) {
    if (!text) return false;
    copyTextField(text, 64, "Brindlex");
    return true;
}

void PlugBase::setProgramNameIndexed(const char* name, int index) {
    if (ProgramRecord* program = getProgramRecord(index)) program->setName(name);
}

float PlugBase::plainToNormalized(int index, float plain) {
    return isParameter(index)
                   ? ::plainToNormalized((*workingTable_)[static_cast<std::size_t>(index)], plain)
                   : 0.0f;
}

float PlugBase::normalizedToPlain(int index, float normalized) {
    return isParameter(index)
                   ? ::normalizedToPlain((*workingTable_)[static_cast<std::size_t>(index)],
                                         normalized)
                   : 0.0f;
}

float PlugBase::getParameterPlain(int index) {
    return isParameter(index) ? (*workingTable_)[static_cast<std::size_t>(index)].getPlain() : 0.0f;
}

void PlugBase::getParameterText(int index, char* text, bool alternate) {
    if (isParameter(index)) getParameterDisplayAt(index, getParameter(index), text, alternate);
}

void PlugBase::getParameterDisplayAt(int index, float value, char* text, bool) {
    if (isParameter(index))
        formatParameterDisplay((*workingTable_)[static_cast<std::size_t>(index)], value, text);
}

int PlugBase::getParameterStepCount(int index) {
    return isParameter(index)
                   ? parameterStepCount((*workingTable_)[static_cast<std::size_t>(index)])
                   : 0;
}

void PlugBase::setCurrentProgram(int n) {
    if (n >= 0 && n < kNumPrograms) curProgram.store(n, std::memory_order_relaxed);
}

void PlugBase::onTimer() {}

void PlugBase::replay(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to) {
    if (from.empty()) return;
    const UndoEntry entry = from.back();
    from.pop_back();
    to.push_back({entry.index, getParameter(entry.index)});
    // The host callback directly: these messages push and drop no entries.
    callHost(audioMasterBeginEdit, entry.index);
    setParameterAutomated(entry.index, entry.value);
    callHost(audioMasterEndEdit, entry.index);
}

void PlugBase::undo() { replay(undoStack_, redoStack_); }

void PlugBase::redo() { replay(redoStack_, undoStack_); }

void PlugBase::parametersChanged(int) {}

float PlugBase::getParameterDefault(int index) {
    return isParameter(index) ? (*constantTable_)[static_cast<std::size_t>(index)].getNormalized()
                              : 0.0f;
}

ProgramRecord* PlugBase::getProgramRecord(int n) {
    return n >= 0 && n < kNumPrograms ? &programs_[static_cast<std::size_t>(n)] : nullptr;
}

const ProgramRecord* PlugBase::getProgramRecord(int n) const {
    return n >= 0 && n < kNumPrograms ? &programs_[static_cast<std::size_t>(n)] : nullptr;
}

ABSlot* PlugBase::getABSlot(int n) {
    return n >= 0 && n < abSlotCount_ ? &abSlots_[static_cast<std::size_t>(n)] : nullptr;
}

const ABSlot* PlugBase::getABSlot(int n) const {
    return n >= 0 && n < abSlotCount_ ? &abSlots_[static_cast<std::size_t>(n)] : nullptr;
}

const ParameterRecord* PlugBase::getWorkingRecord(int index) const {
    return isParameter(index) ? &(*workingTable_)[static_cast<std::size_t>(index)] : nullptr;
}
