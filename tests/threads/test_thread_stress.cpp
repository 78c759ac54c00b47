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
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/InstanceTimer.h"
#include "dsp/Plug.h"
#include "support/TemporaryConfigHome.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstRecords.h"
#ifdef QUAVORINE_STRESS_EDITOR
#include "editor/BezierGraph.h"
#include "editor/PlugEd.h"
#include "platform/vstgui/CControls.h"
#endif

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
        home_.emplace("threads");
        ASSERT_TRUE(home_->ok());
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
    void TearDown() override {
        plug.reset();
        home_.reset();
    }
    std::optional<TemporaryConfigHome> home_;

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

#ifdef QUAVORINE_STRESS_EDITOR

// The product editor with a window of its own controls: two curve editors, the envelope plot,
// value controls and the buttons of the editor's commands.
constexpr char kStressLayout[] = R"(<ui>
<CMovieBitmap x=0 y=0 width=776 height=675 tag=kGUIParams/>
<BGraph x=0 y=0 width=436 height=277 tag=kGUILFOGraph1/>
<BGraph x=0 y=300 width=436 height=277 tag=kGUILFOGraph2/>
<EnvGraph x=440 y=300 width=300 height=60 tag=kGUIEnvFollowerGraph/>
<COnOffButton x=440 y=400 width=10 height=10 tag=kFreq/>
<COnOffButton x=460 y=400 width=10 height=10 tag=kSync1/>
<COnOffButton x=480 y=400 width=10 height=10 tag=kMode/>
<COnOffButton x=500 y=400 width=10 height=10 tag=kGUIControls/>
<COnOffButton x=520 y=400 width=10 height=10 tag=kGUIPanel/>
<CHorizontalSlider x=440 y=420 width=100 height=10 tag=kWetDry/>
</ui>)";

class StressEditor : public PlugEd {
public:
    using PlugEd::PlugEd;
    void loadUI(const char*) override {
        std::string copy = kStressLayout;
        buildFromText(copy.data(), copy.size());
    }
};

AEffEditor* makeStressEditor(Plug& effect) { return new StressEditor(&effect); }

// A command of the editor as its buttons send it.
void press(PlugEd& editor, int32_t tag) {
    auto* button = new CKickButton(CRect(0, 0, 1, 1), nullptr, tag, nullptr);
    for (float v : {1.0f, 0.0f}) {
        button->setValue(v);
        editor.valueChanged(button);
    }
    button->forget();
}

// Where a person drags on a view: its middle, in the frame's coordinates.
CPoint middleInFrame(const CView& view) {
    const CRect& r = view.getViewSize();
    return view.parentToFrame(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// The editor opened with the small layout above, or with the product's own layout (its preset
// box reads the program names that the host thread's bank loads rewrite).
class ThreadStressEditor : public ThreadStress, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        setPlugEditorFactory(productLayout() ? &makePlugEditor : &makeStressEditor);
        ThreadStress::SetUp();
    }
    void TearDown() override {
        ThreadStress::TearDown();
        setPlugEditorFactory(nullptr);
    }
    static bool productLayout() { return GetParam(); }
};

// A bank whose programs are named "<prefix> <number>", as a chunk.
std::vector<std::uint8_t> namedBank(Plug& plug, const std::string& prefix) {
    for (int n = 0; n < kNumPrograms; ++n)
        plug.setProgramNameIndexed((prefix + " " + std::to_string(n)).c_str(), n);
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, false);
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data),
                                     static_cast<std::uint8_t*>(data) + std::max(size, 0));
}

TEST_P(ThreadStressEditor, TheOpenEditorRunsAgainstTheEffectsThreads) {
    auto* editor = dynamic_cast<PlugEd*>(plug->getEditor());
    ASSERT_NE(editor, nullptr);
    // Two banks whose programs are named differently, so every load rewrites every name.
    const std::vector<std::vector<std::uint8_t>> banks = {namedBank(*plug, "Alpha"),
                                                          namedBank(*plug, "Bravo")};
    ASSERT_FALSE(banks[0].empty());
    ASSERT_FALSE(banks[1].empty());
    // The preset sequencer steps programs inside the blocks.
    plug->setParameter(kPresetSequence, 1.0f);
    plug->setParameter(kSequenceRate, 1.0f);

    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::atomic<bool> finite{true};
    std::atomic<int> uiRounds{0};
    std::atomic<int> tornNames{0};
    constexpr int kUiRounds = 20;

    std::thread audio([&] {
        while (!opened.load()) std::this_thread::yield();
        std::vector<float> in(2 * kFrames), out(2 * kFrames);
        float* inputs[4] = {in.data(), in.data() + kFrames, in.data(), in.data() + kFrames};
        float* outputs[2] = {out.data(), out.data() + kFrames};
        std::minstd_rand noise(4);
        std::uniform_real_distribution<float> level(-0.5f, 0.5f);
        // At least 600 blocks, and on until the editor's thread has had its rounds (it is the
        // slowest under the sanitizer); never more than a bound.
        for (int b = 0; (b < 600 || uiRounds.load() < kUiRounds) && b < 200000; ++b) {
            for (float& s : in) s = level(noise);
            plug->processReplacing(inputs, outputs, kFrames);
            for (float s : out)
                if (!std::isfinite(s)) finite.store(false);
            host.time.samplePos += kFrames;
            host.time.ppqPos = host.time.samplePos * host.time.tempo / (60.0 * kRate);
        }
        stop.store(true);
    });

    // Host: automation (which the effect echoes to the editor on this thread), program changes
    // and bank loads with the editor's settings and new program names.
    std::thread hostThread([&] {
        while (!opened.load()) std::this_thread::yield();
        std::minstd_rand random(5);
        std::vector<std::uint8_t> copy;
        for (int i = 0; !stop.load(); ++i) {
            const int index = static_cast<int>(random() % kNumParams);
            if (index != kPresetSequence)
                plug->setParameterAutomated(index, static_cast<float>(random() % 1000) / 999.0f);
            if (i % 64 == 0) plug->setProgram(static_cast<VstInt32>(random() % kNumPrograms));
            if (i % 300 == 0) {
                copy = banks[static_cast<std::size_t>(i / 300 % 2)];
                plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
                void* saved = nullptr;
                plug->getChunk(&saved, false);
            }
        }
    });

    // UI: the editor opens on this thread, idles, drags points of the curve editors, picks
    // shapes, runs commands and reads the program names as its preset menu does.
    std::thread ui([&] {
        int window = 0;
        editor->open(&window);
        std::vector<CPoint> graphs;
        for (int lfo = 0; lfo < kNumLfos; ++lfo)
            if (CControl* graph =
                        editor->getControl(editor->findNextControl(kGUILFOGraph1 + lfo, -1)))
                graphs.push_back(middleInFrame(*graph));
        opened.store(true);
        std::minstd_rand random(6);
        CFrame& frame = *editor->getFrame();
        for (int i = 0; !stop.load(); ++i) {
            editor->idle();
            if (!graphs.empty()) {
                const CPoint from = graphs[static_cast<std::size_t>(i) % graphs.size()];
                const CPoint to(from.x + static_cast<CCoord>(random() % 201) - 100,
                                from.y + static_cast<CCoord>(random() % 121) - 60);
                frame.dispatchMouseDown(from, kLButton);
                frame.dispatchMouseMoved(to, kLButton);
                frame.dispatchMouseUp(to, 0);
                if (i % 40 == 0) frame.dispatchMouseDown(to, kLButton | kDoubleClick);
                if (i % 40 == 20) frame.dispatchMouseDown(to, kLButton | kShift);
            }
            if (i % 25 == 0) {
                auto* shape = new COnOffButton(CRect(0, 0, 1, 1), nullptr, kGUILFOShape1 + i % 3,
                                               nullptr);
                shape->setValue(static_cast<float>(i / 25 % 9));
                editor->valueChanged(shape);
                shape->forget();
            }
            if (i % 10 == 7) press(*editor, kGUIPresetNext);
            if (i % 10 == 4) press(*editor, kGUIFlat);
            if (i % 10 == 9) press(*editor, kGUICopyToSecond);
            if (i % 10 == 3) editor->setParameter(kGUIPanel, static_cast<float>(i / 10 % 2));
            // A name is read whole: one bank's or the other's, never a mix of both.
            char name[kProgramNameSize] = {};
            const int n = i % kNumPrograms;
            plug->getProgramNameIndexed(0, n, name);
            const std::string number = " " + std::to_string(n);
            if (std::string(name) != "Alpha" + number && std::string(name) != "Bravo" + number)
                tornNames.fetch_add(1);
            uiRounds.fetch_add(1);
        }
        editor->idle();
        editor->close();
    });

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
    EXPECT_TRUE(finite.load()) << "a sample that is not finite left the effect";
    EXPECT_GE(uiRounds.load(), kUiRounds) << "the editor's thread hardly ran";
    EXPECT_EQ(tornNames.load(), 0) << "a program name was read half replaced";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ThreadStressEditor, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ProductLayout" : "StressLayout";
                         });

#endif

}  // namespace
