#include "core/StateDocument.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/ZipChunk.h"

static_assert(kMaxDocumentText == kZipChunkMaxInflated,
              "a compressed and a plain document are held to the same size");

const char* documentFaultText(DocumentFault fault) {
    switch (fault) {
        case DocumentFault::None: return "it reads";
        case DocumentFault::Damaged: return "its compressed data is damaged";
        case DocumentFault::TooLarge: return "it is too large (more than 4 MiB of text)";
        case DocumentFault::TooManyValues:
            return "it holds too many values (more than 131072) to be a state document";
        case DocumentFault::TooDeep:
            return "its values are nested too deeply (more than 32 levels) to be a state document";
        case DocumentFault::NotJson: return "it is not a state document (no valid JSON inside)";
        case DocumentFault::NotObject: return "it is not a state document (no JSON object)";
    }
    return "it does not read";
}

namespace {

// The cost check within a number of values; the values counted (up to the fault) go to counted.
DocumentFault costFault(std::string_view text, std::size_t maxValues, std::size_t& counted) {
    counted = 0;
    if (text.size() > kMaxDocumentText) return DocumentFault::TooLarge;
    // Every value but the first follows a comma or opens a container's first element, so values
    // are at most one more than the commas and containers together; commas and brackets inside
    // strings do not count.
    std::size_t values = 1;
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case ',': ++values; break;
            case '[':
            case '{':
                ++values;
                if (++depth > kMaxDocumentDepth) {
                    counted = values;
                    return DocumentFault::TooDeep;
                }
                break;
            case ']':
            case '}': --depth; break;
            default: break;
        }
        if (values > maxValues) {
            counted = values;
            return DocumentFault::TooManyValues;
        }
    }
    counted = values;
    return DocumentFault::None;
}

// The parse proper of a text (cut at its first zero byte) that passed a cost check.
JsonTree parseCheckedText(std::string_view text, DocumentFault* fault) {
    // cJSON reads a zero-terminated text; requiring the terminator right after the value refuses
    // text after the JSON.
    const std::string terminated(text);
    const char* end = nullptr;
    JsonTree tree(cJSON_ParseWithOpts(terminated.c_str(), &end, 1));
    if (!tree) {
        *fault = DocumentFault::NotJson;
        return nullptr;
    }
    if (!cJSON_IsObject(tree.get())) {
        *fault = DocumentFault::NotObject;
        return nullptr;
    }
    return tree;
}

}  // namespace

DocumentFault documentCostFault(std::string_view text) {
    std::size_t counted = 0;
    return costFault(text, kMaxDocumentValues, counted);
}

JsonTree parseDocumentText(std::string_view text, DocumentFault* fault) {
    DocumentFault ignored = DocumentFault::None;
    if (fault == nullptr) fault = &ignored;
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    *fault = documentCostFault(text);
    if (*fault != DocumentFault::None) return nullptr;
    return parseCheckedText(text, fault);
}

JsonTree parseStateDocument(const void* data, std::size_t size, DocumentFault* fault) {
    DocumentFault ignored = DocumentFault::None;
    if (fault == nullptr) fault = &ignored;
    ZipChunkFault chunkFault = ZipChunkFault::None;
    const std::optional<std::string> text = decodeZipChunk(data, size, &chunkFault);
    if (!text) {
        *fault = chunkFault == ZipChunkFault::TooLarge ? DocumentFault::TooLarge
                                                       : DocumentFault::Damaged;
        return nullptr;
    }
    return parseDocumentText(*text, fault);
}

JsonTree parseStateDocument(const void* data, std::size_t size, const DocumentAllowance& allowance,
                            DocumentCost& cost, DocumentFault* fault) {
    DocumentFault ignored = DocumentFault::None;
    if (fault == nullptr) fault = &ignored;
    ZipChunkFault chunkFault = ZipChunkFault::None;
    const std::optional<std::string> text = decodeZipChunk(
            data, size, &chunkFault, std::min(allowance.text, kMaxDocumentText), &cost.text);
    if (!text) {
        *fault = chunkFault == ZipChunkFault::TooLarge ? DocumentFault::TooLarge
                                                       : DocumentFault::Damaged;
        return nullptr;
    }
    if (text->size() > allowance.text) {  // a plain text past what is allowed
        *fault = DocumentFault::TooLarge;
        return nullptr;
    }
    std::size_t values = 0;
    *fault = costFault(*text, std::min(allowance.values, kMaxDocumentValues), values);
    cost.values += values;
    if (*fault != DocumentFault::None) return nullptr;
    return parseCheckedText(*text, fault);
}
