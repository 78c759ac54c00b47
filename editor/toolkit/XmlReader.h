#pragma once
// A small non-validating XML reader for the editor layout. It parses a writable text in place:
// it writes terminating zero bytes into the caller's text, and names, attribute names, values
// and most texts of the tree point into that text. Texts that decoding lengthens, and texts
// joined from several pieces, are allocated by the reader and freed with the tree.
//
// Read: elements, attributes (quoted or not), character data, CDATA sections, comments,
// processing instructions and a document type declaration with an internal subset (general
// and parameter entities, attribute-list declarations); character and entity references;
// UTF-16 input with a byte-order mark. No validation, no external entities, no writing.
//
// The parse never fails outright: errors are recorded as a text in the document
// ("[error near line 1]: root tag missing") and the tree holds what was read before.
// Nesting depth costs no stack: the reader, the tree and xmlFree are free of recursion.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The attribute list of an element without attributes (a single null), shared and never freed.
extern const char* const kXmlNoAttributes[1];

// One element of the tree.
struct XmlNode {
    const char* name = nullptr;  // element name; null only for a document without root
    // Entries 2k and 2k + 1 are the name and value of attribute k in tag order; a null name
    // ends the list; the entry after that null is a text of one character per attribute,
    // kXmlAllocated when the reader allocated that value, else a space.
    const char* const* attributes = kXmlNoAttributes;
    const char* text = "";       // character content, "" when there is none
    size_t offset = 0;           // length of the parent's text when this element began
    XmlNode* next = nullptr;     // next child of the same parent with the same name
    XmlNode* sibling = nullptr;  // on a name's first child: first child of the next name
    XmlNode* ordered = nullptr;  // next child of the same parent in document order
    XmlNode* child = nullptr;    // first child in document order
    XmlNode* parent = nullptr;   // null for the root
    uint16_t flags = 0;          // kXmlAllocated: text was allocated by the reader
};

inline constexpr uint16_t kXmlAllocated = 0x40;

// Total bytes that entity replacements may insert while reading one document; past it the
// parse ends with "entity expansion too large".
inline constexpr size_t kXmlMaxEntityExpansion = size_t{4} << 20;

struct XmlEntity {
    const char* name;   // including its terminating ";"
    const char* value;  // replacement text
};

struct XmlProcessingInstruction {
    const char* target;
    const char* text;  // the instruction after its target
    char position;     // '<' before the root element's start, '>' after it
};

struct XmlStorage;

// The document. It is its own root element, so the result of xmlParseText serves as both.
struct XmlDocument : XmlNode {
    XmlNode* current = nullptr;  // where the next element or text goes; null once the root closed
    char* source = nullptr;      // the caller's text (never freed by the reader)
    const char* utf8 = nullptr;  // the UTF-8 copy made from UTF-16 input, else null
    char* workStart = nullptr;   // the text being parsed (the caller's or the copy)
    char* workEnd = nullptr;
    uint16_t standalone = 0;
    char error[128] = {};  // "" while there is no error

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The general entities: the five predefined ones first, then the declared ones in order.
    const std::vector<XmlEntity>& entities() const;
    // The instructions of one target, in document order.
    std::vector<XmlProcessingInstruction> processingInstructions(std::string_view target) const;
    // The declared type mark of an attribute: ' ' for CDATA, '*' for any other type, 0 when
    // the internal subset declares nothing for it.
    char attributeType(std::string_view element, std::string_view attribute) const;

    std::unique_ptr<XmlStorage> storage;
};

// Parses `length` bytes of a writable text in place. The text must stay alive and unchanged
// until the tree is freed. Never returns null (allocation failure throws std::bad_alloc).
XmlDocument* xmlParseText(char* text, size_t length);

// Frees a tree returned by xmlParseText (null is allowed). The caller's text is not freed.
void xmlFree(XmlNode* root);

struct XmlDocumentDeleter {
    void operator()(XmlDocument* document) const { xmlFree(document); }
};
using XmlDocumentPtr = std::unique_ptr<XmlDocument, XmlDocumentDeleter>;

// The layout's attribute lookup. Names compare without regard to (ASCII) case. An attribute
// whose value is empty, followed by one whose value is empty too, is an unquoted attribute
// (x=10 reads as the attributes "x" and "10"): the lookup returns the token that follows, and
// such a token is never matched as a name. Null for a null list or an absent attribute.
const char* xmlFindAttribute(const char* const* attributes, std::string_view name);
