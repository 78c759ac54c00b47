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

// The knob's colours as 0xRRGGBB: each part shaded from its top to its bottom,
// lit from above. The defaults are the module's knob.
struct KnobLook {
    unsigned skirtTop = 0x3c3e44, skirtBottom = 0x1b1c1f;  // the outer body
    unsigned trackTop = 0x0e0f10,
             trackBottom = 0x1b1c1f;  // the recessed track under the modulation ring
    unsigned capTop = 0x505358, capBottom = 0x2a2b2f;  // the raised centre
    unsigned pointer = 0xf2f2ed;
    double shadow = 0.55;  // opacity of the shadow under the knob
};

// One frame, the pointer turned the given degrees clockwise from straight up.
Image knobFrame(double degrees, const KnobLook& look = {});
// The film strip of kKnobFrames frames.
Image knobStrip(const KnobLook& look = {});

}  // namespace skins
