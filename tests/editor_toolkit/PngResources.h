#pragma once
// PNG resources for tests: images encoded at run time and served to the toolkit's bitmap
// loader by id, with a count of how often each id was asked for.

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/PngCodec.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

class PngResources {
public:
    PngResources() { CBitmap::setResourceLookup(&lookup); }
    ~PngResources() {
        CBitmap::setResourceLookup(nullptr);
        images().clear();
        requests().clear();
    }
    PngResources(const PngResources&) = delete;
    PngResources& operator=(const PngResources&) = delete;

    // An image from BGRA bytes (width x height x 4), with or without its alpha channel.
    void add(int32_t id, const std::vector<uint8_t>& bgra, int32_t width, int32_t height,
             bool withAlpha) {
        std::vector<uint8_t> png;
        encodePngBGRA(bgra.data(), width, height, width * 4, withAlpha, png);
        images()[id] = std::move(png);
    }
    // One colour everywhere.
    void addSolid(int32_t id, int32_t width, int32_t height, uint8_t b, uint8_t g, uint8_t r,
                  uint8_t a, bool withAlpha) {
        std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
            bgra[i] = b;
            bgra[i + 1] = g;
            bgra[i + 2] = r;
            bgra[i + 3] = a;
        }
        add(id, bgra, width, height, withAlpha);
    }
    // Bytes that are no PNG.
    void addGarbage(int32_t id) { images()[id] = {1, 2, 3, 4, 5}; }
    int requestsFor(int32_t id) const { return requests()[id]; }

private:
    static std::map<int32_t, std::vector<uint8_t>>& images() {
        static std::map<int32_t, std::vector<uint8_t>> m;
        return m;
    }
    static std::map<int32_t, int>& requests() {
        static std::map<int32_t, int> m;
        return m;
    }
    static std::optional<std::span<const uint8_t>> lookup(int32_t id) {
        ++requests()[id];
        const auto found = images().find(id);
        if (found == images().end()) return std::nullopt;
        return std::span<const uint8_t>(found->second);
    }
};
