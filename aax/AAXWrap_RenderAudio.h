#pragma once
// The native process procedure of both components.

#include "platform/aax/AAXRender.h"
#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstRecords.h"

// [audio-thread] Processes the render context of every instance from begin up to end, in order.
void AAXWrap_RenderAudio(RenderContext* const instancesBegin[], const void* instancesEnd);

// [audio-thread] One instance: the transport into timeInfo (flags 0x3700, plus 2 playing and 4 looping; ticks to
// quarter notes), each MIDI packet as a one-event list through the effect's dispatcher when
// sendEvents, then the effect's processReplacing with channel arrays of its own inputs and
// outputs: the stem's main channels, the side-chain channel in every input past the outputs, and
// null wherever the host provides no channel (a side-chain index outside the host's inputs counts
// as none).
void AAXWrap_RenderInstance(const RenderContext& context, VstTimeInfo& timeInfo,
                            AudioEffect& effect, bool sendEvents, int32_t stemChannels);
