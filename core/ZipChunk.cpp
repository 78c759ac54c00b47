#include "core/ZipChunk.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kWorkSize = 8192;

// Owns a zlib stream and ends it on every path out of the scope.
class Deflater {
public:
    Deflater() { ok_ = deflateInit(&z_, 9) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool ok() const { return ok_; }
    z_stream* get() { return &z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

class Inflater {
public:
    Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream* get() { return &z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

std::vector<uint8_t> plainChunk(std::string_view text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

}  // namespace

bool isCompressedZipChunk(const void* data, size_t size) {
    return data != nullptr && size >= sizeof kZipChunkMarker &&
           std::memcmp(data, kZipChunkMarker, sizeof kZipChunkMarker) == 0;
}

std::vector<uint8_t> encodeZipChunk(std::string_view json) {
    // The reader takes the text up to the first zero byte, so that is all there is to write.
    if (const size_t zero = json.find('\0'); zero != std::string_view::npos)
        json = json.substr(0, zero);

    Deflater deflater;
    if (!deflater.ok()) return plainChunk(json);
    z_stream* z = deflater.get();

    std::vector<uint8_t> out(kZipChunkMarker, kZipChunkMarker + sizeof kZipChunkMarker);
    uint8_t area[kWorkSize];
    // The content is the text followed by one zero byte; it is fed in pieces of at most
    // kWorkSize bytes, the last one with the finish flag.
    const size_t total = json.size() + 1;
    std::vector<uint8_t> piece;
    for (size_t fed = 0; fed < total;) {
        const size_t n = std::min(kWorkSize, total - fed);
        piece.assign(n, 0);
        const size_t fromText = fed < json.size() ? std::min(n, json.size() - fed) : 0;
        if (fromText) std::memcpy(piece.data(), json.data() + fed, fromText);
        fed += n;
        const int flush = fed == total ? Z_FINISH : Z_NO_FLUSH;
        z->next_in = piece.data();
        z->avail_in = static_cast<uInt>(n);
        do {
            z->next_out = area;
            z->avail_out = kWorkSize;
            const int rc = deflate(z, flush);
            if (rc == Z_STREAM_ERROR) {
                std::fputs("bailing!\n", stderr);
                return plainChunk(json);
            }
            out.insert(out.end(), area, area + (kWorkSize - z->avail_out));
        } while (z->avail_out == 0);
    }
    return out;
}

std::optional<std::string> decodeZipChunk(const void* data, size_t size, ZipChunkFault* fault) {
    return decodeZipChunk(data, size, fault, kZipChunkMaxInflated, nullptr);
}

std::optional<std::string> decodeZipChunk(const void* data, size_t size, ZipChunkFault* fault,
                                          size_t maxInflated, size_t* spent) {
    maxInflated = std::min(maxInflated, kZipChunkMaxInflated);
    size_t ignoredSpent = 0;
    if (spent == nullptr) spent = &ignoredSpent;
    ZipChunkFault ignored = ZipChunkFault::None;
    if (fault == nullptr) fault = &ignored;
    *fault = ZipChunkFault::None;
    if (data == nullptr) size = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);

    if (!isCompressedZipChunk(data, size)) {
        const auto* end = bytes + size;
        const auto* zero = size ? std::find(bytes, end, uint8_t{0}) : end;
        *spent += static_cast<size_t>(zero - bytes);
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(zero - bytes));
    }

    *fault = ZipChunkFault::Damaged;
    Inflater inflater;
    if (!inflater.ok()) return std::nullopt;
    z_stream* z = inflater.get();

    std::string out;
    uint8_t area[kWorkSize];
    const uint8_t* in = bytes + sizeof kZipChunkMarker;
    size_t left = size - sizeof kZipChunkMarker;
    bool ended = false;
    while (left > 0 && !ended) {
        const size_t n = std::min(kWorkSize, left);
        z->next_in = const_cast<Bytef*>(in);
        z->avail_in = static_cast<uInt>(n);
        in += n;
        left -= n;
        do {
            z->next_out = area;
            z->avail_out = kWorkSize;
            const int rc = inflate(z, Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR ||
                rc == Z_NEED_DICT)
                return std::nullopt;
            const size_t produced = kWorkSize - z->avail_out;
            *spent += produced;
            if (produced > maxInflated - out.size()) {
                *fault = ZipChunkFault::TooLarge;
                return std::nullopt;
            }
            out.append(reinterpret_cast<const char*>(area), produced);
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (z->avail_out == 0);
    }
    // A stream that stops before its end is refused rather than read as a prefix.
    if (!ended) return std::nullopt;
    *fault = ZipChunkFault::None;
    if (const size_t zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
    return out;
}
