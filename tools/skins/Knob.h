#pragma once

#include "tools/skins/Image.h"

namespace skins {

// The knob film strip: kKnobFrames frames of kKnobSize x kKnobSize, one under
// the other; frame k shows the pointer turned k degrees clockwise from straight
// up. The knob is centred on the point (kKnobCentreX, kKnobCentreY) of its frame
// (pixel (x, y) covers x..x+1, y..y+1), the centre of the modulation ring the
// knob control draws over it, and stands on a transparent background.
inline constexpr int kKnobSize = 45;
inline constexpr int kKnobFrames = 360;
inline constexpr double kKnobCentreX = 22.0;
inline constexpr double kKnobCentreY = 21.0;

Image knobStrip();

}  // namespace skins
