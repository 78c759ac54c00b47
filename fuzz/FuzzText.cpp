// Curve texts and the XML reader.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/BezierCurve.h"
#include "editor/toolkit/VGEditor.h"
#include "editor/toolkit/XmlReader.h"
#include "fuzz/FuzzTargets.h"

namespace {

bool sameCurve(const BezierCurve& a, const BezierCurve& b) {
    return a.count == b.count && a.width == b.width && a.height == b.height &&
           a.needsRender == b.needsRender && a.changed == b.changed &&
           std::memcmp(a.segments, b.segments, sizeof a.segments) == 0;
}

const BezierPoint* pointsOf(const BezierSegment& s, int k) {
    switch (k) {
        case 0: return &s.start;
        case 1: return &s.end;
        case 2: return &s.control1;
        default: return &s.control2;
    }
}

// An editor that opens on an empty frame; the test builds into it.
class EmptyLayoutEditor : public VGEditor {
public:
    EmptyLayoutEditor() : VGEditor(nullptr) {}
    void loadUI(const char*) override {}
};

}  // namespace

void fuzzCurveText(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BezierCurve curve;
    curve.needsRender = curve.changed = false;
    const BezierCurve before = curve;
    if (!curve.fromText(text)) {
        if (!sameCurve(curve, before)) fuzzFail("curve", "a refused text changed the curve");
        return;
    }
    if (curve.count < 1 || curve.count > BezierCurve::kMaxSegments)
        fuzzFail("curve", "segment count out of range");
    if (!curve.needsRender || !curve.changed)
        fuzzFail("curve", "an accepted text did not set both flags");
    const float w = static_cast<float>(curve.width), h = static_cast<float>(curve.height);
    for (int i = 0; i < curve.count; ++i)
        for (int k = 0; k < 4; ++k) {
            const BezierPoint* p = pointsOf(curve.segments[i], k);
            if (!(p->x > 0.0f && p->x < w && p->y > 0.0f && p->y < h))
                fuzzFail("curve", "a point lies outside the graph");
        }

    // The text written back reads again to the same curve, to the text's six decimals; a point
    // nearer the graph's edge than the text can tell is written as 0 or 1, which the box moves a
    // pixel in (dragging its controls along): within 1 pixel.
    const std::string written = curve.toText();
    BezierCurve again;
    if (!again.fromText(written)) fuzzFail("curve", "the written text is refused");
    if (again.count != curve.count) fuzzFail("curve", "the written text has another segment count");
    for (int i = 0; i < curve.count; ++i)
        for (int k = 0; k < 4; ++k) {
            const BezierPoint* a = pointsOf(curve.segments[i], k);
            const BezierPoint* b = pointsOf(again.segments[i], k);
            if (std::fabs(a->x - b->x) > 1.01f || std::fabs(a->y - b->y) > 1.01f)
                fuzzFail("curve", "the written text reads back to another curve");
        }
    // From then on the text is a fixed point: written, read and written again, it stays the same.
    const std::string second = again.toText();
    BezierCurve third;
    if (!third.fromText(second) || third.toText() != second)
        fuzzFail("curve", "a written curve text does not read back to itself");

    // Rendering stays inside the table and its range: -1..1 for the box [1, h - 1]; points
    // strictly inside the graph but nearer its edge than a pixel stay where they are and reach
    // up to 2 / (h - 2) beyond it.
    float table[512] = {};
    curve.render(512, table);
    const float range = 1.0f + 2.0f / (h - 2.0f) + 1e-4f;
    for (float v : table)
        if (!(std::fabs(v) <= range)) fuzzFail("curve", "the rendered table leaves its range");
}

void fuzzXml(const std::uint8_t* data, std::size_t size) {
    // Exactly the input's bytes, writable, with nothing after them.
    std::vector<char> text(data, data + size);
    XmlDocumentPtr doc(xmlParseText(text.data(), text.size()));
    if (!doc) fuzzFail("xml", "no document");
    if (std::memchr(doc->error, 0, sizeof doc->error) == nullptr)
        fuzzFail("xml", "the error text is not terminated");

    // Walk every element without recursion, touching every text it holds.
    std::size_t nodes = 0, bytes = 0;
    std::vector<const XmlNode*> stack{doc.get()};
    while (!stack.empty()) {
        const XmlNode* n = stack.back();
        stack.pop_back();
        if (++nodes > size + kXmlMaxEntityExpansion + 1)
            fuzzFail("xml", "more elements than the text can hold");
        if (n->name) bytes += std::strlen(n->name);
        if (!n->text) fuzzFail("xml", "an element without a text");
        bytes += std::strlen(n->text);
        if (!n->attributes) fuzzFail("xml", "an element without an attribute list");
        std::size_t count = 0;
        for (const char* const* a = n->attributes; *a; a += 2, ++count) {
            bytes += std::strlen(a[0]);
            if (!a[1]) fuzzFail("xml", "an attribute without a value");
            bytes += std::strlen(a[1]);
            (void)xmlFindAttribute(n->attributes, a[0]);
        }
        // The shared empty list ends at its null; a list of its own has the marks after it.
        if (count > 0) {
            const char* marks = n->attributes[2 * count + 1];
            if (!marks || std::strlen(marks) != count)
                fuzzFail("xml", "the attribute marks do not match");
        }
        (void)xmlFindAttribute(n->attributes, "x");
        for (const XmlNode* c = n->child; c; c = c->ordered) {
            if (c->parent != n) fuzzFail("xml", "a child does not name its parent");
            stack.push_back(c);
        }
    }
    for (const XmlEntity& e : doc->entities()) bytes += std::strlen(e.name) + std::strlen(e.value);
    for (const XmlProcessingInstruction& pi : doc->processingInstructions("xml"))
        bytes += std::strlen(pi.text);
    (void)doc->attributeType("view", "x");
    if (bytes == static_cast<std::size_t>(-1)) fuzzFail("xml", "unreachable");

    // The same bytes as the editor's layout: built into an open editor's frame, drawn, and torn
    // down again. The builder's fault messages go to stderr and are not looked at.
    std::vector<char> layout(data, data + size);
    EmptyLayoutEditor editor;
    int window = 0;
    editor.openFromResource(&window, "");
    editor.buildFromText(layout.data(), layout.size());
    editor.idle();
    editor.close();
}
