// The audio thread that the editor's window runs beside it keeps the rules the validator checks
// of a render call: each of its blocks, counted by the validator's own counters, allocates,
// frees, locks, waits, maps, blocks and reads or writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/ParameterIds.h"
#include "host/Host.h"
#include "host/SilentAudio.h"
#include "host/validate/RealTime.h"
#include "support/TemporaryConfigHome.h"

namespace {

class CountingWatch final : public host::BlockWatch {
public:
    void beforeBlock() override { rtcheck::beginScope(); }
    void afterBlock() override {
        counts += rtcheck::endScope();
        ++watched;
    }
    rtcheck::Counts counts;  // read after the thread has ended
    int64_t watched = 0;
};

TEST(EditorAudio, TheWindowsAudioThreadRendersInRealTimeBlocks) {
    TemporaryConfigHome home("editor-audio");
    ASSERT_TRUE(home.ok());
    host::Module module(QUAVORINE_MODULE_PATH);
    for (const AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        host::Instance instance(module, stem, 48000.0);
        CountingWatch watch;
        {
            host::SilentAudio audio(instance);
            // The first blocks of a new instance are counted like every other.
            audio.start(&watch);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (audio.blocks() < 40 && std::chrono::steady_clock::now() < end) {
                // The host's UI thread goes on meanwhile: automation and the module's timers.
                instance.setParameter(kFreq, 0.25 + 0.01 * static_cast<double>(audio.blocks() % 8));
                module.pumpMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            audio.stop();
            EXPECT_FALSE(audio.running());
            EXPECT_EQ(watch.watched, audio.blocks());
            // Stopped, it renders on the calling thread only when asked.
            const int64_t blocks = audio.blocks();
            audio.render(3);
            EXPECT_EQ(audio.blocks(), blocks + 3);
        }
        EXPECT_GE(watch.watched, 40);
        EXPECT_EQ(watch.counts.allocations, 0u);
        EXPECT_EQ(watch.counts.frees, 0u);
        // What this build cannot count is not checked (the validator skips it too).
        const struct {
            const char* what;
            bool counted;
            uint64_t seen;
        } kinds[] = {{"locks", rtcheck::locksCounted(), watch.counts.locks},
                     {"waits", rtcheck::waitsCounted(), watch.counts.waits},
                     {"mappings", rtcheck::mappingsCounted(), watch.counts.mappings},
                     {"voluntary switches", rtcheck::switchesCounted(), watch.counts.switches},
                     {"read or write calls", rtcheck::ioCallsCounted(), watch.counts.ioCalls}};
        for (const auto& k : kinds)
            EXPECT_TRUE(!k.counted || k.seen == 0) << k.seen << " " << k.what;
        // The transport the instance had comes back.
        EXPECT_TRUE(instance.transport().playing);
    }
}

}  // namespace
