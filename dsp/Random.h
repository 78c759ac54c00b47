#pragma once
// The process-wide uniform random generator shared by every instance and thread.
//
// L'Ecuyer's combination of two multiplicative congruential generators (multipliers 40014 and
// 40692, moduli 2147483563 and 2147483399) behind a Bays-Durham shuffle table of 32 entries. The
// sequence starts from seed 1 when the module loads, so every run draws the same numbers.
//
// Draws are lock-free and free of data races: the generator state is versioned, every draw
// computes the next version from a consistent copy of the current one and commits it with one
// compare-and-swap; a draw that lost the race to another thread retries on the newer state. Each
// committed version hands out exactly one value, so concurrent draws split the one sequence
// between them. Nothing allocates.

// [any-thread] The next number of the sequence, in the open interval (0, 1); at most 1 - 1.2e-7.
double randomUniform();

// Starts the sequence again from seed 1. For tests: no draw may run at the same time.
void resetRandomUniform();
