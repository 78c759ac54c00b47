#pragma once

#include <vector>

#include "tools/skins/Skins.h"

namespace skins {

// The skin images other than the glyph strips and the knob film strip.
std::vector<Skin> artSkins();

}  // namespace skins
