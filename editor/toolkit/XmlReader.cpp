#include "editor/toolkit/XmlReader.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

const char* const kXmlNoAttributes[1] = {nullptr};

namespace {

const char kEmpty[] = "";
const char kWhitespace[] = "\t\r\n ";

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 (after its two-byte byte-order mark) to UTF-8. An odd last byte and every surrogate
// that is not part of a high-low pair become U+FFFD.
std::string utf16ToUtf8(const unsigned char* p, size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n + n / 2);
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t{p[i]} << 8 | p[i + 1]) : (uint32_t{p[i + 1]} << 8 | p[i]);
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u & 0x3FF) << 10) + (low & 0x3FF));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    if (i < n) appendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

// An entity list: names (with their ";") in declaration order, searched by the text up to the
// first ";" behind a reference, the first declaration of a name winning.
struct XmlEntityTable {
    std::vector<XmlEntity> list;
    std::unordered_map<std::string_view, const char*> byName;
    size_t longestName = 0;

    void add(const char* name, const char* value) {
        const std::string_view key(name);
        list.push_back({name, value});
        byName.emplace(key, value);
        longestName = std::max(longestName, key.size());
    }
    const char* find(std::string_view nameWithSemicolon) const {
        const auto it = byName.find(nameWithSemicolon);
        return it == byName.end() ? nullptr : it->second;
    }
};

struct XmlAttlist {
    std::string element;
    std::vector<std::pair<std::string, char>> attributes;
};

struct XmlStorage {
    std::deque<XmlNode> nodes;
    std::deque<std::string> texts;  // allocated values, texts and entity names
    struct AttributeList {
        std::vector<const char*> entries;
        std::string marks;
    };
    std::deque<AttributeList> attributeLists;
    XmlEntityTable entities;
    std::vector<XmlAttlist> attlists;
    std::vector<XmlProcessingInstruction> instructions;
    std::string utf8;
    size_t expansionLeft = kXmlMaxEntityExpansion;

    const char* keep(std::string s) { return texts.emplace_back(std::move(s)).c_str(); }
    const XmlAttlist* findAttlist(std::string_view element) const {
        for (const auto& a : attlists)
            if (a.element == element) return &a;
        return nullptr;
    }
};

XmlDocument::XmlDocument() : storage(std::make_unique<XmlStorage>()) {
    current = this;
    storage->entities.add("lt;", "&#60;");
    storage->entities.add("gt;", "&#62;");
    storage->entities.add("quot;", "&#34;");
    storage->entities.add("apos;", "&#39;");
    storage->entities.add("amp;", "&#38;");
}

XmlDocument::~XmlDocument() = default;

const std::vector<XmlEntity>& XmlDocument::entities() const { return storage->entities.list; }

std::vector<XmlProcessingInstruction>
XmlDocument::processingInstructions(std::string_view target) const {
    std::vector<XmlProcessingInstruction> out;
    for (const auto& pi : storage->instructions)
        if (target == pi.target) out.push_back(pi);
    return out;
}

char XmlDocument::attributeType(std::string_view element, std::string_view attribute) const {
    if (const XmlAttlist* a = storage->findAttlist(element))
        for (const auto& [name, type] : a->attributes)
            if (name == attribute) return type;
    return 0;
}

namespace {

// A decoded value or text: either back in place (owned null) or in a text the reader keeps.
struct Decoded {
    char* text;
    size_t length;
    std::string* owned;
};

// One open element: what the reader needs while it still takes text and children.
struct OpenElement {
    OpenElement(XmlNode* n, std::string_view nm) : node(n), name(nm) {}
    XmlNode* node;
    std::string_view name;
    size_t textLength = 0;
    std::string* ownedText = nullptr;
    XmlNode* lastChild = nullptr;
    XmlNode* lastHead = nullptr;
    std::unordered_map<std::string_view, XmlNode*> lastOfName;
};

// The name of a reference whose marker is peek(0): the text behind it up to and including the
// first ";", when that comes within the longest name of the list; empty otherwise. Entity names
// are XML names, so whitespace, "&" and "<" end the search early.
template <class Peek>
std::string_view referenceName(const Peek& peek, size_t longest, std::string& buffer) {
    buffer.clear();
    for (size_t k = 1; buffer.size() < longest; ++k) {
        const char c = peek(k);
        if (c == 0 || isWs(c) || c == '&' || c == '<') return {};
        buffer += c;
        if (c == ';') return buffer;
    }
    return {};
}

class Parser {
public:
    explicit Parser(XmlDocument& doc) : doc_(doc), st_(*doc.storage) {}

    void parse(char* text, size_t length);

private:
    XmlDocument& doc_;
    XmlStorage& st_;
    std::vector<OpenElement> open_;
    char* lastPos_ = nullptr;  // the zeroed last byte of the work area
    bool lastWasGt_ = false;
    std::string name_;  // scratch for reference lookups

    bool acceptsGt(const char* p) const { return *p == '>' || (p == lastPos_ && lastWasGt_); }

    void fail(const char* at, std::string_view message, std::string_view argument = {});
    bool decode(char* s, char mode, const XmlEntityTable& table, Decoded& out);
    bool appendText(char* s, char* e, char mode);
    void openElement(char* name, std::string_view nameView, const char* const* attributes,
                     bool closeAtOnce);
    void closeElement();
    void instruction(char* s);
    bool readSubset(char* s);
    bool refersToItself(const std::string& name, const char* value, const XmlEntityTable& table,
                        char marker);
};

void Parser::fail(const char* at, std::string_view message, std::string_view argument) {
    int line = 1;
    for (const char* p = doc_.workStart; p && p < at && p < doc_.workEnd; ++p) line += *p == '\n';
    std::string text = "[error near line ";
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, line);
    text.append(digits, r.ptr);
    text += "]: ";
    const size_t mark = message.find('%');
    if (mark == std::string_view::npos) {
        text += message;
    } else {
        text += message.substr(0, mark);
        text += argument;
        text += message.substr(mark + 2);
    }
    const size_t n = std::min(text.size(), sizeof doc_.error - 1);
    std::memcpy(doc_.error, text.data(), n);
    doc_.error[n] = 0;
}

// Decodes a zero-terminated value or text in the given mode: '&' text, 'c' CDATA, ' ' and '*'
// attribute values (CDATA and other declared types), '%' entity values. Replacement texts are
// scanned again, so references inside them are decoded too; unread replacement bytes are kept
// reversed in `pending`, in front of the rest of the input.
bool Parser::decode(char* s, char mode, const XmlEntityTable& table, Decoded& out) {
    // Line ends: CR LF and a lone CR become LF.
    char* w = s;
    for (const char* r = s; *r;) {
        if (*r == '\r') {
            *w++ = '\n';
            r += r[1] == '\n' ? 2 : 1;
        } else {
            *w++ = *r++;
        }
    }
    *w = 0;

    std::string result;
    result.reserve(static_cast<size_t>(w - s));
    std::string pending;
    const char* in = s;
    bool grew = false;
    auto peek = [&](size_t k) -> char {
        return k < pending.size() ? pending[pending.size() - 1 - k] : in[k - pending.size()];
    };
    auto consume = [&](size_t k) {
        const size_t fromPending = std::min(k, pending.size());
        pending.resize(pending.size() - fromPending);
        in += k - fromPending;
    };
    const bool attribute = mode == ' ' || mode == '*';
    const char marker = mode == '%' ? '%' : (mode == 'c' ? 0 : '&');

    for (char c; (c = peek(0)) != 0;) {
        if (c == '&' && mode != 'c' && peek(1) == '#') {
            // Character reference: "&#" decimal digits ";" or "&#x" hexadecimal digits ";".
            const bool hex = peek(2) == 'x';
            size_t k = hex ? 3 : 2;
            uint32_t value = 0;
            size_t digits = 0;
            for (;; ++k, ++digits) {
                const char d = peek(k);
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    break;
                value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(v),
                                           0x110000);
            }
            const bool valid = digits > 0 && peek(k) == ';' && value != 0 && value <= 0x10FFFF &&
                               !(value >= 0xD800 && value <= 0xDFFF);
            if (valid) {
                consume(k + 1);
                appendUtf8(result, value);
            } else {
                result += c;
                consume(1);
            }
            continue;
        }
        if (marker && c == marker) {
            const std::string_view name = referenceName(peek, table.longestName, name_);
            const char* value = name.empty() ? nullptr : table.find(name);
            if (value) {
                const size_t referenceLength = 1 + name.size();
                const size_t valueLength = std::strlen(value);
                if (valueLength > st_.expansionLeft) {
                    fail(in, "entity expansion too large");
                    return false;
                }
                st_.expansionLeft -= valueLength;
                grew = grew || valueLength > referenceLength;
                consume(referenceLength);
                pending.append(std::make_reverse_iterator(value + valueLength),
                               std::make_reverse_iterator(value));
                continue;
            }
            result += c;
            consume(1);
            continue;
        }
        result += (attribute && isWs(c)) ? ' ' : c;
        consume(1);
    }

    if (mode == '*') {
        // Other declared types: trim and collapse runs of spaces.
        std::string collapsed;
        for (const char c : result) {
            if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
            collapsed += c;
        }
        if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
        result.swap(collapsed);
    }

    if (!grew) {
        // Never longer than the input: back in place.
        std::memcpy(s, result.data(), result.size());
        s[result.size()] = 0;
        out = {s, result.size(), nullptr};
    } else {
        std::string& kept = st_.texts.emplace_back(std::move(result));
        out = {kept.data(), kept.size(), &kept};
    }
    return true;
}

bool Parser::appendText(char* s, char* e, char mode) {
    XmlNode* node = doc_.current;
    if (!node || !node->name || s == e) return true;
    *e = 0;
    Decoded d;
    if (!decode(s, mode, st_.entities, d)) return false;
    OpenElement& el = open_.back();
    if (el.textLength == 0) {
        node->text = d.text;
        el.textLength = d.length;
        el.ownedText = d.owned;
    } else {
        if (!el.ownedText) el.ownedText = &st_.texts.emplace_back(node->text, el.textLength);
        el.ownedText->append(d.text, d.length);
        node->text = el.ownedText->c_str();
        el.textLength = el.ownedText->size();
    }
    if (el.ownedText) node->flags |= kXmlAllocated;
    return true;
}

void Parser::openElement(char* name, std::string_view nameView, const char* const* attributes,
                         bool closeAtOnce) {
    OpenElement& parent = open_.back();
    if (!parent.node->name) {
        // The first element is the root, which is the document itself.
        parent.node->name = name;
        parent.node->attributes = attributes;
        parent.name = nameView;
    } else {
        XmlNode* node = &st_.nodes.emplace_back();
        node->name = name;
        node->attributes = attributes;
        node->offset = parent.textLength;
        node->parent = parent.node;
        // Children are opened in document order and the parent's text only grows, so a new
        // child always follows every earlier child: it goes at the end of the document-order
        // chain and of its name's chain (or starts a new name chain behind the last one).
        if (!parent.node->child) {
            parent.node->child = node;
            parent.lastHead = node;
            parent.lastOfName.emplace(nameView, node);
        } else {
            parent.lastChild->ordered = node;
            if (const auto it = parent.lastOfName.find(nameView); it != parent.lastOfName.end()) {
                it->second->next = node;
                it->second = node;
            } else {
                parent.lastHead->sibling = node;
                parent.lastHead = node;
                parent.lastOfName.emplace(nameView, node);
            }
        }
        parent.lastChild = node;
        open_.emplace_back(node, nameView);
        doc_.current = node;
    }
    if (closeAtOnce) closeElement();
}

void Parser::closeElement() {
    open_.pop_back();
    doc_.current = doc_.current->parent;
}

void Parser::instruction(char* s) {
    char* target = s;
    char* p = s + std::strcspn(s, kWhitespace);
    if (*p) {
        *p++ = 0;
        p += std::strspn(p, kWhitespace);
    }
    if (std::strcmp(target, "xml") == 0) {
        if (const char* q = std::strstr(p, "standalone")) {
            q += 10;
            q += std::strspn(q, "\t\r\n ='\"");
            if (std::strncmp(q, "yes", 3) == 0) doc_.standalone = 1;
        }
        return;
    }
    st_.instructions.push_back({target, p, doc_.name ? '>' : '<'});
}

bool Parser::refersToItself(const std::string& name, const char* value, const XmlEntityTable& table,
                            char marker) {
    // Walks the values reachable from this one, each once, without recursion.
    std::vector<const char*> stack{value};
    std::unordered_set<const char*> seen{value};
    const size_t longest = std::max(table.longestName, name.size());
    while (!stack.empty()) {
        const char* t = stack.back();
        stack.pop_back();
        for (const char* p = t; (p = std::strchr(p, marker)) != nullptr; ++p) {
            if (marker == '&' && p[1] == '#') continue;
            const std::string_view ref =
                    referenceName([p](size_t k) { return p[k]; }, longest, name_);
            if (ref.empty()) continue;
            if (ref == name) return true;
            if (const char* v = table.find(ref); v && seen.insert(v).second) stack.push_back(v);
        }
    }
    return false;
}

bool Parser::readSubset(char* s) {
    XmlEntityTable parameterEntities;
    for (;;) {
        s += std::strcspn(s, "<%");
        if (!*s) break;
        if (*s == '%') {
            // A parameter-entity reference outside a declaration: what follows may depend on
            // declarations that are not here, so reading stops unless the document is standalone.
            if (!doc_.standalone) break;
            ++s;
            continue;
        }
        if (std::strncmp(s, "<!ENTITY", 8) == 0) {
            char* p = s + 8;
            p += std::strspn(p, kWhitespace);
            const bool parameter = *p == '%';
            if (parameter) {
                ++p;
                p += std::strspn(p, kWhitespace);
            }
            char* n = p;
            p += std::strcspn(p, kWhitespace);
            std::string name(n, static_cast<size_t>(p - n));
            name += ';';
            p += std::strspn(p, kWhitespace);
            const char quote = *p;
            if (quote != '"' && quote != '\'') {
                // An external entity: not read.
                char* e = std::strchr(p, '>');
                if (!e) break;
                s = e + 1;
                continue;
            }
            char* v = p + 1;
            char* e = std::strchr(v, quote);
            if (!e) break;
            *e = 0;
            Decoded dv;
            if (!decode(v, '%', parameterEntities, dv)) return false;
            XmlEntityTable& table = parameter ? parameterEntities : st_.entities;
            if (refersToItself(name, dv.text, table, parameter ? '%' : '&')) {
                fail(n, "circular entity declaration &%s", name);
                return false;
            }
            table.add(st_.keep(std::move(name)), dv.text);
            s = e + 1;
        } else if (std::strncmp(s, "<!ATTLIST", 9) == 0) {
            char* p = s + 9;
            p += std::strspn(p, kWhitespace);
            if (!*p) {
                fail(p, "unclosed <!ATTLIST");
                return false;
            }
            char* en = p;
            p += std::strcspn(p, "\t\r\n >");
            const std::string element(en, static_cast<size_t>(p - en));
            p += std::strspn(p, kWhitespace);
            bool malformed = false;
            while (*p && *p != '>') {
                char* an = p;
                p += std::strcspn(p, "\t\r\n >");
                if (!isWs(*p)) {
                    malformed = true;
                    break;
                }
                std::string attribute(an, static_cast<size_t>(p - an));
                p += std::strspn(p, kWhitespace);
                char type = '*';
                if (*p == '(') {
                    char* close = std::strchr(p, ')');
                    if (!close) {
                        malformed = true;
                        break;
                    }
                    p = close + 1;
                } else if (std::strncmp(p, "NOTATION", 8) == 0 && (isWs(p[8]) || p[8] == '(')) {
                    p += 8;
                    p += std::strspn(p, kWhitespace);
                    char* close = *p == '(' ? std::strchr(p, ')') : nullptr;
                    if (!close) {
                        malformed = true;
                        break;
                    }
                    p = close + 1;
                } else {
                    char* t = p;
                    p += std::strcspn(p, "\t\r\n >");
                    if (std::string_view(t, static_cast<size_t>(p - t)) == "CDATA") type = ' ';
                }
                p += std::strspn(p, kWhitespace);
                if (std::strncmp(p, "#FIXED", 6) == 0) {
                    p += 6;
                    p += std::strspn(p, kWhitespace);
                }
                bool quotedDefault = false;
                if (*p == '"' || *p == '\'') {
                    char* close = std::strchr(p + 1, *p);
                    if (!close) {
                        malformed = true;
                        break;
                    }
                    p = close + 1;
                    quotedDefault = true;
                } else if (*p == '#') {
                    p += std::strcspn(p, "\t\r\n >");
                } else {
                    malformed = true;
                    break;
                }
                if (type == '*' || quotedDefault) {
                    XmlAttlist* entry = nullptr;
                    for (auto& a : st_.attlists)
                        if (a.element == element) entry = &a;
                    if (!entry) entry = &st_.attlists.emplace_back(XmlAttlist{element, {}});
                    entry->attributes.emplace_back(std::move(attribute), type);
                }
                p += std::strspn(p, kWhitespace);
            }
            if (malformed) {
                // A broken definition is recorded; the rest of the subset is still read.
                fail(p, "malformed <!ATTLIST");
                char* e = std::strchr(p, '>');
                if (!e) break;
                p = e;
            }
            s = *p ? p + 1 : p;
        } else if (std::strncmp(s, "<!--", 4) == 0) {
            char* e = std::strstr(s + 4, "-->");
            if (!e) break;
            s = e + 3;
        } else if (std::strncmp(s, "<?", 2) == 0) {
            char* e = std::strstr(s + 2, "?>");
            if (!e) break;
            *e = 0;
            instruction(s + 2);
            s = e + 2;
        } else {
            char* e = std::strchr(s + 1, '>');
            if (!e) break;
            s = e + 1;
        }
    }
    return doc_.error[0] == 0;
}

void Parser::parse(char* text, size_t length) {
    doc_.source = text;
    open_.emplace_back(&doc_, std::string_view());
    if (length == 0 || text == nullptr) return fail(nullptr, "root tag missing");

    char* work = text;
    size_t n = length;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first == 0xFE || first == 0xFF) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        st_.utf8 = length >= 2 ? utf16ToUtf8(bytes + 2, length - 2, first == 0xFE) : std::string();
        doc_.utf8 = st_.utf8.c_str();
        work = st_.utf8.data();
        n = st_.utf8.size();
    }
    doc_.workStart = work;
    doc_.workEnd = work + n;
    if (n == 0) return fail(work, "root tag missing");
    lastPos_ = work + n - 1;
    lastWasGt_ = *lastPos_ == '>';
    *lastPos_ = 0;

    char* s = std::strchr(work, '<');
    if (!s) return fail(lastPos_, "root tag missing");

    for (;;) {
        char* d = s + 1;
        char* last = nullptr;
        if (isNameStart(*d)) {
            if (!doc_.current) return fail(s, "markup outside of root element");
            char* name = d;
            char* p = d + std::strcspn(d, "\t\r\n />");
            const std::string_view nameView(name, static_cast<size_t>(p - name));
            while (isWs(*p)) *p++ = 0;
            const XmlAttlist* decl = nullptr;
            XmlStorage::AttributeList list;
            if (*p && *p != '/' && *p != '>') decl = st_.findAttlist(nameView);
            while (*p && *p != '/' && *p != '>') {
                char* attributeName = p;
                p += std::strcspn(p, "\t\r\n =/>");
                const char* value = kEmpty;
                bool owned = false;
                if (*p == '=' || isWs(*p)) {
                    *p++ = 0;
                    p += std::strspn(p, "\t\r\n =");
                    if (*p == '"' || *p == '\'') {
                        const char quote = *p;
                        char* v = p + 1;
                        p = std::strchr(v, quote);
                        if (!p) return fail(v, "missing %c", std::string_view(&quote, 1));
                        *p++ = 0;
                        char mode = ' ';
                        if (decl)
                            for (const auto& [an, type] : decl->attributes)
                                if (an == attributeName) {
                                    mode = type;
                                    break;
                                }
                        Decoded dv;
                        if (!decode(v, mode == '*' ? '*' : ' ', st_.entities, dv)) return;
                        value = dv.text;
                        owned = dv.owned != nullptr;
                    }
                }
                p += std::strspn(p, kWhitespace);
                list.entries.push_back(attributeName);
                list.entries.push_back(value);
                list.marks += owned ? static_cast<char>(kXmlAllocated) : ' ';
            }
            const char* const* attributes = kXmlNoAttributes;
            if (!list.entries.empty()) {
                XmlStorage::AttributeList& kept = st_.attributeLists.emplace_back(std::move(list));
                kept.entries.push_back(nullptr);
                kept.entries.push_back(kept.marks.c_str());
                attributes = kept.entries.data();
            }
            if (*p == '/') {
                *p++ = 0;
                if (!acceptsGt(p)) return fail(p, "missing >");
                openElement(name, nameView, attributes, true);
            } else if (acceptsGt(p)) {
                openElement(name, nameView, attributes, false);
            } else {
                return fail(p, "missing >");
            }
            last = p;
        } else if (*d == '/') {
            char* name = d + 1;
            char* p = name + std::strcspn(name, "\t\r\n >");
            if (!*p && !acceptsGt(p)) return fail(p, "missing >");
            const std::string_view nameView(name, static_cast<size_t>(p - name));
            if (!doc_.current || !doc_.current->name || open_.back().name != nameView)
                return fail(s, "unexpected closing tag </%s>", nameView);
            p += std::strspn(p, kWhitespace);
            if (!acceptsGt(p)) return fail(p, "missing >");
            closeElement();
            last = p;
        } else if (std::strncmp(d, "!--", 3) == 0) {
            char* e = std::strstr(d + 3, "--");
            if (!e || !acceptsGt(e + 2)) return fail(s, "unclosed <!--");
            last = e + 2;
        } else if (std::strncmp(d, "![CDATA[", 8) == 0) {
            char* c = d + 8;
            char* e = std::strstr(c, "]]>");
            if (!e) {
                const size_t l = std::strlen(c);
                if (lastWasGt_ && c + l == lastPos_ && l >= 2 && c[l - 2] == ']' && c[l - 1] == ']')
                    e = c + l - 2;
                else
                    return fail(s, "unclosed <![CDATA[");
            }
            last = e + 2;
            if (!appendText(c, e, 'c')) return;
        } else if (std::strncmp(d, "!DOCTYPE", 8) == 0) {
            char* p = d + 8;
            p += std::strcspn(p, "[>");
            if (*p == '[') {
                char* subset = p + 1;
                char* r = subset;
                for (;;) {
                    r = std::strchr(r, ']');
                    if (!r) return fail(s, "unclosed <!DOCTYPE");
                    char* g = r + 1 + std::strspn(r + 1, kWhitespace);
                    if (acceptsGt(g)) {
                        last = g;
                        break;
                    }
                    ++r;
                }
                *r = 0;
                if (!readSubset(subset)) return;
            } else if (acceptsGt(p)) {
                last = p;
            } else {
                return fail(s, "unclosed <!DOCTYPE");
            }
        } else if (*d == '?') {
            char* c = d + 1;
            char* e = std::strstr(c, "?>");
            if (!e) {
                const size_t l = std::strlen(c);
                if (lastWasGt_ && c + l == lastPos_ && l >= 1 && c[l - 1] == '?')
                    e = c + l - 1;
                else
                    return fail(s, "unclosed <?");
            }
            *e = 0;
            instruction(c);
            last = e + 1;
        } else {
            return fail(s, "unexpected <");
        }

        if (!*last) break;
        *last = 0;
        s = last + 1;
        if (!*s) break;
        if (*s != '<') {
            char* t = s;
            s = t + std::strcspn(t, "<");
            if (!*s) break;  // character data that runs to the end is dropped
            if (!appendText(t, s, '&')) return;
        }
    }

    if (!doc_.current) return;
    if (!doc_.current->name) return fail(lastPos_, "root tag missing");
    fail(lastPos_, "unclosed tag <%s>", doc_.current->name);
}

}  // namespace

XmlDocument* xmlParseText(char* text, size_t length) {
    auto doc = std::make_unique<XmlDocument>();
    Parser(*doc).parse(text, length);
    return doc.release();
}

void xmlFree(XmlNode* root) { delete static_cast<XmlDocument*>(root); }

const char* xmlFindAttribute(const char* const* attributes, std::string_view name) {
    if (!attributes) return nullptr;
    auto equalsName = [&](const char* candidate) {
        const size_t n = std::strlen(candidate);
        if (n != name.size()) return false;
        for (size_t i = 0; i < n; ++i)
            if (lowerAscii(candidate[i]) != lowerAscii(name[i])) return false;
        return true;
    };
    auto unquotedAt = [&](size_t i) {
        // Attribute i has an empty value and is followed by one whose value is empty too.
        return *attributes[i + 1] == 0 && attributes[i + 2] && *attributes[i + 3] == 0;
    };
    for (size_t i = 0; attributes[i]; i += 2) {
        if (equalsName(attributes[i])) return unquotedAt(i) ? attributes[i + 2] : attributes[i + 1];
        if (unquotedAt(i)) i += 2;
    }
    return nullptr;
}
