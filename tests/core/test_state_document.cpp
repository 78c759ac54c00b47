#include "core/StateDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlugBaseJSON.h"
#include "core/ZipChunk.h"

namespace {

class JsonEffect : public PlugBaseJSON {
public:
    JsonEffect() : PlugBaseJSON(nullptr) {}
    void processDouble(double**, double**, int, double) override {}
    void processFloat(float**, float**, int, float) override {}
};

// A valid bank whose first program carries an unknown member holding `count` zeros: the kind of
// document that inflates from a few kilobytes to a tree of millions of nodes.
std::string bankWithZeros(std::size_t count) {
    std::string text = "{\"presets\":[{\"name\":\"Bomb\",\"extra\":[";
    text.reserve(text.size() + 2 * count + 64);
    for (std::size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
    return text + "]}],\"v1.2\":true}";
}

std::string nested(int depth) {
    return "{\"x\":" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}

std::vector<uint8_t> encoded(const std::string& text) { return encodeZipChunk(text); }

TEST(StateDocument, CostLimitsRefuseWithTheirOwnFault) {
    struct Case {
        const char* what;
        std::string text;
        DocumentFault fault;
    };
    const std::vector<Case> cases = {
            {"a small bank", bankWithZeros(10), DocumentFault::None},
            {"values at the limit", bankWithZeros(kMaxDocumentValues - 8), DocumentFault::None},
            {"one value too many", bankWithZeros(kMaxDocumentValues), DocumentFault::TooManyValues},
            {"more text than the limit", bankWithZeros(kMaxDocumentText / 2 + 1),
             DocumentFault::TooLarge},
            {"nesting at the limit", nested(kMaxDocumentDepth - 1), DocumentFault::None},
            {"nesting too deep", nested(kMaxDocumentDepth), DocumentFault::TooDeep},
            {"commas inside strings are no values",
             "{\"name\":\"" + std::string(kMaxDocumentValues + 10, ',') + "\"}",
             DocumentFault::None},
            {"brackets inside strings do not nest",
             "{\"name\":\"" + std::string(100, '[') + "\\\"\"}", DocumentFault::None},
            {"text after the JSON", "{\"presets\":[]} x", DocumentFault::NotJson},
            {"no JSON", "ZIP nonsense", DocumentFault::NotJson},
            {"no object", "[1,2]", DocumentFault::NotObject},
    };
    for (const Case& c : cases) {
        DocumentFault fault = DocumentFault::NotJson;
        const JsonTree tree = parseDocumentText(c.text, &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_EQ(tree != nullptr, c.fault == DocumentFault::None) << c.what;
    }
}

TEST(StateDocument, ChunkFaultsTellTooLargeFromDamaged) {
    DocumentFault fault = DocumentFault::None;
    // 6 MiB of zeros compress to a few kilobytes but inflate past the cap.
    const std::vector<uint8_t> large = encoded(bankWithZeros(3u << 20));
    ASSERT_LT(large.size(), 64u << 10);
    EXPECT_EQ(parseStateDocument(large.data(), large.size(), &fault), nullptr);
    EXPECT_EQ(fault, DocumentFault::TooLarge);

    std::vector<uint8_t> damaged = encoded(bankWithZeros(10));
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_EQ(parseStateDocument(damaged.data(), damaged.size(), &fault), nullptr);
    EXPECT_EQ(fault, DocumentFault::Damaged);

    const std::vector<uint8_t> fine = encoded(bankWithZeros(10));
    EXPECT_NE(parseStateDocument(fine.data(), fine.size(), &fault), nullptr);
    EXPECT_EQ(fault, DocumentFault::None);
    for (DocumentFault f : {DocumentFault::Damaged, DocumentFault::TooLarge,
                            DocumentFault::TooManyValues, DocumentFault::TooDeep})
        EXPECT_NE(std::string(documentFaultText(f)), documentFaultText(DocumentFault::NotJson));
}

// The effect refuses a tree bomb hidden in an otherwise valid bank, unparsed, and keeps its
// programs; the same bank without the bomb loads.
TEST(StateDocument, AnAllowanceBoundsWhatOneReadCosts) {
    // A reader of many documents gives each what is left of its budget, and learns what each
    // cost, refused or not: the text inflated (in 8 KB steps) and the values counted.
    const std::string text = bankWithZeros(10000);  // 10 006 values
    const std::vector<uint8_t> chunk = encoded(text);
    const std::size_t inflated = text.size() + 1;  // with its zero byte
    struct Case {
        const char* what;
        DocumentAllowance allowance;
        DocumentFault fault;
        std::size_t maxText, maxValues;
    };
    const std::vector<Case> cases = {
            {"within", {}, DocumentFault::None, inflated, 10006},
            {"text past", {1000, kMaxDocumentValues}, DocumentFault::TooLarge, 8192, 0},
            {"values past", {kMaxDocumentText, 100}, DocumentFault::TooManyValues, inflated, 101},
            {"over the reader's own limits",
             {kMaxDocumentText * 4, kMaxDocumentValues * 4},
             DocumentFault::None,
             inflated,
             10006},
    };
    for (const Case& c : cases) {
        DocumentCost cost;
        DocumentFault fault = DocumentFault::None;
        const JsonTree tree =
                parseStateDocument(chunk.data(), chunk.size(), c.allowance, cost, &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_EQ(tree != nullptr, c.fault == DocumentFault::None) << c.what;
        EXPECT_GT(cost.text, 0u) << c.what;
        EXPECT_LE(cost.text, c.maxText) << c.what;
        EXPECT_LE(cost.values, c.maxValues) << c.what;
        if (c.fault == DocumentFault::None) {
            EXPECT_EQ(cost.values, c.maxValues) << c.what;
        }
    }
    // Plain text costs its length; a plain text past the allowance is refused.
    DocumentCost cost;
    DocumentFault fault = DocumentFault::None;
    EXPECT_EQ(parseStateDocument(text.data(), text.size(), {100, kMaxDocumentValues}, cost, &fault),
              nullptr);
    EXPECT_EQ(fault, DocumentFault::TooLarge);
    EXPECT_EQ(cost.text, text.size());
}

TEST(StateDocument, EffectRefusesBanksThatCostTooMuch) {
    for (const std::size_t zeros : {kMaxDocumentValues, std::size_t{3} << 20}) {
        JsonEffect e;
        std::vector<uint8_t> bomb = encoded(bankWithZeros(zeros));
        EXPECT_EQ(e.setChunk(bomb.data(), static_cast<VstInt32>(bomb.size()), false), 0) << zeros;
        EXPECT_STRNE(e.getProgramRecord(0)->getName().c_str(), "Bomb") << zeros;
    }
    JsonEffect e;
    std::vector<uint8_t> fine = encoded(bankWithZeros(1000));
    EXPECT_GT(e.setChunk(fine.data(), static_cast<VstInt32>(fine.size()), false), 0);
    EXPECT_STREQ(e.getProgramRecord(0)->getName().c_str(), "Bomb");
}

}  // namespace
