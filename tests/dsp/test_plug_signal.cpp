// The signal side between blocks: MIDI input, the latency report, resume and the values that
// parametersChanged derives.

#include <gtest/gtest.h>

#include <vector>

#include "dsp/ModMatrix.h"
#include "support/BlockHost.h"

namespace {

class PlugSignal : public ::testing::Test {
protected:
    void SetUp() override { plug_ = makeBlockPlug(host_); }

    // One MIDI message as the render callback hands it: a list of one event.
    void midi(int status, int data1, int data2) {
        VstMidiEvent event;
        event.midiData[0] = static_cast<unsigned char>(status);
        event.midiData[1] = static_cast<unsigned char>(data1);
        event.midiData[2] = static_cast<unsigned char>(data2);
        VstEvents events;
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&event);
        EXPECT_EQ(plug_->processEvents(&events), 1);
    }

    BlockHost host_;
    std::unique_ptr<Plug> plug_;
};

}  // namespace

TEST_F(PlugSignal, NotesTransposeAndReleaseTheShift) {
    struct Step {
        int status, note, velocity;
        double shift;
    };
    const Step steps[] = {
            {0x90, 72, 100, 12.0},                       // note on: one octave
            {0x80, 67, 0, 12.0},                         // another note's release changes nothing
            {0x80, 72, 64, 0.0},                         // its own release ends it
            {0x93, 48, 1, -12.0},                        // any channel
            {0x90, 48, 0, 0.0},                          // velocity 0 is a release
            {0x90, 84, 9, 24.0},   {0x90, 85, 9, 24.0},  // outside 36..84: ignored
            {0x90, 35, 9, 24.0},   {0x90, 31, 9, 24.0},  // retrigger notes never transpose
            {0xB0, 60, 9, 24.0},                         // other messages are ignored
    };
    for (const Step& s : steps) {
        midi(s.status, s.note, s.velocity);
        EXPECT_EQ(plug_->getNoteShift(), s.shift)
                << std::hex << s.status << std::dec << " " << s.note;
    }
}

TEST_F(PlugSignal, PitchBendIsFourteenBits) {
    EXPECT_EQ(plug_->getPitchBend(), 8192.0);
    midi(0xE0, 127, 127);
    EXPECT_EQ(plug_->getPitchBend(), 16383.0);
    midi(0xE5, 0, 0);
    EXPECT_EQ(plug_->getPitchBend(), 0.0);
    midi(0xE0, 0, 64);
    EXPECT_EQ(plug_->getPitchBend(), 8192.0);
    midi(0xE0, 0x85, 0xC0);  // data bytes are masked to 7 bits
    EXPECT_EQ(plug_->getPitchBend(), 64.0 * 128.0 + 5.0);
}

TEST_F(PlugSignal, RetriggerNotesFollowTheRetriggerTypes) {
    struct Case {
        int lfo, type, note, status, velocity;
        bool restarts;
    };
    const Case cases[] = {
            {0, 5, 31, 0x90, 100, true},                             // "MIDI G0+" on a note on
            {0, 5, 31, 0x80, 0, false},  {0, 6, 31, 0x80, 0, true},  // "MIDI G0-" on a release
            {0, 6, 31, 0x90, 0, true},  // velocity 0 counts as a release
            {1, 5, 33, 0x90, 1, true},   {1, 5, 31, 0x90, 1, false},  // LFO 2 listens to A0 only
            {2, 6, 35, 0x8F, 0, true},   {2, 0, 35, 0x90, 9, false},  // type "0": no restart
    };
    const int types[kNumLfos] = {kRetriggerType1, kRetriggerType2, kRetriggerType3};
    for (const Case& c : cases) {
        plug_->resume();  // clears the requests
        setPlain(*plug_, types[c.lfo], float(c.type));
        ASSERT_FALSE(plug_->isRetriggerRequested(c.lfo));
        midi(c.status, c.note, c.velocity);
        EXPECT_EQ(plug_->isRetriggerRequested(c.lfo), c.restarts) << c.lfo << " " << c.note;
        EXPECT_EQ(plug_->getNoteShift(), 0.0);
    }
}

TEST_F(PlugSignal, OtherEventsAndEmptyListsAreIgnored) {
    VstEvent sysex;
    sysex.type = 6;
    sysex.data[0] = 0x90;
    VstEvents events;
    events.numEvents = 2;
    events.events[0] = &sysex;
    events.events[1] = nullptr;
    EXPECT_EQ(plug_->processEvents(&events), 1);
    EXPECT_EQ(plug_->processEvents(nullptr), 1);
    EXPECT_EQ(plug_->getNoteShift(), 0.0);
}

TEST_F(PlugSignal, ResumeNeutralisesMidiAndSizesTheScratchBuffers) {
    midi(0x90, 60 + 7, 100);
    midi(0xE0, 3, 100);
    plug_->setBlockSize(20000);
    plug_->resume();
    EXPECT_EQ(plug_->getNoteShift(), 0.0);
    EXPECT_EQ(plug_->getPitchBend(), 8192.0);
    EXPECT_GE(plug_->getScratchCapacity(), 20000);
    EXPECT_TRUE(plug_->takeCurveChanged());
    EXPECT_FALSE(plug_->takeCurveChanged());
    // The display values show the bases: shift 0 in the middle, 100 % wet, 0 ms delay.
    EXPECT_FLOAT_EQ(plug_->getModDisplayValue(kModShift), 0.5f);
    EXPECT_FLOAT_EQ(plug_->getModDisplayValue(kModWetDry), 1.0f);
    EXPECT_FLOAT_EQ(plug_->getModDisplayValue(9 + kModDelay), 0.0f);
}

TEST_F(PlugSignal, LatencyIsReportedOnChangeOnly) {
    plug_->getAeffect()->initialDelay = 0;
    plug_->onTimer();
    EXPECT_EQ(plug_->getAeffect()->initialDelay, 32);
    EXPECT_EQ(host_.ioChangedCalls, 1);
    plug_->onTimer();
    EXPECT_EQ(host_.ioChangedCalls, 1);
    setPlain(*plug_, kBypass, 1.0f);
    plug_->onTimer();
    EXPECT_EQ(plug_->getAeffect()->initialDelay, 0);
    EXPECT_EQ(host_.ioChangedCalls, 2);
    plug_->onTimer();
    setPlain(*plug_, kBypass, 0.0f);
    plug_->onTimer();
    EXPECT_EQ(plug_->getAeffect()->initialDelay, 32);
    EXPECT_EQ(host_.ioChangedCalls, 3);
}

TEST_F(PlugSignal, ParametersChangedDerivesModeAndBypass) {
    for (int mode = 0; mode < 4; ++mode) {
        setPlain(*plug_, kStereoMode, float(mode));
        EXPECT_EQ(plug_->getStereoMode(), mode);
    }
    EXPECT_FALSE(plug_->isBypassed());
    plug_->setBypass(true);
    EXPECT_TRUE(plug_->isBypassed());
    plug_->setBypass(false);
    EXPECT_FALSE(plug_->isBypassed());
}
