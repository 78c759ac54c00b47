// The state chunk codec and the effect's bank and preset loaders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/PlugBaseJSON.h"
#include "core/ZipChunk.h"
#include "dsp/Plug.h"
#include "fuzz/FuzzTargets.h"

namespace {

VstIntPtr silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// Everything of the effect's state that a chunk load may change, compared value by value.
struct StateSnapshot {
    int program = 0;
    int abSlot = 0;
    int abSlotCount = 0;
    std::vector<float> working;      // normalised value of every parameter (the plain one follows)
    std::vector<std::string> names;  // program names, then slot names
    std::vector<float> stored;       // every program's and slot's values
    std::vector<float> savedGuiValues;      // per program
    std::vector<std::string> curveTexts;    // per program and LFO, then the live curves' texts
    std::vector<std::int32_t> curveShapes;  // count, width, height of each live curve

    bool operator==(const StateSnapshot&) const = default;
};

// The first member in which two snapshots differ, for the report.
const char* differenceOf(const StateSnapshot& a, const StateSnapshot& b) {
    if (a.program != b.program) return "current program";
    if (a.abSlot != b.abSlot || a.abSlotCount != b.abSlotCount) return "A/B slot";
    for (std::size_t i = 0; i < a.working.size(); ++i)
        if (a.working[i] != b.working[i]) {
            static std::string text;
            text = "working value of parameter " + std::to_string(i) + ": " +
                   std::to_string(a.working[i]) + " against " + std::to_string(b.working[i]);
            return text.c_str();
        }
    if (a.names != b.names) return "program or slot names";
    for (std::size_t i = 0; i < a.stored.size(); ++i)
        if (a.stored[i] != b.stored[i]) {
            static std::string text;
            const std::size_t record = i / kNumParams;
            text = (record < kNumPrograms ? "program " + std::to_string(record)
                                          : "slot " + std::to_string(record - kNumPrograms)) +
                   " value " + std::to_string(i % kNumParams);
            return text.c_str();
        }
    if (a.savedGuiValues != b.savedGuiValues) return "saved editor values";
    if (a.curveTexts != b.curveTexts) return "curve texts";
    if (a.curveShapes != b.curveShapes) return "curve shapes";
    return "nothing";
}

void expectSame(const StateSnapshot& a, const StateSnapshot& b, const char* target,
                const char* what) {
    if (a == b) return;
    static std::string text;
    text = std::string(what) + " (" + differenceOf(a, b) + ")";
    fuzzFail(target, text.c_str());
}

StateSnapshot snapshotOf(Plug& plug) {
    StateSnapshot s;
    s.program = plug.getProgram();
    s.abSlot = plug.getCurrentABSlot();
    s.abSlotCount = plug.getABSlotCount();
    for (int i = 0; i < kNumParams; ++i) {
        const ParameterRecord* r = plug.getWorkingRecord(i);
        s.working.push_back(r->getNormalized());
    }
    auto addRecord = [&s](const ProgramRecord* r) {
        s.names.emplace_back(r->getName().c_str());
        for (int i = 0; i < kNumParams; ++i) s.stored.push_back(r->getValue(i));
    };
    for (int p = 0; p < kNumPrograms; ++p) {
        addRecord(plug.getProgramRecord(p));
        const ProgramExtras* x = plug.getProgramExtras(p);
        for (int k = 0; k < kNumSavedGuiValues; ++k)
            s.savedGuiValues.push_back(x->getSavedValue(k));
        for (int lfo = 0; lfo < kNumLfos; ++lfo) s.curveTexts.emplace_back(x->getCurveText(lfo));
    }
    for (int slot = 0; slot < kNumABSlots; ++slot) addRecord(plug.getABSlot(slot));
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const BezierCurve* c = plug.getLfoCurve(lfo);
        s.curveTexts.push_back(c->toText());
        s.curveShapes.insert(s.curveShapes.end(), {c->count, c->width, c->height});
    }
    return s;
}

std::vector<std::uint8_t> chunkOf(Plug& plug, bool isPreset, const char* target) {
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, isPreset);
    if (size <= 0 || !data) fuzzFail(target, "getChunk gave no bytes");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

// The one effect of the process and the bank it started with; every input starts from it.
struct Effect {
    std::unique_ptr<Plug> plug;
    std::vector<std::uint8_t> startBank;
    StateSnapshot start;

    Effect() : plug(createEffectInstance(silentHost)) {
        if (!plug) fuzzFail("bank", "the effect cannot be made");
        startBank = chunkOf(*plug, false, "bank");
        start = snapshotOf(*plug);
    }

    // Back to the starting state after an input that changed it.
    void restore(const char* target) {
        std::vector<std::uint8_t> copy = startBank;
        if (plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false) == 0)
            fuzzFail(target, "the effect's own bank was refused");
        plug->setProgram(start.program);
        expectSame(snapshotOf(*plug), start, target,
                   "the starting state does not come back from its own bank");
    }
};

Effect& effect() {
    static Effect e;
    return e;
}

// What was loaded is also played: a few blocks through the audio path, where the loaded values
// become settings (whole numbers, curves, LFO shapes). The output stays finite.
void renderBlocks(Plug& plug, const char* target) {
    constexpr int kFrames = 256;
    static std::vector<float> buffers[6];
    float* inputs[4];
    float* outputs[2];
    for (int c = 0; c < 6; ++c) {
        buffers[c].assign(kFrames, c < 4 ? 0.25f : 0.0f);
        (c < 4 ? inputs[c] : outputs[c - 4]) = buffers[c].data();
    }
    for (int block = 0; block < 3; ++block) plug.processReplacing(inputs, outputs, kFrames);
    for (int c = 4; c < 6; ++c)
        for (float v : buffers[c])
            if (!std::isfinite(v))
                fuzzFail(target, "a loaded state renders a sample that is not finite");
}

void fuzzLoad(const std::uint8_t* data, std::size_t size, bool isPreset, const char* target) {
    Effect& e = effect();
    Plug& plug = *e.plug;
    // setChunk takes a writable pointer and a 32-bit size; it must neither write nor read past it.
    std::vector<std::uint8_t> copy(data, data + size);
    const auto byteSize = static_cast<VstInt32>(std::min<std::size_t>(size, 0x7fffffff));
    const VstInt32 taken = plug.setChunk(copy.data(), byteSize, isPreset);
    if (size > 0 && std::memcmp(copy.data(), data, size) != 0)
        fuzzFail(target, "setChunk wrote into the caller's data");
    if (taken == 0) {
        expectSame(snapshotOf(plug), e.start, target, "a refused chunk changed the state");
        return;
    }
    // Accepted: what the effect now holds saves and loads back to itself, and saves the same bytes.
    const StateSnapshot loaded = snapshotOf(plug);
    std::vector<std::uint8_t> saved = chunkOf(plug, isPreset, target);
    const std::vector<std::uint8_t> savedCopy = saved;
    if (plug.setChunk(saved.data(), static_cast<VstInt32>(saved.size()), isPreset) == 0)
        fuzzFail(target, "the effect refused its own chunk");
    expectSame(snapshotOf(plug), loaded, target, "the state changed on loading its own chunk");
    if (chunkOf(plug, isPreset, target) != savedCopy)
        fuzzFail(target, "saving again gave other bytes");
    renderBlocks(plug, target);
    e.restore(target);
}

}  // namespace

void fuzzZipChunk(const std::uint8_t* data, std::size_t size) {
    const std::optional<std::string> text = decodeZipChunk(data, size);
    const bool compressed = isCompressedZipChunk(data, size);
    if (!text) {
        if (!compressed) fuzzFail("zipchunk", "plain data did not decode");
        return;
    }
    if (text->find('\0') != std::string::npos)
        fuzzFail("zipchunk", "the decoded text holds a zero byte");
    if (text->size() > kZipChunkMaxInflated)
        fuzzFail("zipchunk", "the decoded text exceeds the limit");
    if (!compressed) {
        const void* zero = size ? std::memchr(data, 0, size) : nullptr;
        const std::size_t n =
                zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data)
                     : size;
        if (text->size() != n || (n > 0 && std::memcmp(text->data(), data, n) != 0))
            fuzzFail("zipchunk", "plain data decoded to other bytes");
    }
    // Encoding the text and decoding it again gives the text.
    const std::vector<std::uint8_t> encoded = encodeZipChunk(*text);
    const std::optional<std::string> again = decodeZipChunk(encoded.data(), encoded.size());
    if (!again || *again != *text)
        fuzzFail("zipchunk", "an encoded text does not decode to itself");
}

void fuzzBankChunk(const std::uint8_t* data, std::size_t size) {
    fuzzLoad(data, size, false, "bank");
}

void fuzzPresetChunk(const std::uint8_t* data, std::size_t size) {
    fuzzLoad(data, size, true, "preset");
}
