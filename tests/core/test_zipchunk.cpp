#include "core/ZipChunk.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Inflates the stream behind the marker without any cap (test oracle).
std::string inflateAll(const std::vector<uint8_t>& chunk) {
    std::string out(chunk.size() * 64 + 1024, '\0');
    uLongf n = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, chunk.data() + 4,
                         static_cast<uLong>(chunk.size() - 4)),
              Z_OK);
    out.resize(n);
    return out;
}

// A zlib stream of `count` copies of `fill`, built in small pieces, behind the marker.
std::vector<uint8_t> compressedRun(size_t count, char fill, bool withZero) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<uint8_t> out(kZipChunkMarker, kZipChunkMarker + 4);
    std::vector<uint8_t> in(1 << 16, static_cast<uint8_t>(fill));
    uint8_t area[1 << 14];
    size_t left = count;
    bool zeroDone = !withZero;
    for (;;) {
        const bool finishing = left == 0 && zeroDone;
        if (left > 0) {
            const size_t n = std::min(left, in.size());
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        } else if (!zeroDone) {
            static uint8_t zero = 0;
            z.next_in = &zero;
            z.avail_in = 1;
            zeroDone = true;
        }
        const int flush = (left == 0 && zeroDone) ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            z.next_out = area;
            z.avail_out = sizeof area;
            rc = deflate(&z, flush);
            out.insert(out.end(), area, area + (sizeof area - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && rc == Z_STREAM_END) break;
        if (finishing) break;
    }
    deflateEnd(&z);
    return out;
}

const std::string kDocument = "{\n\t\"presets\":\t[],\n\t\"v1.2\":\ttrue\n}";

TEST(ZipChunkEncode, MarkerZlibHeaderAndExactlyOneZero) {
    const auto chunk = encodeZipChunk(kDocument);
    ASSERT_GT(chunk.size(), 6u);
    EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ZIP ");
    EXPECT_EQ(chunk[4], 0x78);  // deflate, 32 KiB window
    EXPECT_EQ(chunk[5], 0xDA);  // level 9
    const std::string content = inflateAll(chunk);
    ASSERT_EQ(content.size(), kDocument.size() + 1);
    EXPECT_EQ(content.substr(0, kDocument.size()), kDocument);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\0'), 1);
    EXPECT_EQ(content.back(), '\0');
}

TEST(ZipChunkEncode, TextEndsAtItsFirstZeroByte) {
    const std::string withZero("{}\0trailing", 11);
    const std::string content = inflateAll(encodeZipChunk(withZero));
    EXPECT_EQ(content, std::string("{}\0", 3));
}

TEST(ZipChunkRoundTrip, TextsOfManySizes) {
    // Sizes around the 8 KiB work areas, an empty text, and an incompressible one.
    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 40000; ++i) {
        x = x * 1664525u + 1013904223u;
        noise.push_back(static_cast<char>('!' + (x >> 24) % 90));
    }
    for (size_t n :
         {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{40000}}) {
        const std::string text = noise.substr(0, n);
        const auto chunk = encodeZipChunk(text);
        const auto decoded = decodeZipChunk(chunk.data(), chunk.size());
        ASSERT_TRUE(decoded.has_value()) << n;
        EXPECT_EQ(*decoded, text) << n;
    }
    // A large, very compressible document.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "\t\t\"kPitchShift\":\t0.500000,\n";
    const auto chunk = encodeZipChunk(big);
    EXPECT_LT(chunk.size(), big.size() / 20);
    EXPECT_EQ(decodeZipChunk(chunk.data(), chunk.size()), big);
}

TEST(ZipChunkDecode, PlainForms) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
            {std::string("{\"a\":1}\0", 8), "{\"a\":1}"},  // as the writer's plain form
            {"{\"a\":1}", "{\"a\":1}"},                    // no zero byte: read to the end
            {std::string("{}\0garbage", 10), "{}"},        // text ends at the first zero
            {"", ""},
            {"Z", "Z"},  // shorter than the marker
            {"ZI", "ZI"},
            {"ZIP", "ZIP"},
            {"ZIPX{}", "ZIPX{}"},  // marker must match all four bytes
            {std::string("\0\0\0", 3), ""},
    };
    for (const auto& c : cases) {
        const auto b = bytesOf(c.bytes);
        const auto decoded = decodeZipChunk(b.data(), b.size());
        ASSERT_TRUE(decoded.has_value()) << c.bytes;
        EXPECT_EQ(*decoded, c.text);
    }
    EXPECT_EQ(decodeZipChunk(nullptr, 0), std::string());
}

TEST(ZipChunkDecode, ShortInputsNeverReadPastTheirSize) {
    // Each input sits at the very end of its own allocation so that a read past it is caught
    // by the sanitizer build.
    for (size_t n = 0; n <= 4; ++n) {
        std::unique_ptr<uint8_t[]> buf(new uint8_t[n ? n : 1]);
        std::memcpy(buf.get(), "ZIP ", n);
        const auto decoded = decodeZipChunk(buf.get(), n);
        if (n < 4) {
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, std::string("ZIP ", n));
        } else {
            EXPECT_FALSE(decoded.has_value());  // the marker with no stream behind it
        }
    }
}

TEST(ZipChunkDecode, BrokenStreamsAreRefused) {
    const auto good = encodeZipChunk(kDocument);
    std::vector<std::vector<uint8_t>> bad;
    // Truncated at every length inside the stream.
    for (size_t n = 4; n < good.size(); ++n) bad.emplace_back(good.begin(), good.begin() + n);
    // Garbage after the marker.
    bad.push_back(bytesOf("ZIP garbage that is no zlib stream"));
    bad.push_back(bytesOf("ZIP {\"presets\": []}"));
    // A corrupted checksum.
    std::vector<uint8_t> corrupt(good.begin(), good.end() - 1);
    corrupt.push_back(static_cast<uint8_t>(good.back() ^ 0x55));
    bad.push_back(corrupt);
    // A stream that asks for a preset dictionary (FDICT set, header check still valid).
    bad.push_back({'Z', 'I', 'P', ' ', 0x78, 0xBB, 0, 0, 0, 1});
    for (const auto& b : bad)
        EXPECT_FALSE(decodeZipChunk(b.data(), b.size()).has_value()) << b.size();
}

TEST(ZipChunkDecode, TrailingBytesAfterTheStreamAreIgnored) {
    auto chunk = encodeZipChunk(kDocument);
    chunk.insert(chunk.end(), {'x', 'y', 'z'});
    EXPECT_EQ(decodeZipChunk(chunk.data(), chunk.size()), kDocument);
}

TEST(ZipChunkDecode, ContentWithoutZeroByteIsReadToItsEnd) {
    const auto chunk = compressedRun(1000, 'a', false);
    EXPECT_EQ(decodeZipChunk(chunk.data(), chunk.size()), std::string(1000, 'a'));
}

TEST(ZipChunkDecode, InflationCap) {
    // Exactly at the cap: accepted. One byte past it: refused (a stream of well under 1 MiB).
    const auto atCap = compressedRun(kZipChunkMaxInflated, '{', false);
    const auto atCapDecoded = decodeZipChunk(atCap.data(), atCap.size());
    ASSERT_TRUE(atCapDecoded.has_value());
    EXPECT_EQ(atCapDecoded->size(), kZipChunkMaxInflated);

    const auto bomb = compressedRun(kZipChunkMaxInflated, '{', true);
    EXPECT_LT(bomb.size(), size_t{1} << 20);
    EXPECT_FALSE(decodeZipChunk(bomb.data(), bomb.size()).has_value());
}

TEST(ZipChunkDecode, MarkerTest) {
    EXPECT_TRUE(isCompressedZipChunk("ZIP ", 4));
    EXPECT_FALSE(isCompressedZipChunk("ZIP ", 3));
    EXPECT_FALSE(isCompressedZipChunk("zip ", 4));
    EXPECT_FALSE(isCompressedZipChunk(nullptr, 4));
}

}  // namespace
