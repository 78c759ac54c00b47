#pragma once
// The byte encoding in which state documents travel: the host's project state, bank files and
// preset files all hold exactly these bytes.
//
//   compressed form: "ZIP " followed by a zlib stream (deflate, level 9) of the JSON text and
//                    its terminating zero byte
//   plain form:      the JSON text and its terminating zero byte (written only when
//                    compression fails; any data without the marker is read this way)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The four marker bytes of the compressed form.
inline constexpr char kZipChunkMarker[4] = {'Z', 'I', 'P', ' '};

// Inflation fails once the inflated content would exceed this many bytes. A full bank is about
// 280 KB of text; the cap bounds what a small compressed file can make the reader hold.
inline constexpr size_t kZipChunkMaxInflated = size_t{4} << 20;

// Why compressed data did not decode.
enum class ZipChunkFault {
    None,
    Damaged,   // the zlib stream is invalid or stops before its end
    TooLarge,  // the content inflates to more than kZipChunkMaxInflated bytes
};

// Encodes a JSON text. The text ends at its first zero byte if it holds one; the encoded
// content always carries exactly one terminating zero. When the compressor cannot start the
// result is the plain form; when it reports a stream error, "bailing!\n" goes to stderr and
// the result is the plain form.
std::vector<uint8_t> encodeZipChunk(std::string_view json);

// Decodes chunk bytes into the JSON text (up to the first zero byte of the content, or all of
// it when it holds none). Data without the "ZIP " marker (including data of fewer than four
// bytes) is the plain form and always decodes. Compressed data decodes only when its zlib
// stream is complete and valid and inflates to at most kZipChunkMaxInflated bytes; anything
// else gives nullopt, with the reason in fault when one is given. Never reads outside
// [data, data + size).
std::optional<std::string> decodeZipChunk(const void* data, size_t size,
                                          ZipChunkFault* fault = nullptr);

// The same for a reader with a smaller allowance: the content may inflate to at most maxInflated
// bytes (never more than kZipChunkMaxInflated), and what decoding cost is added to spent: the
// bytes inflated (also when decoding then failed), or the plain form's text length.
std::optional<std::string> decodeZipChunk(const void* data, size_t size, ZipChunkFault* fault,
                                          size_t maxInflated, size_t* spent);

// True when the data begins with the "ZIP " marker (false for data of fewer than four bytes).
bool isCompressedZipChunk(const void* data, size_t size);
