#include "platform/vst/AudioEffectX.h"

AudioEffectX::AudioEffectX(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : AudioEffect(master, programs, params) {}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    if (opcode == effProcessEvents) return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
}

VstInt32 AudioEffectX::processEvents(VstEvents*) { return 0; }

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }

bool AudioEffectX::setBypass(bool) { return false; }

bool AudioEffectX::getEffectName(char*) { return false; }

bool AudioEffectX::getVendorString(char*) { return false; }

bool AudioEffectX::getProductString(char*) { return false; }

VstInt32 AudioEffectX::getVendorVersion() { return 0; }

VstInt32 AudioEffectX::canDo(const char*) { return 0; }

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

bool AudioEffectX::getHostVendorString(char* text) {
    if (!text) return false;
    text[0] = 0;
    const bool answered = callHost(audioMasterGetVendorString, 0, 0, text) != 0;
    text[63] = 0;
    return answered;
}
