#include "tools/skins/Skins.h"

#include "tools/skins/GlyphStrip.h"
#include "tools/skins/Knob.h"

namespace skins {

namespace {

Image knob(std::string&) { return knobStrip(); }

}  // namespace

const std::vector<Skin>& allSkins() {
    static const std::vector<Skin> skins = {
        {101, "glyph strip, cells of 7 x 9", smallGlyphStrip},
        {102, "glyph strip, cells of 9 x 11", largeGlyphStrip},
        {700, "knob film strip, 360 frames of 45 x 45", knob},
    };
    return skins;
}

const Skin* findSkin(int id) {
    for (const auto& skin : allSkins())
        if (skin.id == id) return &skin;
    return nullptr;
}

}  // namespace skins
