#include "core/ParameterIdTable.h"

#include <array>
#include <charconv>
#include <string_view>

#define QUAVORINE_TEXT_ID(name) #name ","
#define QUAVORINE_TEXT_ID_AT(name, number) #name "=" #number ","

namespace {
constexpr const char kEnumTextWithComma[] =
        QUAVORINE_PARAMETER_IDS(QUAVORINE_TEXT_ID, QUAVORINE_TEXT_ID_AT);

// The same text without the "," after its last entry.
constexpr auto kEnumText = [] {
    std::array<char, sizeof(kEnumTextWithComma) - 1> text{};
    for (std::size_t i = 0; i + 1 < text.size(); ++i) text[i] = kEnumTextWithComma[i];
    return text;
}();
}  // namespace

#undef QUAVORINE_TEXT_ID
#undef QUAVORINE_TEXT_ID_AT

const char* const ParameterEnumText = kEnumText.data();

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Reads a decimal number as "%d" does: leading blanks, an optional sign, digits. False (and the
// number untouched) when there is none or it does not fit.
bool readDecimal(std::string_view text, int& number) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    int value = 0;
    if (std::from_chars(text.data() + i, text.data() + text.size(), value).ec != std::errc())
        return false;
    number = value;
    return true;
}

}  // namespace

void fillParameterIdTable(ParameterIdTable& table) {
    fillParameterIdTable(table, ParameterEnumText);
}

void fillParameterIdTable(ParameterIdTable& table, const char* text) {
    if (!text) return;
    std::string_view rest(text);
    int running = 0;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);

        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos) {
            readDecimal(entry.substr(equals + 1), running);
            entry = entry.substr(0, equals);
        }
        std::size_t start = 0;
        while (start < entry.size() && isBlank(entry[start])) ++start;
        std::size_t end = start;
        while (end < entry.size() && !isBlank(entry[end])) ++end;
        if (end == start) continue;  // an empty entry names nothing and takes no number
        table.identifiers.emplace_back(entry.substr(start, end - start));
        table.numbers.push_back(running);
        ++running;
    }
}

int lookupParameterId(const ParameterIdTable& table, const char* identifier) {
    if (!identifier) return -1;
    const std::string_view wanted(identifier);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table.identifiers[i] == wanted) return table.numbers[i];
    return -1;
}

const char* lookupParameterName(int number, const ParameterIdTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table.numbers[i] == number) return table.identifiers[i].c_str();
    return nullptr;
}

const ParameterIdTable& getParameterIdTable() {
    // Initialised once; concurrent first callers wait for the one that fills it.
    static const ParameterIdTable table = [] {
        ParameterIdTable filled;
        fillParameterIdTable(filled);
        return filled;
    }();
    return table;
}

int parameterIdOf(const char* identifier) {
    return lookupParameterId(getParameterIdTable(), identifier);
}
