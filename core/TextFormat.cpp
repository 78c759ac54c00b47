#include "core/TextFormat.h"

#include <charconv>
#include <cmath>

TextBuilder& TextBuilder::text(const char* s) {
    if (!s) return *this;
    while (*s && length_ + 1 < kCapacity) buffer_[length_++] = *s++;
    buffer_[length_] = 0;
    return *this;
}

TextBuilder& TextBuilder::integer(long long value, bool withPlus) {
    if (withPlus && value >= 0) text("+");
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    *result.ptr = 0;
    return text(digits);
}

TextBuilder& TextBuilder::fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return text(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    char digits[kCapacity];
    const auto result = std::to_chars(digits, digits + sizeof digits - 1, value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return *this;  // longer than any field holds
    *result.ptr = 0;
    return text(digits);
}

void TextBuilder::copyTo(char* out, std::size_t size) const { copyTextField(out, size, buffer_); }

void copyTextField(char* field, std::size_t size, const char* source) {
    if (!field || size == 0) return;
    std::size_t n = 0;
    if (source)
        while (n + 1 < size && source[n]) {
            field[n] = source[n];
            ++n;
        }
    field[n] = 0;
}
