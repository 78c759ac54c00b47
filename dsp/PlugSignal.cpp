// The signal side of the effect: what runs between blocks (resume, parametersChanged, latency,
// MIDI) and the block itself. The state side (Plug.cpp) calls these.

#include "dsp/Plug.h"

#include <algorithm>
#include <cstring>

#include "dsp/Shifter.h"

// Puts the signal side into its start state. To come with the block process: the LFO states
// (positions, smoothing, wave tables rendered from the curves), the envelope follower's memory
// and the modulation display values of the base values.
void Plug::resume() {
  wantEvents();
  preferencesChanged();
  for (auto& v : envelopeHistory) v.store(0.0f, std::memory_order_relaxed);
  envelopeWriteIndex.store(0, std::memory_order_relaxed);
  for (auto& buffer : scratchBuffers)
    if (buffer) std::fill(buffer.get(), buffer.get() + scratchCapacity, 0.0);
  for (auto& r : retriggerRequests) r.store(false, std::memory_order_relaxed);
  for (auto& p : lfoDisplayPositions) p.store(0.0f, std::memory_order_relaxed);
  curveChangedFlag.store(true, std::memory_order_relaxed);
  resetModulationSources();
  for (auto& t : syncedDelayTimes) t.store(0.0f, std::memory_order_relaxed);
  const int rate = static_cast<int>(getSampleRate());
  for (auto& strip : strips)
    if (strip) strip->setSampleRate(rate);
  releaseLastChunk();
  wantEvents();
  parametersChanged(1);
  parametersChanged(0);
}

// To come: the derived values and both strips' settings from the working table.
void Plug::parametersChanged(int) { updateModulationSources(); }

// To come: the latency (0 while bypassed, else the strip's) reported through ioChanged.
void Plug::updateLatency() {}

// To come: retrigger notes, transposition notes and pitch bend.
VstInt32 Plug::processEvents(VstEvents*) { return 1; }

namespace {

template <typename Sample>
void passThrough(Sample** inputs, Sample** outputs, int frames) {
  if (!inputs || !outputs || frames <= 0) return;
  for (int c = 0; c < 2; ++c)
    if (inputs[c] && outputs[c] && inputs[c] != outputs[c])
      std::memmove(outputs[c], inputs[c], sizeof(Sample) * static_cast<std::size_t>(frames));
}

}  // namespace

// To come: the block process. Until then the main pair passes through unchanged.
void Plug::processBlock(float** inputs, float** outputs, int frames) { passThrough(inputs, outputs, frames); }

void Plug::processBlockDouble(double** inputs, double** outputs, int frames) {
  passThrough(inputs, outputs, frames);
}
