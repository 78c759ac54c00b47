// The PNG decoder and the registry file reader (with the preferences it stores).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/PreferenceStore.h"
#include "fuzz/FuzzTargets.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/win/Registry.h"

namespace fs = std::filesystem;

void fuzzPng(const std::uint8_t* data, std::size_t size) {
    const std::optional<DecodedPng> png = decodePngPremultiplied(data, size);
    if (!png) return;
    if (png->width < 1 || png->height < 1 || png->width > kMaxPngSide ||
        png->height > kMaxPngSide || int64_t{png->width} * png->height > kMaxPngPixels)
        fuzzFail("png", "a decoded image beyond the limits");
    if (png->pixels.size() !=
        static_cast<std::size_t>(png->width) * static_cast<std::size_t>(png->height) * 4)
        fuzzFail("png", "the pixel buffer does not match the size");
    for (std::size_t i = 0; i < png->pixels.size(); i += 4) {
        const std::uint8_t a = png->pixels[i + 3];
        if (!png->hasAlpha && a != 255)
            fuzzFail("png", "an image without alpha has a translucent pixel");
        if (png->pixels[i] > a || png->pixels[i + 1] > a || png->pixels[i + 2] > a)
            fuzzFail("png", "a colour exceeds its alpha (not premultiplied)");
    }
    // What was decoded encodes and decodes again to an image of the same size.
    std::vector<std::uint8_t> encoded;
    if (!encodePngBGRA(png->pixels.data(), png->width, png->height, png->width * 4, true, encoded))
        fuzzFail("png", "a decoded image does not encode");
    const std::optional<DecodedPng> again = decodePngPremultiplied(encoded.data(), encoded.size());
    if (!again || again->width != png->width || again->height != png->height)
        fuzzFail("png", "an encoded image does not decode to its size");
}

namespace {

constexpr char kKeyPath[] = "SOFTWARE\\Brindlex\\QuavorineFuzz";

// A value read the way the preference code reads one: the size first, then the bytes.
std::optional<std::string> readValue(win::HKEY key, const char* name) {
    win::DWORD size = 0, type = win::REG_NONE;
    if (win::RegQueryValueEx(key, name, &type, nullptr, &size) != 0) return std::nullopt;
    if (type != win::REG_SZ || size < 1)
        fuzzFail("registry", "a value without a size or of another type");
    std::vector<win::BYTE> buffer(size, 0xAA);
    win::DWORD small = size - 1;
    if (size > 1 && win::RegQueryValueEx(key, name, nullptr, buffer.data(), &small) == 0)
        fuzzFail("registry", "a value was read into a buffer too small for it");
    win::DWORD full = size;
    if (win::RegQueryValueEx(key, name, nullptr, buffer.data(), &full) != 0 || full != size)
        fuzzFail("registry", "a value does not read with its own size");
    if (buffer[size - 1] != 0) fuzzFail("registry", "a value is not zero-terminated");
    const std::string text(reinterpret_cast<const char*>(buffer.data()));
    if (text.size() != size - 1) fuzzFail("registry", "a value's size does not match its text");
    return text;
}

}  // namespace

void fuzzRegistry(const std::uint8_t* data, std::size_t size) {
    const std::optional<fs::path> home = win::configHome();
    if (!home) fuzzFail("registry", "no config home");
    const fs::path folder = *home / "Brindlex" / "QuavorineFuzz";
    std::error_code ec;
    fs::create_directories(folder, ec);
    {
        std::ofstream file(folder / "registry.json", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) fuzzFail("registry", "cannot write the registry file");
    }

    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kKeyPath, 0, win::KEY_ALL_ACCESS, &key) != 0)
        fuzzFail("registry", "the key does not open");
    const char* names[] = {"globals", "Path", "", "GLOBALS", "a"};
    std::optional<std::string> before[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) before[i] = readValue(key, names[i]);

    // The preferences read "globals" as JSON and write it back as they hold it.
    PreferenceStore store(kKeyPath);
    if (loadPreferenceValues(store)) {
        if (!before[0]) fuzzFail("registry", "preferences read from a missing \"globals\"");
        (void)getPreference(kPrefHideMouse, store);
        (void)preferenceValue(kPrefMouseWheelSensitivity, store);
        if (!storedPreferencesText(store))
            fuzzFail("registry", "stored preferences without a text");
    }

    // Writing another value keeps every value that was there.
    const char mark[] = "fuzz";
    const bool written =
            win::RegSetValueEx(key, "FuzzMark", win::REG_SZ,
                               reinterpret_cast<const win::BYTE*>(mark), sizeof mark) == 0;
    if (written) {
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (readValue(key, names[i]) != before[i])
                fuzzFail("registry", "writing a value changed another one");
        if (readValue(key, "fuzzmark") != std::optional<std::string>("fuzz"))
            fuzzFail("registry", "a written value does not read back");
    } else {
        // A file the registry cannot read is left exactly as it was, never rewritten from nothing.
        std::ifstream file(folder / "registry.json", std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
        if (now.size() != size || (size > 0 && std::memcmp(now.data(), data, size) != 0))
            fuzzFail("registry", "a refused write changed the file");
    }
    win::RegCloseKey(key);
}
