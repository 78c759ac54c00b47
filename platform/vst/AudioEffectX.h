#pragma once
// The extended effect base: time info, I/O changes, events and the effect's own descriptions.

#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstRecords.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    // Serves effProcessEvents (processEvents with the VstEvents*); other opcodes go to the base.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // The events of the coming block; answers 1 when they were taken.
    virtual VstInt32 processEvents(VstEvents* events);
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
    virtual bool setBypass(bool on);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual VstInt32 getVendorVersion();
    // 1 for what the effect can do, 0 for what it cannot, -1 when it does not know.
    virtual VstInt32 canDo(const char* text);

    // audioMasterGetTime with the flags wanted; the host's record or null.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    // audioMasterIOChanged; true when the host answered non-zero.
    bool ioChanged();
    // audioMasterWantMidi with value 1: the effect asks for MIDI events.
    void wantEvents(VstInt32 filter = 1);
    // audioMasterGetVendorString into a buffer of 64 bytes; true when the host answered non-zero.
    // The text is always terminated.
    bool getHostVendorString(char* text);
};
