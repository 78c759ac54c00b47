#include "dsp/Random.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

constexpr std::int32_t kModulus1 = 2147483563;
constexpr std::int32_t kModulus2 = 2147483399;
constexpr std::int32_t kMultiplier1 = 40014;
constexpr std::int32_t kMultiplier2 = 40692;
// Schrage's factorisation m = a q + r keeps a x mod m inside 32 bits.
constexpr std::int32_t kQuotient1 = 53668;
constexpr std::int32_t kQuotient2 = 52774;
constexpr std::int32_t kRemainder1 = 12211;
constexpr std::int32_t kRemainder2 = 3791;
constexpr int kShuffleSize = 32;
constexpr std::int32_t kShuffleDivisor = 1 + (kModulus1 - 1) / kShuffleSize;
constexpr double kScale = 1.0 / kModulus1;
constexpr double kLargest = 1.0 - 1.2e-7;

static_assert(kMultiplier1 * kQuotient1 + kRemainder1 == kModulus1);
static_assert(kMultiplier2 * kQuotient2 + kRemainder2 == kModulus2);

struct GeneratorState {
    std::int32_t first = 0;     // the generator of modulus 1
    std::int32_t second = 0;    // the generator of modulus 2
    std::int32_t shuffled = 0;  // the last output of the shuffle
    std::int32_t table[kShuffleSize] = {};
};
constexpr int kStateWords = 3 + kShuffleSize;

constexpr std::int32_t advance(std::int32_t x, std::int32_t a, std::int32_t q, std::int32_t r,
                               std::int32_t m) {
    const std::int32_t k = x / q;
    x = a * (x - k * q) - k * r;
    return x < 0 ? x + m : x;
}

// Seed 1 (what a state of 0 stands for): both generators at 1, eight warm-up steps of the first
// and the shuffle table filled from the next 32, the shuffle output starting at its first entry.
constexpr GeneratorState seededState() {
    GeneratorState s;
    std::int32_t x = 1;
    s.second = 1;
    for (int j = kShuffleSize + 7; j >= 0; --j) {
        x = advance(x, kMultiplier1, kQuotient1, kRemainder1, kModulus1);
        if (j < kShuffleSize) s.table[j] = x;
    }
    s.first = x;
    s.shuffled = s.table[0];
    return s;
}
constexpr GeneratorState kSeeded = seededState();

// One draw: advances the state and answers the value.
double step(GeneratorState& s) {
    s.first = advance(s.first, kMultiplier1, kQuotient1, kRemainder1, kModulus1);
    s.second = advance(s.second, kMultiplier2, kQuotient2, kRemainder2, kModulus2);
    // The shuffle output lies in 1 .. modulus 1 - 1, which picks entries 0 .. 31; the clamp keeps
    // the index inside the table whatever the state holds.
    const int j = std::clamp(s.shuffled / kShuffleDivisor, 0, kShuffleSize - 1);
    s.shuffled = s.table[j] - s.second;
    s.table[j] = s.first;
    if (s.shuffled < 1) s.shuffled += kModulus1 - 1;
    return std::min(kScale * s.shuffled, kLargest);
}

// The versioned state. Version 0 is the seeded state; version v > 0 lives in slot v mod kSlots.
// Every word carries the low 32 bits of the version that wrote it. A word is only ever replaced
// by a newer version (compare-and-swap), so a writer that fell behind cannot spoil a slot that
// has been reused, and a reader accepts a slot only when every word carries its version.
constexpr int kSlots = 4;
std::atomic<std::uint64_t> versionNow{0};
std::atomic<std::uint64_t> slots[kSlots][kStateWords];

std::uint64_t pack(std::uint32_t tag, std::int32_t value) {
    return (static_cast<std::uint64_t>(tag) << 32) | static_cast<std::uint32_t>(value);
}
std::uint32_t tagOf(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }
std::int32_t valueOf(std::uint64_t word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

void toWords(const GeneratorState& s, std::int32_t* w) {
    w[0] = s.first;
    w[1] = s.second;
    w[2] = s.shuffled;
    std::copy(s.table, s.table + kShuffleSize, w + 3);
}
void fromWords(const std::int32_t* w, GeneratorState& s) {
    s.first = w[0];
    s.second = w[1];
    s.shuffled = w[2];
    std::copy(w + 3, w + kStateWords, s.table);
}

bool readVersion(std::uint64_t version, GeneratorState& out) {
    if (version == 0) {
        out = kSeeded;
        return true;
    }
    const auto tag = static_cast<std::uint32_t>(version);
    std::int32_t w[kStateWords];
    auto& slot = slots[version % kSlots];
    for (int i = 0; i < kStateWords; ++i) {
        const std::uint64_t word = slot[i].load(std::memory_order_acquire);
        if (tagOf(word) != tag) return false;
        w[i] = valueOf(word);
    }
    fromWords(w, out);
    return true;
}

void writeVersion(std::uint64_t version, const GeneratorState& s) {
    const auto tag = static_cast<std::uint32_t>(version);
    std::int32_t w[kStateWords];
    toWords(s, w);
    auto& slot = slots[version % kSlots];
    for (int i = 0; i < kStateWords; ++i) {
        std::uint64_t old = slot[i].load(std::memory_order_relaxed);
        // Stop when the word already holds this version (another thread wrote the same values) or a
        // newer one (this draw is stale and will not commit).
        while (static_cast<std::int32_t>(tagOf(old) - tag) < 0 &&
               !slot[i].compare_exchange_weak(old, pack(tag, w[i]), std::memory_order_release,
                                              std::memory_order_relaxed)) {}
    }
}

}  // namespace

double randomUniform() {
    for (;;) {
        std::uint64_t version = versionNow.load(std::memory_order_acquire);
        GeneratorState s;
        if (!readVersion(version, s)) continue;  // the slot was reused: a newer version exists
        const double value = step(s);
        writeVersion(version + 1, s);
        if (versionNow.compare_exchange_strong(version, version + 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed))
            return value;
    }
}

void resetRandomUniform() {
    for (auto& slot : slots)
        for (auto& word : slot) word.store(0, std::memory_order_relaxed);
    versionNow.store(0, std::memory_order_release);
}
