#include "editor/toolkit/BitmapRef.h"
#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/VGEditor.h"

#include "editor_toolkit/PngResources.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Bitmaps : public ::testing::Test {
protected:
    void SetUp() override { releaseBitmapCache(); }
    void TearDown() override { releaseBitmapCache(); }
    PngResources png_;
};

TEST_F(Bitmaps, ResourcePixelsArePremultiplied) {
    // Colour 200 at alpha 128 gives 100; alpha 0 gives zeros; without an alpha channel 255
    // becomes 254 and 1 becomes 0.
    png_.add(1, {200, 100, 50, 128, 200, 100, 50, 0}, 2, 1, true);
    png_.add(2, {255, 1, 128, 0}, 1, 1, false);
    CDIB withAlpha(1), opaque(2);
    ASSERT_NE(withAlpha.pixels, nullptr);
    EXPECT_EQ(withAlpha.getWidth(), 2);
    EXPECT_EQ(withAlpha.stride, 8);
    EXPECT_FALSE(withAlpha.ownsSection);
    EXPECT_EQ(std::vector<uint8_t>(withAlpha.pixels, withAlpha.pixels + 8),
              (std::vector<uint8_t>{100, 50, 25, 128, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(opaque.pixels, opaque.pixels + 4),
              (std::vector<uint8_t>{254, 0, 127, 255}));
}

TEST_F(Bitmaps, ResourcePixelsAreACopy) {
    png_.addSolid(3, 2, 2, 10, 20, 30, 255, true);
    CDIB image(3);
    image.pixels[0] = 99;
    EXPECT_NE(image.pixels, image.getPixels());
    EXPECT_EQ(image.getPixels()[0], 9);  // (10 x 255) >> 8, as decoded
}

TEST_F(Bitmaps, FailedLoadGivesAnEmptyBitmap) {
    png_.addGarbage(4);
    for (const int32_t id : {4, 5}) {  // not a PNG; no resource at all
        CDIB image(id);
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_FALSE(pixelsOf(&image).valid());
    }
}

TEST_F(Bitmaps, BlankBitmapIsWhatTheToolkitDraws) {
    CDIB blank(5, 3);
    EXPECT_EQ(blank.stride, 20);
    EXPECT_TRUE(blank.ownsSection);
    for (int i = 0; i < 5 * 3 * 4; ++i) ASSERT_EQ(blank.pixels[i], 0);
    uint8_t* p = blank.pixels + 1 * blank.stride + 2 * 4;
    p[0] = 11, p[1] = 22, p[2] = 33, p[3] = 0;  // drawn opaquely whatever its alpha
    // The fill differs from the blank bitmap's zeros, so the 0 expected at surface[0] shows that
    // untouched pixels are drawn too.
    std::vector<uint8_t> surface(5 * 3 * 4, 0xEE);
    CDrawContext context(CDrawSurface{surface.data(), 5, 3, 20});
    blank.draw(&context, CRect(0, 0, 5, 3));
    EXPECT_EQ(surface[1 * 20 + 8], 11);
    EXPECT_EQ(surface[1 * 20 + 9], 22);
    EXPECT_EQ(surface[1 * 20 + 10], 33);
    EXPECT_EQ(surface[0], 0);
    EXPECT_FALSE(CDIB(0, 4).buffer().valid());
}

// A holder keeps exactly one reference: it adopts a new bitmap's first one, a copy remembers, a
// reset or the holder's end forgets. A view holding the bitmap too outlives the holders.
TEST_F(Bitmaps, HolderKeepsOneReferenceEach) {
    auto* bitmap = new CDIB(4, 4);
    bitmap->remember();  // the test's own reference, so the count stays readable
    {
        BitmapRef<CDIB> held(bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 2);
        {
            BitmapRef<CDIB> copy = held;
            EXPECT_EQ(bitmap->getNbReference(), 3);
            BitmapRef<CDIB> moved = std::move(copy);
            EXPECT_EQ(bitmap->getNbReference(), 3);
            EXPECT_EQ(moved.get(), bitmap);
        }
        EXPECT_EQ(bitmap->getNbReference(), 2);
        held.reset(new CDIB(2, 2));
        EXPECT_EQ(bitmap->getNbReference(), 1);
        EXPECT_EQ(held->getWidth(), 2);
    }
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

TEST_F(Bitmaps, CacheGivesOneObjectPerIdAndDecodesOnce) {
    png_.addSolid(7, 2, 2, 1, 2, 3, 255, true);
    CDIB* first = getCachedBitmap(7);
    EXPECT_EQ(getCachedBitmap(7), first);
    EXPECT_EQ(png_.requestsFor(7), 1);
    EXPECT_EQ(first->getNbReference(), 2);  // both the cache's
    // A view that keeps it as background and goes away leaves it alive.
    {
        auto* view = new CView(CRect(0, 0, 2, 2));
        view->setBackground(first);
        view->forget();
    }
    EXPECT_EQ(first->getNbReference(), 2);
    // A failed id is cached like any other; 0 is an id like any other here.
    CDIB* missing = getCachedBitmap(8);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(getCachedBitmap(8), missing);
    EXPECT_EQ(png_.requestsFor(8), 1);
    EXPECT_EQ(bitmapCacheSize(), 2);
    releaseBitmapCache();
    EXPECT_EQ(bitmapCacheSize(), 0);
    getCachedBitmap(7);
    EXPECT_EQ(png_.requestsFor(7), 2);  // loaded again after the release
}

TEST_F(Bitmaps, AttributeZeroGivesNoBitmap) {
    png_.addSolid(9, 1, 1, 1, 2, 3, 255, true);
    VGEditor editor(nullptr);
    const char* const attributes[] = {"background", "", "9",     "",      "handle", "0",
                                      "off",        "", nullptr, nullptr, "  "};
    EXPECT_EQ(editor.getAttributeBitmap(attributes, "HANDLE"), nullptr);
    EXPECT_EQ(editor.getAttributeBitmap(attributes, "on"), nullptr);
    EXPECT_EQ(bitmapCacheSize(), 0);
    CDIB* background = editor.getAttributeBitmap(attributes, "background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background, getCachedBitmap(9));
    EXPECT_EQ(bitmapCacheSize(), 1);
}

TEST_F(Bitmaps, CacheIsFreedWithTheLastEditor) {
    png_.addSolid(10, 1, 1, 1, 2, 3, 255, true);
    auto first = std::make_unique<VGEditor>(nullptr);
    auto second = std::make_unique<VGEditor>(nullptr);
    getCachedBitmap(10);
    first.reset();
    EXPECT_EQ(bitmapCacheSize(), 1);
    second.reset();
    EXPECT_EQ(bitmapCacheSize(), 0);
    EXPECT_EQ(editorInstanceCount.load(), 0);
}

TEST_F(Bitmaps, CopyDIBRect) {
    CDIB source(4, 3), destination(4, 3);
    for (int i = 0; i < 4 * 3 * 4; ++i) source.pixels[i] = static_cast<uint8_t>(i + 1);
    // The third and fourth arguments are the right and bottom edges, not a size. Here right equals
    // left, and in the next call bottom equals top, so both rectangles are empty.
    copyDIBRect(1, 1, 1, 3, 0, 0, &destination, &source);
    copyDIBRect(1, 1, 3, 1, 0, 0, &destination, &source);
    for (int i = 0; i < 4 * 3 * 4; ++i) ASSERT_EQ(destination.pixels[i], 0);
    copyDIBRect(1, 1, 3, 2, 2, 0, &destination, &source);  // two pixels of row 0 from column 2
    // Bytes 8 to 15 of source row 0 land in bytes 4 to 11 of destination row 1; byte 12 starts the
    // pixel at the right edge, which is excluded.
    EXPECT_EQ(destination.pixels[1 * 16 + 4], source.pixels[0 * 16 + 8]);
    EXPECT_EQ(destination.pixels[1 * 16 + 11], source.pixels[0 * 16 + 15]);
    EXPECT_EQ(destination.pixels[1 * 16 + 12], 0);
    // A null bitmap on either side makes the call do nothing.
    copyDIBRect(0, 0, 4, 3, 0, 0, &destination, nullptr);
    copyDIBRect(0, 0, 4, 3, 0, 0, nullptr, &source);
}

TEST_F(Bitmaps, CopyParentBackgroundFindsTheFirstDIBAncestor) {
    // grandparent (CDIB background) > parent at (3, 2) without a CDIB > view at (4, 1).
    CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    auto* image = new CDIB(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            image->pixels[y * image->stride + x * 4] = static_cast<uint8_t>(10 * y + x);
    auto* grandparent = new CViewContainer(CRect(5, 5, 25, 17), &frame, image);
    image->forget();
    png_.addSolid(11, 2, 2, 1, 1, 1, 255, true);
    CDIB plain(11);
    auto* parent = new CViewContainer(CRect(3, 2, 15, 10), &frame, nullptr);
    auto* view = new CView(CRect(4, 1, 10, 5));
    frame.addView(grandparent);
    grandparent->addView(parent);
    parent->addView(view);

    CDIB under(6, 4);
    EXPECT_EQ(copyParentBackground(view, &under), image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(under.pixels[y * under.stride + x * 4], 10 * (y + 3) + (x + 7));
    EXPECT_EQ(copyParentBackground(view, nullptr), image);

    // Beyond the image's right edge only what lies inside both is copied.
    auto* wide = new CView(CRect(12, 0, 18, 2));
    parent->addView(wide);
    CDIB part(6, 2);
    part.pixels[5 * 4] = 77;
    copyParentBackground(wide, &part);
    EXPECT_EQ(part.pixels[0], 10 * 2 + 15);
    EXPECT_EQ(part.pixels[5 * 4], 77);  // column 15 + 5 lies outside the image

    // No CDIB above: nothing copied, null returned.
    auto* lone = new CView(CRect(0, 0, 2, 2));
    frame.addView(lone);
    CDIB none(2, 2);
    none.pixels[0] = 5;
    EXPECT_EQ(copyParentBackground(lone, &none), nullptr);
    EXPECT_EQ(none.pixels[0], 5);
    EXPECT_EQ(copyParentBackground(nullptr, &none), nullptr);
}

}  // namespace
