#pragma once
// A host for block-process tests: answers the time-info request from a transport it keeps,
// counts the requests the effect makes, and allocates nothing while it runs (the real-time
// test counts heap allocations around the process call).

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "dsp/Plug.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstRecords.h"
#include "tests/support/TemporaryConfigHome.h"

struct BlockHost {
    VstTimeInfo time;
    bool giveTime = true;
    int ioChangedCalls = 0;
    int automations = 0;
    int lastAutomatedIndex = -1;
    float lastAutomatedValue = 0.0f;
    int wantMidiCalls = 0;
    int timeRequests = 0;

    BlockHost() { setTransport(120.0, 44100.0); }

    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                              float opt) {
        if (!effect || !effect->user) return 0;
        auto& host = *static_cast<BlockHost*>(effect->user);
        switch (opcode) {
            case audioMasterGetTime:
                ++host.timeRequests;
                return host.giveTime ? reinterpret_cast<VstIntPtr>(&host.time) : 0;
            case audioMasterIOChanged: ++host.ioChangedCalls; return 1;
            case audioMasterAutomate:
                ++host.automations;
                host.lastAutomatedIndex = index;
                host.lastAutomatedValue = opt;
                return 1;
            case audioMasterWantMidi: ++host.wantMidiCalls; return 1;
            default: return 0;
        }
    }

    // A playing transport in 4/4 at the start of the song.
    void setTransport(double tempo, double sampleRate) {
        time = VstTimeInfo{};
        time.sampleRate = sampleRate;
        time.tempo = tempo;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    }

    // Moves the transport on by a block, the song position computed from the sample position.
    void advance(int frames) {
        time.samplePos += frames;
        time.ppqPos = time.samplePos * time.tempo / (60.0 * time.sampleRate);
    }
};

// The preference store of the test program lives in a temporary folder.
inline void useTemporaryConfigHome() { useTemporaryConfigHomeForProcess("block"); }

// An effect at the sample rate with every program back at the defaults (named "-"), program 0
// applied, resumed, and the host attached.
inline std::unique_ptr<Plug> makeBlockPlug(BlockHost& host, float sampleRate = 44100.0f) {
    useTemporaryConfigHome();
    auto plug = std::make_unique<Plug>(&BlockHost::callback);
    for (int p = 0; p < kNumPrograms; ++p) *plug->getProgramRecord(p) = ProgramRecord();
    plug->setProgram(0);
    plug->setSampleRate(sampleRate);
    plug->resume();
    host.time.sampleRate = sampleRate;
    plug->getAeffect()->user = &host;
    return plug;
}

// Sets a parameter by its plain value.
inline void setPlain(Plug& plug, int index, float plain) {
    plug.setParameter(index, plug.plainToNormalized(index, plain));
}
