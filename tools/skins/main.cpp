// quavorine_skins <folder> <id>...: writes the skin image of each id as
// <folder>/<id>.png. Fails (exit status 1) on an unknown id or a failed write.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/skins/PngWriter.h"
#include "tools/skins/Skins.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quavorine_skins <folder> <id>...\n");
        for (const auto& skin : skins::allSkins())
            std::fprintf(stderr, "  %d  %d x %d  %s\n", skin.id, skin.width, skin.height,
                         skin.what);
        return 1;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        int id = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), id);
        const skins::Skin* skin =
                ec == std::errc() && end == arg.data() + arg.size() ? skins::findSkin(id) : nullptr;
        if (skin == nullptr) {
            std::fprintf(stderr, "quavorine_skins: no skin image has the id '%s'\n", argv[i]);
            return 1;
        }
        std::string error;
        const skins::Image image = skin->make(error);
        if (error.empty() && (image.width != skin->width || image.height != skin->height))
            error = "painted " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + ", not " + std::to_string(skin->width) + " x " +
                    std::to_string(skin->height);
        if (error.empty())
            error = skins::writePng(image, folder + "/" + std::to_string(id) + ".png");
        if (!error.empty()) {
            std::fprintf(stderr, "quavorine_skins: image %d: %s\n", id, error.c_str());
            return 1;
        }
    }
    return 0;
}
