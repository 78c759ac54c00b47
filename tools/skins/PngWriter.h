#pragma once

#include <string>

#include "tools/skins/Image.h"

namespace skins {

// Writes the image as an 8-bit RGB or RGBA PNG (as image.hasAlpha says) at the
// highest compression. The file is written beside the path and renamed over it,
// so a failed run never leaves a partial image. Returns an error text, empty on
// success.
std::string writePng(const Image& image, const std::string& path);

}  // namespace skins
