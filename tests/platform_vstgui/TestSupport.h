#pragma once
// Small helpers shared by the toolkit tests: solid bitmaps, pixel reads, recording listeners
// and editors.

#include "platform/vstgui/VSTGUI.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Bgra {
    uint8_t b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

inline Bgra pixelAt(const CDrawSurface& s, int x, int y) {
    // No bounds check: x and y must lie on the surface. The casts make the offset arithmetic run
    // in size_t.
    const uint8_t* p = s.pixels + static_cast<size_t>(y) * s.stride + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline Bgra pixelAt(const CBitmap& bitmap, int x, int y) {
    const uint8_t* p = bitmap.getPixels() + static_cast<size_t>(y) * bitmap.getStride() +
                       static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A blank (opaquely drawn) bitmap of width x (frames x frameHeight), frame i filled with
// colours[i].
inline CBitmap* makeStrip(int width, int frameHeight, const std::vector<CColor>& colours) {
    auto* bitmap = new CBitmap(width, frameHeight * static_cast<int>(colours.size()));
    for (size_t f = 0; f < colours.size(); ++f)
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = bitmap->getPixels() +
                             static_cast<size_t>(f * frameHeight + y) * bitmap->getStride() + x * 4;
                p[0] = colours[f].blue;
                p[1] = colours[f].green;
                p[2] = colours[f].red;
                p[3] = colours[f].alpha;
            }
    return bitmap;
}

// Alpha is fixed at 255 because an opaque bitmap copy writes that value whatever the source alpha
// was.
inline Bgra bgra(const CColor& c) { return {c.blue, c.green, c.red, 255}; }

struct RecordingListener : CControlListener {
    // Tag and value are copied at the time of the call, since the control may change again before
    // the test looks.
    struct Change {
        CControl* control;
        int32_t tag;
        float value;
    };
    std::vector<Change> changes;
    int begins = 0;
    int ends = 0;
    void valueChanged(CControl* control) override {
        changes.push_back({control, control->getTag(), control->getValue()});
    }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }
    std::vector<float> values() const {
        std::vector<float> v;
        for (const Change& c : changes) v.push_back(c.value);
        return v;
    }
};

struct RecordingEditor : VSTGUIEditorInterface {
    std::vector<int32_t> begins;
    std::vector<int32_t> ends;
    int32_t knobMode = kCircularMode;
    void beginEdit(int32_t index) override { begins.push_back(index); }
    void endEdit(int32_t index) override { ends.push_back(index); }
    int32_t getKnobMode() const override { return knobMode; }
};

}  // namespace testsupport
