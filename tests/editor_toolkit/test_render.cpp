// A headless render: a small editor frame of a film-strip knob and a text field over a skin
// background, drawn at idle and written to PNG, checked at chosen pixels.

#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/Rasterizer.h"
#include "editor/toolkit/VGEditor.h"
#include "editor/toolkit/nControl.h"

#include "editor_toolkit/PngResources.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int32_t kStripId = 501;
constexpr int32_t kFontId = 502;

// Copies the image under the control at attach and composes each draw in its buffer.
class SelfDrawn : public nControl, public CHighlightControl {
public:
    using nControl::nControl;
    bool attached(CView* parent) override {
        nControl::attached(parent);
        copyParentBackground(this, backgroundCopy);
        return true;
    }
    void draw(CDrawContext* context) override {
        std::memcpy(drawBuffer->pixels, backgroundCopy->pixels,
                    static_cast<size_t>(height) * stride);
        compose(drawBuffer->buffer());
        drawBuffer->draw(context, size);
        drawHighlight(context, size.left, size.top, size.right, size.bottom);
        setDirty(false);
    }
    virtual void compose(const PixelBuffer& buffer) = 0;
};

// A two-frame film strip (frame 1 for values from 0.5) and a small filled square at the
// upper right.
class StripKnob : public SelfDrawn {
public:
    StripKnob(const CRect& r, int32_t tag)
        : SelfDrawn(r, nullptr, tag), strip(getCachedBitmap(kStripId)) {}
    void compose(const PixelBuffer& buffer) override {
        const int frame = getValue() >= 0.5f ? 1 : 0;
        blendDIB(strip->buffer(), buffer, 0, 0, width, height, 0, frame * height);
        const PointF square[] = {{15, 1}, {19, 1}, {19, 5}, {15, 5}};
        fillPolygonAA(buffer, square, 4, 1.0f);
    }
    CDIB* strip;
};

class FontText : public SelfDrawn {
public:
    FontText(const CRect& r, int32_t tag)
        : SelfDrawn(r, nullptr, tag), font(getCachedBitmap(kFontId)) {}
    void compose(const PixelBuffer& buffer) override {
        font.drawString(0xFFFFFF, "10", buffer, 0, 0, 1.0f);
    }
    BitmapFont font;
};

class SmallEditor : public VGEditor {
public:
    SmallEditor() : VGEditor(nullptr) {
        rect.right = 60;
        rect.bottom = 40;
    }
    void loadUI(const char* name) override {
        auto* skin = new CDIB(60, 40);
        for (int i = 0; i < 60 * 40; ++i) std::memcpy(skin->pixels + 4 * i, "\x28\x1e\x14\xff", 4);
        auto* panel = new CGViewContainer(CRect(0, 0, 60, 40), frame_, skin, false);
        skin->forget();
        frame_->addView(panel);
        panel->addView(new StripKnob(CRect(5, 5, 25, 25), 1));
        // The container's child is added before the container joins the panel.
        auto* side = new nCGViewContainer(CRect(30, 0, 60, 40), frame_, false);
        side->addView(new FontText(CRect(2, 2, 28, 13), 2));
        panel->addView(side);
        VGEditor::loadUI(name);
    }
};

struct Bgr {
    int b, g, r;
    bool operator==(const Bgr&) const = default;
};

void PrintTo(const Bgr& c, std::ostream* os) {
    *os << "(B " << c.b << ", G " << c.g << ", R " << c.r << ")";
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        releaseBitmapCache();
        // Strip: frame 0 transparent, frame 1 an opaque white square in its middle.
        std::vector<uint8_t> strip(20 * 40 * 4, 0);
        for (int y = 25; y < 35; ++y)
            for (int x = 5; x < 15; ++x) std::memset(&strip[(y * 20 + x) * 4], 255, 4);
        png_.add(kStripId, strip, 20, 40, true);
        // Glyph strip of 9 x 11 cells, every glyph inked in its first three columns.
        std::vector<uint8_t> glyphs(630 * 11 * 4, 0);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 630; ++x)
                if (x % 9 < 3) std::memset(&glyphs[(y * 630 + x) * 4], 255, 3);
        png_.add(kFontId, glyphs, 630, 11, false);
    }
    void TearDown() override { releaseBitmapCache(); }

    Bgr at(int x, int y) const {
        const CDrawSurface& s = editor_.getFrame()->getSurface();
        const uint8_t* p = s.pixels + y * s.stride + x * 4;
        return {p[0], p[1], p[2]};
    }

    PngResources png_;
    SmallEditor editor_;
};

const Bgr kSkin{40, 30, 20};
const Bgr kWhiteOverSkin{253, 253, 253};  // 254 blended at alpha 255: 40 + ((214 x 255) >> 8)
const Bgr kPolygon{191, 167, 135};
const Bgr kInk{254, 254, 254};  // trunc(40 + 254 / 255 x 215)

TEST_F(Render, FrameOfAKnobAndATextToPng) {
    editor_.openFromResource(nullptr, "ui");
    editor_.setParameter(1, 0.75f);
    editor_.idle();
    EXPECT_EQ(at(2, 30), kSkin);
    EXPECT_EQ(at(15, 15), kWhiteOverSkin);
    EXPECT_EQ(at(7, 7), kSkin);      // the transparent part of the knob's frame
    EXPECT_EQ(at(21, 7), kPolygon);  // knob pixel (16, 2)
    EXPECT_EQ(at(45, 30), kSkin);    // the container shows the skin copied under it
    EXPECT_EQ(at(33, 5), kInk);      // "1"
    EXPECT_EQ(at(35, 5), kSkin);     // the spacing
    EXPECT_EQ(at(37, 12), kInk);     // "0", last row
    EXPECT_EQ(at(37, 13), kSkin);

    const std::string path =
            (std::filesystem::temp_directory_path() / "quavorine_render_test.png").string();
    ASSERT_TRUE(editor_.getFrame()->writePng(path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    const auto image = decodePngPremultiplied(bytes.data(), bytes.size());
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 60);
    ASSERT_EQ(image->height, 40);
    // Read back through the premultiplying decoder, an opaque c reads (c x 255) >> 8.
    const auto decoded = [&](int x, int y) {
        const uint8_t* p = &image->pixels[(y * 60 + x) * 4];
        return Bgr{p[0], p[1], p[2]};
    };
    const auto opaque = [](Bgr c) { return Bgr{c.b * 255 >> 8, c.g * 255 >> 8, c.r * 255 >> 8}; };
    EXPECT_EQ(decoded(2, 30), opaque(kSkin));
    EXPECT_EQ(decoded(15, 15), opaque(kWhiteOverSkin));
    EXPECT_EQ(decoded(21, 7), opaque(kPolygon));
    EXPECT_EQ(decoded(33, 5), opaque(kInk));
}

TEST_F(Render, ChangesShowAtTheNextIdle) {
    editor_.openFromResource(nullptr, "ui");
    editor_.setParameter(1, 0.75f);
    editor_.idle();
    editor_.setParameter(1, 0.25f);
    EXPECT_EQ(at(15, 15), kWhiteOverSkin);  // not drawn before idle
    editor_.idle();
    EXPECT_EQ(at(15, 15), kSkin);
    editor_.setHighlight(1, true, 0);
    editor_.idle();
    EXPECT_EQ(at(5, 5), (Bgr{0, 0, 255}));    // red outline from the knob's corner
    EXPECT_EQ(at(23, 23), (Bgr{0, 0, 255}));  // one pixel inside its last column and row
    EXPECT_EQ(at(24, 24), kSkin);
}

}  // namespace
