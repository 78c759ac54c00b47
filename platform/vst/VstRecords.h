#pragma once
// Records the host fills for the effect: transport and timing, and lists of events.

#include "platform/vst/AEffect.h"

// VstTimeInfo::flags bits.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportPlaying = 2,
    kVstTransportCycleActive = 4,
    kVstNanosValid = 0x100,
    kVstPpqPosValid = 0x200,
    kVstTempoValid = 0x400,
    kVstCyclePosValid = 0x1000,
    kVstTimeSigValid = 0x2000,
};

struct VstTimeInfo {
    double samplePos = 0;  // position of the block start in samples
    double sampleRate = 0;
    double nanoSeconds = 0;    // host clock
    double ppqPos = 0;         // song position in quarter notes
    double tempo = 0;          // beats per minute
    double barStartPos = 0;    // quarter-note position of the last bar start
    double cycleStartPos = 0;  // loop start in quarter notes
    double cycleEndPos = 0;    // loop end in quarter notes
    VstInt32 timeSigNumerator = 0;
    VstInt32 timeSigDenominator = 0;
    VstInt32 smpteOffset = 0;
    VstInt32 smpteFrameRate = 0;
    VstInt32 samplesToNextClock = 0;
    VstInt32 flags = 0;  // VstTimeInfoFlags
};

// VstEvent::type values.
enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
};

// VstMidiEvent::flags bits.
enum VstMidiEventFlags : VstInt32 {
    kVstMidiEventIsRealtime = 1,  // to be played at once (the host's "immediate" packets)
};

// The common head of every event; byteSize counts the whole event record.
struct VstEvent {
    VstInt32 type = 0;
    VstInt32 byteSize = 0;
    VstInt32 deltaFrames = 0;  // sample offset inside the block
    VstInt32 flags = 0;
    unsigned char data[16] = {};
};

struct VstMidiEvent {
    VstInt32 type = kVstMidiType;
    VstInt32 byteSize = 32;
    VstInt32 deltaFrames = 0;
    VstInt32 flags = 0;  // VstMidiEventFlags
    VstInt32 noteLength = 0;
    VstInt32 noteOffset = 0;
    unsigned char midiData[4] = {};  // status, data 1, data 2, 0
    signed char detune = 0;
    unsigned char noteOffVelocity = 0;
    unsigned char reserved1 = 0;
    unsigned char reserved2 = 0;
};

static_assert(sizeof(VstEvent) == 32 && sizeof(VstMidiEvent) == 32,
              "events are 32-byte records that share their head");

// A list of events: numEvents pointers, of which the record holds room for two (a list built for
// more allocates the record larger).
struct VstEvents {
    VstInt32 numEvents = 0;
    VstIntPtr reserved = 0;
    VstEvent* events[2] = {};
};
