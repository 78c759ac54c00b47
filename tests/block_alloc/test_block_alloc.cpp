// The block process allocates nothing: this program replaces operator new and the C allocation
// functions with counting ones (hence a program of its own) and counts around process calls in
// every stereo mode, mono and stereo, with MIDI, the preset sequencer changing programs (in
// order and at random) and blocks longer than the scratch buffers.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/BlockHost.h"

extern "C" {
// glibc's own entry points. The replacements below forward to these because calling malloc from
// inside the replaced malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Gate for the counter, shared by the whole process. It has a constant initialiser, so it already
// reads false for allocations made before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

inline void noteAllocation() {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    noteAllocation();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
    noteAllocation();
    if (void* p = __libc_memalign(alignment, size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    noteAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    noteAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateAligned(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateAligned(size, std::size_t(a));
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

namespace {

// Counts the allocations of what runs inside.
template <typename F>
long allocationsDuring(F&& f) {
    allocations.store(0);
    counting.store(true);
    f();
    counting.store(false);
    return allocations.load();
}

}  // namespace

TEST(BlockAllocations, CountingSeesAnAllocation) {
    EXPECT_GE(allocationsDuring([] { delete new int(3); }), 1);
    EXPECT_GE(allocationsDuring([] { std::free(std::malloc(16)); }), 1);
}

TEST(BlockAllocations, NoneInAnyStereoModeWithMidiAndTheSequencer) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    for (int p = 0; p < 4; ++p) {
        const char name[2] = {char('A' + p), 0};
        plug->setProgramNameIndexed(name, p);
        ProgramRecord& program = *plug->getProgramRecord(p);
        program.setValue(kMode, float(p) / 9.0f);
        program.setValue(kFiltType, float(p) / 8.0f);
        program.setValue(kStereoMode, float(p) / 3.0f);
    }
    setPlain(*plug, kSequenceRate, 6.0f);
    setPlain(*plug, kPresetSequence, 1.0f);
    for (int i = kMod11; i <= kMod49; ++i) plug->setParameter(i, 0.8f);
    // Fast free-running LFOs with random shapes: new curves on the audio thread at every cycle.
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const int stride = kSync2 - kSync1;
        setPlain(*plug, kSynchFree1 + stride * lfo, 1.0f);
        setPlain(*plug, kSynchFreeFreq1 + stride * lfo, 20.0f);
    }
    // LFO 3 plays the programs' own curves: 34 segments each, one text per program.
    for (int p = 0; p < 4; ++p) {
        std::string text;
        for (int i = 0; i < BezierCurve::kMaxSegments * 8; ++i)
            text += (i ? ",0." : "0.") + std::to_string(100000 + 1000 * p + i);
        ASSERT_TRUE(plug->getProgramExtras(p)->setCurveText(2, text));
    }
    for (int p = 0; p < 4; ++p) {
        plug->getProgramExtras(p)->setSavedValue(kGUILFOShape1 - kGUISavedParams,
                                                 6.0f);  // "C Random"
        plug->getProgramExtras(p)->setSavedValue(kGUILFOShape2 - kGUISavedParams,
                                                 7.0f);  // "C Rnd S"
    }

    const int frames = 20000;  // longer than the scratch buffers: pieces
    ASSERT_LT(plug->getScratchCapacity(), frames);
    std::vector<float> l(frames, 0.25f), r(frames, -0.25f), side(frames, 0.1f);
    VstMidiEvent note;
    note.midiData[0] = 0x90;
    note.midiData[1] = 67;
    note.midiData[2] = 99;
    VstEvents events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);

    plug->takeCurveChanged();
    for (bool random : {false, true}) {
        setPlain(*plug, kSequenceRandom, random ? 1.0f : 0.0f);
        for (int mode = 0; mode < 4; ++mode)
            for (bool mono : {false, true})
                for (int block : {64, 441, 4096, frames}) {
                    setPlain(*plug, kStereoMode, float(mode));
                    float* in[4] = {l.data(), mono ? side.data() : r.data(), side.data(),
                                    side.data()};
                    float* out[2] = {l.data(), mono ? nullptr : r.data()};
                    const int start = plug->getProgram();
                    int changes = 0;
                    const long count = allocationsDuring([&] {
                        for (int b = 0; b < 12; ++b) {
                            plug->processEvents(&events);
                            const int before = plug->getProgram();
                            plug->processBlock(in, out, block);
                            changes += plug->getProgram() != before;
                            host.advance(block);
                        }
                    });
                    EXPECT_EQ(count, 0) << "mode " << mode << (mono ? " mono" : " stereo")
                                        << " block " << block;
                    if (!random && block >= 4096) {
                        EXPECT_GT(changes, 0) << "the sequencer stepped from " << start;
                    }
                    plug->onTimer();  // off the audio thread: the posted automation
                }
    }
    EXPECT_TRUE(plug->takeCurveChanged()) << "the random shapes drew new curves";
}

TEST(BlockAllocations, NoneInDoublePrecision) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    setPlain(*plug, kStereoMode, 3.0f);
    std::vector<double> l(4096, 0.1), r(4096, 0.2);
    double* in[4] = {l.data(), r.data(), nullptr, nullptr};
    double* out[2] = {l.data(), r.data()};
    EXPECT_EQ(allocationsDuring([&] {
                  for (int b = 0; b < 8; ++b) plug->processBlockDouble(in, out, 4096);
              }),
              0);
}
