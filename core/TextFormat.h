#pragma once
// Locale-free text building for the effect's fixed-size text fields. Numbers are written as the
// C locale's printf writes them ("%d", "%+d", "%.2f"), whatever the process locale is.

#include <cstddef>

class TextBuilder {
public:
    static constexpr std::size_t kCapacity = 64;

    TextBuilder& text(const char* s);
    TextBuilder& integer(long long value, bool withPlus = false);  // "%d", "%+d"
    TextBuilder& fixed(double value, int decimals);                // "%.<decimals>f"

    const char* c_str() const { return buffer_; }
    std::size_t size() const { return length_; }
    // Copies the text with its terminating zero to a caller's buffer of `size` bytes (at most
    // size - 1 characters).
    void copyTo(char* out, std::size_t size) const;

private:
    char buffer_[kCapacity] = {};
    std::size_t length_ = 0;
};

// Copies at most size - 1 characters of source and a terminating zero into a field of `size`
// bytes; a null source gives an empty text.
void copyTextField(char* field, std::size_t size, const char* source);
