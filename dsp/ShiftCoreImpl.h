#pragma once
// Inline per-sample steps of ShiftCore (included by ShiftCore.h). They are templates on the
// mode so that the strip's inner loop carries no mode branches.

#include <cmath>
#include <cstring>

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace shift_core_detail {
// Eight doubles as one vector value (GCC/Clang vector extension: one register with AVX-512,
// split into narrower registers elsewhere).
// Values of this type are only ever locals (never passed or returned), so the code does not
// depend on a vector calling convention.
typedef double Lanes __attribute__((vector_size(64)));
typedef double HalfLanes __attribute__((vector_size(32)));
typedef double QuarterLanes __attribute__((vector_size(16)));

// Sum of the eight lanes as a pairwise tree (lane k plus lane k + 4, then k plus k + 2, then
// the last two), done in registers: going through memory would make the scalar loads wait
// for the wide store.
inline double sumLanes(const Lanes& v) {
    const HalfLanes h =
            __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const QuarterLanes q =
            __builtin_shufflevector(h, h, 0, 1) + __builtin_shufflevector(h, h, 2, 3);
    return q[0] + q[1];
}

// The detector's vector: as wide as the target's registers, so that its running sums stay in
// registers (a vector wider than the registers is split through memory).
#if defined(__AVX512F__)
inline constexpr int kSumLanes = 8;
#elif defined(__AVX__)
inline constexpr int kSumLanes = 4;
#else
inline constexpr int kSumLanes = 2;
#endif
typedef double SumLanes __attribute__((vector_size(8 * kSumLanes)));

// Sum of the lanes as a pairwise tree (lane k plus lane k + half, and so on).
inline double sumOf(const SumLanes& v) {
    double t[kSumLanes];
    for (int i = 0; i < kSumLanes; ++i) t[i] = v[i];
    for (int w = kSumLanes / 2; w >= 1; w /= 2)
        for (int i = 0; i < w; ++i) t[i] += t[i + w];
    return t[0];
}

// sin(c pi / 2) and cos(c pi / 2) for c in 0 .. 1, inline (a library call in the splice loop
// would make every value the loop holds in registers go through memory). The angle is
// folded to at most pi / 4 (the complement swaps the two), where Taylor series to the
// 15th and 16th power are within 5e-17; both ends are exact (0 and 1).
inline void quarterSinCos(double c, double& sine, double& cosine) {
    constexpr double kQuarterTurn = 1.57079632679489661923;
    constexpr double kEighthTurn = 0.785398163397448309616;
    const double angle = c * kQuarterTurn;
    const bool upper = angle > kEighthTurn;
    const double x = upper ? kQuarterTurn - angle : angle;
    const double x2 = x * x;
    const double s =
            x * (1.0 +
                 x2 * (-1.0 / 6 +
                       x2 * (1.0 / 120 + x2 * (-1.0 / 5040 +
                                               x2 * (1.0 / 362880 +
                                                     x2 * (-1.0 / 39916800 +
                                                           x2 * (1.0 / 6227020800 +
                                                                 x2 * (-1.0 / 1307674368000))))))));
    const double k =
            1.0 +
            x2 * (-1.0 / 2 +
                  x2 * (1.0 / 24 + x2 * (-1.0 / 720 +
                                         x2 * (1.0 / 40320 +
                                               x2 * (-1.0 / 3628800 +
                                                     x2 * (1.0 / 479001600 +
                                                           x2 * (-1.0 / 87178291200 +
                                                                 x2 * (1.0 / 20922789888000))))))));
    sine = upper ? k : s;
    cosine = upper ? s : k;
}
}  // namespace shift_core_detail

inline double ShiftCore::advancePhase(double ratio, int& frames) {
    const double phase = readPhase_ + ratio;
    const int whole = static_cast<int>(phase);  // phase >= 0: truncation is floor
    readPhase_ = phase - whole;
    frames = whole;
    return readPhase_;
}

// Each sample files its flushed analysis value in the ring; the lagged products of the
// samples not yet summed are added to the current block's sums when the block is full or a
// period is asked for. Summing a run of samples into a run of lags held in registers saves
// loading and storing the sums once per sample, and the sums come out the same however the
// runs fall (each lag's products are added in time order).
inline void ShiftCore::analyse(double sum) {
    const std::uint32_t t = analysisTime_;
    const double m = (sum + 1e-30) - 1e-30;
    const int slot = static_cast<int>((0u - t) & (kAnalysisRing - 1));
    analysis_[slot] = m;
    analysis_[slot + kAnalysisRing] = m;
    analysisTime_ = t + 1;
    periodValid_ = false;
    ++pendingCount_;
    if (((t + 1) & (kBlock - 1)) == 0) applyAnalysis();
}

inline void ShiftCore::applyAnalysis() {
    using Lanes = shift_core_detail::SumLanes;
    constexpr int kLanes = shift_core_detail::kSumLanes;
    constexpr int kVectors = 8;
    constexpr int kRun = kVectors * kLanes;  // lags held in registers at a time
    const int count = pendingCount_;
    if (count == 0) return;
    pendingCount_ = 0;
    const int firstLag = windowSize_ / 4;
    const int lags = lagCount_;  // a multiple of kRun
    // The pending samples all lie in one block (a full block is summed at once).
    const std::uint32_t first = analysisTime_ - static_cast<std::uint32_t>(count);
    const bool fresh = (first & (kBlock - 1)) == 0;
    double* sums = blockSums_[(first >> kBlockBits) & (kBlockSlots - 1)];
    for (int j0 = 0; j0 < lags; j0 += kRun) {
        Lanes acc[kVectors] = {};
        if (!fresh) std::memcpy(acc, sums + j0, sizeof acc);
        for (int k = 0; k < count; ++k) {
            const std::uint32_t t = first + static_cast<std::uint32_t>(k);
            // back[c] is the analysis sample c samples before time t.
            const double* back = analysis_ + static_cast<int>((0u - t) & (kAnalysisRing - 1));
            const double m = back[0];
            const double* lagged = back + firstLag + j0;
            for (int v = 0; v < kVectors; ++v) {
                Lanes a;
                std::memcpy(&a, lagged + v * kLanes, sizeof a);
                acc[v] += m * a;
            }
        }
        std::memcpy(sums + j0, acc, sizeof acc);
    }
}

// The sums for the newest sample T (all samples summed into the blocks first):
// "Old": correlation[j] = sum of x(t) x(t - lag) for t in T - W/4 + 1 .. T;
// "New": correlation[j] = sum of x(t)^2 for t in T - 2 lag + 1 .. T, and
//        crossTerm[j] = sum of x(t) x(t - lag) for t in T - lag + 1 .. T.
template <bool Old>
inline void ShiftCore::computeSums() {
    using Lanes = shift_core_detail::SumLanes;
    constexpr int kLanes = shift_core_detail::kSumLanes;
    constexpr int kMask = kAnalysisRing - 1;
    const int window = windowSize_;
    const int firstLag = window / 4;
    const int lags = lagCount_;
    const std::uint32_t T = analysisTime_ - 1u;
    const auto backAt = [this](std::uint32_t t) {
        return analysis_ + static_cast<int>((0u - t) & kMask);
    };
    // Sum of the block sums of lags j0 .. j0 + 7 from the block that starts at time `from`
    // to the newest block.
    // (Results go out through references: no vector value is passed or returned.)
    const auto blocksFrom = [&](std::uint32_t from, int j0, Lanes& total) {
        total = Lanes{};
        const std::uint32_t first = from >> kBlockBits;
        const std::uint32_t count = ((T - from) >> kBlockBits) + 1u;  // wraps with the time
        for (std::uint32_t b = 0; b < count; ++b) {
            Lanes x;
            std::memcpy(&x, blockSums_[(first + b) & (kBlockSlots - 1)] + j0, sizeof x);
            total += x;
        }
    };
    // Products of lags j0 .. j0 + 7 over the times from .. from + count - 1.
    const auto products = [&](std::uint32_t from, std::uint32_t count, int j0, Lanes& sum) {
        Lanes sum0 = {}, sum1 = {};
        std::uint32_t k = 0;
        for (; k + 1 < count; k += 2) {
            const double* b0 = backAt(from + k);
            const double* b1 = backAt(from + k + 1);
            Lanes a0, a1;
            std::memcpy(&a0, b0 + firstLag + j0, sizeof a0);
            std::memcpy(&a1, b1 + firstLag + j0, sizeof a1);
            sum0 += b0[0] * a0;
            sum1 += b1[0] * a1;
        }
        if (k < count) {
            const double* b0 = backAt(from + k);
            Lanes a0;
            std::memcpy(&a0, b0 + firstLag + j0, sizeof a0);
            sum0 += b0[0] * a0;
        }
        sum = sum0 + sum1;
    };

    // Each window starts inside some block: its sum is either the blocks from that one on
    // less the products of the block before the window, or the blocks after it plus the
    // products of the block from the window on, whichever takes fewer products.
    constexpr std::uint32_t kOffsetMask = kBlock - 1;
    if constexpr (Old) {
        const std::uint32_t start = T - static_cast<std::uint32_t>(window / 4) + 1u;
        const std::uint32_t blockStart = start & ~kOffsetMask;
        const std::uint32_t before = start - blockStart;
        const bool fromNext = before > kBlock / 2;
        for (int j0 = 0; j0 < lags; j0 += kLanes) {
            Lanes blocks, part, sum;
            if (fromNext) {
                blocksFrom(blockStart + kBlock, j0, blocks);
                products(start, kBlock - before, j0, part);
                sum = blocks + part;
            } else {
                blocksFrom(blockStart, j0, blocks);
                products(blockStart, before, j0, part);
                sum = blocks - part;
            }
            std::memcpy(correlation_ + j0, &sum, sizeof sum);
        }
    } else {
        // Lane i of a run of lags starts its window one sample earlier than lane i - 1, so
        // the products next to the starts are taken for some of the lanes only.
        static constexpr double kBelow[8][8] = {// lanes i < d
                                                {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0},
                                                {1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0},
                                                {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0},
                                                {1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0}};
        static constexpr double kFrom[8][8] = {// lanes i >= d
                                               {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
                                               {0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 1, 1},
                                               {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1, 1},
                                               {0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1}};
        // The products at start0 - d (d = kLanes - 1 .. 1) for the lanes a mask row selects.
        const auto nearStarts = [&](std::uint32_t start0, int j0, const double(*mask)[8],
                                    Lanes& sum) {
            for (int d = kLanes - 1; d >= 1; --d) {
                const double* back = backAt(start0 - static_cast<std::uint32_t>(d));
                Lanes a, m;
                std::memcpy(&a, back + firstLag + j0, sizeof a);
                std::memcpy(&m, mask[d], sizeof m);
                sum += (back[0] * m) * a;
            }
        };
        for (int j0 = 0; j0 < lags; j0 += kLanes) {
            const std::uint32_t start0 = T - static_cast<std::uint32_t>(firstLag + j0) + 1u;
            const std::uint32_t startLast = start0 - (kLanes - 1);
            const std::uint32_t blockStart = startLast & ~kOffsetMask;
            const std::uint32_t before = startLast - blockStart;
            Lanes blocks, part, sum;
            if (before + kLanes - 1 < kBlock && kBlock - before < before + kLanes - 1) {
                // All starts in this block, nearer its end: the blocks after it, plus the
                // products from each start to the end of the block.
                products(start0, blockStart + kBlock - start0, j0, part);
                nearStarts(start0, j0, kFrom, part);
                blocksFrom(blockStart + kBlock, j0, blocks);
                sum = blocks + part;
            } else {
                // The blocks from this one on, less the products before each start.
                products(blockStart, before, j0, part);
                nearStarts(start0, j0, kBelow, part);
                blocksFrom(blockStart, j0, blocks);
                sum = blocks - part;
            }
            std::memcpy(crossTerm_ + j0, &sum, sizeof sum);
        }
        // Energies: the sum of squares up to 2 x W/4 back, then two more samples per lag, in
        // eight independent chains of consecutive lags.
        constexpr int kChains = 8;
        const double* back = backAt(T);
        const int perChain = lags / kChains;  // a multiple of 4: the chain starts are whole lanes
        double chain[kChains];
        {
            Lanes acc = {};
            int c = 0;
            for (int q = 0; q < kChains; ++q) {
                const int end = 2 * (firstLag + q * perChain);
                for (; c < end; c += kLanes) {
                    Lanes x;
                    std::memcpy(&x, back + c, sizeof x);
                    acc += x * x;
                }
                chain[q] = shift_core_detail::sumOf(acc);
            }
        }
        for (int i = 0; i < perChain; ++i) {
            for (int q = 0; q < kChains; ++q) {
                const int j = q * perChain + i;
                correlation_[j] = chain[q];
                const double x0 = back[2 * (firstLag + j)];
                const double x1 = back[2 * (firstLag + j) + 1];
                chain[q] += x0 * x0 + x1 * x1;
            }
        }
    }
}

template <bool Old>
inline int ShiftCore::findPeriodT() {
    applyAnalysis();
    if (periodValid_) return period_;  // asked again within the same sample
    computeSums<Old>();
    double best = -1.0;
    int index = 0;
    const int lags = lagCount_;
    for (int j = 0; j < lags; ++j) {
        if constexpr (Old) {
            if (correlation_[j] > best) {
                best = correlation_[j];
                index = j;
            }
        } else {
            if (correlation_[j] != 0.0) {
                const double v = 2.0 * crossTerm_[j] / correlation_[j];
                if (v > best) {
                    best = v;
                    index = j;
                }
            }
        }
    }
    period_ = lagCount_ + index;
    periodValid_ = true;
    return period_;
}

template <bool Sync, bool Old>
inline int ShiftCore::jumpLength(int spliceLength) {
    if constexpr (Sync) {
        return findPeriodT<Old>();
    } else {
        return 2 * spliceLength;
    }
}

// A splice longer than the history can hold at this ratio would carry a head past the
// oldest frame before its crossfade ends; such splices are shortened to the longest that
// fits (only long asynchronous splices at low ratios are affected).
inline void ShiftCore::limitSplice(int& spliceLength, double& step, double inverse,
                                   SpliceKind kind) const {
    // A synchronous reversed grain starts up to one period behind the write position.
    const bool startsBehind = kind == SpliceKind::reverseSync;
    if (spliceLength <= (startsBehind ? fitsEveryRatioBehind_ : fitsEveryRatio_)) return;
    const int room = ringSize_ - 8 - (startsBehind ? windowSize_ / 2 : 0);
    const double slower = inverse > 1.0 ? inverse : 1.0;
    double factor;
    if (kind == SpliceKind::forward)
        factor = 2.0 + slower;
    else if (kind == SpliceKind::grain)
        factor = 2.0 * slower;
    else
        factor = 2.0 * (1.0 + inverse);
    const int longest = static_cast<int>(room / factor);
    if (spliceLength > longest) {
        spliceLength = longest;
        step = 1.0 / longest;
    }
}

template <bool Sync, bool Old>
inline double ShiftCore::spliceForward(double step, double ratio, double inverse,
                                       int spliceLength) {
    limitSplice(spliceLength, step, inverse, SpliceKind::forward);
    const int L = spliceLength;
    ++counterA_;
    ++counterB_;

    // Every restart needs a head at rest (crossfade exactly 0 or 1).
    if (crossfade_ == 0.0 || crossfade_ == 1.0) restartForward<Sync, Old>(step, ratio, inverse, L);
    return spliceFrames<false, false>(ratio);
}

// Called with a head at rest only (crossfade exactly 0 or 1).
template <bool Sync, bool Old>
inline void ShiftCore::restartForward(double step, double ratio, double inverse, int L) {
    // Besides the counters' own restart points, a head at rest restarts early when the
    // crossfade that follows would carry it past the oldest frame (ratio below 1) or past
    // the write position (ratio above 1).
    // (They change with the splice length and the ratio only.)
    if (L != limits_.spliceLength || ratio != limits_.ratio) {
        limits_.spliceLength = L;
        limits_.ratio = ratio;
        limits_.far = ringSize_ - 4;
        limits_.near = -1;
        limits_.fallBack = 0;
        if (ratio < 1.0) {
            limits_.fallBack = static_cast<int>(std::ceil(L * (inverse - 1.0)));
            limits_.far -= limits_.fallBack;
        } else if (ratio > 1.0) {
            limits_.near = static_cast<int>(std::ceil(L * (1.0 - inverse))) +
                           2 * static_cast<int>(std::ceil(ratio)) + 1;
        }
    }
    const int farLimit = limits_.far;
    const int nearLimit = limits_.near;
    const int fallBack = limits_.fallBack;  // how far the heads fall behind during one crossfade
    const int mask = ringMask_;
    const auto placed = [this](int position) {
        const int d = distanceOf(position);
        return d == 0 ? ringSize_ : d;
    };

    // A forward jump must win back at least what the heads lose during the crossfade, or
    // the new head would itself be too far behind once it is faded in (ratios below about
    // 1/3 with the asynchronous jump of 2 x L): it is lengthened to a whole multiple of J,
    // which keeps the synchronous modes on the period, and kept behind the write position.
    const auto forwardJump = [&](int distance) {
        const int J = jumpLength<Sync, Old>(L);
        int jump = J;
        if (J > 0 && fallBack + 2 > J) jump = J * ((fallBack + 2 + J - 1) / J);
        if (jump > distance - 2) jump = distance - 2 > J ? distance - 2 : J;
        return jump;
    };

    // A backward jump must leave the new head room to fall back during its own crossfade
    // and the next one.
    const auto backwardJump = [&](int distance) {
        const int J = jumpLength<Sync, Old>(L);
        const int room = ringSize_ - 4 - 2 * fallBack - distance;
        return J < room ? J : (room > 0 ? room : 0);
    };

    // The head at rest that sounds restarts the other one: a forward jump first, then a
    // backward one (which may replace it).
    if (crossfade_ == 0.0) {
        if (counterA_ >= jumpThreshold_ || distA_ >= farLimit) {
            crossfadeStep_ = step;
            headB_ = (headA_ + forwardJump(distA_)) & mask;
            counterB_ = distanceOf(headB_);
            distB_ = placed(headB_);
        }
        if (counterA_ <= L || distA_ <= nearLimit) {
            crossfadeStep_ = step;
            headB_ = (headA_ - backwardJump(distA_)) & mask;
            counterB_ = distanceOf(headB_);
            distB_ = placed(headB_);
        }
    } else {
        if (counterB_ >= jumpThreshold_ || distB_ >= farLimit) {
            crossfadeStep_ = -step;
            headA_ = (headB_ + forwardJump(distB_)) & mask;
            counterA_ = distanceOf(headA_);
            distA_ = placed(headA_);
        }
        if (counterB_ <= L || distB_ <= nearLimit) {
            crossfadeStep_ = -step;
            headA_ = (headB_ - backwardJump(distB_)) & mask;
            counterA_ = distanceOf(headA_);
            distA_ = placed(headA_);
        }
    }
}

template <bool Sync, bool Old, bool Rev, bool Geo>
inline double ShiftCore::spliceGrain(double step, double ratio, double inverse, int spliceLength) {
    limitSplice(spliceLength, step, inverse,
                Rev ? (Sync ? SpliceKind::reverseSync : SpliceKind::reverse) : SpliceKind::grain);
    const int L = spliceLength;
    // Every restart needs a head at rest (crossfade exactly 0 or 1).
    if (crossfade_ == 0.0 || crossfade_ == 1.0)
        restartGrain<Sync, Old, Rev>(step, ratio, inverse, L);
    return spliceFrames<Rev, Geo>(ratio);
}

template <bool Sync, bool Old, bool Rev>
inline void ShiftCore::restartGrain(double step, double ratio, double inverse, int L) {
    const int mask = ringMask_;

    // Early restart of a running grain whose fade-out would leave the written history.
    // (It changes with the splice length and the ratio only.)
    if (L != limits_.spliceLength || ratio != limits_.ratio) {
        limits_.spliceLength = L;
        limits_.ratio = ratio;
        int growth = 0;
        if constexpr (Rev)
            growth = L + static_cast<int>(std::ceil(L * inverse));
        else if (ratio < 1.0)
            growth = static_cast<int>(std::ceil(L * (inverse - 1.0)));
        limits_.far = ringSize_ - 4 - growth;
    }
    const int farLimit = limits_.far;

    // Where the grain of a head reads next, as a distance behind the write position.
    const auto placed = [this](int head, int grainStart, int counter) {
        if constexpr (Rev) {
            return distanceOf(grainStart + counter);  // 0: the oldest frame (first of a grain)
        } else {
            (void)grainStart;
            (void)counter;
            const int d = distanceOf(head);
            return d == 0 ? ringSize_ : d;
        }
    };

    // A new grain for the head at rest, relieving the one that sounds (oldDistance: where
    // that one reads next). An asynchronous or cosine grain starts at `from`; a synchronous
    // reversed one starts in phase with the grain it replaces, a whole number of periods J
    // from that grain's next read and as near the write position as that allows (1 .. J
    // frames behind it), so that the two crossfade in phase and the restarts keep the pitch.
    const auto startGrain = [&](int from, int oldDistance, int& head, int& counter, int& grainStart,
                                int& distance) {
        const int J = jumpLength<Sync, Old>(L);
        counter = J;
        if constexpr (Sync && Rev) {
            (void)from;
            int offset = (oldDistance - 1) % J;  // J >= lagCount > 0
            if (offset < 0) offset += J;
            distance = 1 + offset;
            grainStart = (writePos_ - distance - J) & mask;
            head = grainStart;
        } else {
            (void)oldDistance;
            head = from & mask;
            grainStart = head;
            distance = placed(head, grainStart, counter);
        }
    };

    if (counterA_ >= jumpThreshold_ && crossfade_ == 0.0) {
        crossfadeStep_ = step;
        startGrain(headA_ + jumpLength<Sync, Old>(L), distA_, headB_, counterB_, grainStartB_,
                   distB_);
    }
    if (counterB_ >= jumpThreshold_ && crossfade_ == 1.0) {
        crossfadeStep_ = -step;
        startGrain(headB_ + jumpLength<Sync, Old>(L), distB_, headA_, counterA_, grainStartA_,
                   distA_);
    }
    if ((counterA_ <= L || distA_ >= farLimit) && crossfade_ == 0.0) {
        crossfadeStep_ = step;
        startGrain(writePos_ - jumpLength<Sync, Old>(L), distA_, headB_, counterB_, grainStartB_,
                   distB_);
    }
    if ((counterB_ <= L || distB_ >= farLimit) && crossfade_ == 1.0) {
        crossfadeStep_ = -step;
        startGrain(writePos_ - jumpLength<Sync, Old>(L), distB_, headA_, counterA_, grainStartA_,
                   distA_);
    }
}

// The frames due in this sample: crossfade of the two heads (forward reads, or grains read
// backwards), cosine or linear weights.
template <bool Rev, bool Geo>
inline double ShiftCore::spliceFrames(double ratio) {
    const int mask = ringMask_;
    int frames;
    const double fraction = advancePhase(ratio, frames);
    const unsigned ring = static_cast<unsigned>(ringSize_);
    // The splice state in locals for the frames of this sample (stores to the output ring
    // could otherwise alias the members and force them through memory frame by frame).
    double c = crossfade_;
    const double cStep = crossfadeStep_;
    int headA = headA_, headB = headB_;
    int counterA = counterA_, counterB = counterB_;
    int distA = distA_, distB = distB_;
    int position = outputPos_;
    for (int f = 0; f < frames; ++f) {
        c += cStep;
        c = c < 0.0 ? 0.0 : (c > 1.0 ? 1.0 : c);
        double wA, wB;
        if constexpr (Geo) {
            // 1 - cos((1 - c) pi / 2) and 1 - cos(c pi / 2), from one sine-cosine pair.
            double sine, cosine;
            shift_core_detail::quarterSinCos(c, sine, cosine);
            wA = 1.0 - sine;
            wB = 1.0 - cosine;
        } else {
            wA = 1.0 - c;
            wB = c;
        }
        int readA, readB;
        bool validA, validB;
        if constexpr (Rev) {
            readA = (grainStartA_ + counterA) & mask;
            readB = (grainStartB_ + counterB) & mask;
            validA = static_cast<unsigned>(distA) <= ring;
            validB = static_cast<unsigned>(distB) <= ring;
        } else {
            readA = headA;
            readB = headB;
            validA = static_cast<unsigned>(distA - 1) < ring;
            validB = static_cast<unsigned>(distB - 1) < ring;
        }
        const Frame a = validA ? history_[readA] : Frame{0.0, 0.0};
        const Frame b = validB ? history_[readB] : Frame{0.0, 0.0};
        const double left = wA * a.left + wB * b.left;
        const double right = wA * a.right + wB * b.right;
        position = (position + 1) & (kOutputFrames - 1);
        outLeft_[position] = left;
        outLeft_[position + kOutputFrames] = left;
        outRight_[position] = right;
        outRight_[position + kOutputFrames] = right;
        --counterA;
        --counterB;
        headA = (headA + 1) & mask;
        headB = (headB + 1) & mask;
        if constexpr (Rev) {
            ++distA;
            ++distB;
        } else {
            --distA;
            --distB;
        }
    }
    crossfade_ = c;
    headA_ = headA;
    headB_ = headB;
    counterA_ = counterA;
    counterB_ = counterB;
    distA_ = distA;
    distB_ = distB;
    outputPos_ = position;
    return fraction;
}

template <bool Stereo>
inline void ShiftCore::interpolate(double& left, double& right, double fraction, double ratio,
                                   double inverse) {
    using shift_core_detail::Lanes;
    const double l = ratio <= 1.0 ? ratio : inverse;
    const int start = static_cast<int>(256.0 * (l * (fraction - 32.0) + 32.0));
    const int stride = static_cast<int>(256.0 * l);
    const double* __restrict table = table_;
    // kernel[i] weighs the frame 63 - i back, so that the taps run through the mirrored
    // ring in ascending order. Kernels are kept by their table start: with a steady ratio
    // the few hundred starts it visits are each gathered from the table only once.
    constexpr int kLanes = 8;
    constexpr int kVectors = kOutputFrames / kLanes;
    KernelSlot& slot = kernels_[start & (kKernelSlots - 1)];
    if (slot.start != start || slot.stride != stride) {
        slot.start = start;
        slot.stride = stride;
        // Gathered into vector values and stored whole: the loads below then read back
        // whole stores instead of waiting for eight scalar ones each (with a moving ratio
        // this path runs nearly every sample).
        const auto weight = [&](int i) {
            return table[(start + (kOutputFrames - 1 - i) * stride) & (kSincSize - 1)];
        };
#if defined(__AVX512F__)
        // One gather instruction per vector of weights.
        typedef int Indices __attribute__((vector_size(32)));
        const Indices lane{0, 1, 2, 3, 4, 5, 6, 7};
        for (int v = 0; v < kVectors; ++v) {
            const int first = start + (kOutputFrames - 1 - v * kLanes) * stride;
            const Indices index = (first - lane * stride) & (kSincSize - 1);
            const __m512d k = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF,
                                                       reinterpret_cast<__m256i>(index), table, 8);
            std::memcpy(slot.weights + v * kLanes, &k, sizeof k);
        }
        (void)weight;
#else
        for (int v = 0; v < kVectors; ++v) {
            const int i = v * kLanes;
            const Lanes k{weight(i),     weight(i + 1), weight(i + 2), weight(i + 3),
                          weight(i + 4), weight(i + 5), weight(i + 6), weight(i + 7)};
            std::memcpy(slot.weights + i, &k, sizeof k);
        }
#endif
    }
    const double* __restrict kernel = slot.weights;
    const double* __restrict tapsL = outLeft_ + outputPos_ + 1;
    const double* __restrict tapsR = outRight_ + outputPos_ + 1;
    const double rawL = outLeft_[outputPos_ + kLatency];  // the frame 32 back
    const double rawR = outRight_[outputPos_ + kLatency];
    // Vector partial sums keep the additions independent (a plain sum would be one serial
    // chain of 64 additions per channel).
    Lanes accL0{}, accL1{}, accR0{}, accR1{};
    for (int i = 0; i < kOutputFrames; i += 2 * kLanes) {
        Lanes k0, k1, t;
        std::memcpy(&k0, kernel + i, sizeof k0);
        std::memcpy(&k1, kernel + i + kLanes, sizeof k1);
        std::memcpy(&t, tapsL + i, sizeof t);
        accL0 += t * k0;
        std::memcpy(&t, tapsL + i + kLanes, sizeof t);
        accL1 += t * k1;
        if constexpr (Stereo) {
            std::memcpy(&t, tapsR + i, sizeof t);
            accR0 += t * k0;
            std::memcpy(&t, tapsR + i + kLanes, sizeof t);
            accR1 += t * k1;
        }
    }
    const double sumL = shift_core_detail::sumLanes(accL0 + accL1);
    left = l * (sumL + (rawL - sumL) * aliasing_);
    if constexpr (Stereo) {
        const double sumR = shift_core_detail::sumLanes(accR0 + accR1);
        right = l * (sumR + (rawR - sumR) * aliasing_);
    } else {
        right = l * (rawR * aliasing_);
    }
}

template <bool Old, bool Rev, bool Sync, bool Geo, bool Stereo>
inline void ShiftCore::shiftSampleT(double& left, double& right, int spliceLength, double step,
                                    double ratio) {
    if (!(ratio >= 0.25))
        ratio = 0.25;
    else if (ratio > 4.0)
        ratio = 4.0;
    if (spliceLength < 0) spliceLength = 0;
    if constexpr (Sync) analyse(left + right);
    if (inputFadePos_ < inputFadeFrames_) [[unlikely]] {
        const double g = static_cast<double>(inputFadePos_++) / inputFadeFrames_;
        history_[writePos_] = Frame{g * left, g * right};
    } else {
        history_[writePos_] = Frame{left, right};
    }
    writePos_ = (writePos_ + 1) & ringMask_;
    ++distA_;
    ++distB_;
    const double inverse = 1.0 / ratio;
    double fraction;
    if constexpr (Rev || Geo)
        fraction = spliceGrain<Sync, Old, Rev, Geo>(step, ratio, inverse, spliceLength);
    else
        fraction = spliceForward<Sync, Old>(step, ratio, inverse, spliceLength);
    interpolate<Stereo>(left, right, fraction, ratio, inverse);
}
