// The UI builder: the layout resource's elements become views in the editor's frame. Stock
// element kinds are the toolkit's own views, every other name goes to the subclass's factory.

#include "core/ParameterIdTable.h"
#include "editor/toolkit/VGEditor.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/win/Resources.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace {

// The numbers the builder reads are held within 16-bit coordinates, as a window system's
// are: what the toolkit computes from them (edges, image offsets of a film strip, a slider's
// travel) then stays far inside the range of its integers whatever a layout says. The style
// bits are read as written.
constexpr int32_t kLayoutNumberLimit = 32767;

int32_t layoutNumber(VGEditor& editor, const XmlNode* node, const char* name) {
    return std::clamp(editor.getNodeInt(node, name), -kLayoutNumberLimit - 1, kLayoutNumberLimit);
}

// What every element reads, and the attribute getters for the rest.
struct Element {
    VGEditor& editor;
    const XmlNode* node;
    CFrame* frame;
    CControlListener* listener;
    CRect rect;
    int32_t tag;
    CPoint offset;
    CPoint handleOffset;

    int32_t integer(const char* name) const { return layoutNumber(editor, node, name); }
    int32_t style() const { return editor.getNodeInt(node, "style"); }
    CBitmap* bitmap(const char* name) const {
        const int32_t id = editor.getNodeInt(node, name);
        return id == 0 ? nullptr : getCachedBitmap(id);
    }
    const char* text(const char* name) const { return editor.getNodeString(node, name); }
    CCoord imageHeight() const { return integer("heightofoneimage"); }
    int32_t images() const { return integer("subpixmaps"); }
};

CView* makeContainer(const Element& e) {
    return new CGViewContainer(e.rect, e.frame, e.bitmap("background"),
                               e.editor.getNodeBool(e.node, "hide"));
}

CView* makeOnOffButton(const Element& e) {
    return new COnOffButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.style());
}

CView* makeParamDisplay(const Element& e) {
    return new CParamDisplay(e.rect, e.bitmap("background"), e.style());
}

CView* makeTextLabel(const Element& e) {
    auto* label = new CTextLabel(e.rect, nullptr, e.bitmap("background"), e.style());
    label->setText(e.text("txt"));
    return label;
}

CView* makeTextEdit(const Element& e) {
    return new CTextEdit(e.rect, e.listener, e.tag, e.text("txt"), e.bitmap("background"),
                         e.style());
}

CView* makeOptionMenu(const Element& e) {
    return new COptionMenu(e.rect, e.listener, e.tag, e.bitmap("background"), e.bitmap("bgclicked"),
                           e.style());
}

CView* makeKnob(const Element& e) {
    return new CKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.bitmap("handle"),
                     e.offset);
}

CView* makeAnimKnob(const Element& e) {
    return new CAnimKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeAnimKnob2(const Element& e) {
    return new CAnimKnob(e.rect, e.listener, e.tag, e.images(), e.imageHeight(),
                         e.bitmap("background"), e.offset);
}

CView* makeVerticalSwitch(const Element& e) {
    return new CVerticalSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeVerticalSwitch2(const Element& e) {
    return new CVerticalSwitch(e.rect, e.listener, e.tag, e.images(), e.imageHeight(),
                               e.integer("maxpositions"), e.bitmap("background"), e.offset);
}

CView* makeHorizontalSwitch(const Element& e) {
    return new CHorizontalSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeHorizontalSwitch2(const Element& e) {
    return new CHorizontalSwitch(e.rect, e.listener, e.tag, e.images(), e.imageHeight(),
                                 e.integer("maxpositions"), e.bitmap("background"), e.offset);
}

CView* makeRockerSwitch(const Element& e) {
    return new CRockerSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset,
                             e.style());
}

CView* makeRockerSwitch2(const Element& e) {
    return new CRockerSwitch(e.rect, e.listener, e.tag, e.imageHeight(), e.bitmap("background"),
                             e.offset, e.style());
}

CView* makeMovieBitmap(const Element& e) {
    return new CMovieBitmap(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeMovieBitmap2(const Element& e) {
    return new CMovieBitmap(e.rect, e.listener, e.tag, e.images(), e.imageHeight(),
                            e.bitmap("background"), e.offset);
}

CView* makeMovieButton(const Element& e) {
    return new CMovieButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeMovieButton2(const Element& e) {
    return new CMovieButton(e.rect, e.listener, e.tag, e.imageHeight(), e.bitmap("background"),
                            e.offset);
}

CView* makeAutoAnimation(const Element& e) {
    return new CAutoAnimation(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeAutoAnimation2(const Element& e) {
    return new CAutoAnimation(e.rect, e.listener, e.tag, e.images(), e.imageHeight(),
                              e.bitmap("background"), e.offset);
}

// The sliders: the handle travels between two positions (first form) or from the handle
// offset over a range (second form); the axis kinds add their style bit.
template <class Slider>
CView* makeSliderOf(const Element& e) {
    return new Slider(e.rect, e.listener, e.tag, e.integer("minpos"), e.integer("maxpos"),
                      e.bitmap("handle"), e.bitmap("background"), e.offset, e.style());
}

template <class Slider>
CView* makeSlider2Of(const Element& e) {
    return new Slider(e.rect, e.listener, e.tag, e.handleOffset, e.integer("rangehandle"),
                      e.bitmap("handle"), e.bitmap("background"), e.offset, e.style());
}

CView* makeKickButton(const Element& e) {
    return new CKickButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
}

CView* makeKickButton2(const Element& e) {
    return new CKickButton(e.rect, e.listener, e.tag, e.imageHeight(), e.bitmap("background"),
                           e.offset);
}

CView* makeSplashScreen(const Element& e) {
    const int32_t left = e.integer("dleft"), right = e.integer("dright");
    const int32_t top = e.integer("dtop"), bottom = e.integer("dbottom");
    const CRect display(std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom));
    return new CSplashScreen(e.rect, e.listener, e.tag, e.bitmap("background"), display, e.offset);
}

CView* makeVuMeter(const Element& e) {
    return new CVuMeter(e.rect, e.bitmap("on"), e.bitmap("off"), e.integer("nbled"), e.style());
}

struct StockKind {
    const char* name;
    CView* (*make)(const Element&);
};

constexpr StockKind kStockKinds[] = {
        {"CGViewContainer", makeContainer},
        {"COnOffButton", makeOnOffButton},
        {"CParamDisplay", makeParamDisplay},
        {"CTextLabel", makeTextLabel},
        {"CTextEdit", makeTextEdit},
        {"COptionMenu", makeOptionMenu},
        {"CKnob", makeKnob},
        {"CAnimKnob", makeAnimKnob},
        {"CAnimKnob2", makeAnimKnob2},
        {"CVerticalSwitch", makeVerticalSwitch},
        {"CVerticalSwitch2", makeVerticalSwitch2},
        {"CHorizontalSwitch", makeHorizontalSwitch},
        {"CHorizontalSwitch2", makeHorizontalSwitch2},
        {"CRockerSwitch", makeRockerSwitch},
        {"CRockerSwitch2", makeRockerSwitch2},
        {"CMovieBitmap", makeMovieBitmap},
        {"CMovieBitmap2", makeMovieBitmap2},
        {"CMovieButton", makeMovieButton},
        {"CMovieButton2", makeMovieButton2},
        {"CAutoAnimation", makeAutoAnimation},
        {"CAutoAnimation2", makeAutoAnimation2},
        {"CSlider", makeSliderOf<CSlider>},
        {"CSlider2", makeSlider2Of<CSlider>},
        {"CVerticalSlider", makeSliderOf<CVerticalSlider>},
        {"CHorizontalSlider", makeSliderOf<CHorizontalSlider>},
        {"CVerticalSlider2", makeSlider2Of<CVerticalSlider>},
        {"CHorizontalSlider2", makeSlider2Of<CHorizontalSlider>},
        {"CKickButton", makeKickButton},
        {"CKickButton2", makeKickButton2},
        {"CSplashScreen", makeSplashScreen},
        {"CVuMeter", makeVuMeter},
};
static_assert(std::size(kStockKinds) == 31);

const StockKind* stockKindOf(const char* name) {
    for (const StockKind& kind : kStockKinds)
        if (strcasecmp(kind.name, name) == 0) return &kind;
    return nullptr;
}

}  // namespace

void VGEditor::loadUI(const char* resourceName) {
    const auto bytes =
            resourceName != nullptr ? win::findResource("xml", resourceName) : std::nullopt;
    if (!bytes) {
        // Nothing to build; the registry holds what the frame already holds.
        rebuildControlList();
        return;
    }
    // The parse writes into its text, and the resource's bytes are not zero-terminated.
    std::vector<char> copy(bytes->begin(), bytes->end());
    copy.push_back(0);
    buildFromText(copy.data(), bytes->size());
}

void VGEditor::buildFromText(char* text, size_t length) {
    if (text == nullptr || length == 0) return;
    const XmlDocumentPtr document(xmlParseText(text, length));
    // A parse error leaves the tree as read before it; that part is built.
    if (document->name != nullptr) buildViews(document->child, getFrame(), getFrame(), this);
    rebuildControlList();
}

CView* VGEditor::createCustomControl(const char*, const CRect&, CControlListener*, int32_t, CFrame*,
                                     const CPoint&, const CPoint&, const char* const*) {
    return nullptr;
}

void VGEditor::buildViews(const XmlNode* first, CFrame* frame, CViewContainer* parent,
                          CControlListener* listener) {
    // Each pending entry is the next element to build at one level, with its container.
    struct Pending {
        const XmlNode* node;
        CViewContainer* parent;
        int32_t depth;
    };
    std::vector<Pending> pending{{first, parent, 1}};
    bool tooDeep = false;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        const XmlNode* node = at.node;
        if (node == nullptr) continue;
        if (at.depth > kMaxLayoutDepth) {
            tooDeep = true;
            continue;
        }
        // The next sibling waits under this element's children, so the children come first.
        pending.push_back({node->ordered, at.parent, at.depth});
        if (node->name == nullptr) continue;

        auto number = [this, node](const char* name) { return layoutNumber(*this, node, name); };
        const int32_t x = number("x"), y = number("y");
        const CRect rect(x, y, x + number("width"), y + number("height"));
        const int32_t tag = parameterIdOf(getNodeString(node, "tag"));
        const CPoint offset(number("xoff"), number("yoff"));
        const CPoint handleOffset(number("offsetx"), number("offsety"));

        CView* view = nullptr;
        if (const StockKind* kind = stockKindOf(node->name)) {
            const Element element{*this, node, frame, listener, rect, tag, offset, handleOffset};
            view = kind->make(element);
        } else {
            view = createCustomControl(node->name, rect, listener, tag, frame, offset, handleOffset,
                                       node->attributes);
        }
        // An element nobody knows is left out with its children, silently.
        if (view == nullptr) continue;

        if (at.parent == nullptr) {
            std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", node->name, tag);
            view->forget();
            continue;
        }
        if (!at.parent->addView(view)) {
            // Our reference is still ours unless the factory placed the view itself.
            if (view->getParentView() == nullptr) view->forget();
            continue;
        }
        if (node->child == nullptr) continue;
        auto* container = view->isContainer() ? dynamic_cast<CViewContainer*>(view) : nullptr;
        if (container == nullptr) {
            std::fputs("XML is wrong! Trying to add child controls to a non ViewContainer class. "
                       "Did you forget a /?\n",
                       stderr);
            continue;
        }
        pending.push_back({node->child, container, at.depth + 1});
    }
    if (tooDeep)
        std::fprintf(stderr,
                     "XML is nested too deeply! Elements more than %d levels down are left "
                     "out.\n",
                     static_cast<int>(kMaxLayoutDepth));
}
