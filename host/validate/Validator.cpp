#include "host/validate/Validator.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/ParameterIds.h"
#include "dsp/Lfo.h"
#include "platform/vst/AudioEffectX.h"
#include "host/EditorView.h"
#include "host/Host.h"
#include "host/validate/Instance.h"
#include "host/validate/RealTime.h"
#include "host/validate/Runner.h"
#include "platform/vstgui/VSTGUIBase.h"

namespace validate {

namespace {

constexpr int kLargeBlock = 16385;  // more than any block announced, and than the effect's pieces
// Fifteen minutes for a whole group; after that runGroup kills the child and adds a failed check.
constexpr int kGroupTimeoutSeconds = 900;

std::string num(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
std::string num(long long value) { return std::to_string(value); }

const char* stemName(AAX_EStemFormat stem) {
    return stem == AAX_eStemFormat_Mono ? "mono" : "stereo";
}

enum class Signal { Noise, Silence, Square, Impulse };
constexpr Signal kSignals[] = {Signal::Noise, Signal::Silence, Signal::Square, Signal::Impulse};
const char* signalName(Signal s) {
    switch (s) {
        case Signal::Noise: return "noise";
        case Signal::Silence: return "silence";
        case Signal::Square: return "full-scale square";
        case Signal::Impulse: return "impulse";
    }
    return "?";
}

// Fills n samples starting at song position pos.
void fill(float* buffer, int n, Signal signal, long long pos, float rate, std::mt19937_64& rng) {
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const long long half = std::max<long long>(1, static_cast<long long>(rate / 441.0f / 2.0f));
    for (int k = 0; k < n; ++k) {
        const long long t = pos + k;
        switch (signal) {
            case Signal::Noise: buffer[k] = noise(rng); break;
            case Signal::Silence: buffer[k] = 0.0f; break;
            case Signal::Square: buffer[k] = (t / half) % 2 == 0 ? 1.0f : -1.0f; break;
            case Signal::Impulse: buffer[k] = t == 0 ? 1.0f : 0.0f; break;
        }
    }
}

// The first non-finite or subnormal output sample, as text; empty when all are clean.
std::string scan(Instance& instance, int frames) {
    for (int c = 0; c < instance.channels(); ++c) {
        const float* out = instance.outputBuffer(c);
        for (int k = 0; k < frames; ++k) {
            const int kind = std::fpclassify(out[k]);
            if (kind == FP_NAN)
                return "NaN in channel " + num(static_cast<long long>(c)) + " at sample " +
                       num(static_cast<long long>(k));
            if (kind == FP_INFINITE)
                return "Inf in channel " + num(static_cast<long long>(c)) + " at sample " +
                       num(static_cast<long long>(k));
            if (kind == FP_SUBNORMAL)
                return "subnormal in channel " + num(static_cast<long long>(c)) + " at sample " +
                       num(static_cast<long long>(k));
        }
    }
    return {};
}

void fillInputs(Instance& instance, int frames, Signal signal, long long pos, bool sideChain,
                std::mt19937_64& rng) {
    for (int c = 0; c < instance.channels(); ++c)
        fill(instance.inputBuffer(c), frames, signal, pos, instance.sampleRate(), rng);
    if (sideChain)
        fill(instance.sideChainBuffer(), frames, Signal::Noise, pos, instance.sampleRate(), rng);
}

// The audio thread of a race check: renders noise in blocks of 256 frames and scans each
// output until stopped, while the check's host side works on the same instance.
class RenderThread {
public:
    RenderThread(Instance& instance, uint64_t seed)
        : thread_([this, &instance, seed] {
              std::mt19937_64 own(seed);
              for (long long pos = 0; !stop_.load(); pos += 256) {
                  fillInputs(instance, 256, Signal::Noise, pos, true, own);
                  instance.renderPrepared(256, true);
                  if (problem_.empty()) problem_ = scan(instance, 256);
                  blocks_.fetch_add(1);
              }
          }) {}
    ~RenderThread() { stop(); }
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Stops and joins the thread; afterwards problem() may be read.
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    const std::string& problem() const { return problem_; }
    long long blocks() const { return blocks_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::string problem_;
    std::atomic<long long> blocks_{0};
    std::thread thread_;  // last: it starts once the members it uses are made
};

// Pumps the module's timers on this thread until done() or about a second has passed.
bool pumpUntil(host::Module& module, const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        module.pumpMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A random parameter of a program (not the bypass) to a random value.
// One value in five is an end of the range.
void automateOne(Instance& instance, std::mt19937_64& rng) {
    std::uniform_int_distribution<int> which(kBypass + 1, kNumProgramParams - 1);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(rng);
    instance.setParameter(which(rng), k == 0 ? 0.0 : k == 1 ? 1.0 : value(rng));
}

// Every parameter of the programs but the bypass at a random value.
void randomizeAll(Instance& instance, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (int k = kBypass + 1; k < kNumProgramParams; ++k) instance.setParameter(k, value(rng));
}

struct Context {
    host::Module& module;
    Plan plan;
    uint64_t seed = 1;
};

using Body = std::function<void(Reporter&, Context&)>;

// ---------------------------------------------------------------------------- groups

// The module's description: one effect with a name, an identifier, a maker and its
// effect-parameters create procedure.
void effectDescribed(Reporter& r, Context& x) {
    const AAX_CollectionRecord& d = x.module.description();
    r.check("one effect described", d.effects.size() == 1,
            num(static_cast<long long>(d.effects.size())) + " effects");
    const AAX_EffectRecord& e = x.module.effect();
    r.check("the effect has a name, an identifier and a maker",
            !e.names.empty() && !e.names[0].empty() && !e.identifier.empty() &&
                    !d.manufacturerName.empty());
    r.check("the effect-parameters create procedure is declared",
            e.createProc(AAX_eProcPtrID_Create_EffectParameters) != nullptr);
}

// The component of one stem: found by its input stem alone, so that a component the host would
// pass over is described, with its process procedure, stems, render-context fields, side-chain
// and native identifier.
void componentDescribed(Reporter& r, const AAX_EffectRecord& e, AAX_EStemFormat stem) {
    const AAX_ComponentRecord* c = nullptr;
    for (const AAX_ComponentRecord& candidate : e.components)
        if (c == nullptr && candidate.properties &&
            candidate.properties->find(AAX_eProperty_InputStemFormat) == stem)
            c = &candidate;
    std::string problem;
    if (c == nullptr)
        problem = "missing";
    else {
        if (!c->processProc) problem = "no process procedure";
        const auto out = c->properties->find(AAX_eProperty_OutputStemFormat);
        if (!out || *out != stem) problem = "output stem differs from input stem";
        for (AAX_EFieldKind kind :
             {AAX_eFieldKind_AudioIn, AAX_eFieldKind_AudioOut, AAX_eFieldKind_BufferLength,
              AAX_eFieldKind_PrivateData, AAX_eFieldKind_SideChainIn})
            if (std::none_of(c->fields.begin(), c->fields.end(),
                             [kind](const AAX_FieldRecord& f) { return f.kind == kind; }))
                problem = "a render-context field is missing (kind " +
                          num(static_cast<long long>(kind)) + ")";
        const auto side = c->properties->find(AAX_eProperty_SupportsSideChainInput);
        if (!side || *side != 1) problem = "side-chain input not declared";
        if (!c->properties->find(AAX_eProperty_PlugInID_Native))
            problem = "no native plug-in identifier";
    }
    r.check(std::string(stemName(stem)) + " component described", problem.empty(), problem);
}

// An instance's parameters as the description promises them: names, steps, defaults, indexes,
// display texts, the master bypass among them, an unknown one refused, and the effect's chunk.
void parametersDescribed(Reporter& r, Context& x) {
    Instance instance(x.module, AAX_eStemFormat_Stereo, 48000.0f, 512);
    r.check("an instance initialises", instance.ok(), instance.error());
    if (!instance.ok()) return;
    AAX_IEffectParameters* p = instance.parameters();
    std::string problem;
    for (int i = 0; i < instance.numParameters() && problem.empty(); ++i) {
        const char* id = instance.ids()[static_cast<std::size_t>(i)].c_str();
        AAX_CString name, text;
        int32_t steps = 0;
        double def = -1;
        int32_t back = -1;
        if (p->GetParameterName(id, &name) != AAX_SUCCESS || name.Length() == 0)
            problem = "no name";
        else if (p->GetParameterNumberOfSteps(id, &steps) != AAX_SUCCESS || steps < 2)
            problem = "fewer than 2 steps";
        else if (p->GetParameterDefaultNormalizedValue(id, &def) != AAX_SUCCESS ||
                 !(def >= 0.0 && def <= 1.0))
            problem = "default outside 0..1";
        else if (p->GetParameterIndex(id, &back) != AAX_SUCCESS || back != i)
            problem = "index lookup differs";
        else
            for (double v : {0.0, 0.25, 0.5, 1.0})
                if (p->GetParameterStringFromValue(id, v, AAX_DEFAULT_STRING_LENGTH, &text) !=
                            AAX_SUCCESS ||
                    text.Length() == 0)
                    problem = "no display text at " + num(v);
        if (!problem.empty())
            problem = "parameter " + num(static_cast<long long>(i)) + ": " + problem;
    }
    r.check("every parameter has a name, steps, a default, an index and display texts",
            problem.empty(),
            problem.empty() ? num(static_cast<long long>(instance.numParameters())) + " parameters"
                            : problem);
    r.check("the master bypass is a parameter",
            !instance.bypassID().empty() && std::find(instance.ids().begin(), instance.ids().end(),
                                                      instance.bypassID()) != instance.ids().end());
    r.check("an unknown parameter is refused",
            p->UpdateParameterNormalizedValue("\x7f??", 0.5, AAX_eUpdateSource_Parameter) !=
                    AAX_SUCCESS);
    r.check("the effect's chunk is listed", instance.effectChunkID() != 0);
}

void description(Reporter& r, Context& x) {
    effectDescribed(r, x);
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo})
        componentDescribed(r, x.module.effect(), stem);
    parametersDescribed(r, x);
}

// One block of noise through a fresh instance; the problem found, or empty.
std::string exercise(Instance& i, std::mt19937_64& rng) {
    fillInputs(i, 256, Signal::Noise, 0, true, rng);
    i.renderPrepared(256, true);
    return scan(i, 256);
}

// n instances, each created, exercised and destroyed before the next.
void instancesInARow(Reporter& r, Context& x, int n, std::mt19937_64& rng) {
    std::string problem;
    for (int k = 0; k < n && problem.empty(); ++k) {
        Instance i(x.module, k % 2 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo, 48000.0f, 256);
        if (!i.ok())
            problem = "instance " + num(static_cast<long long>(k)) + ": " + i.error();
        else
            problem = exercise(i, rng);
    }
    r.check(num(static_cast<long long>(n)) + " instances created and destroyed in a row",
            problem.empty(), problem);
}

// n instances alive at once: every second one goes, new ones come between the others, then all
// go in random order, the others exercised at each step.
void instancesInterleaved(Reporter& r, Context& x, int n, std::mt19937_64& rng) {
    std::string problem;
    std::vector<std::unique_ptr<Instance>> live;
    auto make = [&](int k) {
        live.push_back(std::make_unique<Instance>(
                x.module, k % 2 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo,
                k % 3 ? 48000.0f : 44100.0f, 256));
        if (!live.back()->ok() && problem.empty())
            problem = "instance " + num(static_cast<long long>(k)) + ": " + live.back()->error();
    };
    for (int k = 0; k < n; ++k) make(k);
    for (auto& i : live)
        if (problem.empty() && i->ok()) problem = exercise(*i, rng);
    for (std::size_t k = live.size(); k-- > 0;)
        if (k % 2) live.erase(live.begin() + static_cast<long>(k));
    for (int k = 0; k < n / 2; ++k) make(n + k);
    for (auto& i : live)
        if (problem.empty() && i->ok()) problem = exercise(*i, rng);
    std::shuffle(live.begin(), live.end(), rng);
    while (!live.empty()) {
        live.pop_back();
        if (!live.empty() && problem.empty() && live.front()->ok())
            problem = exercise(*live.front(), rng);
    }
    r.check(num(static_cast<long long>(n)) + " instances interleaved", problem.empty(), problem);
}

// Each of two threads makes and destroys instances one after another while the other renders.
void instancesOnTwoThreads(Reporter& r, Context& x) {
    std::atomic<int> ready{0};
    std::string problems[2];
    const int rounds = std::max(1, x.plan.instances / 5);
    auto work = [&](int t) {
        std::mt19937_64 own(x.seed + static_cast<uint64_t>(t) + 1);
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int round = 0; round < rounds && problems[t].empty(); ++round) {
            Instance i(x.module, (t + round) % 2 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo,
                       48000.0f, 512);
            if (!i.ok()) {
                problems[t] = i.error();
                return;
            }
            const long long total = static_cast<long long>(x.plan.threadSeconds * 48000.0 / rounds);
            for (long long pos = 0; pos < total && problems[t].empty(); pos += 512) {
                automateOne(i, own);
                fillInputs(i, 512, Signal::Noise, pos, true, own);
                i.renderPrepared(512, true);
                problems[t] = scan(i, 512);
                x.module.pumpMessages();
                if ((pos / 512) % 16 == 0) {
                    std::vector<unsigned char> chunk;
                    if (!i.getChunk(chunk))
                        problems[t] = "chunk not read";
                    else if (i.setChunk(chunk) != AAX_SUCCESS)
                        problems[t] = "own chunk refused";
                }
            }
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    const std::string problem = !problems[0].empty() ? problems[0] : problems[1];
    r.check("two instances on two threads at once", problem.empty(), problem);
}

void instances(Reporter& r, Context& x) {
    const int n = x.plan.instances;
    std::mt19937_64 rng(x.seed);
    instancesInARow(r, x, n, rng);
    instancesInterleaved(r, x, n, rng);
    instancesOnTwoThreads(r, x);
    r.check("the instance timer stopped with the last instance",
            x.module.millisecondsUntilNextTimer() == -1);
    r.check("nothing of the module alive afterwards",
            x.module.releaseAndCanUnload() == AAX_SUCCESS);
}

// The editor as a strict host opens it: three times in a row, each time clicked into while the
// audio thread renders the same instance, and closed again before the next. The audio thread
// counts what its render calls do meanwhile: the editor's traffic must not make them allocate
// or lock.
// A check of a counter the build or machine has: passed or failed; one it lacks: skipped, never
// passed without counting anything.
void countedCheck(Reporter& r, bool counted, const std::string& name, uint64_t seen,
                  const std::string& what, const std::string& activity) {
    if (!counted) {
        r.skip(name, what + " cannot be counted in this build or on this machine");
        return;
    }
    r.check(name, seen == 0,
            seen == 0 ? activity
                      : num(static_cast<long long>(seen)) + " " + what + " in " + activity);
}

void editor(Reporter& r, Context& x) {
    {
        Instance i(x.module, AAX_eStemFormat_Stereo, 48000.0f, 256);
        if (!i.ok()) {
            r.check("editor instance", false, i.error());
            return;
        }
        // Where a person clicks: the modulation tabs, the top panel's button, a knob, a value
        // text and the curve editor (window coordinates with the top panel hidden).
        const int32_t clicks[][2] = {{24, 182}, {622, 12}, {130, 180}, {117, 165}, {200, 420}};
        std::string problem, audioProblem;
        long long blocks = 0;
        rtcheck::Counts counts;
        for (int round = 0; round < 3 && problem.empty(); ++round) {
            std::atomic<bool> stop{false};
            std::thread audio([&, round] {
                std::mt19937_64 own(x.seed + static_cast<uint64_t>(round));
                for (long long pos = 0; !stop.load(); pos += 256) {
                    fillInputs(i, 256, Signal::Noise, pos, true, own);
                    rtcheck::beginScope();
                    i.renderPrepared(256, true);
                    counts += rtcheck::endScope();
                    if (audioProblem.empty()) audioProblem = scan(i, 256);
                    ++blocks;
                }
            });
            try {
                host::EditorView view(x.module, i.hostInstance());
                for (const auto& c : clicks) {
                    view.click(c[0], c[1], kLButton);
                    view.drag(c[0], c[1], c[0] + 5, c[1] - 20, kLButton);
                    view.wheel(c[0], c[1], 1, 0);
                }
                view.settle(40);
                if (view.container().pixels().empty()) problem = "the editor painted nothing";
                if (view.height() != 575 && view.height() != 675)
                    problem = "the editor is " + num(static_cast<long long>(view.height())) +
                              " pixels high";
            } catch (const host::HostError& e) {
                problem = e.what();
            }
            stop.store(true);
            audio.join();
            if (problem.empty()) problem = audioProblem;
        }
        r.check("the editor opened, clicked and closed three times while rendering",
                problem.empty(), problem);
        r.check("the audio thread rendered meanwhile", blocks > 0);
        const std::string during =
                " while the editor was open (" + num(static_cast<long long>(blocks)) + " blocks)";
        if (rtcheck::allocatorCounted())
            r.check("no heap allocation inside render" + during,
                    counts.allocations == 0 && counts.frees == 0,
                    num(static_cast<long long>(counts.allocations)) + " allocations, " +
                            num(static_cast<long long>(counts.frees)) + " frees");
        else
            r.skip("no heap allocation inside render while the editor was open",
                   "the allocator is not counted in this build");
        if (rtcheck::locksCounted())
            r.check("no lock inside render" + during, counts.locks == 0,
                    num(static_cast<long long>(counts.locks)) + " locks");
        else
            r.skip("no lock inside render while the editor was open",
                   "mutex locks cannot be counted in this build");
        const std::string activity = num(static_cast<long long>(blocks)) + " blocks";
        countedCheck(r, rtcheck::waitsCounted(),
                     "no rwlock, timed lock, condition variable, semaphore or sleep inside render "
                     "while the editor was open",
                     counts.waits, "waits", activity);
        countedCheck(r, rtcheck::switchesCounted(),
                     "the render thread never blocks inside render while the editor was open",
                     counts.switches, "voluntary context switches", activity);
    }
    r.check("nothing of the module alive after the editor and its instance",
            x.module.releaseAndCanUnload() == AAX_SUCCESS);
}

void processing(Reporter& r, Context& x, AAX_EStemFormat stem) {
    std::mt19937_64 rng(x.seed);
    const int largest = *std::max_element(x.plan.blockSizes.begin(), x.plan.blockSizes.end());
    for (int rate : x.plan.sampleRates) {
        Instance instance(x.module, stem, static_cast<float>(rate), largest);
        const std::string what =
                std::string(stemName(stem)) + " at " + num(static_cast<long long>(rate)) + " Hz";
        if (!instance.ok()) {
            r.check(what + " initialises", false, instance.error());
            continue;
        }
        for (int pass = 0; pass < 3; ++pass) {
            // Without and with the side-chain at the program's settings, then with the side-chain at
            // random settings that change with each block size.
            const bool sideChain = pass > 0;
            const bool random = pass == 2;
            std::string problem;
            long long calls = 0;
            for (int block : x.plan.blockSizes) {
                if (random) randomizeAll(instance, rng);
                for (Signal signal : kSignals) {
                    const long long total = std::max<long long>(
                            2LL * block, static_cast<long long>(rate * x.plan.secondsPerRun));
                    for (long long pos = 0; pos < total && problem.empty(); pos += block) {
                        fillInputs(instance, block, signal, pos, sideChain, rng);
                        instance.renderPrepared(block, sideChain);
                        ++calls;
                        const std::string found = scan(instance, block);
                        if (!found.empty())
                            problem = std::string(signalName(signal)) + ", block " +
                                      num(static_cast<long long>(block)) + ", " + "position " +
                                      num(pos) + ": " + found;
                    }
                    x.module.pumpMessages();
                }
            }
            r.check(what + (sideChain ? " with" : " without") + " side-chain" +
                            (random ? " at random settings" : "") + ": no NaN, Inf or subnormal",
                    problem.empty(), problem.empty() ? num(calls) + " blocks" : problem);
        }
    }
}

// The counters themselves: each kind of call made once on purpose inside a counted scope must be
// seen, or a clean render below would prove nothing.
void countersSeeEveryKind(Reporter& r) {
    // Through opaque pointers, so that the compiler keeps every call.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void (*volatile release)(void*) = std::free;
    void* (*volatile allocateNew)(std::size_t) = ::operator new;
    void (*volatile releaseNew)(void*) = ::operator delete;
    int (*volatile lock)(pthread_mutex_t*) = pthread_mutex_lock;
    int (*volatile readLock)(pthread_rwlock_t*) = pthread_rwlock_rdlock;
    void* (*volatile map)(void*, std::size_t, int, int, int, off_t) = ::mmap;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;
    const int devZero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    char byte = 0;
    rtcheck::beginScope();
    release(allocate(24));
    releaseNew(allocateNew(24));
    lock(&mutex);
    pthread_mutex_unlock(&mutex);
    readLock(&rwlock);
    pthread_rwlock_unlock(&rwlock);
    void* page = map(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool read = ::read(devZero, &byte, 1) == 1;
    // A sleep blocks the thread: a voluntary context switch.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const rtcheck::Counts seen = rtcheck::endScope();
    if (page != MAP_FAILED) ::munmap(page, 4096);
    if (devZero >= 0) ::close(devZero);
    r.check("the counters see allocations, locks, waits, mappings, blocking and system calls",
            seen.allocations >= 2 && seen.frees >= 2 &&
                    (seen.locks >= 1 || !rtcheck::locksCounted()) &&
                    (seen.waits >= 2 || !rtcheck::waitsCounted()) &&
                    (seen.mappings >= 1 || !rtcheck::mappingsCounted()) &&
                    (seen.switches >= 1 || !rtcheck::switchesCounted()) &&
                    ((read && seen.ioCalls >= 1) || !rtcheck::ioCallsCounted()),
            num(static_cast<long long>(seen.waits)) + " waits, " +
                    num(static_cast<long long>(seen.mappings)) + " mappings, " +
                    num(static_cast<long long>(seen.switches)) + " switches, " +
                    num(static_cast<long long>(seen.ioCalls)) + " read and write calls");
}

// The sequencer steps through the named programs from the first: names eight when the bank left
// them empty ("-").
void nameSequencerSteps(AudioEffectX* fx) {
    if (!fx) return;
    for (int p = 0; p < 8; ++p) {
        char name[64] = {};
        fx->getProgramNameIndexed(0, p, name);
        if (std::strcmp(name, "-") != 0) continue;
        fx->setProgram(p);
        fx->setProgramName(("Step " + num(static_cast<long long>(p + 1))).c_str());
    }
    fx->setProgram(0);
}

// What the real-time renders of one stem did and found.
struct RealTimeRun {
    rtcheck::Counts counts;
    long long calls = 0, packets = 0, programChanges = 0, shapes = 0;
    std::string problem;
};

// One instance rendered for half the plan's real-time seconds in blocks of `block`, under
// automation, MIDI notes and bends, LFO shape picks and the preset sequencer, each render call
// counted.
void renderUnderLoad(Context& x, Instance& i, float rate, int block, std::mt19937_64& rng,
                     RealTimeRun& run) {
    AudioEffectX* fx = i.effect();
    nameSequencerSteps(fx);
    i.setParameter(kMIDIEnable, 1.0);
    i.setParameter(kPresetSequence, 1.0);
    i.setParameter(kSequenceRate, 1.0);  // a step every beat
    i.transport().playing = true;
    i.transport().tempo = 240.0;
    int program = fx ? fx->getProgram() : 0;
    int heldNote = -1;
    const long long total = static_cast<long long>(x.plan.realTimeSeconds * rate / 2.0);
    std::uniform_int_distribution<int> note(36, 84), offset(0, block - 1), bend(0, 16383),
            shape(0, kLfoShapeRandomFlat);  // the random shapes are the last
    const long long automateEvery = std::max(1, 32 * 32 / block);
    for (long long pos = 0; pos < total; pos += block, ++run.calls) {
        if (run.calls % automateEvery == 0) automateOne(i, rng);  // every 32 samples or so
        if (run.calls % 16 == 0) {
            if (heldNote >= 0)
                i.midi().add(static_cast<uint32_t>(offset(rng)), 0x80,
                             static_cast<unsigned char>(heldNote), 0);
            heldNote = note(rng);
            i.midi().add(static_cast<uint32_t>(offset(rng)), 0x90,
                         static_cast<unsigned char>(heldNote), 100);
            run.packets += 2;
        }
        if (run.calls % 4 == 1) {
            const int b = bend(rng);
            i.midi().add(static_cast<uint32_t>(offset(rng)), 0xE0,
                         static_cast<unsigned char>(b & 0x7F), static_cast<unsigned char>(b >> 7));
            ++run.packets;
        }
        // The LFO shapes, the random ones among them, picked as the editor does.
        if (fx && run.calls % 64 == 0) {
            for (int lfo = 0; lfo < 3; ++lfo)
                fx->setParameter(kGUILFOShape1 + lfo, static_cast<float>(shape(rng)));
            ++run.shapes;
        }
        fillInputs(i, block, Signal::Noise, pos, true, rng);
        rtcheck::beginScope();
        i.renderPrepared(block, true);
        run.counts += rtcheck::endScope();
        if (run.problem.empty()) run.problem = scan(i, block);
        if (fx && fx->getProgram() != program) {
            program = fx->getProgram();
            ++run.programChanges;
        }
        if (run.calls % 64 == 0) x.module.pumpMessages();
    }
}

// The counted calls of one stem's renders reported, one check per kind.
void reportRealTime(Reporter& r, const RealTimeRun& run, const std::string& s) {
    const std::string activity = num(run.calls) +
                                 " render calls at 48 and 96 kHz in blocks of 32 "
                                 "and 509, " +
                                 num(run.packets) + " MIDI packets, " + num(run.shapes) +
                                 " LFO shape picks, " + num(run.programChanges) +
                                 " program changes by the sequencer";
    r.check("no heap allocation inside render, " + s,
            run.counts.allocations == 0 && run.counts.frees == 0,
            run.counts.allocations == 0 && run.counts.frees == 0
                    ? activity
                    : num(static_cast<long long>(run.counts.allocations)) + " allocations, " +
                              num(static_cast<long long>(run.counts.frees)) + " frees in " +
                              activity);
    countedCheck(r, rtcheck::locksCounted(), "no lock inside render, " + s, run.counts.locks,
                 "mutex locks", activity);
    countedCheck(r, rtcheck::waitsCounted(),
                 "no rwlock, timed lock, condition variable, semaphore or sleep inside render, " +
                         s,
                 run.counts.waits, "waits", activity);
    countedCheck(r, rtcheck::mappingsCounted(), "no memory mapping inside render, " + s,
                 run.counts.mappings, "mmap, munmap or mremap calls", activity);
    countedCheck(r, rtcheck::switchesCounted(),
                 "the render thread never blocks inside render, " + s, run.counts.switches,
                 "voluntary context switches", activity);
    countedCheck(r, rtcheck::ioCallsCounted(), "no read or write system call inside render, " + s,
                 run.counts.ioCalls, "read or write system calls", activity);
    r.check("the sequencer stepped while rendering, " + s, run.programChanges > 0, activity);
    r.check("clean output under automation, MIDI, LFO shapes and the sequencer, " + s,
            run.problem.empty(), run.problem);
}

void realTime(Reporter& r, Context& x) {
    r.check("the allocator is interposed", rtcheck::allocatorCounted());
    if (rtcheck::locksCounted())
        r.check("mutex locks are interposed", true);
    else
        r.skip("mutex locks are interposed", "not counted in a sanitizer build");
    countersSeeEveryKind(r);
    std::mt19937_64 rng(x.seed);
    // Two sample rates and two block sizes, each played for half the time.
    const std::pair<float, int> runs[] = {
            {48000.0f, 32}, {48000.0f, 509}, {96000.0f, 32}, {96000.0f, 509}};
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        RealTimeRun run;
        bool made = true;
        for (const auto& [rate, block] : runs) {
            Instance i(x.module, stem, rate, block);
            if (!i.ok()) {
                r.check(std::string("real-time ") + stemName(stem) + " instance at " + num(rate) +
                                " Hz",
                        false, i.error());
                made = false;
                continue;
            }
            renderUnderLoad(x, i, rate, block, rng, run);
        }
        if (!made) continue;
        reportRealTime(r, run, stemName(stem));
    }
}

// A random value for a random parameter every 32 samples (a host splits its blocks at automation
// points), for the plan's automation time.
void randomAutomation(Reporter& r, Context& x, Instance& i, const std::string& s,
                      std::mt19937_64& rng) {
    std::string problem;
    const long long total = static_cast<long long>(x.plan.automationSeconds * 44100.0);
    for (long long pos = 0; pos < total && problem.empty(); pos += 512) {
        fillInputs(i, 512, Signal::Noise, pos, true, rng);
        // A host splits its blocks at automation points: a new random value every 32 samples.
        for (int k = 0; k < 512; k += 32) {
            automateOne(i, rng);
            i.renderPrepared(32, true);
            if (problem.empty()) problem = scan(i, 32);
            for (int c = 0; c < i.channels(); ++c)
                std::memmove(i.inputBuffer(c), i.inputBuffer(c) + 32, sizeof(float) * 480);
        }
        x.module.pumpMessages();
    }
    r.check("random values for random parameters every 32 samples, " + s, problem.empty(), problem);
}

// A program change every fourth block from the host, for the plan's automation time.
void programChangesBetweenBlocks(Reporter& r, Context& x, Instance& i, const std::string& s,
                                 std::mt19937_64& rng) {
    const long long total = static_cast<long long>(x.plan.automationSeconds * 44100.0);
    std::string problem;
    AudioEffectX* fx = i.effect();
    std::uniform_int_distribution<int> program(0, fx ? fx->getAeffect()->numPrograms - 1 : 0);
    long long changes = 0;
    for (long long pos = 0; pos < total && problem.empty() && fx; pos += 512) {
        if ((pos / 512) % 4 == 0) {
            fx->setProgram(program(rng));
            ++changes;
        }
        fillInputs(i, 512, Signal::Noise, pos, true, rng);
        i.renderPrepared(512, true);
        problem = scan(i, 512);
        x.module.pumpMessages();
    }
    r.check("program changes between blocks, " + s, fx && problem.empty(),
            !fx               ? "no program interface"
            : problem.empty() ? num(changes) + " changes"
                              : problem);
}

// Each parameter alone at both ends of its range, the others at the program's values.
void everyParameterAtBothEnds(Reporter& r, Context& x, AAX_EStemFormat stem, std::mt19937_64& rng) {
    const std::string s = stemName(stem);
    Instance i(x.module, stem, 48000.0f, 512);
    std::string problem;
    for (int k = kBypass + 1; k < kNumParams && problem.empty() && i.ok(); ++k) {
        const double original = i.getParameter(k);
        for (double end : {0.0, 1.0}) {
            i.setParameter(k, end);
            for (long long pos = 0; pos < 2048 && problem.empty(); pos += 512) {
                fillInputs(i, 512, (k + pos / 512) % 2 ? Signal::Noise : Signal::Impulse, pos, true,
                           rng);
                i.renderPrepared(512, true);
                problem = scan(i, 512);
            }
            if (!problem.empty()) {
                AAX_CString name;
                i.parameters()->GetParameterName(i.ids()[static_cast<std::size_t>(k)].c_str(),
                                                 &name);
                problem = name.StdString() + " at " + num(end) + ": " + problem;
            }
        }
        i.setParameter(k, original);
        x.module.pumpMessages();
    }
    r.check("every parameter alone at both ends of its range, " + s, i.ok() && problem.empty(),
            problem);
}

// The latency report, and the master bypass on (the input passes bit-exact, latency 0) and off
// again (processing and latency back).
void latencyAndMasterBypass(Reporter& r, Context& x, AAX_EStemFormat stem, std::mt19937_64& rng) {
    const std::string s = stemName(stem);
    Instance i(x.module, stem, 48000.0f, 512);
    if (!i.ok()) return;
    host::HostController& c = i.controller();
    const bool reported =
            pumpUntil(x.module, [&c] { return c.latencyReports() > 0 && c.latency() == 32; });
    r.check("latency reported as 32 samples, " + s, reported,
            "host holds " + num(static_cast<long long>(c.latency())) + " after " +
                    num(static_cast<long long>(c.latencyReports())) + " reports");
    for (long long pos = 0; pos < 4096; pos += 512) {
        fillInputs(i, 512, Signal::Noise, pos, false, rng);
        i.renderPrepared(512, false);
    }
    i.setParameter(i.numParameters() - 1, 1.0);  // the master bypass, added last
    std::string problem;
    for (Signal signal : kSignals)
        for (long long pos = 0; pos < 2048 && problem.empty(); pos += 512) {
            fillInputs(i, 512, signal, pos, true, rng);
            i.renderPrepared(512, true);
            for (int ch = 0; ch < i.channels() && problem.empty(); ++ch)
                if (std::memcmp(i.inputBuffer(ch), i.outputBuffer(ch), sizeof(float) * 512) != 0)
                    problem = std::string(signalName(signal)) +
                              ": output differs from input in channel " +
                              num(static_cast<long long>(ch));
        }
    r.check("master bypass on passes the input bit-exact, " + s, problem.empty(), problem);
    const bool zero = pumpUntil(x.module, [&c] { return c.latency() == 0; });
    r.check("latency reported as 0 while bypassed, " + s, zero,
            "host holds " + num(static_cast<long long>(c.latency())));
    i.setParameter(i.numParameters() - 1, 0.0);
    problem.clear();
    bool differs = false;
    for (long long pos = 0; pos < 4096 && problem.empty(); pos += 512) {
        fillInputs(i, 512, Signal::Noise, pos, true, rng);
        i.renderPrepared(512, true);
        problem = scan(i, 512);
        differs = differs ||
                  std::memcmp(i.inputBuffer(0), i.outputBuffer(0), sizeof(float) * 512) != 0;
    }
    const bool back = pumpUntil(x.module, [&c] { return c.latency() == 32; });
    r.check("master bypass off processes again, " + s, problem.empty() && differs, problem);
    r.check("latency reported as 32 after the bypass, " + s, back,
            "host holds " + num(static_cast<long long>(c.latency())));
}

void automation(Reporter& r, Context& x) {
    std::mt19937_64 rng(x.seed);
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        {
            const std::string s = stemName(stem);
            Instance i(x.module, stem, 44100.0f, 512);
            if (!i.ok()) {
                r.check(s + " instance", false, i.error());
                continue;
            }
            randomAutomation(r, x, i, s, rng);
            programChangesBetweenBlocks(r, x, i, s, rng);
        }
        everyParameterAtBothEnds(r, x, stem, rng);
        latencyAndMasterBypass(r, x, stem, rng);
    }
}

// Inputs a careless or hostile host may give: MIDI packets of odd lengths, times and bytes;
// transports with absurd tempos and positions; parameter values outside 0..1 or not finite.
// MIDI packets of random bytes, with lengths 0 and past 4 and times past the block and at its
// last sample.
void midiPacketsOfAnyShape(Reporter& r, Instance& i, const std::string& s, std::mt19937_64& rng,
                           std::uniform_int_distribution<int>& byte) {
    std::string problem;
    for (int block = 0; block < 200 && problem.empty(); ++block) {
        for (int k = 0; k < 8; ++k) {
            i.midi().add(
                    static_cast<uint32_t>(byte(rng) * 4), static_cast<unsigned char>(byte(rng)),
                    static_cast<unsigned char>(byte(rng)), static_cast<unsigned char>(byte(rng)));
        }
        // Lengths 0 and past 4, times past the block and at its last sample.
        i.midi().add(0, 0x90, 60, 100);
        i.midi().add(0xFFFFFFFFu, 0x90, 61, 100);
        i.midi().add(511, 0xE0, 0x7F, 0x7F);
        fillInputs(i, 512, Signal::Noise, block * 512LL, true, rng);
        i.renderPrepared(512, true);
        problem = scan(i, 512);
    }
    r.check("MIDI packets of any bytes, lengths and times, " + s, problem.empty(), problem);
}

// Absurd tempos and song positions, playing and stopped, with the synced LFOs, delay and the
// sequencer reading them.
void absurdTransport(Reporter& r, Instance& i, const std::string& s, std::mt19937_64& rng) {
    std::string problem;
    const double tempos[] = {0.0, -120.0, 1e-9, 1e9, std::nan(""), INFINITY, 120.0};
    const double positions[] = {0.0, -1e12, 1e15, 3.5e9};
    for (double tempo : tempos)
        for (double ticks : positions)
            for (bool playing : {true, false}) {
                if (!problem.empty()) break;
                i.transport().tempo = tempo;
                i.transport().ticks = ticks;
                i.transport().playing = playing;
                // Synced LFOs, delay and the sequencer read the transport.
                i.setParameter(kPresetSequence, 1.0);
                for (int k = kBypass + 1; k < kNumProgramParams; ++k)
                    if (k % 7 == 0) i.setParameter(k, 1.0);
                for (int b = 0; b < 8 && problem.empty(); ++b) {
                    fillInputs(i, 512, Signal::Square, b * 512LL, true, rng);
                    i.renderPrepared(512, true);
                    problem = scan(i, 512);
                    if (!problem.empty())
                        problem = "tempo " + num(tempo) + ", tick " + num(ticks) + ": " + problem;
                }
            }
    i.transport().tempo = 120.0;
    i.transport().ticks = 0.0;
    r.check("transport with absurd tempos and positions, " + s, problem.empty(), problem);
}

// Not-a-number, infinite and subnormal input samples: nothing of them comes out, and the effect
// sounds again once the input is clean.
void badInputSamples(Reporter& r, Context& x, AAX_EStemFormat stem, const std::string& s,
                     std::mt19937_64& rng) {
    Instance fresh(x.module, stem, 48000.0f, 512);
    std::string bad;
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY, 1e-40f, -3e-42f, FLT_MAX, -FLT_MAX};
    for (int b = 0; b < 16 && bad.empty(); ++b) {
        fillInputs(fresh, 512, Signal::Noise, b * 512LL, true, rng);
        for (int c = 0; c < fresh.channels(); ++c)
            for (int k = b % 7; k < 512; k += 5) fresh.inputBuffer(c)[k] = odd[(k + c + b) % 7];
        for (int k = 0; k < 512; k += 3) fresh.sideChainBuffer()[k] = odd[k % 7];
        fresh.renderPrepared(512, true);
        bad = scan(fresh, 512);
    }
    double energy = 0.0;
    for (int b = 0; b < 200 && bad.empty(); ++b) {
        fillInputs(fresh, 512, Signal::Noise, b * 512LL, true, rng);
        fresh.renderPrepared(512, true);
        bad = scan(fresh, 512);
        if (b >= 100)
            for (int k = 0; k < 512; ++k)
                energy += static_cast<double>(fresh.outputBuffer(0)[k]) * fresh.outputBuffer(0)[k];
    }
    const double rms = std::sqrt(energy / (100.0 * 512.0));
    if (bad.empty() && !(rms > 1e-4)) bad = "silent afterwards (RMS " + num(rms) + ")";
    r.check("NaN, Inf, huge and subnormal input samples, " + s, bad.empty(), bad);
}

// In place: the host's input buffers are its output buffers. The same input gives the same output
// as with separate buffers.
void processingInPlace(Reporter& r, Context& x, AAX_EStemFormat stem, const std::string& s) {
    Instance separate(x.module, stem, 48000.0f, 512), inPlace(x.module, stem, 48000.0f, 512);
    inPlace.setInPlace(true);
    std::mt19937_64 one(x.seed + 3), two(x.seed + 3);
    std::string bad;
    for (int b = 0; b < 64 && bad.empty(); ++b) {
        fillInputs(separate, 512, Signal::Noise, b * 512LL, true, one);
        fillInputs(inPlace, 512, Signal::Noise, b * 512LL, true, two);
        separate.renderPrepared(512, true);
        inPlace.renderPrepared(512, true);
        bad = scan(inPlace, 512);
        for (int c = 0; c < separate.channels() && bad.empty(); ++c)
            if (std::memcmp(separate.outputBuffer(c), inPlace.outputBuffer(c),
                            sizeof(float) * 512) != 0)
                bad = "block " + num(static_cast<long long>(b)) + ", channel " +
                      num(static_cast<long long>(c)) +
                      " differs from processing with separate buffers";
    }
    r.check("processing in place, " + s, bad.empty(), bad);
}

// A block of no samples, then blocks again.
void emptyBlock(Reporter& r, Instance& i, const std::string& s, std::mt19937_64& rng) {
    fillInputs(i, 512, Signal::Noise, 0, true, rng);
    i.renderPrepared(0, true);
    i.renderPrepared(512, true);
    r.check("a block of no samples, " + s, scan(i, 512).empty());
}

// Parameter values outside 0..1 and not finite: host and effect keep them in range, and the
// effect renders cleanly afterwards.
void outOfRangeParameterValues(Reporter& r, Instance& i, const std::string& s,
                               std::mt19937_64& rng) {
    std::string problem;
    const double values[] = {-1.0,     2.0,       1e30,  -1e30,        std::nan(""),
                             INFINITY, -INFINITY, 1e-45, 0.99999999999};
    AudioEffectX* fx = i.effect();
    for (int k = 0; k < i.numParameters() && problem.empty(); ++k) {
        for (double v : values) i.setParameter(k, v);
        const double host = i.getParameter(k);
        const float own = fx && k < kNumParams ? fx->getParameter(k) : 0.5f;
        if (!(host >= 0.0 && host <= 1.0) || !(own >= 0.0f && own <= 1.0f))
            problem = "parameter " + num(static_cast<long long>(k)) + " holds host " + num(host) +
                      ", effect " + num(static_cast<double>(own));
    }
    i.setParameter(i.numParameters() - 1, 0.0);
    for (int b = 0; b < 32 && problem.empty(); ++b) {
        fillInputs(i, 512, Signal::Noise, b * 512LL, true, rng);
        i.renderPrepared(512, true);
        problem = scan(i, 512);
    }
    r.check("parameter values outside 0..1 or not finite kept in range, " + s, problem.empty(),
            problem);
}

void oddInputs(Reporter& r, Context& x) {
    std::mt19937_64 rng(x.seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        const std::string s = stemName(stem);
        Instance i(x.module, stem, 48000.0f, 512);
        if (!i.ok()) {
            r.check(s + " instance", false, i.error());
            continue;
        }
        i.setParameter(kMIDIEnable, 1.0);
        i.transport().playing = true;
        midiPacketsOfAnyShape(r, i, s, rng, byte);
        absurdTransport(r, i, s, rng);
        badInputSamples(r, x, stem, s, rng);
        processingInPlace(r, x, stem, s);
        emptyBlock(r, i, s, rng);
        outOfRangeParameterValues(r, i, s, rng);
    }
}

// The host's and the effect's view of every effect parameter.
struct Values {
    std::vector<double> host;
    std::vector<float> effect;
};
Values valuesOf(Instance& i) {
    Values v;
    AudioEffectX* fx = i.effect();
    for (int k = 0; k < kNumParams; ++k) {
        v.host.push_back(i.getParameter(k));
        v.effect.push_back(fx ? fx->getParameter(k) : -1.0f);
    }
    return v;
}
std::string compare(const Values& a, const Values& b, Instance& names) {
    std::string out;
    int differences = 0;
    for (int k = 0; k < kNumParams; ++k) {
        // The parameters hold floats: the host's double is compared at that precision.
        const bool hostSame = static_cast<float>(a.host[static_cast<std::size_t>(k)]) ==
                              static_cast<float>(b.host[static_cast<std::size_t>(k)]);
        const bool effectSame =
                a.effect[static_cast<std::size_t>(k)] == b.effect[static_cast<std::size_t>(k)];
        if (hostSame && effectSame) continue;
        if (++differences > 3) continue;
        AAX_CString name;
        names.parameters()->GetParameterName(names.ids()[static_cast<std::size_t>(k)].c_str(),
                                             &name);
        if (!out.empty()) out += "; ";
        out += num(static_cast<long long>(k)) + " " + name.StdString() + ": ";
        out += hostSame ? "effect " +
                                  num(static_cast<double>(a.effect[static_cast<std::size_t>(k)])) +
                                  " vs " +
                                  num(static_cast<double>(b.effect[static_cast<std::size_t>(k)]))
                        : "host " + num(a.host[static_cast<std::size_t>(k)]) + " vs " +
                                  num(b.host[static_cast<std::size_t>(k)]);
    }
    if (differences > 3) out += "; " + num(static_cast<long long>(differences)) + " in all";
    return out;
}
// Where two views of one instance disagree (host parameter against effect parameter).
std::string mirror(const Values& v, int count) {
    for (int k = 0; k < count; ++k)
        if (std::fabs(v.host[static_cast<std::size_t>(k)] - v.effect[static_cast<std::size_t>(k)]) >
            1e-6)
            return "parameter " + num(static_cast<long long>(k)) + ": host " +
                   num(v.host[static_cast<std::size_t>(k)]) + ", effect " +
                   num(static_cast<double>(v.effect[static_cast<std::size_t>(k)]));
    return {};
}

// The chunks the host lists, in its order.
std::vector<AAX_CTypeID> chunkIDs(Instance& i) {
    std::vector<AAX_CTypeID> ids;
    int32_t chunks = 0;
    i.parameters()->GetNumberOfChunks(&chunks);
    for (int32_t k = 0; k < chunks; ++k) {
        AAX_CTypeID id = 0;
        if (i.parameters()->GetChunkIDFromIndex(k, &id) == AAX_SUCCESS) ids.push_back(id);
    }
    return ids;
}

// The host saves every chunk of a and restores them in the same order into the fresh b; first
// receives a's effect chunk. False when the chunks did not read (nothing else can be checked).
bool chunksRoundTrip(Reporter& r, Instance& a, Instance& b, const std::vector<AAX_CTypeID>& ids,
                     std::vector<unsigned char>& first) {
    std::vector<std::vector<unsigned char>> saved(ids.size());
    bool read = !ids.empty();
    for (std::size_t k = 0; k < ids.size(); ++k) read = read && a.getChunk(saved[k], ids[k]);
    std::vector<unsigned char> second;
    read = read && a.getChunk(first);
    r.check("the chunks read after random parameters", read && !first.empty(),
            num(static_cast<long long>(ids.size())) + " chunks, the effect's of " +
                    num(static_cast<long long>(first.size())) + " bytes");
    if (!read) return false;
    bool taken = true;
    for (std::size_t k = 0; k < ids.size(); ++k)
        taken = taken && b.setChunk(saved[k], ids[k]) == AAX_SUCCESS;
    r.check("a fresh instance takes the chunks", taken);
    const Values va = valuesOf(a), vb = valuesOf(b);
    const std::string differ = compare(va, vb, a);
    r.check("every parameter equal after the restore", differ.empty(), differ);
    const std::string mirrorA = mirror(va, kNumParams), mirrorB = mirror(vb, kNumParams);
    r.check("the host's parameters match the effect's before and after the restore",
            mirrorA.empty() && mirrorB.empty(), mirrorA.empty() ? mirrorB : "saved: " + mirrorA);
    const bool again = b.getChunk(second);
    std::string bytes;
    if (!again)
        bytes = "not read";
    else if (second != first) {
        std::size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        bytes = num(static_cast<long long>(first.size())) + " vs " +
                num(static_cast<long long>(second.size())) + " bytes, first difference at " +
                num(static_cast<long long>(at));
    }
    r.check("the chunk read again is byte-identical", bytes.empty(), bytes);
    return true;
}

// Corrupted copies of each chunk: refused, and the state stays as it was.
void corruptedChunksRefused(Reporter& r, Context& x, Instance& b,
                            const std::vector<AAX_CTypeID>& ids, std::mt19937_64& rng) {
    const Values before = valuesOf(b);
    std::vector<std::vector<unsigned char>> references(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) b.getChunk(references[k], ids[k]);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t which = 0; which < ids.size(); ++which) {
        const std::vector<unsigned char>& reference = references[which];
        if (reference.empty()) continue;
        const std::string chunkName =
                ids[which] == AAX_CONTROLS_CHUNK_ID ? "controls chunk" : "effect chunk";
        std::uniform_int_distribution<std::size_t> position(0, reference.size() - 1);
        struct Kind {
            const char* name;
            std::function<std::vector<unsigned char>(int)> make;
        };
        const Kind kinds[] = {
                {"truncated copies",
                 [&](int k) {
                     const std::size_t length = k == 0   ? 0
                                                : k == 1 ? reference.size() - 1
                                                         : position(rng);
                     return std::vector<unsigned char>(
                             reference.begin(), reference.begin() + static_cast<long>(length));
                 }},
                {"copies with flipped bits",
                 [&](int k) {
                     std::vector<unsigned char> bad = reference;
                     const int flips = 1 + k % 8;
                     for (int f = 0; f < flips; ++f)
                         bad[position(rng)] ^= static_cast<unsigned char>(1u << (byte(rng) % 8));
                     return bad;
                 }},
                {"garbage",
                 [&](int k) {
                     std::vector<unsigned char> bad(1 + position(rng) % 4096);
                     for (auto& c : bad) c = static_cast<unsigned char>(byte(rng));
                     if (k % 3 == 1 && bad.size() > 4) std::memcpy(bad.data(), "ZIP ", 4);
                     if (k % 3 == 2) {
                         // Parseable, but no document object (an object's members of the
                         // wrong kind would be skipped and the rest loaded).
                         const char text[] = "[{\"presets\": [1, {\"parameters\": \"x\"}]}, 7]";
                         bad.assign(text, text + sizeof text);
                     }
                     return bad;
                 }},
        };
        for (const Kind& kind : kinds) {
            std::string problem;
            int accepted = 0, tried = 0;
            for (int k = 0; k < x.plan.corruptions && problem.empty(); ++k) {
                const std::vector<unsigned char> bad = kind.make(k);
                if (bad.empty() || bad == reference) continue;  // a host never hands an empty chunk
                ++tried;
                if (b.setChunk(bad, ids[which]) == AAX_SUCCESS) ++accepted;
                std::string changed = compare(before, valuesOf(b), b);
                for (std::size_t c = 0; c < ids.size() && changed.empty(); ++c) {
                    std::vector<unsigned char> now;
                    b.getChunk(now, ids[c]);
                    if (now != references[c])
                        changed = "chunk " + num(static_cast<long long>(c)) + " reads differently";
                }
                if (!changed.empty())
                    problem = "copy " + num(static_cast<long long>(k)) + " (" +
                              num(static_cast<long long>(bad.size())) +
                              " bytes) changed the state: " + changed;
            }
            if (problem.empty() && accepted > 0)
                problem = num(static_cast<long long>(accepted)) + " of " +
                          num(static_cast<long long>(tried)) + " accepted";
            // The next kind starts from the saved state again.
            if (!problem.empty())
                for (std::size_t c = 0; c < ids.size(); ++c) b.setChunk(references[c], ids[c]);
            r.check(chunkName + ": " + kind.name + " refused, state unchanged", problem.empty(),
                    problem.empty() ? num(static_cast<long long>(tried)) + " tried" : problem);
        }
    }
}

// The host saves and restores the state while the audio thread renders (a project saved or
// reverted during playback), alternating the state as it is and the saved one.
void chunksWhileRendering(Reporter& r, Context& x, Instance& b,
                          const std::vector<unsigned char>& first) {
    RenderThread audio(b, x.seed + 11);
    std::string hostProblem;
    long long rounds = 0;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(x.plan.programRaceSeconds);
    while (std::chrono::steady_clock::now() < end && hostProblem.empty()) {
        std::vector<unsigned char> now;
        if (!b.getChunk(now)) hostProblem = "the chunk did not read";
        const std::vector<unsigned char>& next = rounds % 2 ? now : first;
        if (hostProblem.empty() && b.setChunk(next) != AAX_SUCCESS)
            hostProblem = "a chunk of its own was refused";
        ++rounds;
        x.module.pumpMessages();
    }
    audio.stop();
    const std::string problem = !hostProblem.empty() ? hostProblem : audio.problem();
    r.check("chunks saved and restored while rendering", problem.empty() && audio.blocks() > 0,
            problem.empty()
                    ? num(rounds) + " saves and restores during " + num(audio.blocks()) + " blocks"
                    : problem);
}

// Each factory program loads and renders.
void factoryProgramsRender(Reporter& r, Context& x, std::mt19937_64& rng) {
    Instance c(x.module, AAX_eStemFormat_Stereo, 48000.0f, 512);
    AudioEffectX* fx = c.ok() ? c.effect() : nullptr;
    std::string problem = fx ? "" : "no program interface";
    const int programs = fx ? fx->getAeffect()->numPrograms : 0;
    const int step = std::max(1, programs / std::max(1, x.plan.programsToRender));
    int rendered = 0;
    for (int p = 0; p < programs && problem.empty(); p += step, ++rendered) {
        fx->setProgram(p);
        for (long long pos = 0; pos < 4800 && problem.empty(); pos += 512) {
            fillInputs(c, 512, Signal::Noise, pos, true, rng);
            c.renderPrepared(512, true);
            const std::string found = scan(c, 512);
            if (!found.empty())
                problem = "program " + num(static_cast<long long>(p)) + ": " + found;
        }
        c.transport().playing = false;
        x.module.pumpMessages();
    }
    r.check("each factory program loads and renders", problem.empty(),
            problem.empty() ? num(static_cast<long long>(rendered)) + " programs" : problem);
}

void state(Reporter& r, Context& x) {
    std::mt19937_64 rng(x.seed);
    Instance a(x.module, AAX_eStemFormat_Stereo, 48000.0f, 512);
    Instance b(x.module, AAX_eStemFormat_Stereo, 48000.0f, 512);
    if (!a.ok() || !b.ok()) {
        r.check("two instances", false, a.ok() ? b.error() : a.error());
        return;
    }
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::bernoulli_distribution pick(0.5);
    for (int k = kBypass + 1; k < kNumParams; ++k)
        if (pick(rng)) a.setParameter(k, value(rng));
    const std::vector<AAX_CTypeID> ids = chunkIDs(a);
    std::vector<unsigned char> first;
    if (!chunksRoundTrip(r, a, b, ids, first)) return;
    corruptedChunksRefused(r, x, b, ids, rng);
    chunksWhileRendering(r, x, b, first);
    factoryProgramsRender(r, x, rng);
}

void programs(Reporter& r, Context& x) {
    std::mt19937_64 rng(x.seed);
    Instance i(x.module, AAX_eStemFormat_Stereo, 48000.0f, 256);
    AudioEffectX* fx = i.ok() ? i.effect() : nullptr;
    r.check("the effect's programs are reachable", fx != nullptr, i.ok() ? "" : i.error());
    if (!fx) return;
    const int count = fx->getAeffect()->numPrograms;
    std::string problem;
    for (int p = 0; p < count && problem.empty(); ++p) {
        char name[64] = {};
        if (!fx->getProgramNameIndexed(0, p, name))
            problem = "program " + num(static_cast<long long>(p)) + ": no name";
        name[63] = '\0';
        const std::size_t length = std::strlen(name);
        if (problem.empty() && (length == 0 || length > 23))
            problem = "program " + num(static_cast<long long>(p)) + ": name of " +
                      num(static_cast<long long>(length)) + " bytes";
    }
    r.check("program names read", count > 0 && problem.empty(),
            problem.empty() ? num(static_cast<long long>(count)) + " programs" : problem);

    problem.clear();
    std::string follows;
    for (int p = 0; p < count && problem.empty(); ++p) {
        fx->setProgram(p);
        if (fx->getProgram() != p)
            problem = "program " + num(static_cast<long long>(p)) + " not selected";
        char current[64] = {}, indexed[64] = {};
        fx->getProgramName(current);
        fx->getProgramNameIndexed(0, p, indexed);
        if (problem.empty() && std::strncmp(current, indexed, 63) != 0)
            problem = "program " + num(static_cast<long long>(p)) + ": current name differs";
        if (follows.empty()) {
            follows = mirror(valuesOf(i), kNumProgramParams);
            if (!follows.empty())
                follows = "program " + num(static_cast<long long>(p)) + ", " + follows;
        }
    }
    r.check("every program selected", problem.empty(), problem);
    r.check("the host's parameters follow each program change", follows.empty(), follows);

    // A program change from a host thread while the audio thread renders, and the sequencer
    // changes programs on the audio thread as well.
    i.setParameter(kPresetSequence, 1.0);
    i.setParameter(kSequenceRate, 1.0);
    i.transport().playing = true;
    i.transport().tempo = 600.0;
    RenderThread audio(i, x.seed + 7);
    std::uniform_int_distribution<int> program(0, count - 1);
    long long changes = 0;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(x.plan.programRaceSeconds);
    while (std::chrono::steady_clock::now() < end) {
        fx->setProgram(program(rng));
        ++changes;
        x.module.pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.stop();
    r.check("program changes while rendering, with the sequencer's",
            audio.problem().empty() && audio.blocks() > 0,
            audio.problem().empty()
                    ? num(changes) + " changes during " + num(audio.blocks()) + " blocks"
                    : audio.problem());
}

}  // namespace

// ---------------------------------------------------------------------------- plan, run

Plan planFor(int strictness) {
    const int s = std::clamp(strictness, 1, 10);
    Plan p;
    if (s >= 8)
        p.sampleRates = {22050, 44100, 48000, 88200, 96000, 192000};
    else if (s >= 4)
        p.sampleRates = {22050, 48000, 96000, 192000};
    else
        p.sampleRates = {22050, 48000, 192000};
    if (s >= 5)
        p.blockSizes = {1, 16, 64, 511, 512, 1024, 4096, kLargeBlock};
    else
        p.blockSizes = {1, 64, 511, 4096, kLargeBlock};
    p.secondsPerRun = 0.01 * s;
    p.instances = s >= 10 ? 20 : 2 + 2 * s;
    p.threadSeconds = 0.1 * s;
    p.realTimeSeconds = 0.5 * s;
    p.automationSeconds = 0.1 * s;
    p.corruptions = 10 * s;
    p.programsToRender = s >= 7 ? 64 : 4 * s;
    p.programRaceSeconds = 0.1 * s;
    return p;
}

bool parseOptions(const std::vector<std::string>& args, const std::string& defaultModule,
                  Options& options, std::string& error) {
    auto number = [&error](const std::string& text, long long lo, long long hi, const char* what,
                           auto& into) {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value);
        if (text.empty() || result.ec != std::errc() || result.ptr != end || value < lo ||
            value > hi) {
            error = std::string("bad ") + what + ": \"" + text + "\"";
            return false;
        }
        into = static_cast<std::remove_reference_t<decltype(into)>>(value);
        return true;
    };
    bool haveModule = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        std::string valueText;
        auto takeValue = [&](const std::string& name) {
            if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) {
                valueText = a.substr(name.size() + 1);
                return true;
            }
            if (a == name) {
                if (k + 1 >= args.size()) {
                    error = name + " needs a value";
                    return false;
                }
                valueText = args[++k];
                return true;
            }
            return false;
        };
        if (a.rfind("--strictness", 0) == 0) {
            if (!takeValue("--strictness")) {
                if (error.empty()) error = "unknown option \"" + a + "\"";
                return false;
            }
            if (!number(valueText, 1, 10, "strictness (1..10)", options.strictness)) return false;
        } else if (a.rfind("--seed", 0) == 0) {
            if (!takeValue("--seed")) {
                if (error.empty()) error = "unknown option \"" + a + "\"";
                return false;
            }
            long long seed = 0;
            if (!number(valueText, 0, 0x7FFFFFFFFFFFFFFFLL, "seed", seed)) return false;
            options.seed = static_cast<uint64_t>(seed);
        } else if (a == "--as-installed") {
            options.asInstalled = true;
        } else if (a == "--module" || a.rfind("--module=", 0) == 0) {
            if (!takeValue("--module")) return false;
            if (haveModule) {
                error = "more than one module given";
                return false;
            }
            options.module = valueText;
            haveModule = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option \"" + a + "\"";
            return false;
        } else if (haveModule) {
            error = "more than one module given";
            return false;
        } else {
            options.module = a;
            haveModule = true;
        }
    }
    if (options.module.empty()) options.module = defaultModule;
    if (options.module.empty()) {
        error = "no module given";
        return false;
    }
    return true;
}

namespace {

// A preferences and data home of the validator's own for the module (the variables that move the
// registry's folder and the data home), removed with all it holds when the object goes; the
// variables get their previous values back.
class PrivateHome {
public:
    // Not ok (nothing made, nothing set) when there is no temporary folder to make it in.
    PrivateHome() {
        std::error_code ec;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string pattern = (temporary / "quavorine-validate-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        for (const auto& [name, folder] :
             {std::pair{kConfig, "config"}, std::pair{kData, "data"}}) {
            const char* previous = std::getenv(name);
            previous_.emplace_back(name,
                                   previous ? std::optional<std::string>(previous) : std::nullopt);
            ::setenv(name, (root_ / folder).c_str(), 1);
        }
    }
    ~PrivateHome() {
        for (const auto& [name, value] : previous_)
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    bool ok() const { return !root_.empty(); }

private:
    static constexpr const char* kConfig = "QUAVORINE_CONFIG_HOME";
    static constexpr const char* kData = "QUAVORINE_DATA_HOME";
    std::filesystem::path root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> previous_;
};

}  // namespace

int runValidation(const Options& options, std::ostream& out) {
    Tally tally;
    const Plan plan = planFor(options.strictness);
    // The groups' child processes inherit the home.
    std::optional<PrivateHome> home;
    if (!options.asInstalled) {
        home.emplace();
        if (!home->ok()) {
            out << "cannot make a temporary folder for the module's preferences and data (give "
                   "--as-installed to use your own)\n";
            return 1;
        }
    }
    out << "Validating " << options.module << " at strictness " << options.strictness << ", seed "
        << options.seed
        << (options.asInstalled ? ", with your preferences and data"
                                : ", with fresh preferences and data of its own")
        << '\n';
    auto group = [&](const std::string& name, const Body& body) {
        runGroup(
                name,
                [&](Reporter& r) {
                    std::unique_ptr<host::Module> module;
                    try {
                        module = std::make_unique<host::Module>(options.module);
                    } catch (const host::HostError& e) {
                        r.check("the module loads", false, e.what());
                        return;
                    }
                    // The validator runs the module's timers: a module without a message loop fails here.
                    if (!module->hasMessageLoop()) {
                        r.check("the module loads", false, "no message loop");
                        return;
                    }
                    Context x{*module, plan, options.seed};
                    body(r, x);
                },
                kGroupTimeoutSeconds, out, tally);
    };
    group("description", description);
    group("instances", instances);
    group("processing mono",
          [](Reporter& r, Context& x) { processing(r, x, AAX_eStemFormat_Mono); });
    group("processing stereo",
          [](Reporter& r, Context& x) { processing(r, x, AAX_eStemFormat_Stereo); });
    group("real time", realTime);
    group("automation", automation);
    group("odd inputs", oddInputs);
    group("state", state);
    group("programs", programs);
    group("editor", editor);
    out << tally.passed << " passed, " << tally.failed << " failed";
    if (tally.skipped > 0) out << ", " << tally.skipped << " skipped";
    out << "\n" << std::flush;
    return tally.failed == 0 ? 0 : 1;
}

std::string validateHelp() {
    return "usage: quavorine validate [MODULE] [--strictness 1..10] [--seed N] [--as-installed]\n"
           "\n"
           "Checks the effect module as a strict host would: its description; instances made and\n"
           "destroyed in a row, interleaved and on two threads; processing at every common sample\n"
           "rate and block size with noise, silence, full-scale squares and impulses, mono and\n"
           "stereo, with and without side-chain (no NaN, Inf or subnormal may come out); no heap\n"
           "allocation and no lock inside the render call with the sequencer, MIDI and automation\n"
           "running; automation, program changes and the master bypass (bit-exact, latency 0 and\n"
           "32); saving and restoring the state, and corrupted states refused; every program; the\n"
           "editor opened, clicked and closed three times while the audio thread renders.\n"
           "Each group runs in a child process, so a crash is reported as a failed check.\n"
           "Prints one line per check and \"N passed, N failed\"; answers 1 when a check failed.\n"
           "\n"
           "  MODULE, --module PATH  the module (default: as for the other commands)\n"
           "  --strictness 1..10     how much to try (default 5; 10 tries everything)\n"
           "  --seed N               the seed of the random signals, parameters and corruptions\n"
           "  --as-installed         check the set-up as you have it: your preferences, default\n"
           "                         bank and presets (default: a fresh, empty preferences and\n"
           "                         data home of its own, removed afterwards; nothing of yours\n"
           "                         is read or written)\n";
}

int validateCommand(const std::vector<std::string>& args, const std::string& defaultModule,
                    std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "-h" || a == "--help"; })) {
        out << validateHelp();
        return 0;
    }
    Options options;
    std::string error;
    if (!parseOptions(args, defaultModule, options, error)) {
        err << "quavorine validate: " << error << " (see quavorine validate --help)\n";
        return 2;
    }
    return runValidation(options, out);
}

}  // namespace validate
