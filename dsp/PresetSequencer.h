#pragma once
// Steps through the programs in time with the host's song position.
//
// A step is due in the block that reaches a multiple of the period (in beats); a block that
// starts exactly on one does not step. Consecutive blocks are chained: when a block starts
// where the previous one ended (within a sample), the boundaries already counted there are not
// counted again and none between the two is lost, whatever the rounding of the song positions
// the host reports. After a jump or a loop the block is judged on its own. Blocks that report
// the same song position again (a stopped transport) step no more than the first of them.
//
// Owned by the audio thread; no allocation.

class PresetSequencer {
public:
    // The period in beats of the rate menu ("16 bars" .. "1/4" for 0..6, limited to it; a bar is
    // 4 beats) and the dot menu (1 "Dotted" x 1.5, 2 "Triplet" x 2/3).
    static double periodBeats(int rate, int dot);

    // The program that follows `current` among the first `count` programs: the next one in
    // order, or with `random` the choice floor((2r - 1)(count - 1) + 0.5) of the uniform draw r,
    // which is negative (no change) for about half the draws. -1: no program to go to.
    static int nextProgram(int current, int count, bool random, double r);

    // [audio-thread] True when a multiple of `period` beats falls into the block of `frames`
    // samples starting at song position `ppqPos`, at `samplesPerBeat`. Non-finite or non-positive
    // inputs give false.
    bool stepDue(double ppqPos, double samplesPerBeat, int frames, double period);

    // [audio-thread] The block last judged ends after `frames` samples instead (a program change
    // cut it short where its fade-out ends): the next block, starting there, is chained to it,
    // and a boundary counted in the part cut off is not counted again.
    void endBlockAfter(int frames, double samplesPerBeat);

    // [audio-thread] Forgets the previous block.
    void reset() { chained_ = false; }

private:
    bool chained_ = false;
    double expectedStart_ = 0.0;  // song position where the previous block ended
    double lastIndex_ = 0.0;      // boundaries counted up to that end
    double lastPeriod_ = 0.0;
    double lastStart_ = 0.0;  // song position where the previous block started
};
