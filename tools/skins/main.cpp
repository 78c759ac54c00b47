// quavorine_skins <folder> <id>...: writes the skin image of each id as
// <folder>/<id>.png. Fails (exit status 1) on an unknown id or a failed write.
// quavorine_skins --ui <file>: writes the editor's layout resource text.
// quavorine_skins --preview <file.png> [tag=value]...: writes a picture of the
// window composed from the layout and the skins, pages chosen by the values.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "tools/skins/Layout.h"
#include "tools/skins/PngWriter.h"
#include "tools/skins/Preview.h"
#include "tools/skins/Skins.h"

namespace {

int writeUi(const std::string& path) {
    const std::string text = skins::layout::writeLayoutText(skins::layout::editorLayout());
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.good()) {
            std::fprintf(stderr, "quavorine_skins: cannot write '%s'\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "quavorine_skins: cannot rename '%s'\n", temporary.c_str());
        return 1;
    }
    return 0;
}

int writePreview(int argc, char** argv) {
    std::map<std::string, int> state;
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto eq = arg.find('=');
        int value = 0;
        if (eq == std::string_view::npos ||
            std::from_chars(arg.data() + eq + 1, arg.data() + arg.size(), value).ec !=
                    std::errc()) {
            std::fprintf(stderr, "quavorine_skins: '%s' is not tag=value\n", argv[i]);
            return 1;
        }
        state[std::string(arg.substr(0, eq))] = value;
    }
    std::string error;
    const skins::Image image = skins::previewWindow(state, error);
    if (error.empty()) error = skins::writePng(image, argv[2]);
    if (!error.empty()) {
        std::fprintf(stderr, "quavorine_skins: preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--ui") return writeUi(argv[2]);
    if (argc >= 3 && std::string_view(argv[1]) == "--preview") return writePreview(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quavorine_skins <folder> <id>...\n"
                             "       quavorine_skins --ui <file>\n"
                             "       quavorine_skins --preview <file.png> [tag=value]...\n");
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
