#include "editor/toolkit/XmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A parsed document together with the writable text it points into.
struct Parsed {
    explicit Parsed(std::string_view xml) : size(xml.size()), buffer(new char[xml.size() + 1]) {
        std::memcpy(buffer.get(), xml.data(), xml.size());
        buffer[xml.size()] = 0;
        doc.reset(xmlParseText(buffer.get(), size));
    }
    size_t size;
    std::unique_ptr<char[]> buffer;
    XmlDocumentPtr doc;

    // The document pointer converts to a node pointer: the document is its own root element.
    // Without a root tag the pointer is still valid, but the node's name is null.
    const XmlNode* root() const { return doc.get(); }
    std::string error() const { return doc->error; }
};

std::vector<std::pair<std::string, std::string>> attributesOf(const XmlNode* n) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; n->attributes[i]; i += 2)
        out.emplace_back(n->attributes[i], n->attributes[i + 1]);
    return out;
}

std::string marksOf(const XmlNode* n) {
    size_t i = 0;
    while (n->attributes[i]) i += 2;
    return i ? n->attributes[i + 1] : "";
}

// A compact picture of a tree: name[attr=value ...]'text'(children).
std::string dump(const XmlNode* n) {
    if (!n->name) return "<none>";
    std::string s = n->name;
    const auto attrs = attributesOf(n);
    for (size_t i = 0; i < attrs.size(); ++i) {
        s.append(i ? " " : "[");
        s.append(attrs[i].first);
        s.append("=");
        s.append(attrs[i].second);
    }
    if (!attrs.empty()) s.append("]");
    if (*n->text) {
        s.append("'");
        s.append(n->text);
        s.append("'");
    }
    for (const XmlNode* c = n->child; c; c = c->ordered) {
        s.append(c == n->child ? "(" : " ");
        s.append(dump(c));
    }
    if (n->child) s.append(")");
    return s;
}

TEST(XmlReader, DocumentsAndTheirTrees) {
    struct Case {
        const char* xml;
        const char* tree;
    } cases[] = {
            {"<a/>", "a"},
            {"<a></a>", "a"},
            {"<a>\n</a>\n", "a'\n'"},
            {"<ui><x a=\"1\" b='2'/>text<y/></ui>", "ui'text'(x[a=1 b=2] y)"},
            // Unquoted values become separate attributes with empty values.
            {"<a x=10 y=0/>", "a[x= 10= y= 0=]"},
            {"<a x=10 y=0></a>", "a[x= 10= y= 0=]"},
            {"<a x=10 y=\"5\"/>", "a[x= 10= y=5]"},
            {"<a x = \"1\" flag/>", "a[x=1 flag=]"},
            // Text before the root is ignored; whitespace between children is the parent's text.
            {"junk <r> <b/> <c/> </r>", "r'   '(b c)"},
            {"<r>one<![CDATA[<two>]]>three</r>", "r'one<two>three'"},
            {"<r><!-- a comment --><?app x?>t</r>", "r't'"},
            // References.
            {"<a v=\"&amp;lt;\"/>", "a[v=&lt;]"},
            {"<a v=\"&lt;&gt;&quot;&apos;&amp;\"/>", "a[v=<>\"'&]"},
            {"<a v=\"&#x41;&#65;&#x4a;\"/>", "a[v=AAJ]"},
            {"<a v=\"&#65\"/>", "a[v=&#65]"},
            {"<a v=\"&#0;&#;&#x;&#X41;\"/>", "a[v=&#0;&#;&#x;&#X41;]"},
            {"<a v=\"&nothing; & x\"/>", "a[v=&nothing; & x]"},
            {"<a>&#xe9;&#x20AC;</a>", "a'\xC3\xA9\xE2\x82\xAC'"},
            {"<a>&#x10FFFF;</a>", "a'\xF4\x8F\xBF\xBF'"},
            // Code points outside Unicode, surrogates and overlong numbers stay as written.
            {"<a>&#x110000;&#xD800;&#99999999999999999999;</a>",
             "a'&#x110000;&#xD800;&#99999999999999999999;'"},
            {"<a><![CDATA[&lt;]]></a>", "a'&lt;'"},
            {"<a>x&lt;y</a>", "a'x<y'"},
            // Line ends; whitespace inside attribute values.
            {"<a>1\r\n2\r3</a>", "a'1\n2\n3'"},
            {"<a><![CDATA[1\r\n2]]></a>", "a'1\n2'"},
            {"<a v=\"1\t2\n3  4\r\n5\"/>", "a[v=1 2 3  4 5]"},
            // Declared entities, general and parameter.
            {"<!DOCTYPE a [<!ENTITY n \"name\">]><a v=\"&n;\">&n;!</a>", "a[v=name]'name!'"},
            {"<!DOCTYPE a [<!ENTITY % p \"val\"><!ENTITY g \"%p;!\">]><a>&g;</a>", "a'val!'"},
            {"<!DOCTYPE a [<!ENTITY e \"&lt;\">]><a>&e;</a>", "a'<'"},
            {"<!DOCTYPE a [<!ENTITY ext SYSTEM \"file.xml\">]><a>&ext;</a>", "a'&ext;'"},
            {"<!DOCTYPE a [<!ENTITY x \"1\"><!ENTITY x \"2\">]><a>&x;</a>", "a'1'"},
            {"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", "a"},
            // A declared non-CDATA type collapses and trims its values; CDATA keeps them.
            {"<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED u CDATA \"d\">]><a t=\"  x \t y  \" "
             "u=\" x  y \"/>",
             "a[t=x y u= x  y ]"},
            {"<!DOCTYPE a [<!ATTLIST a t (p|q) 'p'><!ATTLIST b t CDATA #IMPLIED>]><a t=\" p \"/>",
             "a[t=p]"},
            // A parameter-entity reference stops the subset unless the document is standalone.
            {"<!DOCTYPE a [%ext;<!ENTITY n \"x\">]><a>&n;</a>", "a'&n;'"},
            {"<?xml version=\"1.0\" standalone='yes'?><!DOCTYPE a [%ext;<!ENTITY n "
             "\"x\">]><a>&n;</a>",
             "a'x'"},
            // UTF-8 passes through; the end tag may be followed by whitespace before its ">".
            {"<\xC3\xA9l\xC3\xA9ment a=\"\xE2\x82\xAC\"></\xC3\xA9l\xC3\xA9ment >",
             "\xC3\xA9l\xC3\xA9ment[a=\xE2\x82\xAC]"},
    };
    for (const auto& c : cases) {
        const Parsed p(c.xml);
        EXPECT_EQ(p.error(), "") << c.xml;
        EXPECT_EQ(dump(p.root()), c.tree) << c.xml;
    }
}

TEST(XmlReader, ErrorTexts) {
    struct Case {
        const char* xml;
        const char* error;
        const char* tree;  // what was read before the error
    } cases[] = {
            {"", "[error near line 1]: root tag missing", "<none>"},
            {"hello", "[error near line 1]: root tag missing", "<none>"},
            {"<!-- only --><?pi x?>", "[error near line 1]: root tag missing", "<none>"},
            {"<a/><b/>", "[error near line 1]: markup outside of root element", "a"},
            {"<a><b/></a>\n<c>", "[error near line 2]: markup outside of root element", "a(b)"},
            {"<a>\n<b>\n</c></a>", "[error near line 3]: unexpected closing tag </c>",
             "a'\n'(b'\n')"},
            {"<a><b></a>", "[error near line 1]: unexpected closing tag </a>", "a(b)"},
            {"</a>", "[error near line 1]: unexpected closing tag </a>", "<none>"},
            {"<a x=\"1/>", "[error near line 1]: missing \"", "<none>"},
            {"<a x='1/>", "[error near line 1]: missing '", "<none>"},
            {"<a x=\"1\"/ >", "[error near line 1]: missing >", "<none>"},
            {"<a></a", "[error near line 1]: missing >", "a"},
            {"<a></a b>", "[error near line 1]: missing >", "a"},
            {"<a><!-- x -- y --></a>", "[error near line 1]: unclosed <!--", "a"},
            {"<a><!-- x </a>", "[error near line 1]: unclosed <!--", "a"},
            {"<a><![CDATA[x</a>", "[error near line 1]: unclosed <![CDATA[", "a"},
            {"<a><?pi x</a>", "[error near line 1]: unclosed <?", "a"},
            {"<!DOCTYPE a [<!ENTITY x 'y'> <a/>", "[error near line 1]: unclosed <!DOCTYPE",
             "<none>"},
            {"<!DOCTYPE a <a/", "[error near line 1]: unclosed <!DOCTYPE", "<none>"},
            {"<a><1/></a>", "[error near line 1]: unexpected <", "a"},
            {"<a>< b/></a>", "[error near line 1]: unexpected <", "a"},
            {"<a><b>", "[error near line 1]: unclosed tag <b>", "a(b)"},
            {"<a>text", "[error near line 1]: unclosed tag <a>", "a"},
            {"<!DOCTYPE a [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]><a/>",
             "[error near line 1]: circular entity declaration &y;", "<none>"},
            {"<!DOCTYPE a [<!ENTITY x \"&x;\">]><a/>",
             "[error near line 1]: circular entity declaration &x;", "<none>"},
            {"<!DOCTYPE a [<!ATTLIST ]><a/>", "[error near line 1]: unclosed <!ATTLIST", "<none>"},
            {"<!DOCTYPE a [<!ATTLIST a b CDATA>]><a/>", "[error near line 1]: malformed <!ATTLIST",
             "<none>"},
            {"<!DOCTYPE a [<!ATTLIST a b>]><a/>", "[error near line 1]: malformed <!ATTLIST",
             "<none>"},
            {"<!DOCTYPE a [<!ATTLIST a b (x|y #IMPLIED>]><a/>",
             "[error near line 1]: malformed <!ATTLIST", "<none>"},
    };
    for (const auto& c : cases) {
        const Parsed p(c.xml);
        EXPECT_EQ(p.error(), c.error) << c.xml;
        EXPECT_EQ(dump(p.root()), c.tree) << c.xml;
    }
}

TEST(XmlReader, ErrorTextIsCutTo127Characters) {
    const std::string name(300, 'n');
    const Parsed p("<a></" + name + ">");
    EXPECT_EQ(p.error().size(), 127u);
    EXPECT_EQ(p.error().rfind("[error near line 1]: unexpected closing tag </nnn", 0), 0u);
}

TEST(XmlReader, MalformedAttlistStillReadsTheRestOfTheSubset) {
    const Parsed p("<!DOCTYPE a [<!ATTLIST a b><!ENTITY n \"x\"><!ATTLIST a t ID #IMPLIED>]><a/>");
    EXPECT_EQ(p.error(), "[error near line 1]: malformed <!ATTLIST");
    EXPECT_EQ(p.doc->entities().back().name, std::string("n;"));
    EXPECT_EQ(p.doc->attributeType("a", "t"), '*');
    EXPECT_EQ(p.root()->name, nullptr);  // the parse ended after the subset
}

TEST(XmlReader, TreeLinks) {
    const Parsed p("<r>x<a i='1'/><b i='2'/>y<a i='3'/><c i='4'/><b i='5'/></r>");
    ASSERT_EQ(p.error(), "");
    const XmlNode* r = p.root();
    EXPECT_EQ(r->parent, nullptr);
    std::vector<std::string> order;
    for (const XmlNode* c = r->child; c; c = c->ordered) {
        order.push_back(std::string(c->name) + c->attributes[1]);
        EXPECT_EQ(c->parent, r);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b2", "a3", "c4", "b5"}));
    const XmlNode* a1 = r->child;
    const XmlNode* b2 = a1->ordered;
    const XmlNode* a3 = b2->ordered;
    const XmlNode* c4 = a3->ordered;
    const XmlNode* b5 = c4->ordered;
    EXPECT_EQ(a1->next, a3);
    EXPECT_EQ(a3->next, nullptr);
    EXPECT_EQ(b2->next, b5);
    EXPECT_EQ(a1->sibling, b2);  // heads of the name chains in order
    EXPECT_EQ(b2->sibling, c4);
    EXPECT_EQ(c4->sibling, nullptr);
    EXPECT_EQ(a3->sibling, nullptr);
    // Offsets place each child within the parent's text "xy".
    EXPECT_STREQ(r->text, "xy");
    EXPECT_EQ(a1->offset, 1u);
    EXPECT_EQ(b2->offset, 1u);
    EXPECT_EQ(a3->offset, 2u);
    EXPECT_EQ(b5->offset, 2u);
}

TEST(XmlReader, ParsesInPlaceAndMarksWhatItAllocated) {
    const Parsed p("<r a=\"plain\" b=\"&lt;\" c=\"&#65;\">one<k/>two</r>");
    ASSERT_EQ(p.error(), "");
    const XmlNode* r = p.root();
    const char* begin = p.buffer.get();
    const char* end = begin + p.size;
    auto inText = [&](const char* s) { return s >= begin && s < end; };
    EXPECT_TRUE(inText(r->name));
    EXPECT_TRUE(inText(r->attributes[1]));   // unchanged value
    EXPECT_FALSE(inText(r->attributes[3]));  // lengthened through "&#60;"
    EXPECT_TRUE(inText(r->attributes[5]));   // a character reference only shortens
    EXPECT_EQ(marksOf(r), std::string(" ") + static_cast<char>(kXmlAllocated) + " ");
    EXPECT_STREQ(r->text, "onetwo");  // joined
    EXPECT_EQ(r->flags & kXmlAllocated, kXmlAllocated);
    EXPECT_EQ(r->child->flags, 0);
    EXPECT_EQ(r->child->attributes, kXmlNoAttributes);

    const Parsed single("<r>only</r>");
    EXPECT_TRUE(single.root()->text >= single.buffer.get() &&
                single.root()->text < single.buffer.get() + single.size);
    EXPECT_EQ(single.root()->flags, 0);
}

TEST(XmlReader, ProcessingInstructionsAndStandalone) {
    const Parsed p("<?xml version=\"1.0\"?><?app one?><a><?app two?></a><?other?>");
    ASSERT_EQ(p.error(), "");
    EXPECT_EQ(p.doc->standalone, 0);
    const auto app = p.doc->processingInstructions("app");
    ASSERT_EQ(app.size(), 2u);
    EXPECT_STREQ(app[0].text, "one");
    EXPECT_EQ(app[0].position, '<');
    EXPECT_STREQ(app[1].text, "two");
    EXPECT_EQ(app[1].position, '>');
    EXPECT_EQ(p.doc->processingInstructions("xml").size(), 0u);
    EXPECT_EQ(p.doc->processingInstructions("other").size(), 1u);

    EXPECT_EQ(Parsed("<?xml version='1.0' standalone = \"yes\"?><a/>").doc->standalone, 1);
    EXPECT_EQ(Parsed("<?xml version='1.0' standalone='no'?><a/>").doc->standalone, 0);
}

TEST(XmlReader, DefaultEntitiesComeFirst) {
    const Parsed p("<!DOCTYPE a [<!ENTITY one \"1\">]><a/>");
    const auto& e = p.doc->entities();
    ASSERT_EQ(e.size(), 6u);
    const char* names[] = {"lt;", "gt;", "quot;", "apos;", "amp;", "one;"};
    const char* values[] = {"&#60;", "&#62;", "&#34;", "&#39;", "&#38;", "1"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(e[i].name, names[i]);
        EXPECT_STREQ(e[i].value, values[i]);
    }
}

std::string utf16(std::u16string_view s, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : s) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(XmlReader, Utf16Input) {
    const std::u16string doc = u"<r a=\"\u00e9\">x\u20ac\U0001F600<b/></r>";
    const std::string expected =
            dump(Parsed("<r a=\"\xC3\xA9\">x\xE2\x82\xAC\xF0\x9F\x98\x80<b/></r>").root());
    for (const bool be : {false, true}) {
        const Parsed p(utf16(doc, be));
        EXPECT_EQ(p.error(), "");
        EXPECT_EQ(dump(p.root()), expected);
        EXPECT_NE(p.doc->utf8, nullptr);
        EXPECT_NE(p.doc->workStart, p.buffer.get());
    }
    EXPECT_EQ(Parsed("<a/>").doc->utf8, nullptr);

    // Lone surrogates and an odd last byte become U+FFFD.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::u16string text;
        std::string content;
    } cases[] = {
            {u"<r>a\xD800z</r>", "a" + replacement + "z"},  // high surrogate without low
            {u"<r>a\xDC00z</r>", "a" + replacement + "z"},  // low surrogate alone
            {u"<r>\xD83D\xD83D\xDE00</r>", replacement + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        const Parsed p(utf16(c.text, false));
        EXPECT_EQ(p.error(), "");
        EXPECT_STREQ(p.root()->text, c.content.c_str());
    }
    // An odd byte count: the last half unit is replaced; behind the root it is dropped.
    const Parsed odd(utf16(u"<r>x</r>", false) + "A");
    EXPECT_EQ(dump(odd.root()), "r'x'");
    // A high surrogate as the very last unit.
    const Parsed tail(utf16(u"<r/>\xD800", false));
    EXPECT_EQ(tail.error(), "");
    // Only a byte-order mark, or a single 0xFF byte.
    EXPECT_EQ(Parsed("\xFF\xFE").error(), "[error near line 1]: root tag missing");
    EXPECT_EQ(Parsed("\xFF").error(), "[error near line 1]: root tag missing");
}

TEST(XmlReader, EntityExpansionIsCapped) {
    // Ten levels of ten references: 10^10 bytes if expanded.
    std::string dtd = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    const Parsed bomb(dtd + "<a v=\"&l9;\"/>");
    EXPECT_EQ(bomb.error(), "[error near line 1]: entity expansion too large");

    // A reference that rebuilds itself from its replacement and the text behind it.
    const Parsed loop("<!DOCTYPE a [<!ENTITY a \"&#38;\"><!ENTITY b \"&a;b;\">]><a>&b;</a>");
    EXPECT_EQ(loop.error(), "[error near line 1]: entity expansion too large");

    // Within the cap, expansion reaches the text.
    const Parsed fine(dtd.substr(0, dtd.find("<!ENTITY l4")) + "]><a>&l3;</a>");
    EXPECT_EQ(fine.error(), "");
    EXPECT_EQ(std::strlen(fine.root()->text), 3000u);
}

TEST(XmlReader, DeepNestingUsesNoStack) {
    const size_t depth = 200000;
    std::string xml;
    for (size_t i = 0; i < depth; ++i) xml += "<a>";
    xml += "deep";
    for (size_t i = 0; i < depth; ++i) xml += "</a>";
    const Parsed p(xml);
    ASSERT_EQ(p.error(), "");
    size_t levels = 1;
    const XmlNode* n = p.root();
    while (n->child) {
        n = n->child;
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_STREQ(n->text, "deep");

    // Left open: the tree stays readable and frees cleanly.
    const Parsed open(xml.substr(0, depth * 3));
    EXPECT_EQ(open.error(), "[error near line 1]: unclosed tag <a>");
}

TEST(XmlReader, WideDocumentsStayLinear) {
    std::string xml = "<r>";
    for (int i = 0; i < 100000; ++i) xml += " <c/>";
    xml += "</r>";
    const Parsed p(xml);
    ASSERT_EQ(p.error(), "");
    size_t count = 0;
    for (const XmlNode* c = p.root()->child; c; c = c->next) ++count;
    EXPECT_EQ(count, 100000u);
    EXPECT_EQ(std::strlen(p.root()->text), 100000u);
}

TEST(XmlReader, LastByteRule) {
    // The last byte of the text is never content; a final ">" is taken as given.
    EXPECT_EQ(dump(Parsed("<a><b/></a>").root()), "a(b)");
    EXPECT_EQ(dump(Parsed("<a>t</a>").root()), "a't'");
    EXPECT_EQ(Parsed("<a>t</a").error(), "[error near line 1]: missing >");
    EXPECT_EQ(dump(Parsed("<a><![CDATA[x]]>").root()), "a'x'");
    EXPECT_EQ(Parsed("<a/>\n").error(), "");
    // A text the caller sized without its terminating zero.
    char text[] = "<a x=1/>";
    XmlDocumentPtr d(xmlParseText(text, 8));
    EXPECT_EQ(dump(d.get()), "a[x= 1=]");
    // Text inside the text given: a zero byte ends the document.
    const Parsed zero(std::string("<a>x</a>\0<b/>", 13));
    EXPECT_EQ(zero.error(), "");
}

TEST(XmlReader, FreeAcceptsNull) { xmlFree(nullptr); }

TEST(XmlFindAttribute, QuotedAndUnquotedValues) {
    const Parsed p("<e x=10 y=0 width=\"5\" Name=\"n\" empty=\"\" hidden=3 last/>");
    ASSERT_EQ(p.error(), "");
    const auto* a = p.root()->attributes;
    struct Case {
        const char* name;
        const char* value;  // null: not found
    } cases[] = {
            {"x", "10"},
            {"y", "0"},
            {"width", "5"},
            {"WIDTH", "5"},
            {"name", "n"},
            {"10", nullptr},
            {"0", nullptr},
            {"height", nullptr},
            // An empty quoted value followed by an unquoted attribute takes its name as the value.
            {"empty", "hidden"},
            {"hidden", nullptr},
            // "3" has an empty value and so does "last": "last" reads as the value token of "3".
            {"last", nullptr},
    };
    for (const auto& c : cases) {
        const char* v = xmlFindAttribute(a, c.name);
        if (!c.value)
            EXPECT_EQ(v, nullptr) << c.name;
        else
            EXPECT_STREQ(v, c.value) << c.name;
    }
    EXPECT_EQ(xmlFindAttribute(nullptr, "x"), nullptr);
    EXPECT_EQ(xmlFindAttribute(kXmlNoAttributes, "x"), nullptr);
}

TEST(XmlFindAttribute, LayoutLikeDocument) {
    // The layout writes numbers and tag names unquoted and texts in double quotes.
    const Parsed p(
            "<ui>\n"
            "  <CGViewContainer x=0 y=0 width=776 height=675 background=100 hide=false>\n"
            "    <CKnob x=10 y=20 width=30 height=40 TAG=kPitchShift background=101 handle=102/>\n"
            "    <CTextLabel x=1 y=2 width=3 height=4 txt=\"Shift &amp; delay\" style=0>\n"
            "    </CTextLabel>\n"
            "  </CGViewContainer>\n"
            "</ui>\n");
    ASSERT_EQ(p.error(), "");
    const XmlNode* container = p.root()->child;
    ASSERT_NE(container, nullptr);
    EXPECT_STREQ(container->name, "CGViewContainer");
    EXPECT_STREQ(xmlFindAttribute(container->attributes, "height"), "675");
    EXPECT_STREQ(xmlFindAttribute(container->attributes, "hide"), "false");
    const XmlNode* knob = container->child;
    ASSERT_NE(knob, nullptr);
    EXPECT_STREQ(xmlFindAttribute(knob->attributes, "tag"), "kPitchShift");
    EXPECT_STREQ(xmlFindAttribute(knob->attributes, "handle"), "102");
    EXPECT_EQ(xmlFindAttribute(knob->attributes, "xoff"), nullptr);
    const XmlNode* label = knob->ordered;
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(xmlFindAttribute(label->attributes, "txt"), "Shift & delay");
    EXPECT_STREQ(xmlFindAttribute(label->attributes, "style"), "0");
    EXPECT_EQ(label->ordered, nullptr);
    EXPECT_EQ(p.root()->child->ordered, nullptr);
}

}  // namespace
