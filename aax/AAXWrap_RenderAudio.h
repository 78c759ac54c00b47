#pragma once
// The native process procedure of both components.

#include "platform/aax/AAXRender.h"

// Processes the render context of every instance from begin up to end, in order.
void AAXWrap_RenderAudio(RenderContext* const instancesBegin[], const void* instancesEnd);
