#pragma once
// Small value types of the host interface: strings, points and rectangles of the view, and the
// chunk record that carries a saved state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/aax/AAXConstants.h"

// A text the two sides hand each other (names, display texts, identifiers). Bytes, not
// necessarily ASCII: parameter identifiers may hold any byte but zero.
class AAX_CString {
public:
    AAX_CString() = default;
    explicit AAX_CString(std::string_view text) : mText(text) {}

    void Set(std::string_view text) { mText.assign(text.data(), text.size()); }
    void Clear() { mText.clear(); }
    const char* Get() const { return mText.c_str(); }
    uint32_t Length() const { return static_cast<uint32_t>(mText.size()); }
    const std::string& StdString() const { return mText; }
    // Keeps at most count bytes.
    void Truncate(uint32_t count) {
        if (mText.size() > count) mText.resize(count);
    }

    bool operator==(const AAX_CString& other) const = default;
    bool operator==(std::string_view text) const { return mText == text; }

private:
    std::string mText;
};

struct AAX_Point {
    float vert = 0.0f;
    float horz = 0.0f;
};

struct AAX_Rect {
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A chunk of saved state. The host owns fData. GetChunk: the host sets fSize to the capacity of
// fData (what GetChunkSize answered); the effect writes at most that many bytes and sets fSize to
// the number written, fName to the chunk's name. SetChunk: fData holds fSize bytes.
struct AAX_SPlugInChunk {
    AAX_CTypeID fChunkID = 0;
    int32_t fVersion = 0;
    char fName[AAX_CHUNK_NAME_SIZE] = {};
    uint32_t fSize = 0;
    unsigned char* fData = nullptr;

    // Copies at most AAX_CHUNK_NAME_SIZE - 1 bytes of name.
    void SetName(std::string_view name) {
        const std::size_t n = name.size() < sizeof(fName) - 1 ? name.size() : sizeof(fName) - 1;
        for (std::size_t i = 0; i < sizeof(fName); ++i) fName[i] = i < n ? name[i] : '\0';
    }
};
