#include "platform/vst/AudioEffect.h"

#include "platform/vst/AEffEditor.h"

namespace {

// Answers null for a missing record or one with no object, in which case dispatch gives 0 and the
// process calls leave the output buffers untouched.
AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

VstIntPtr dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) {
    AudioEffect* effect = effectOf(e);
    return effect ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    if (AudioEffect* effect = effectOf(e)) effect->processReplacing(inputs, outputs, sampleFrames);
}

void processEffectDouble(AEffect* e, double** inputs, double** outputs, VstInt32 sampleFrames) {
    if (AudioEffect* effect = effectOf(e))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
    cEffect.dispatcher = dispatchEffect;
    cEffect.processReplacing = processEffect;
    cEffect.processDoubleReplacing = processEffectDouble;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.object = this;
}

AudioEffect::~AudioEffect() {
    AEffEditor* attached = editor;
    editor = nullptr;
    delete attached;
}

VstIntPtr AudioEffect::dispatcher(VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

void AudioEffect::setSampleRate(float rate) { sampleRate.store(rate, std::memory_order_relaxed); }

void AudioEffect::setBlockSize(VstInt32 size) { blockSize.store(size, std::memory_order_relaxed); }

void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32) { return 0.0f; }

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getProgram() { return curProgram.load(std::memory_order_relaxed); }

void AudioEffect::setProgram(VstInt32 program) {
    if (program >= 0 && program < numPrograms) curProgram.store(program, std::memory_order_relaxed);
}

void AudioEffect::setProgramName(const char*) {}

void AudioEffect::getProgramName(char* name) {
    if (name) *name = 0;
}

void AudioEffect::getParameterLabel(VstInt32, char* label) {
    if (label) *label = 0;
}

void AudioEffect::getParameterDisplay(VstInt32, char* text) {
    if (text) *text = 0;
}

void AudioEffect::getParameterName(VstInt32, char* text) {
    if (text) *text = 0;
}

VstInt32 AudioEffect::getChunk(void** data, bool) {
    if (data) *data = nullptr;
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

bool AudioEffect::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffect::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}
