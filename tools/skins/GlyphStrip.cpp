#include "tools/skins/GlyphStrip.h"

#include <array>
#include <vector>

namespace skins {

namespace {

// The views point into text, which must outlive them. Empty lines are kept, as they separate bands
// and keep line numbers right; a final newline adds no extra line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Only spaces separate tokens. A tab or carriage return stays in its token, where the glyph or ink
// check refuses it.
std::vector<std::string_view> splitTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) tokens.push_back(line.substr(i, j - i));
        i = j;
    }
    return tokens;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string describe(char c) { return std::string("glyph '") + c + "'"; }

}  // namespace

Image buildGlyphStrip(int cellWidth, int cellHeight, std::string_view bands, std::string& error) {
    error.clear();
    const int glyphs = static_cast<int>(kGlyphOrder.size());
    Image strip(cellWidth * glyphs, cellHeight, false);
    std::array<bool, 256> drawn{};

    const auto lines = splitLines(bands);
    std::size_t at = 0;
    while (at < lines.size()) {
        if (blank(lines[at])) {
            ++at;
            continue;
        }
        const auto header = splitTokens(lines[at]);
        const int headerLine = static_cast<int>(at) + 1;
        std::vector<int> cells;
        for (auto token : header) {
            const auto index =
                    token.size() == 1 ? kGlyphOrder.find(token[0]) : std::string_view::npos;
            if (index == std::string_view::npos) {
                error = "line " + std::to_string(headerLine) + ": '" + std::string(token) +
                        "' is no glyph of the strip";
                return {};
            }
            auto& done = drawn[static_cast<unsigned char>(token[0])];
            if (done) {
                error = describe(token[0]) + " is drawn twice";
                return {};
            }
            done = true;
            cells.push_back(static_cast<int>(index));
        }
        std::vector<std::size_t> widths(header.size(), 0);
        int row = 0;
        for (++at; at < lines.size() && !blank(lines[at]); ++at, ++row) {
            const auto tokens = splitTokens(lines[at]);
            const std::string where = "line " + std::to_string(at + 1) + ": ";
            if (row >= cellHeight) {
                error = where + "more rows than the cell height " + std::to_string(cellHeight);
                return {};
            }
            if (tokens.size() != header.size()) {
                error = where + std::to_string(tokens.size()) + " rows for " +
                        std::to_string(header.size()) + " glyphs";
                return {};
            }
            for (std::size_t g = 0; g < tokens.size(); ++g) {
                const auto token = tokens[g];
                if (widths[g] == 0) widths[g] = token.size();
                if (token.size() != widths[g] ||
                    token.size() > static_cast<std::size_t>(cellWidth)) {
                    error = where + describe(header[g][0]) + " has a row of " +
                            std::to_string(token.size()) + " columns";
                    return {};
                }
                for (std::size_t c = 0; c < token.size(); ++c) {
                    if (token[c] != '#' && token[c] != '.') {
                        error = where + describe(header[g][0]) + " uses '" + token[c] + "'";
                        return {};
                    }
                    if (token[c] == '#') {
                        auto* p = strip.pixel(cells[g] * cellWidth + static_cast<int>(c), row);
                        p[0] = p[1] = p[2] = 255;
                    }
                }
            }
        }
    }
    for (char c : kGlyphOrder) {
        if (!drawn[static_cast<unsigned char>(c)]) {
            error = describe(c) + " is not drawn";
            return {};
        }
    }
    return strip;
}

}  // namespace skins
