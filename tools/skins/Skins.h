#pragma once

#include <string>
#include <vector>

#include "tools/skins/Image.h"

namespace skins {

// One generated skin image: its resource id, the pixel size the editor's
// layout relies on, and how it is made. make returns an empty image and sets
// error when it cannot; an image of another size is refused.
struct Skin {
    int id;
    int width, height;
    const char* what;
    Image (*make)(std::string& error);
};

// Every skin image the generator knows, by id.
const std::vector<Skin>& allSkins();
const Skin* findSkin(int id);

}  // namespace skins
