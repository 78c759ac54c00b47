#pragma once

#include <string>
#include <vector>

#include "tools/skins/Image.h"

namespace skins {

// One generated skin image: its resource id and how it is made. make returns
// an empty image and sets error when it cannot.
struct Skin {
    int id;
    const char* what;
    Image (*make)(std::string& error);
};

// Every skin image the generator knows, by id.
const std::vector<Skin>& allSkins();
const Skin* findSkin(int id);

}  // namespace skins
