#pragma once
// Preset and bank files that cost the reader far more than their size: a few hundred bytes that
// inflate into a document at the state reader's limits, either of values (a tree of about
// kMaxDocumentValues nodes) or of text (kMaxDocumentText bytes to inflate and scan). Each still
// reads as a document, so a presets folder scan has to list them; a bank holds one program "P".
// For the scan's tests and its benchmark.

#include "core/StateDocument.h"
#include "core/ZipChunk.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hostile {

enum class Cost { Values, Text };

inline std::string chunk(Cost cost, bool bank) {
    std::string text =
            bank ? R"({"presets": [{"name": "P"}], "pad": )" : R"({"name": "P", "pad": )";
    if (cost == Cost::Values) {
        const std::size_t values = kMaxDocumentValues - 16;
        text += '[';
        text.reserve(text.size() + 2 * values + 4);
        for (std::size_t i = 0; i < values; ++i) text += i == 0 ? "0" : ",0";
        text += ']';
    } else {
        text += '"';
        text.append(kMaxDocumentText - text.size() - 64, 'x');
        text += '"';
    }
    text += '}';
    const std::vector<uint8_t> bytes = encodeZipChunk(text);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace hostile
