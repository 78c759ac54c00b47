#pragma once
// The editor's layout as one model: the tree of elements that the "ui" resource describes, with
// what only the skin painters need beside it (captions, value boxes, slider grooves, section
// panels). The generator writes the resource text from it and paints the backgrounds from the
// same coordinates, so the art and the controls cannot drift apart.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skins::layout {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// What a painter draws under the controls, in the coordinates of the element that carries it.
struct Decoration {
    enum class Kind {
        Caption,    // text in the small face, caption grey
        Heading,    // text in the small face, accent colour
        Field,      // a recessed value box
        MenuField,  // a recessed value box with a down arrow at its right end
        DropMark,   // only the down arrow of a menu box
        Groove,     // a slider's track
        Section,    // a raised section panel
        Divider,    // a one-pixel rule along the top of the box
        Well,       // the dark frame of a graph
    };
    enum class Align { Left, Centre, Right };
    Kind kind;
    Box box;
    std::string text;
    Align align = Align::Left;
};

struct Attribute {
    std::string name;
    std::string value;
    bool quoted = false;  // texts are quoted; numbers and tag names are not
};

class Element {
public:
    Element(std::string kind, Box box, Element* parent);

    const std::string& kind() const { return kind_; }
    const Box& box() const { return box_; }
    Element* parent() const { return parent_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    const std::vector<std::unique_ptr<Element>>& children() const { return children_; }
    const std::vector<Decoration>& decorations() const { return decorations_; }

    // A child element at (x, y) of this one.
    Element& add(std::string kind, int x, int y, int width, int height);
    // Attributes in the order given; a later one of the same name replaces the earlier.
    Element& tag(std::string_view name);
    Element& number(std::string_view name, int value);
    Element& name(std::string_view attribute, std::string_view value);  // unquoted token
    Element& text(std::string_view attribute, std::string_view value);  // quoted
    // Menu entries joined by backslash and n, as the layout writes them.
    Element& entries(std::string_view attribute, const std::vector<std::string>& entries);
    Element& decorate(Decoration decoration);

    // The attribute's value, or empty; number reads it as an int, 0 when absent.
    std::string value(std::string_view attribute) const;
    int numberOf(std::string_view attribute) const;
    bool has(std::string_view attribute) const;
    // The offset of this element from the top-left corner of the given ancestor.
    Box boxIn(const Element* ancestor) const;

private:
    Element& set(std::string_view name, std::string value, bool quoted);

    std::string kind_;
    Box box_;
    Element* parent_;
    std::vector<Attribute> attributes_;
    std::vector<std::unique_ptr<Element>> children_;
    std::vector<Decoration> decorations_;
};

// The whole editor window. The root element is "ui"; its single child is the window page.
const Element& editorLayout();

// The resource text: one element per line, children indented below their parent.
std::string writeLayoutText(const Element& root);

// Every element of the tree in document order (the root first).
std::vector<const Element*> allElements(const Element& root);

// The page kinds that draw their own background image (a group draws none).
inline bool drawsBackground(std::string_view kind) {
    return kind == "nPage" || kind == "nModalPage" || kind == "nDraggablePage";
}

// Window geometry the painters and the editor share.
inline constexpr int kWindowWidth = 776;
inline constexpr int kWindowHeight = 675;  // with the top panel
inline constexpr int kTopBarHeight = 25;
inline constexpr int kPanelRowsRemoved = 100;  // rows 25..124 of the window image
inline constexpr int kMainSectionTop = 132;
inline constexpr int kModSectionTop = 355;
// The preset box: slid in, its top lies on the top bar's bottom edge; it is no higher than the
// gap down to the captions of the knobs, so that it covers the strip menus above them whole and
// no caption in part.
inline constexpr int kPresetBoxWidth = 325;
inline constexpr int kPresetBoxHeight = 25;
inline constexpr int kFileButtonHeight = 23;  // one frame of the box's save and load keys
// One frame of the LFO's "Timing" / "Rate" caption: the small face's cell and a row above it.
inline constexpr int kFreeSyncCaptionHeight = 11;

// The accent colour (0xRRGGBB): value units, headings, lit buttons, the modulation ring.
inline constexpr unsigned kAccent = 0x5785a6;

}  // namespace skins::layout
