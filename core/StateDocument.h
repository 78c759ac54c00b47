#pragma once
// Reading a state document (bank, preset or the host's state chunk) from untrusted bytes at a
// bounded cost. The chunk's inflated text is capped (kZipChunkMaxInflated), and before a tree is
// built the text is scanned once for how many values it holds and how deeply they nest, so a small
// file cannot make the reader build a tree of millions of nodes. A full bank is about 280 KB of
// text and 12 000 values nested four deep; the limits leave room for members added later.

#include <cJSON.h>

#include <cstddef>
#include <memory>
#include <string_view>

// At most this many bytes of text (the chunk's inflated content is capped the same way).
inline constexpr std::size_t kMaxDocumentText = std::size_t{4} << 20;
// At most this many values (objects, arrays, members and elements) in one document.
inline constexpr std::size_t kMaxDocumentValues = std::size_t{1} << 17;
// Values nested at most this deep (the top-level object is depth 1).
inline constexpr int kMaxDocumentDepth = 32;

// Why a document was not read.
enum class DocumentFault {
    None,
    Damaged,        // compressed data that does not inflate completely
    TooLarge,       // more text than kMaxDocumentText
    TooManyValues,  // more values than kMaxDocumentValues
    TooDeep,        // values nested deeper than kMaxDocumentDepth
    NotJson,        // no valid JSON text (text after the JSON included)
    NotObject,      // valid JSON whose top level is no object
};

// The fault as the reason of a one-line message ("it is too large (...)").
const char* documentFaultText(DocumentFault fault);

struct JsonTreeDeleter {
    void operator()(cJSON* node) const { cJSON_Delete(node); }
};
using JsonTree = std::unique_ptr<cJSON, JsonTreeDeleter>;

// The cost check alone: None when the text is within every limit (it may still not parse).
DocumentFault documentCostFault(std::string_view text);

// Parses a document's text (it ends at its first zero byte) once it passed the cost check; the
// whole text must be one JSON value whose top level is an object. Null with the fault otherwise.
JsonTree parseDocumentText(std::string_view text, DocumentFault* fault);

// Decodes chunk bytes (core/ZipChunk.h) and parses the text as above.
JsonTree parseStateDocument(const void* data, std::size_t size, DocumentFault* fault);

// What a reader that reads many documents (the presets folder scan) still allows one document,
// each at most the limits above, and what reading it did cost: the bytes of text inflated or read
// and the values counted, also when it was then refused (TooLarge or TooManyValues when the
// allowance ran out).
struct DocumentAllowance {
    std::size_t text = kMaxDocumentText;
    std::size_t values = kMaxDocumentValues;
};
struct DocumentCost {
    std::size_t text = 0;
    std::size_t values = 0;
};
JsonTree parseStateDocument(const void* data, std::size_t size, const DocumentAllowance& allowance,
                            DocumentCost& cost, DocumentFault* fault);
