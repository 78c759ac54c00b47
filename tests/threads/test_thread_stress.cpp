// The effect's threads run against each other: an audio thread renders block after block while
// a host thread automates parameters, changes programs, saves and loads chunks, a UI thread
// edits the LFO curves in place and reads the display values, and a timer thread ticks the
// instance timer. In the normal builds this checks that the output stays finite and nothing
// breaks; built with -DQUAVORINE_TSAN=ON, ThreadSanitizer reports every data race it sees and
// fails the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/InstanceTimer.h"
#include "dsp/Plug.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstRecords.h"

namespace {

// A host whose answers are safe from every thread: the transport belongs to the audio thread,
// counters are atomics.
struct ThreadHost {
    VstTimeInfo time{};
    std::atomic<long> automations{0};
    std::atomic<long> ioChanges{0};

    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
        if (!effect || !effect->user) return 0;
        auto& host = *static_cast<ThreadHost*>(effect->user);
        switch (opcode) {
            case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&host.time);
            case audioMasterAutomate:
                host.automations.fetch_add(1, std::memory_order_relaxed);
                return 1;
            case audioMasterIOChanged:
                host.ioChanges.fetch_add(1, std::memory_order_relaxed);
                return 1;
            default: return 0;
        }
    }
};

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

// What the editor's curve graph does on the UI thread: drags a point of the live curve in place
// and marks the curve for rendering, then draws it, all under the effect's curve lock.
void editCurveInPlace(Plug& plug, int lfo, std::minstd_rand& random) {
    const auto lock = plug.lockCurves();
    BezierCurve& curve = *plug.getLfoCurve(lfo);
    float drawn[BezierCurve::kWidth];
    curve.render(BezierCurve::kWidth, drawn);
    curve.changed = false;
    if (curve.count <= 0) return;
    BezierSegment& s =
            curve.segments[random() %
                           static_cast<unsigned>(std::min(curve.count, BezierCurve::kMaxSegments))];
    BezierCurve::constrainPoint(s, 1 + static_cast<int>(random() % 4),
                                static_cast<float>(random() % 436),
                                static_cast<float>(random() % 277), curve.width, curve.height);
    curve.needsRender = true;
}

class ThreadStress : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quavorine-threads-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        ::setenv("QUAVORINE_CONFIG_HOME", pattern, 1);
        plug.reset(createEffectInstance(&ThreadHost::callback));
        ASSERT_NE(plug, nullptr);
        plug->setSampleRate(static_cast<float>(kRate));
        plug->setBlockSize(kFrames);
        plug->resume();
        host.time.sampleRate = kRate;
        host.time.tempo = 128.0;
        host.time.timeSigNumerator = 4;
        host.time.timeSigDenominator = 4;
        host.time.flags =
                kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
        plug->getAeffect()->user = &host;
    }
    void TearDown() override { plug.reset(); }

    ThreadHost host;
    std::unique_ptr<Plug> plug;
};

TEST_F(ThreadStress, AudioHostUiAndTimerThreadsRunTogether) {
    // Chunks to load, made before the threads start.
    void* data = nullptr;
    const VstInt32 bankSize = plug->getChunk(&data, false);
    ASSERT_GT(bankSize, 0);
    const std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(data),
                                         static_cast<std::uint8_t*>(data) + bankSize);
    const VstInt32 presetSize = plug->getChunk(&data, true);
    ASSERT_GT(presetSize, 0);
    const std::vector<std::uint8_t> preset(static_cast<std::uint8_t*>(data),
                                           static_cast<std::uint8_t*>(data) + presetSize);

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};

    // Audio: noise in, with a note now and then; the transport moves on.
    std::thread audio([&] {
        std::vector<float> in(2 * kFrames), out(2 * kFrames);
        float* inputs[4] = {in.data(), in.data() + kFrames, in.data(), in.data() + kFrames};
        float* outputs[2] = {out.data(), out.data() + kFrames};
        std::minstd_rand noise(1);
        std::uniform_real_distribution<float> level(-0.5f, 0.5f);
        VstMidiEvent note{};
        note.midiData[0] = 0x90;
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&note);
        for (int b = 0; b < 600; ++b) {
            for (float& s : in) s = level(noise);
            if (b % 50 == 0) plug->processEvents(&events);
            plug->processReplacing(inputs, outputs, kFrames);
            for (float s : out)
                if (!std::isfinite(s)) finite.store(false);
            host.time.samplePos += kFrames;
            host.time.ppqPos = host.time.samplePos * host.time.tempo / (60.0 * kRate);
            blocks.fetch_add(1);
        }
        stop.store(true);
    });

    // Host: automation of random parameters, program changes, chunks saved and loaded.
    std::thread hostThread([&] {
        std::minstd_rand random(2);
        std::vector<std::uint8_t> copy;
        for (int i = 0; !stop.load(); ++i) {
            const int index = static_cast<int>(random() % kNumParams);
            plug->setParameterAutomated(index, static_cast<float>(random() % 1000) / 999.0f);
            if (i % 64 == 0) plug->setProgram(static_cast<VstInt32>(random() % kNumPrograms));
            if (i % 200 == 0) {
                copy = preset;
                plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), true);
            }
            if (i % 500 == 0) {
                copy = bank;
                plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
                void* saved = nullptr;
                plug->getChunk(&saved, false);
            }
        }
    });

    // UI: the curve editors drag points of the live curves and pick shapes; the displays read the
    // signal values.
    std::thread ui([&] {
        std::minstd_rand random(3);
        std::vector<float> history(kEnvelopeHistorySize);
        for (int i = 0; !stop.load(); ++i) {
            const int lfo = i % kNumLfos;
            editCurveInPlace(*plug, lfo, random);
            if (i % 100 == 0) plug->randomizeLfoCurve(lfo, i % 200 == 0);
            if (i % 150 == 0)
                plug->setParameter(kGUILFOShape1 + lfo,
                                   static_cast<float>(i / 150 % 8));  // a shape picked
            for (int k = 0; k < kNumModDisplayValues; ++k) (void)plug->getModDisplayValue(k);
            (void)plug->getLfoDisplayPosition(lfo);
            (void)plug->takeCurveChanged();
            if (i % 50 == 0) plug->getEnvelopeHistory(history.data());
        }
    });

    // Timer: the instance timer's ticks (latency reports).
    std::thread timer([&] {
        while (!stop.load()) {
            instanceTimerProc(nullptr, 0, 0, 0);
            std::this_thread::yield();
        }
    });

    audio.join();
    hostThread.join();
    ui.join();
    timer.join();
    EXPECT_EQ(blocks.load(), 600);
    EXPECT_TRUE(finite.load()) << "a sample that is not finite left the effect";
}

}  // namespace
