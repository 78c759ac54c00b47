// The block process end to end: bypass, the stereo modes' identities, the preset sequencer,
// tempo-synced delay, MIDI transposition, long blocks in pieces and random parameter storms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/ModMatrix.h"
#include "platform/vst/AEffEditor.h"
#include "support/BlockHost.h"
#include "support/ProgramChangeSteps.h"

namespace {

// A test signal: a few partials and a little noise, deterministic.
std::vector<double> testSignal(int frames, unsigned seed, double level = 0.5) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<double> x(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k)
        x[k] = level * (std::sin(0.031 * k) + 0.3 * std::sin(0.177 * k + 1.0)) + noise(random);
    return x;
}

// Runs a mono or stereo signal through the effect in double precision, in blocks.
struct Runner {
    BlockHost& host;
    Plug& plug;

    void run(std::vector<double>& left, std::vector<double>* right, int block) {
        const int frames = static_cast<int>(left.size());
        for (int at = 0; at < frames; at += block) {
            const int n = std::min(block, frames - at);
            double* in[4] = {left.data() + at, right ? right->data() + at : nullptr, nullptr,
                             nullptr};
            double* out[2] = {left.data() + at, right ? right->data() + at : nullptr};
            plug.processBlockDouble(in, out, n);
            host.advance(n);
        }
    }
};

// Settings that make every strip work audibly: shift up five semitones, feedback delay, filter.
void configureAudible(Plug& plug, int set) {
    const int o = set * (kPitchShift_b - kPitchShift);
    setPlain(plug, kPitchShift + o, 41.666f);
    setPlain(plug, kDelay + o, 40.0f);
    setPlain(plug, kFeedback + o, 0.0f);
    plug.setParameter(kFeedback + o, 0.7f);
    plug.setParameter(kFreq + o, 0.7f);
    setPlain(plug, kDelayMode + o, 1.0f);
    setPlain(plug, kWetDry + o, 100.0f);
}

// Copies every parameter of set 1 to set 2.
void copySetOneToSetTwo(Plug& plug) {
    for (int i = kPitchShift; i <= kPitchLock; ++i)
        plug.setParameter(i + (kPitchShift_b - kPitchShift), plug.getParameter(i));
    plug.setParameter(kDelaySynch_b, plug.getParameter(kDelaySynch));
    plug.setParameter(kDelaySynchTime_b, plug.getParameter(kDelaySynchTime));
    plug.setParameter(kSpliceScalar_b, plug.getParameter(kSpliceScalar));
}

double peak(const std::vector<double>& x) {
    double p = 0.0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST(BlockProcess, BypassPassesTheInputBitForBitAndFreezesTheState) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    configureAudible(*plug, 0);
    setPlain(*plug, kBypass, 1.0f);
    ASSERT_TRUE(plug->isBypassed());
    std::vector<float> inL(1000), inR(1000), outL(1000, 9.0f), outR(1000, 9.0f);
    for (int k = 0; k < 1000; ++k) {
        inL[k] = std::sin(0.01f * k) * 1e-3f;
        inR[k] = k % 7 == 0 ? 1e-40f : -0.25f;  // subnormals too pass untouched
    }
    float* in[4] = {inL.data(), inR.data(), nullptr, nullptr};
    float* out[2] = {outL.data(), outR.data()};
    std::vector<float> history(kEnvelopeHistorySize), before(kEnvelopeHistorySize);
    plug->getEnvelopeHistory(before.data());
    const float position = plug->getLfoDisplayPosition(0);
    plug->processBlock(in, out, 1000);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    std::vector<float> inPlace = inL;
    float* place[4] = {inPlace.data(), nullptr, nullptr, nullptr};
    float* placeOut[2] = {inPlace.data(), nullptr};
    plug->processBlock(place, placeOut, 1000);
    EXPECT_EQ(inPlace, inL) << "in place, mono";
    plug->getEnvelopeHistory(history.data());
    EXPECT_EQ(history, before);
    EXPECT_EQ(plug->getLfoDisplayPosition(0), position);
    EXPECT_EQ(host.timeRequests, 0) << "a bypassed block asks the host nothing";
}

TEST(BlockProcess, AnEmptyBlockReturnsAtOnce) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    float sample = 3.0f;
    float* in[4] = {&sample, nullptr, nullptr, nullptr};
    float* out[2] = {&sample, nullptr};
    plug->processBlock(in, out, 0);
    plug->processBlock(in, out, -5);
    plug->processBlock(nullptr, nullptr, 64);
    EXPECT_EQ(sample, 3.0f);
    EXPECT_EQ(host.timeRequests, 0);
}

TEST(BlockProcess, MonoMidSideIsHalfStereoPlusHalfTheInput) {
    BlockHost hostStereo, hostMs;
    auto stereo = makeBlockPlug(hostStereo);
    auto ms = makeBlockPlug(hostMs);
    for (Plug* p : {stereo.get(), ms.get()}) configureAudible(*p, 0);
    setPlain(*ms, kStereoMode, 2.0f);
    const std::vector<double> input = testSignal(6000, 1);
    std::vector<double> a = input, b = input;
    Runner{hostStereo, *stereo}.run(a, nullptr, 512);
    Runner{hostMs, *ms}.run(b, nullptr, 512);
    ASSERT_GT(peak(a), 0.1);
    for (std::size_t k = 0; k < input.size(); ++k)
        ASSERT_NEAR(b[k], 0.5 * a[k] + 0.5 * input[k], 1e-12) << k;
}

// Input far above full scale (+46 dBFS) leaves every stereo mode, mono or stereo, fully wet
// or half dry, within the +-64 the strips hold their own output to: also the dry half of the
// input that mono "M+S" passes by strip 1.
TEST(BlockProcess, EveryStereoModeHoldsItsOutputWithin36dBFS) {
    constexpr double kLimit = 64.0;
    for (int mode = 0; mode < 4; ++mode)
        for (bool mono : {true, false})
            for (float wet : {100.0f, 50.0f}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << mode << (mono ? " mono" : " stereo") << " wet " << wet);
                BlockHost host;
                auto plug = makeBlockPlug(host);
                for (int set = 0; set < 2; ++set) {
                    configureAudible(*plug, set);
                    setPlain(*plug, kWetDry + set * (kPitchShift_b - kPitchShift), wet);
                }
                setPlain(*plug, kStereoMode, float(mode));
                std::vector<double> l = testSignal(6000, 5, 200.0), r = testSignal(6000, 6, 200.0);
                Runner{host, *plug}.run(l, mono ? nullptr : &r, 512);
                EXPECT_GT(peak(l), 0.5 * kLimit);
                EXPECT_LE(peak(l), kLimit);
                if (!mono) {
                    EXPECT_LE(peak(r), kLimit);
                }
            }
}

TEST(BlockProcess, DualAveragesBothStripsAndDualPhaseCancelsEqualSets) {
    const std::vector<double> inputL = testSignal(6000, 2), inputR = testSignal(6000, 3);
    auto render = [&](int mode, bool dualPhase, std::vector<double>& l, std::vector<double>& r) {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        configureAudible(*plug, 0);
        copySetOneToSetTwo(*plug);
        setPlain(*plug, kStereoMode, float(mode));
        setPlain(*plug, kDualPhase, dualPhase ? 1.0f : 0.0f);
        l = inputL;
        r = inputR;
        Runner{host, *plug}.run(l, &r, 441);
    };
    std::vector<double> stereoL, stereoR, dualL, dualR, phaseL, phaseR;
    render(0, true, stereoL, stereoR);  // Dual Phase acts in "Dual" only
    render(3, false, dualL, dualR);
    render(3, true, phaseL, phaseR);
    ASSERT_GT(peak(stereoL), 0.1);
    EXPECT_EQ(dualL, stereoL);
    EXPECT_EQ(dualR, stereoR);
    // At full wet no dry signal is left in either strip, and the inverted wet signal of strip 2
    // cancels strip 1's exactly.
    EXPECT_EQ(0.0, peak(phaseL));
    EXPECT_EQ(0.0, peak(phaseR));
}

TEST(BlockProcess, SequencerStepsThroughTheNamedProgramsOnTheBeats) {
    for (int block : {64, 256, 441, 512, 1050, 4096}) {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        for (int p = 0; p < 4; ++p) {
            const char name[2] = {char('A' + p), 0};
            plug->setProgramNameIndexed(name, p);
            plug->getProgramRecord(p)->setValue(kWetDry, 0.1f * (p + 1));
        }
        setPlain(*plug, kSequenceRate, 6.0f);  // "1/4": every beat
        setPlain(*plug, kPresetSequence, 1.0f);
        std::vector<float> silence(block, 0.0f);
        float* in[4] = {silence.data(), nullptr, nullptr, nullptr};
        float* out[2] = {silence.data(), nullptr};
        std::vector<int> programs;
        std::vector<long> changedAt;
        int current = plug->getProgram();
        programs.push_back(current);
        for (long pos = 0; pos < 5 * 22050 - block; pos += block) {
            plug->processBlock(in, out, block);
            host.advance(block);
            if (plug->getProgram() != current) {
                current = plug->getProgram();
                programs.push_back(current);
                changedAt.push_back(pos);
                EXPECT_FLOAT_EQ(plug->getParameter(kWetDry), 0.1f * (current + 1))
                        << "the program's values apply with it";
            }
        }
        EXPECT_EQ(programs, (std::vector<int>{0, 1, 2, 3, 0})) << "block " << block;
        // The step falls into the block that reaches the beat; the program takes effect at the
        // silent point of the fade that starts with that block.
        const long fade = std::lround(44100.0 * Shifter::kFadeMilliseconds * 0.001);
        for (std::size_t s = 0; s < changedAt.size(); ++s) {
            const long beat = long(s + 1) * 22050;
            const long stepBlock = (beat - 1) / block * block;
            const long silent = stepBlock + fade - 1;  // the fade-out's last sample
            EXPECT_TRUE(changedAt[s] <= silent && changedAt[s] + block > silent)
                    << "block " << block << " step " << s;
        }
        EXPECT_EQ(host.automations, 0) << "the audio thread tells the host nothing";
        plug->onTimer();
        EXPECT_EQ(host.automations, 1) << "the timer tick does, for the value that changed";
        EXPECT_EQ(host.lastAutomatedIndex, kWetDry);
        EXPECT_FLOAT_EQ(host.lastAutomatedValue, 0.1f);
        plug->onTimer();
        EXPECT_EQ(host.automations, 1) << "once";
    }
}

// A sequencer step resets the strips (as every program change does) without a click: the
// output fades out before the reset and in again after it, and the restarted shifter's heads
// never read unfaded across where its new input begins. Between two equal programs, in every
// mode at shifts of -12, -5, 0, +7 and +12 semitones, no sample step in the half second after
// a change exceeds twice the output's own steady step. Each cell takes one of the sample
// rates, block sizes and tones in turn (the bench program_change runs every combination).
TEST(BlockProcess, SequencerStepsDoNotClick) {
    constexpr int kBlocks[] = {32, 480, 512, 4096, 441, 1000, 64};
    const float kShifts[] = {-12.0f, -5.0f, 0.0f, 7.0f, 12.0f};
    int cell = 0;
    for (int mode = 0; mode < kShiftModeCount; ++mode)
        for (float semitones : kShifts) {
            ChangeRun run;
            run.rate = cell % 2 == 0 ? 48000.0 : 44100.0;
            run.block = kBlocks[cell % 7];
            run.harmonic = cell % 5 == 4;
            run.phase = (cell % 5) * 0.5 * std::numbers::pi;
            run.changes = 3;
            run.programs = twoEqualPrograms(mode, semitones);
            ++cell;
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << " shift " << semitones << " rate " << run.rate
                         << " block " << run.block << (run.harmonic ? " harmonic" : " sine"));
            const ChangeSteps steps = measureChangeSteps(run);
            ASSERT_GE(steps.ratios.size(), 3u) << "the sequencer stepped";
            EXPECT_LE(steps.worst(), 2.0);
        }
}

// Stepping through a bank's programs, in stereo, by the sequencer or by program changes between
// blocks, a change from one program to the next is one fade out and one fade in, whatever the
// programs differ in: no sample step in the half second after a change exceeds twice the larger
// of the two programs' own steady steps (each program played alone). Returns the changes
// measured.
namespace {
int expectChangesFade(const std::function<void(Plug&)>& fillBank, bool bySetProgram) {
    const auto select = [&fillBank](int program) {
        return [&fillBank, program](Plug& plug) {
            fillBank(plug);
            plug.setProgram(program);
        };
    };
    ChangeRun run;
    run.stereo = true;
    run.bySetProgram = bySetProgram;
    run.changes = 1;
    int count = 0;
    {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        fillBank(*plug);
        while (count < kNumPrograms && !plug->getProgramRecord(count)->isEmpty()) ++count;
    }
    const long beat = static_cast<long>(run.rate / 2.0);
    std::vector<double> steady;
    for (int p = 0; p < count; ++p) {
        run.programs = select(p);
        const ChangeOutput alone = renderChanges(run, false, nullptr);
        steady.push_back(
                largestStep(alone, kChangeSettle * beat, static_cast<long>(alone[0].size())));
    }
    run.programs = select(0);
    run.changes = count;
    std::vector<long> starts;
    const ChangeOutput changed = renderChanges(run, true, &starts);
    const int changes = std::min(count, static_cast<int>(starts.size()));
    for (int c = 0; c < changes; ++c) {
        const int from = c, to = (c + 1) % count;
        const double reference = std::max(steady[static_cast<std::size_t>(from)],
                                          steady[static_cast<std::size_t>(to)]);
        const long s = starts[static_cast<std::size_t>(c)];
        EXPECT_LE(largestStep(changed, s, s + beat), 2.0 * reference)
                << "from program " << from << " to " << to;
    }
    return changes;
}
}  // namespace

class ProgramChanges : public testing::TestWithParam<bool> {};

// The factory bank's own sequence: modes, gains, mixes, delays, filters, stereo modes, LFOs.
TEST_P(ProgramChanges, ThroughTheFactoryBankAreOneFadeOutAndIn) {
    std::ifstream file(QUAVORINE_FACTORY_BANK, std::ios::binary);
    const std::vector<char> bank((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    ASSERT_FALSE(bank.empty());
    const int changes = expectChangesFade(
            [&bank](Plug& plug) {
                std::vector<char> copy = bank;
                plug.setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
            },
            GetParam());
    EXPECT_GE(changes, 16);
}

// Into a bypassed program and out of it: the input that passes fades too. (The sequencer stands
// still while the effect is bypassed, so it makes the first of the two changes only.)
TEST_P(ProgramChanges, IntoAndOutOfBypassAreOneFadeOutAndIn) {
    const int changes = expectChangesFade(
            [](Plug& plug) {
                for (int p = 0; p < 2; ++p) {
                    plug.setProgramNameIndexed(p == 0 ? "Shifted" : "Bypassed", p);
                    ProgramRecord* r = plug.getProgramRecord(p);
                    r->setValue(kPitchShift, plug.plainToNormalized(kPitchShift, 7.0f / 0.12f));
                    r->setValue(kWetDry, plug.plainToNormalized(kWetDry, 100.0f));
                    r->setValue(kOutMix, 0.0f);
                    r->setValue(kBypass, p == 1 ? 1.0f : 0.0f);
                }
            },
            GetParam());
    EXPECT_EQ(changes, GetParam() ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(BlockProcess, ProgramChanges, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BySetProgram" : "BySequencer";
                         });

TEST(BlockProcess, SequencerWithoutNamedProgramsStaysPut) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    setPlain(*plug, kSequenceRate, 6.0f);
    setPlain(*plug, kPresetSequence, 1.0f);
    for (bool random : {false, true}) {
        setPlain(*plug, kSequenceRandom, random ? 1.0f : 0.0f);
        std::vector<float> buffer(4096, 0.0f);
        float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
        float* out[2] = {buffer.data(), nullptr};
        for (int b = 0; b < 30; ++b) {
            plug->processBlock(in, out, 4096);
            host.advance(4096);
        }
        EXPECT_EQ(plug->getProgram(), 0);
    }
}

TEST(BlockProcess, SyncedDelayFollowsTheTempoLessTheLatency) {
    struct Case {
        double tempo;
        int noteLength;
        double seconds;
    };
    const Case cases[] = {{100.0, 5, 0.45}, {120.0, 3, 0.5}, {120.0, 14, 1.0 / 24.0}};
    for (const Case& c : cases) {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        host.time.tempo = c.tempo;
        setPlain(*plug, kDelaySynch, 1.0f);
        setPlain(*plug, kDelaySynchTime, float(c.noteLength));
        std::vector<float> buffer(256, 0.0f);
        float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
        float* out[2] = {buffer.data(), nullptr};
        plug->processBlock(in, out, 256);
        const double base = c.seconds - 32.0 / 44100.0;
        EXPECT_NEAR(plug->getModDisplayValue(kModDelay), std::cbrt(base), 1e-6) << c.noteLength;
        // Switching the sync off hands the synced time to the delay parameter.
        setPlain(*plug, kDelaySynch, 0.0f);
        EXPECT_NEAR(plug->getParameterPlain(kDelay), c.seconds * 1000.0, 0.01) << c.noteLength;
    }
}

TEST(BlockProcess, MidiNoteTransposesTheShiftWhileMidiIsEnabled) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    VstMidiEvent note;
    note.midiData[0] = 0x90;
    note.midiData[1] = 72;
    note.midiData[2] = 100;
    VstEvents events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    plug->processEvents(&events);
    std::vector<float> buffer(64, 0.0f);
    float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
    float* out[2] = {buffer.data(), nullptr};
    plug->processBlock(in, out, 64);
    EXPECT_NEAR(plug->getModDisplayValue(kModShift), modDisplayCurve(kModShift, 0.5f), 1e-6)
            << "one octave";
    setPlain(*plug, kMIDIEnable, 0.0f);
    plug->processBlock(in, out, 64);
    EXPECT_NEAR(plug->getModDisplayValue(kModShift), 0.5f, 1e-6) << "MIDI off: no transposition";
}

TEST(BlockProcess, LongBlocksRunInPiecesLikeShorterHostBlocks) {
    const int frames = 20000;
    const std::vector<double> input = testSignal(frames, 4);
    std::vector<double> whole = input, pieces = input;
    {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        configureAudible(*plug, 0);
        const int capacity = plug->getScratchCapacity();
        ASSERT_GE(capacity, kScratchMinimumFrames);
        ASSERT_LT(capacity, frames);
        Runner{host, *plug}.run(whole, nullptr, frames);
        EXPECT_EQ(plug->getScratchCapacity(), capacity) << "no buffer grows in a block";
    }
    {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        configureAudible(*plug, 0);
        Runner{host, *plug}.run(pieces, nullptr, plug->getScratchCapacity());
    }
    EXPECT_EQ(whole, pieces);
}

// Random values for every parameter, about one per 32 samples, random block sizes, at three
// sample rates, through every stereo layout: every sample that leaves is finite and normal.
TEST(BlockProcess, RandomParameterStormsStayFiniteAndNormal) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> blockSize(1, 4096), parameter(0, kNumParams - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        BlockHost host;
        auto plug = makeBlockPlug(host, rate);
        host.setTransport(137.0, rate);
        const int total = static_cast<int>(rate) * 2;
        std::vector<float> l(4096), r(4096), sideL(4096), sideR(4096);
        int bad = 0, loud = 0;
        for (int done = 0, block = 0; done < total; done += block) {
            block = std::min(blockSize(random), total - done);
            for (int p = 0; p < 1 + block / 32; ++p) {
                const int index = parameter(random);
                if (index != kBypass) plug->setParameter(index, value(random));
            }
            const bool mono = (done / 4096) % 3 == 2;
            for (int k = 0; k < block; ++k) {
                l[k] = float(std::sin(0.05 * (done + k)));
                r[k] = float((done + k) % 100 < 50 ? 0.8 : -0.8);
                sideL[k] = sideR[k] = 0.3f * l[k];
            }
            float* in[4] = {l.data(), mono ? sideL.data() : r.data(), sideL.data(), sideR.data()};
            float* out[2] = {l.data(), mono ? nullptr : r.data()};
            plug->processBlock(in, out, block);
            host.advance(block);
            for (int k = 0; k < block; ++k) {
                bad += !std::isfinite(l[k]) || std::fpclassify(l[k]) == FP_SUBNORMAL;
                if (!mono) bad += !std::isfinite(r[k]) || std::fpclassify(r[k]) == FP_SUBNORMAL;
                // Runaway feedback is held at +36 dBFS.
                loud += std::fabs(l[k]) > 64.0f || (!mono && std::fabs(r[k]) > 64.0f);
            }
        }
        EXPECT_EQ(bad, 0) << rate;
        EXPECT_EQ(loud, 0) << rate;
    }
}

TEST(BlockProcess, NonFiniteInputIsSilenceAndLeavesNoTrace) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    configureAudible(*plug, 0);
    for (int i : {kMod41, kMod42, kMod47}) plug->setParameter(i, 0.6f);  // the envelope modulates
    std::vector<float> l(512), r(512), side(512);
    for (int k = 0; k < 512; ++k) {
        l[k] = k % 3 == 0 ? NAN : 0.5f;
        r[k] = k % 5 == 0 ? INFINITY : -0.5f;
        side[k] = k % 2 ? -INFINITY : NAN;
    }
    float* in[4] = {l.data(), r.data(), side.data(), side.data()};
    float* out[2] = {l.data(), r.data()};
    plug->processBlock(in, out, 512);
    for (int k = 0; k < 512; ++k) ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << k;
    // Clean input afterwards is processed normally: nothing non-finite stayed behind.
    const std::vector<double> clean = testSignal(8192, 5);
    std::vector<double> a = clean, b = clean;
    Runner{host, *plug}.run(a, &b, 512);
    EXPECT_GT(peak(a), 0.05);
    for (double v : a) ASSERT_TRUE(std::isfinite(v));
}

namespace {

// Counts what reaches the editor.
class CountingEditor : public AEffEditor, public EffectEditorInterface {
public:
    explicit CountingEditor(Plug& plug) : AEffEditor(&plug) {}
    void setParameter(VstInt32, float) override { ++echoes; }
    void writeSettings(cJSON*, bool) override {}
    void readSettings(const cJSON*, bool) override {}
    void applyPreferences() override {}
    void refreshFromEffect(int program) override {
        ++refreshes;
        lastRefresh = program;
    }
    int echoes = 0;
    int refreshes = 0;
    int lastRefresh = -1;
};

}  // namespace

TEST(BlockProcess, SequencedProgramReachesTheEditorAtTheTimerTickOnly) {
    setPlugEditorFactory([](Plug& p) -> AEffEditor* { return new CountingEditor(p); });
    BlockHost host;
    auto plug = makeBlockPlug(host);
    setPlugEditorFactory(nullptr);
    auto* editor = dynamic_cast<CountingEditor*>(plug->getEditor());
    ASSERT_NE(editor, nullptr);
    plug->setProgramNameIndexed("One", 0);
    plug->setProgramNameIndexed("Two", 1);
    setPlain(*plug, kSequenceRate, 6.0f);
    setPlain(*plug, kPresetSequence, 1.0f);
    host.time.ppqPos = 0.99;  // the next beat falls into the block
    editor->echoes = editor->refreshes = 0;
    std::vector<float> buffer(4096, 0.0f);
    float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
    float* out[2] = {buffer.data(), nullptr};
    plug->processBlock(in, out, 4096);
    ASSERT_EQ(plug->getProgram(), 1);
    EXPECT_EQ(editor->echoes, 0);
    EXPECT_EQ(editor->refreshes, 0);
    plug->onTimer();
    EXPECT_EQ(editor->echoes, kNumProgramParams);
    EXPECT_EQ(editor->refreshes, 1);
    EXPECT_EQ(editor->lastRefresh, 1);
}

TEST(BlockProcess, DualPhaseInvertsStripTwoInDualOnly) {
    const std::vector<double> inputL = testSignal(4000, 8), inputR = testSignal(4000, 9);
    auto render = [&](bool dualPhase, std::vector<double>& l, std::vector<double>& r) {
        BlockHost host;
        auto plug = makeBlockPlug(host);
        configureAudible(*plug, 0);
        configureAudible(*plug, 1);
        setPlain(*plug, kStereoMode, 1.0f);  // "L+R"
        setPlain(*plug, kDualPhase, dualPhase ? 1.0f : 0.0f);
        l = inputL;
        r = inputR;
        Runner{host, *plug}.run(l, &r, 512);
    };
    std::vector<double> plainL, plainR, phaseL, phaseR;
    render(false, plainL, plainR);
    render(true, phaseL, phaseR);
    ASSERT_GT(peak(plainR), 0.1);
    EXPECT_EQ(phaseL, plainL);
    EXPECT_EQ(phaseR, plainR);
}

TEST(BlockProcess, PitchLockShowsTheUnroundedShift) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    setPlain(*plug, kPitchShift, 6.0f);  // 0.03 on the strip's scale, about 0.7 semitone
    setPlain(*plug, kPitchLock, 1.0f);
    std::vector<float> buffer(64, 0.0f);
    float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
    float* out[2] = {buffer.data(), nullptr};
    plug->processBlock(in, out, 64);
    EXPECT_NEAR(plug->getModDisplayValue(kModShift), modDisplayCurve(kModShift, 0.03f), 1e-4);
}

// LFOs that no modulation amount takes only move on; once an amount takes one, the matrix gets
// the values of an LFO that was heard all along (each LFO free-running or synced, without
// smoothing: exactly), in the first set and, in "Dual", the second.
TEST(BlockProcess, AnLfoRoutedNowhereKeepsItsPhaseUntilItIsRouted) {
    for (const bool dual : {false, true}) {
        BlockHost hostA, hostB;
        auto heard = makeBlockPlug(hostA);
        auto unheard = makeBlockPlug(hostB);
        const int set = dual ? 1 : 0;
        const int o = set * (kPitchShift_b - kPitchShift);
        const int lfo2ToOutMix = static_cast<int>(kMod11) + static_cast<int>(kNumModDestinations) +
                                 static_cast<int>(kModOutputMix) + o;
        for (Plug* plug : {heard.get(), unheard.get()}) {
            if (dual) setPlain(*plug, kStereoMode, 3.0f);
            setPlain(*plug, kSynchFree1, 1.0f);
            setPlain(*plug, kSynchFreeFreq1, 3.3f);
            setPlain(*plug, kSwing2, 40.0f);  // LFO 2 synced, with swing
            setPlain(*plug, kSync2, 6.0f);
            for (int lfo = 0; lfo < kNumLfos; ++lfo)
                setPlain(*plug, kSmooth1 + (kSync2 - kSync1) * lfo, 0.0f);
        }
        // LFO 1 to the wet amount and LFO 2 to the output mix, from the start or after a while.
        setPlain(*heard, kMod11 + o, 40.0f);
        setPlain(*heard, lfo2ToOutMix, -30.0f);
        Runner a{hostA, *heard}, b{hostB, *unheard};
        for (int k = 0; k < 40; ++k) {
            if (k == 23) {
                setPlain(*unheard, kMod11 + o, 40.0f);
                setPlain(*unheard, lfo2ToOutMix, -30.0f);
            }
            const int n = 100 + 37 * (k % 7);
            std::vector<double> left = testSignal(n, k), right = testSignal(n, k + 100);
            std::vector<double> left2 = left, right2 = right;
            a.run(left, &right, n);
            b.run(left2, &right2, n);
            if (k < 23) continue;
            for (const int d : {kModWetDry, kModOutputMix})
                ASSERT_EQ(heard->getModDisplayValue(set * kNumModDestinations + d),
                          unheard->getModDisplayValue(set * kNumModDestinations + d))
                        << (dual ? "second set" : "first set") << ", block " << k;
        }
    }
}
