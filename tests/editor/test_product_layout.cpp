// The product's layout resource through the builder: every element becomes a view, nested as
// the elements nest, with no layout fault reported. The product's own kinds stand in here as
// plain containers; their factory is the product editor's.

#include "editor/EditorHarness.h"

#include "editor/toolkit/XmlReader.h"
#include "platform/win/Resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using editortest::HarnessEditor;

struct Census {
    int32_t elements = 0;
    std::map<std::string, int32_t> byName;
};

Census censusOf(const XmlNode* root) {
    Census census;
    std::vector<const XmlNode*> pending{root->child};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        pending.push_back(node->ordered);
        pending.push_back(node->child);
        ++census.elements;
        ++census.byName[node->name];
    }
    return census;
}

int32_t viewsBelow(CViewContainer* container) {
    int32_t n = 0;
    std::vector<CViewContainer*> pending{container};
    while (!pending.empty()) {
        CViewContainer* c = pending.back();
        pending.pop_back();
        for (CCView* node = c->getFirstViewNode(); node != nullptr; node = node->pNext) {
            ++n;
            if (auto* inner = dynamic_cast<CViewContainer*>(node->pView)) pending.push_back(inner);
        }
    }
    return n;
}

TEST(ProductLayout, EveryElementIsBuiltWithoutALayoutFault) {
    const auto bytes = win::findResource("xml", "ui");
    if (!bytes) GTEST_SKIP() << "no layout resource in this build";
    std::vector<char> copy(bytes->begin(), bytes->end());
    copy.push_back(0);
    XmlDocumentPtr document(xmlParseText(copy.data(), bytes->size()));
    ASSERT_STREQ(document->error, "");
    const Census census = censusOf(document.get());
    ASSERT_GT(census.elements, 50);

    std::map<std::string, int32_t> offered;
    editortest::Harness h("<ui/>", nullptr);  // an open editor; the layout is loaded below
    h.editor().factory_ = [&](const char* name, const CRect& rect, CControlListener*, int32_t,
                              CFrame* frame, const CPoint&, const CPoint&,
                              const char* const*) -> CView* {
        ++offered[name];
        return new CGViewContainer(rect, frame, nullptr, false);
    };
    h.editor().layout_.clear();
    testing::internal::CaptureStderr();
    h.editor().openFromResource(nullptr, "ui");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewsBelow(&h.frame()), census.elements);

    // The stock kinds were the builder's own, the rest went to the factory.
    for (const auto& [name, count] : census.byName) {
        if (offered.count(name)) {
            EXPECT_EQ(offered[name], count) << name;
        }
    }
    int32_t offeredTotal = 0;
    for (const auto& [name, count] : offered) offeredTotal += count;
    EXPECT_LT(offeredTotal, census.elements);
    h.idle();
}

}  // namespace
