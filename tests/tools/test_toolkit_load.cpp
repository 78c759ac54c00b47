// The toolkit's bitmaps load the generated skin images by id, with the same
// premultiplied bytes as the plain decode.
#include "SkinImages.h"

#include "platform/vstgui/CBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ToolkitLoad, SkinImagesLoadByIdAsTheyDecode) {
    for (int id : {101, 102, 700}) {
        const auto decoded = skin_test::loadSkin(id);
        ASSERT_TRUE(decoded.has_value()) << id;
        auto* bitmap = new CBitmap(id);
        ASSERT_TRUE(bitmap->isLoaded()) << id;
        EXPECT_EQ(bitmap->getWidth(), decoded->width) << id;
        EXPECT_EQ(bitmap->getHeight(), decoded->height) << id;
        EXPECT_TRUE(bitmap->drawsAlphaBlended()) << id;
        ASSERT_EQ(static_cast<std::size_t>(bitmap->getStride()) * bitmap->getHeight(),
                  decoded->bgra.size())
                << id;
        EXPECT_EQ(std::memcmp(bitmap->getPixels(), decoded->bgra.data(), decoded->bgra.size()), 0)
                << id;
        bitmap->forget();
    }
}
