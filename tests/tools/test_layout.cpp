// The editor layout as the module carries it: the resource "xml" "ui" read with the editor's
// own XML reader and attribute lookup, checked against the skin images it names, the
// parameter table it binds and the bitmap font its menus are drawn with.
#include "SkinImages.h"

#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/XmlReader.h"
#include "platform/win/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Node {
    std::string kind;
    int x = 0, y = 0, width = 0, height = 0;  // relative to the parent
    int left = 0, top = 0;                    // in the window
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    std::string get(const std::string& name) const {
        const auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
    }
    int number(const std::string& name) const { return std::atoi(get(name).c_str()); }
    bool has(const std::string& name) const { return attributes.count(name) != 0; }
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

const char* const kAttributes[] = {"x",           "y",    "width",
                                   "height",      "tag",  "background",
                                   "pagenumber",  "val",  "heightofoneimage",
                                   "subpixmaps",  "txt",  "text",
                                   "nametag",     "font", "handle",
                                   "rangehandle", "style"};

void convert(const XmlNode* element, Node& node) {
    node.kind = element->name;
    for (const char* name : kAttributes)
        if (const char* value = xmlFindAttribute(element->attributes, name))
            node.attributes[name] = value;
    node.x = node.number("x");
    node.y = node.number("y");
    node.width = node.number("width");
    node.height = node.number("height");
    node.left = node.x + (node.parent ? node.parent->left : 0);
    node.top = node.y + (node.parent ? node.parent->top : 0);
    for (const XmlNode* child = element->child; child != nullptr; child = child->ordered) {
        auto n = std::make_unique<Node>();
        n->parent = &node;
        convert(child, *n);
        node.children.push_back(std::move(n));
    }
}

// The layout read once from the resources; its root stands for the "ui" element.
const Node& layout() {
    static const std::unique_ptr<Node> root = [] {
        auto bytes = win::findResource("xml", "ui");
        auto node = std::make_unique<Node>();
        if (!bytes) return node;
        std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        XmlDocumentPtr doc(xmlParseText(text.data(), text.size()));
        EXPECT_STREQ(doc->error, "");
        convert(doc.get(), *node);
        return node;
    }();
    return *root;
}

void walk(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    for (const auto& child : node.children) walk(*child, visit);
}

std::vector<std::string> entriesOf(const Node& n) {
    std::string joined = n.has("txt") ? n.get("txt") : n.get("text");
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = joined.find("\\n", start);
        out.push_back(
                joined.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 2;
    }
}

bool isContainer(const std::string& kind) {
    return kind == "nPage" || kind == "nGroup" || kind == "nModalPage" || kind == "nDraggablePage";
}

TEST(Layout, ElementCensus) {
    ASSERT_EQ(layout().kind, "ui");
    std::map<std::string, int> count;
    for (const auto& child : layout().children)
        walk(*child, [&](const Node& n) { ++count[n.kind]; });
    // The setup key is a two-state button (lit while its page shows), the shade behind the
    // setup dialog a page that takes all input, and each LFO's timing menu lies on a page that
    // draws its box's drop mark.
    const std::map<std::string, int> want = {
            {"CEQText", 90},      {"nGroup", 37},        {"nMenu", 28},      {"nPage", 28},
            {"CKickButton2", 18}, {"CEQKnob", 18},       {"CEQTextL", 17},   {"CMovieButton3", 13},
            {"nHover", 10},       {"SOptionMenuH", 8},   {"dMenu", 3},       {"CMovieBitmap2", 3},
            {"CEQHSlider", 3},    {"BGraph", 3},         {"nPageSelect", 2}, {"dMenuC", 2},
            {"SOptionMenu", 2},   {"CEQTextNote", 2},    {"CEQKnobD", 2},    {"nTiled", 1},
            {"nHoverButton", 1},  {"nDraggablePage", 1}, {"SetupWindow", 1}, {"EnvGraph", 1},
            {"CPresetMenu", 1},   {"nModalPage", 1}};
    EXPECT_EQ(count, want);
    ASSERT_EQ(layout().children.size(), 1u);
    const Node& root = *layout().children.front();
    EXPECT_EQ(root.kind, "nPage");
    EXPECT_EQ(root.width, 776);
    EXPECT_EQ(root.height, 675);
    EXPECT_EQ(root.number("background"), 300);
}

TEST(Layout, EveryTagIsKnownAndEveryParameterIsBound) {
    std::set<int> bound;
    walk(layout(), [&](const Node& n) {
        for (const char* attribute : {"tag", "nametag"}) {
            if (!n.has(attribute)) continue;
            const int id = parameterIdOf(n.get(attribute).c_str());
            EXPECT_GE(id, 0) << n.kind << " " << attribute << "=" << n.get(attribute);
            if (std::string(attribute) == "tag" && !isContainer(n.kind)) bound.insert(id);
        }
    });
    const int stereoMode = parameterIdOf("kStereoMode");
    ASSERT_GE(stereoMode, 0);
    for (int p = 0; p < 154; ++p) {
        if (p == stereoMode) continue;
        EXPECT_TRUE(bound.count(p)) << lookupParameterName(p, getParameterIdTable());
    }
}

// The frame layout each kind reads from its bitmap: width x height in frames.
TEST(Layout, EveryImageExistsAtItsSizeAndFrameLayout) {
    walk(layout(), [&](const Node& n) {
        for (const char* attribute : {"background", "handle", "font"}) {
            if (!n.has(attribute)) continue;
            const int id = n.number(attribute);
            const auto image = skin_test::loadSkin(id);
            ASSERT_TRUE(image.has_value()) << n.kind << " names image " << id;
            if (std::string(attribute) != "background") continue;
            int w = n.width, h = n.height;
            const std::string& k = n.kind;
            if (k == "CKickButton2") {
                EXPECT_EQ(n.number("heightofoneimage"), n.height) << k << " " << id;
                h *= 2;
            } else if (k == "CMovieButton3") {
                h *= 2;
            } else if (k == "CMovieBitmap2") {
                EXPECT_EQ(n.number("heightofoneimage"), n.height) << k << " " << id;
                h *= n.number("subpixmaps");
            } else if (k == "nHoverButton") {
                w *= 2;
                h *= 2;
            } else if (k == "SOptionMenu" || k == "SOptionMenuH") {
                const int rows = image->height / n.height;
                EXPECT_EQ(rows * n.height, image->height) << k << " " << id;
                EXPECT_GE(rows, static_cast<int>(entriesOf(n).size())) << k << " " << id;
                h = image->height;
                if (image->width == 2 * n.width) w *= 2;
            } else if (k == "nTiled") {
                w = image->width;
            } else if (k == "nPage" && id == 300) {
                // the window page
            }
            EXPECT_EQ(image->width, w) << k << " " << id;
            EXPECT_EQ(image->height, h) << k << " " << id;
        }
    });
}

TEST(Layout, ElementsLieInsideTheirParents) {
    walk(*layout().children.front(), [&](const Node& n) {
        if (n.parent == nullptr || n.parent == &layout()) return;
        const Node& p = *n.parent;
        // The preset box slides from behind the top bar.
        if (n.get("tag") == "kGUIPresetBox") return;
        EXPECT_TRUE(n.left >= p.left && n.top >= p.top && n.right() <= p.right() &&
                    n.bottom() <= p.bottom())
                << n.kind << " " << n.get("tag") << " at " << n.left << "," << n.top << " "
                << n.width << "x" << n.height << " outside " << p.kind << " " << p.get("tag");
    });
}

// The controls a person sees at once for one set of page values never overlap.
TEST(Layout, NoTwoVisibleControlsOverlap) {
    struct State {
        int stereo, set, mod, sync, lock, async;
    };
    std::vector<State> states;
    for (int stereo = 0; stereo < 4; ++stereo)
        for (int set = 0; set < 2; ++set)
            for (int mod = 0; mod < 4; ++mod)
                states.push_back({stereo, set, mod, (stereo + mod) % 2, set, mod % 2});
    for (const State& s : states) {
        const std::map<std::string, int> values = {{"kGUIPanel", 1},
                                                   {"kGUIStereoMode", s.stereo},
                                                   {"kGUIControls", s.set},
                                                   {"kGUIModShow", s.mod},
                                                   {"kDelaySynch", s.sync},
                                                   {"kDelaySynch_b", s.sync},
                                                   {"kPitchLock", s.lock},
                                                   {"kPitchLock_b", s.lock},
                                                   {"kGUIShowSpliceScalar1", s.async},
                                                   {"kGUIShowSpliceScalar2", s.async},
                                                   {"kSynchFree1", s.sync},
                                                   {"kSynchFree2", s.sync},
                                                   {"kSynchFree3", s.sync}};
        std::vector<const Node*> shown;
        std::function<void(const Node&)> collect = [&](const Node& n) {
            if (n.has("pagenumber")) {
                const auto it = values.find(n.get("tag"));
                if ((it == values.end() ? 0 : it->second) != n.number("pagenumber")) return;
            }
            if (n.get("tag") == "kGUIPresetBox") return;  // slides over the panel by design
            if (!isContainer(n.kind)) shown.push_back(&n);
            for (const auto& child : n.children) collect(*child);
        };
        collect(*layout().children.front());
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Node& a = *shown[i];
                const Node& b = *shown[j];
                const bool overlap = a.left < b.right() && b.left < a.right() &&
                                     a.top < b.bottom() && b.top < a.bottom();
                EXPECT_FALSE(overlap) << a.kind << " " << a.get("tag") << " and " << b.kind << " "
                                      << b.get("tag") << " (stereo " << s.stereo << ", set "
                                      << s.set << ", page " << s.mod << ")";
            }
    }
}

// Every entry of the text menus fits its element in the editor's font.
TEST(Layout, MenuEntriesFitTheirElements) {
    auto strip = skin_test::loadSkin(102);
    ASSERT_TRUE(strip.has_value());
    PixelBuffer pixels{strip->bgra.data(), strip->width, strip->height, strip->width * 4};
    BitmapFont font(pixels);
    font.trimGlyphWidths();
    walk(layout(), [&](const Node& n) {
        if (n.kind != "nMenu" && n.kind != "dMenu" && n.kind != "dMenuC") return;
        EXPECT_EQ(n.number("font"), 102) << n.get("tag");
        for (const std::string& entry : entriesOf(n))
            EXPECT_LE(font.measureString(entry.c_str()), n.width)
                    << n.get("tag") << " entry '" << entry << "'";
    });
}

// Without the top panel the window image is the one with it, rows 25..124 left out.
TEST(Layout, WindowWithoutPanelIsTheWindowLessThePanelRows) {
    const auto with = skin_test::loadSkin(300);
    const auto without = skin_test::loadSkin(310);
    ASSERT_TRUE(with && without);
    ASSERT_EQ(with->width, without->width);
    ASSERT_EQ(with->height - 100, without->height);
    const std::size_t row = static_cast<std::size_t>(with->width) * 4;
    for (int y = 0; y < without->height; ++y) {
        const int from = y < 25 ? y : y + 100;
        ASSERT_TRUE(std::equal(without->bgra.begin() + y * row,
                               without->bgra.begin() + (y + 1) * row,
                               with->bgra.begin() + from * row))
                << "row " << y;
    }
}

// The modulation panels reach three rows below their section: those rows are transparent, so
// nothing of them shows below the window's last section row.
TEST(Layout, ModulationPanelsEndInThreeTransparentRows) {
    for (int id : {301, 307}) {
        const auto image = skin_test::loadSkin(id);
        ASSERT_TRUE(image.has_value()) << id;
        for (int y = image->height - 3; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                ASSERT_EQ(image->at(x, y)[3], 0) << id << " at " << x << "," << y;
        EXPECT_EQ(image->at(image->width / 2, image->height - 4)[3], 255) << id;
    }
}

// The top bar's images are opaque, so the hidden preset box stays hidden behind them.
TEST(Layout, TopBarImagesAreOpaque) {
    for (int id : {900, 901, 801, 802, 804, 805, 806, 807, 808, 809, 810}) {
        const auto image = skin_test::loadSkin(id);
        ASSERT_TRUE(image.has_value()) << id;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                ASSERT_EQ(image->at(x, y)[3], 255) << id << " at " << x << "," << y;
    }
    // And the bar covers the window's whole width.
    int covered = 0;
    for (const auto& child : layout().children.front()->children)
        if (child->top == 0 && child->height == 25) covered += child->width;
    EXPECT_EQ(covered, 776);
}

}  // namespace

#include "tools/skins/Canvas.h"
#include "tools/skins/GlyphStrip.h"
#include "tools/skins/Layout.h"

namespace {

// Every caption the painters draw under the controls fits the box the model gives it.
TEST(LayoutModel, CaptionsFitTheirBoxes) {
    std::string error;
    const skins::Image strip = skins::smallGlyphStrip(error);
    ASSERT_TRUE(error.empty()) << error;
    const skins::GlyphFace face(strip);
    int captions = 0;
    for (const skins::layout::Element* e :
         skins::layout::allElements(skins::layout::editorLayout()))
        for (const auto& d : e->decorations()) {
            using Kind = skins::layout::Decoration::Kind;
            if (d.kind != Kind::Caption && d.kind != Kind::Heading) continue;
            ++captions;
            EXPECT_LE(face.measure(d.text) - 1, d.box.width) << "'" << d.text << "'";
            EXPECT_GE(d.box.height, 7) << "'" << d.text << "'";
        }
    EXPECT_GT(captions, 40);
}

// The resource text is the model's: the same elements in the same order.
TEST(LayoutModel, TheResourceIsTheModelsText) {
    const auto bytes = win::findResource("xml", "ui");
    ASSERT_TRUE(bytes.has_value());
    const std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    EXPECT_EQ(text, skins::layout::writeLayoutText(skins::layout::editorLayout()));
}

}  // namespace
