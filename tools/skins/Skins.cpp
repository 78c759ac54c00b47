// The skin images by id. To add one: write a painter that returns the image
// (Canvas.h for shapes, gradients, texts and stacked frames; film strips and
// buttons hold their frames one under the other), list it here with the size
// the layout expects, and add its id to QUAVORINE_SKIN_IDS in
// resources/resources.cmake. The build then writes <id>.png and compiles it as
// the resource "png" <id>; test_tools checks its size against the layout's.
#include "tools/skins/Skins.h"

#include "tools/skins/GlyphStrip.h"
#include "tools/skins/Knob.h"
#include "tools/skins/SkinArt.h"

namespace skins {

namespace {

Image knob(std::string&) { return knobStrip(); }

}  // namespace

const std::vector<Skin>& allSkins() {
    static const std::vector<Skin> skins = [] {
        std::vector<Skin> all = {
                {101, 490, 9, "glyph strip, cells of 7 x 9", smallGlyphStrip},
                {102, 630, 11, "glyph strip, cells of 9 x 11", largeGlyphStrip},
                {700, 45, 16200, "knob film strip, 360 frames of 45 x 45", knob},
        };
        for (const Skin& skin : artSkins()) all.push_back(skin);
        return all;
    }();
    return skins;
}

const Skin* findSkin(int id) {
    for (const auto& skin : allSkins())
        if (skin.id == id) return &skin;
    return nullptr;
}

}  // namespace skins
