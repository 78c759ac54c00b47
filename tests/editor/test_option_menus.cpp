// The option menus as a user drives them: the strip rows and columns they show, the
// right-click with and without an alternate tag, every pop-up as one edit gesture, the preset
// menu's rename, the delay menu's typed value, the text menus' drawing and the check marks of
// a menu tree bound to a JSON tree.

#include "editor/OptionMenus.h"

#include "core/ParameterIds.h"
#include "editor/EditorHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;
using editortest::TestImages;

constexpr int32_t kMenuTag = 7;
constexpr int32_t kAltTag = 9;
constexpr int32_t kStripId = 9200;
constexpr int32_t kOneColumnId = 9201;
constexpr int32_t kSmallFont = 101;
constexpr CRect kMenu(20, 20, 80, 35);
constexpr CPoint kInside(50, 27);

// Row r, column c of the strip: red 40 x (r + 1), green 100 x c.
uint32_t stripColour(int32_t row, int32_t column) {
    return (static_cast<uint32_t>(40 * (row + 1)) << 16) |
           (static_cast<uint32_t>(100 * column) << 8);
}

void addStrips(TestImages& images) {
    images.add(kStripId, 2 * kMenu.width(), 4 * kMenu.height(), [](int32_t x, int32_t y) {
        return stripColour(y / kMenu.height(), x / kMenu.width());
    });
    images.add(kOneColumnId, kMenu.width(), 4 * kMenu.height(),
               [](int32_t, int32_t y) { return stripColour(y / kMenu.height(), 0); });
}

void addEntries(COptionMenu& menu, std::initializer_list<const char*> titles) {
    for (const char* title : titles) menu.addEntry(title);
}

// Samples the frame while the pop-up is open, then answers like the scripted one.
class LookingPopup : public IPopupMenuProvider {
public:
    LookingPopup(Harness& h, CPoint at) : h_(h), at_(at) {}
    bool popup(COptionMenu& menu, const CPoint&, COptionMenu*& chosen, int32_t& index) override {
        seen.push_back(h_.rgb(at_.x, at_.y));
        chosen = &menu;
        index = 1;
        return true;
    }
    std::vector<uint32_t> seen;

private:
    Harness& h_;
    CPoint at_;
};

// Hears every change; keeps the tag and, for text fields, the text.
class RecordingListener : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        const auto* field = dynamic_cast<const CTextEdit*>(control);
        heard.push_back({control->getTag(), control->getValue(), field ? field->getText() : ""});
    }
    struct Heard {
        int32_t tag;
        float value;
        std::string text;
    };
    std::vector<Heard> heard;
};

// ---- Strip menus ----

TEST(StripMenu, RowsFollowTheValueAndTheSecondColumnShowsWhileOpen) {
    TestImages images;
    addStrips(images);
    SOptionMenu* twoColumns = nullptr;
    SOptionMenu* oneColumn = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        twoColumns = new SOptionMenu(kMenuTag, &editor, getCachedBitmap(kStripId), kMenu, 0);
        addEntries(*twoColumns, {"a", "b", "c", "d"});
        frame.addView(twoColumns);
        oneColumn = new SOptionMenu(kMenuTag + 1, &editor, getCachedBitmap(kOneColumnId),
                                    CRect(kMenu).offset(0, 40), 0);
        addEntries(*oneColumn, {"a", "b", "c", "d"});
        frame.addView(oneColumn);
    });
    for (int32_t row = 0; row < 4; ++row) {
        h.editor().setParameter(kMenuTag, static_cast<float>(row));
        h.editor().setParameter(kMenuTag + 1, static_cast<float>(row));
        h.idle();
        // The whole row: its first and last lines.
        EXPECT_EQ(h.rgb(kMenu.left, kMenu.top), TestImages::asDrawn(stripColour(row, 0)));
        EXPECT_EQ(h.rgb(kMenu.right - 1, kMenu.bottom - 1),
                  TestImages::asDrawn(stripColour(row, 0)));
        EXPECT_EQ(h.rgb(kMenu.left, kMenu.top + 40), TestImages::asDrawn(stripColour(row, 0)));
    }
    h.editor().setParameter(kMenuTag, 2.0f);
    h.editor().setParameter(kMenuTag + 1, 2.0f);
    h.idle();
    {
        LookingPopup looking(h, kInside);
        ScopedProviders scope(&looking, nullptr, nullptr);
        h.click(kInside);
        h.click(CPoint(kInside.x, kInside.y + 40));
        ASSERT_EQ(looking.seen.size(), 2u);
        EXPECT_EQ(looking.seen[0], TestImages::asDrawn(stripColour(2, 1)));  // the second column
    }
    // The choice (entry 1) is shown with the first column once the pop-up has closed.
    EXPECT_FLOAT_EQ(twoColumns->getValue(), 1.0f);
    EXPECT_EQ(h.rgb(kInside.x, kInside.y), TestImages::asDrawn(stripColour(1, 0)));
    EXPECT_EQ(h.rgb(kInside.x, kInside.y + 40), TestImages::asDrawn(stripColour(1, 0)));
}

TEST(StripMenu, TheHoverMenuShowsItsSecondColumnWhileThePointerIsOverIt) {
    TestImages images;
    addStrips(images);
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        auto* menu = new SOptionMenuHover(kMenuTag, &editor, getCachedBitmap(kStripId), kMenu, 0);
        addEntries(*menu, {"a", "b", "c"});
        frame.addView(menu);
    });
    h.editor().setParameter(kMenuTag, 1.0f);
    h.idle();
    EXPECT_EQ(h.rgb(kInside.x, kInside.y), TestImages::asDrawn(stripColour(1, 0)));
    h.moveTo(kInside);
    EXPECT_EQ(h.rgb(kInside.x, kInside.y), TestImages::asDrawn(stripColour(1, 1)));
    h.moveTo(CPoint(200, 200));
    EXPECT_EQ(h.rgb(kInside.x, kInside.y), TestImages::asDrawn(stripColour(1, 0)));
}

TEST(StripMenu, RightClickSendsUnderTheAlternateTagOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        int32_t altTag;
        bool sendsAlternate;
    };
    const Case cases[] = {
            {"an alternate tag", kAltTag, true},
            {"none", 0, false},
            {"absent from the layout (-1)", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOptionMenu* menu = nullptr;
        Harness h([&](CGFrame& frame, HarnessEditor& editor) {
            menu = new SOptionMenu(kMenuTag, &editor, nullptr, kMenu, c.altTag);
            addEntries(*menu, {"a", "b", "c"});
            frame.addView(menu);
        });
        h.editor().setParameter(kMenuTag, 2.0f);
        h.effect().clearRecord();
        h.click(kInside, kRButton);
        EXPECT_EQ(menu->getTag(), kMenuTag);
        for (const auto& [tag, value] : h.effect().automated()) EXPECT_GE(tag, 0);
        if (c.sendsAlternate) {
            ASSERT_EQ(h.effect().automated().size(), 1u);
            EXPECT_EQ(h.effect().automated()[0].first, kAltTag);
            EXPECT_FLOAT_EQ(h.effect().automated()[0].second, 2.0f);
            EXPECT_TRUE(h.popup().shown.empty());
        } else {
            EXPECT_TRUE(h.effect().automated().empty());
            EXPECT_EQ(h.popup().shown.size(), 1u);  // the right button opens the pop-up
        }
    }
}

// ---- Every pop-up is one edit gesture ----

TEST(Menus, EveryPopupIsOneEditOfItsTag) {
    using Make = std::function<COptionMenu*(HarnessEditor&)>;
    const std::pair<const char*, Make> kinds[] = {
            {"SOptionMenu",
             [](HarnessEditor& e) { return new SOptionMenu(kMenuTag, &e, nullptr, kMenu, 0); }},
            {"nMenu",
             [](HarnessEditor& e) {
                 return new nMenu(&e, kMenu, kMenuTag, getCachedBitmap(kSmallFont), nullptr);
             }},
            {"dMenu",
             [](HarnessEditor& e) {
                 return new dMenu(kMenuTag, &e, getCachedBitmap(kSmallFont), kMenu, nullptr, 20);
             }},
    };
    for (const auto& [name, make] : kinds) {
        for (const bool picks : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (picks ? " picks" : " cancels"));
            COptionMenu* menu = nullptr;
            Harness h([&](CGFrame& frame, HarnessEditor& editor) {
                menu = make(editor);
                addEntries(*menu, {"1/4", "1/8", "1/16"});
                frame.addView(menu);
            });
            if (picks) h.popup().choose({2});
            h.click(kInside);
            EXPECT_EQ(h.effect().countEdits("begin 7"), 1);
            EXPECT_EQ(h.effect().countEdits("end 7"), 1);
            EXPECT_EQ(h.effect().edits().size(), 2u);
            ASSERT_EQ(h.effect().automated().size(), picks ? 1u : 0u);
            if (picks) {
                EXPECT_FLOAT_EQ(h.effect().automated()[0].second, 2.0f);
                EXPECT_FLOAT_EQ(menu->getValue(), 2.0f);
            }
            EXPECT_FALSE(menu->isEditGestureOpen());
        }
    }
}

// ---- Typed entry in menus ----

TEST(PresetMenu, RightClickRenamesWithoutTheProgramNumber) {
    TestImages images;
    images.addSolid(9210, 200, 40, 0x303030);
    RecordingListener listener;
    CPresetMenu* menu = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor&) {
        menu = new CPresetMenu(kGUIPresetMenu, CRect(20, 20, 140, 35), &listener,
                               getCachedBitmap(kSmallFont), getCachedBitmap(9210));
        addEntries(*menu, {"004 - Dark", "005 - Bright", "Side-chain Ducked Up"});
        frame.addView(menu);
    });
    struct Case {
        float value;
        const char* opens;
        const char* typed;
        bool withReturn;
    };
    const Case cases[] = {
            {1, "Bright", "Brighter", true},
            {2, "Side-chain Ducked Up", "Side-chain Ducked Down", true},
            {1, "Bright", "Never mind", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        menu->setValue(c.value);
        menu->setDirty(true);
        h.idle();
        listener.heard.clear();
        h.effect().clearRecord();
        h.typing().openedWith.clear();
        h.typing().type(c.typed, c.withReturn);
        h.click(CPoint(60, 27), kRButton);
        ASSERT_EQ(h.typing().openedWith.size(), 1u);
        EXPECT_EQ(h.typing().openedWith[0], c.opens);
        EXPECT_TRUE(h.popup().shown.empty());
        EXPECT_EQ(h.effect().countEdits("begin 510"), 1);
        EXPECT_EQ(h.effect().countEdits("end 510"), 1);
        if (c.withReturn) {
            ASSERT_EQ(listener.heard.size(), 1u);
            EXPECT_EQ(listener.heard[0].tag, kGUIPresetName);
            EXPECT_EQ(listener.heard[0].text, c.typed);
        } else {
            EXPECT_TRUE(listener.heard.empty());
            EXPECT_STRNE(menu->nameField().getText(), c.typed);
        }
    }
    // No current entry: the name given last stays.
    menu->setValue(-1);
    menu->setDisplayText("Imported");
    h.idle();
    EXPECT_STREQ(menu->nameField().getText(), "Imported");
    EXPECT_EQ(menu->getCurrentIndex(), -1);
}

TEST(PresetMenu, TheNameFieldShowsTheMenusBitmapWhateverItsSize) {
    // Bitmaps larger and smaller than the menu, and none: the field's background is taken by
    // rectangle, clipped to both.
    for (const auto& [width, height] : {std::pair{400, 60}, std::pair{8, 4}, std::pair{0, 0}}) {
        SCOPED_TRACE(width);
        TestImages images;
        if (width > 0) images.addSolid(9211, width, height, 0x506070);
        Harness h([&](CGFrame& frame, HarnessEditor& editor) {
            auto* menu = new CPresetMenu(kGUIPresetMenu, CRect(20, 20, 140, 35), &editor,
                                         getCachedBitmap(kSmallFont),
                                         width > 0 ? getCachedBitmap(9211) : nullptr);
            menu->setDisplayText("Bright");
            frame.addView(menu);
        });
        if (width > 8) {
            EXPECT_EQ(h.rgb(20, 20), TestImages::asDrawn(0x506070));  // the menu's frame
            EXPECT_EQ(h.rgb(22, 22), TestImages::asDrawn(0x506070));  // behind the name
            EXPECT_EQ(h.rgb(139, 34), TestImages::asDrawn(0x506070));
        } else if (width > 0) {
            EXPECT_EQ(h.rgb(22, 22), TestImages::asDrawn(0x506070));  // what the bitmap has
            EXPECT_EQ(h.rgb(30, 30), 0u);
        } else {
            EXPECT_EQ(h.rgb(22, 22), 0u);
        }
    }
}

TEST(PresetMenu, TheNameFieldStaysOnePixelInsideWhenTheMenuMoves) {
    CPresetMenu* menu = nullptr;
    CViewContainer* second = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        menu = new CPresetMenu(kGUIPresetMenu, CRect(20, 20, 140, 35), &editor,
                               getCachedBitmap(kSmallFont), nullptr);
        frame.addView(menu);
        second = new CViewContainer(CRect(0, 100, 300, 200), &frame);
        frame.addView(second);
    });
    const CRect inside(21, 21, 139, 34);
    EXPECT_EQ(menu->nameField().getViewSize(), inside);
    menu->remember();
    h.frame().removeView(menu);
    second->addView(menu);  // attached again, in another container
    EXPECT_EQ(menu->nameField().getViewSize(), inside);
    EXPECT_EQ(menu->nameField().getDrawBuffer()->getWidth(), 120);
    EXPECT_EQ(menu->nameField().getDrawBuffer()->getHeight(), 15);
}

TEST(DelayMenu, RightClickTypesAValueUnderTheNameTag) {
    RecordingListener listener;
    dMenu* menu = nullptr;
    dMenu* untyped = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor&) {
        menu = new dMenu(kMenuTag, &listener, getCachedBitmap(kSmallFont), kMenu, nullptr, 31);
        addEntries(*menu, {"1/4", "1/8", "1/16"});
        frame.addView(menu);
        untyped = new dMenu(kMenuTag, &listener, getCachedBitmap(kSmallFont),
                            CRect(kMenu).offset(0, 40), nullptr, -1);
        addEntries(*untyped, {"1/4", "1/8"});
        frame.addView(untyped);
    });
    menu->setValue(1);
    h.typing().type("3/16", true);
    h.click(kInside, kRButton);
    ASSERT_EQ(h.typing().openedWith.size(), 1u);
    EXPECT_EQ(h.typing().openedWith[0], "1/8");
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].tag, 31);
    EXPECT_EQ(listener.heard[0].text, "3/16");
    EXPECT_EQ(h.effect().countEdits("begin 31"), 1);
    EXPECT_EQ(h.effect().countEdits("end 31"), 1);
    EXPECT_TRUE(h.popup().shown.empty());

    // Without a name tag the right button opens the pop-up and nothing is typed.
    h.click(CPoint(kInside.x, kInside.y + 40), kRButton);
    EXPECT_EQ(h.typing().openedWith.size(), 1u);
    EXPECT_EQ(h.popup().shown.size(), 1u);
}

// ---- Text menus ----

// The first and last columns of ink (pixels that are not the background) in a rectangle.
std::pair<CCoord, CCoord> inkColumns(const Harness& h, const CRect& r) {
    CCoord first = -1, last = -1;
    for (CCoord x = r.left; x < r.right; ++x)
        for (CCoord y = r.top; y < r.bottom; ++y)
            if (h.rgb(x, y) != 0) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST(TextMenu, DrawsTheCurrentTitleLeftOrCentredAndNothingWithoutEntries) {
    nMenu* left = nullptr;
    nMenu* centred = nullptr;
    nMenu* empty = nullptr;
    const CRect r0 = kMenu, r1 = CRect(kMenu).offset(0, 30), r2 = CRect(kMenu).offset(0, 60);
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        left = new nMenu(&editor, r0, kMenuTag, getCachedBitmap(kSmallFont), nullptr);
        centred = new nMenu(&editor, r1, kMenuTag, getCachedBitmap(kSmallFont), nullptr);
        centred->setCentered(true);
        empty = new nMenu(&editor, r2, kMenuTag + 1, getCachedBitmap(kSmallFont), nullptr);
        for (nMenu* m : {left, centred}) addEntries(*m, {"Sync", "Free Run"});
        frame.addView(left);
        frame.addView(centred);
        frame.addView(empty);
    });
    // No current entry yet: the first entry's title.
    const auto [l0, l1] = inkColumns(h, r0);
    EXPECT_GE(l0, r0.left);
    EXPECT_LT(l0, r0.left + 3);
    const auto [c0, c1] = inkColumns(h, r1);
    EXPECT_GT(c0 - r1.left, 10);
    EXPECT_LE(std::abs((c0 - r1.left) - (r1.right - 1 - c1)), 3);  // as much room on both sides
    EXPECT_EQ(c1 - c0, l1 - l0);                                   // the same text
    EXPECT_EQ(inkColumns(h, r2).first, -1);
    h.editor().setParameter(kMenuTag, 1.0f);
    h.idle();
    EXPECT_NE(inkColumns(h, r0).second - inkColumns(h, r0).first, l1 - l0);  // "Free Run" now
}

TEST(TextMenu, ARectangleChangedBeforeAttachingGetsBuffersOfItsSize) {
    nMenu* menu = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        menu = new nMenu(&editor, CRect(0, 0, 10, 5), kMenuTag, getCachedBitmap(kSmallFont),
                         nullptr);
        addEntries(*menu, {"A rather long entry"});
        menu->setViewSize(CRect(10, 10, 150, 24), false);
        frame.addView(menu);
    });
    EXPECT_EQ(menu->getDrawBuffer()->getWidth(), 140);
    EXPECT_EQ(menu->getDrawBuffer()->getHeight(), 14);
    EXPECT_GT(inkColumns(h, CRect(10, 10, 150, 24)).second, 60);  // drawn at its new size
}

// ---- A menu tree bound to a JSON tree ----

struct JsonTree {
    cJSON* root = cJSON_CreateObject();
    ~JsonTree() { cJSON_Delete(root); }
    cJSON* add(const char* name) {
        cJSON* node = cJSON_CreateObject();
        cJSON_AddItemToObject(root, name, node);
        return node;
    }
};

int32_t checkedEntry(const COptionMenu& menu) {
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (menu.isCheckEntry(i)) return i;
    return -1;
}

TEST(JsonMenu, SelectNodeEntryChecksOneEntryOfTheTree) {
    JsonTree tree;
    cJSON* factory = tree.add("Factory");
    cJSON* user = tree.add("User");
    cJSON* elsewhere = tree.add("Elsewhere");
    auto* top = new CPresetMenu(kGUIPresetMenu, kMenu, nullptr, nullptr, nullptr);
    top->setNode(tree.root);
    auto* a = new CJSONMenu(nullptr, kGUIPresetMenu, nullptr, kMenu, factory);
    auto* b = new CJSONMenu(nullptr, kGUIPresetMenu, nullptr, kMenu, user);
    addEntries(*a, {"001 - One", "002 - Two", "003 - Three"});
    addEntries(*b, {"Mine"});
    addEntries(*top, {"Save"});
    top->addEntry(a, "Factory");
    top->addEntry(b, "User");
    a->forget();  // the entries hold them
    b->forget();

    struct Case {
        const char* name;
        cJSON* node;
        int32_t index;
        int32_t top, a, b;  // the checked entry of each menu
    };
    const Case cases[] = {
            {"an entry of a submenu", factory, 1, -1, 1, -1},
            {"another submenu", user, 0, -1, -1, 0},
            {"the top menu", tree.root, 0, 0, -1, -1},
            {"an index past the entries", factory, 3, -1, -1, -1},
            {"a negative index", factory, -2, -1, -1, -1},
            {"a node no menu shows", elsewhere, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->checkEntryAlone(2);  // an old mark somewhere
        top->selectNodeEntry(c.node, c.index);
        EXPECT_EQ(checkedEntry(*top), c.top);
        EXPECT_EQ(checkedEntry(*a), c.a);
        EXPECT_EQ(checkedEntry(*b), c.b);
        EXPECT_EQ(a->getCurrentIndex(true), c.a);
    }
    top->forget();
}

TEST(JsonMenu, ADeepTreeIsWalkedToABoundedDepth) {
    JsonTree tree;
    cJSON* deepest = tree.add("deep");
    cJSON* reachable = tree.add("reachable");
    auto* top = new CJSONMenu(nullptr, 0, nullptr, kMenu, tree.root);
    CJSONMenu* parent = top;
    CJSONMenu* atReachable = nullptr;
    CJSONMenu* last = nullptr;
    constexpr int32_t kLevels = 3 * kMaxMenuDepth;
    for (int32_t level = 1; level <= kLevels; ++level) {
        cJSON* node = level == kLevels ? deepest : (level == 10 ? reachable : nullptr);
        auto* sub = new CJSONMenu(nullptr, 0, nullptr, kMenu, node);
        sub->addEntry("entry");
        parent->addEntry(sub, "sub");
        sub->forget();
        if (level == 10) atReachable = sub;
        last = sub;
        parent = sub;
    }
    top->selectNodeEntry(reachable, 0);
    EXPECT_EQ(checkedEntry(*atReachable), 0);
    last->checkEntryAlone(0);
    top->selectNodeEntry(deepest, 0);  // beyond the bound: neither reached nor cleared
    EXPECT_EQ(checkedEntry(*atReachable), -1);
    EXPECT_EQ(checkedEntry(*last), 0);
    last->selectNodeEntry(deepest, 0);  // from nearer, it is
    EXPECT_EQ(checkedEntry(*last), 0);
    top->forget();
}

}  // namespace
