#pragma once
// A short generated test phrase for trying the effect: two bars at 120 beats per minute of a
// sawtooth melody over a kick and a click track, stereo, and a Standard MIDI File of
// transposition notes that fits it. Deterministic: the same bytes every time.

#include <cstdint>
#include <vector>

#include "host/AudioFile.h"

namespace host {

AudioData makePhrase(int sampleRate = 48000);
// Format 1, 480 ticks per quarter, 120 beats per minute: notes 72, 67, 60 and 55, two beats each.
std::vector<uint8_t> makePhraseMidi();

}  // namespace host
