#include "core/PlugBaseJSON.h"

#include <cJSON.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ParameterIdTable.h"
#include "core/ZipChunk.h"

namespace {

// The framework layer alone: no product members.
class JsonEffect : public PlugBaseJSON {
public:
    JsonEffect() : PlugBaseJSON(nullptr) {}
    void processDouble(double**, double**, int, double) override {}
    void processFloat(float**, float**, int, float) override {}
};

std::vector<uint8_t> chunkOf(JsonEffect& e, bool preset) {
    void* data = nullptr;
    const VstInt32 size = e.getChunk(&data, preset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> plainChunk(const std::string& text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

VstInt32 load(JsonEffect& e, std::vector<uint8_t> bytes, bool preset = false) {
    return e.setChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), preset);
}

std::vector<std::string> memberKeys(const cJSON* object) {
    std::vector<std::string> keys;
    for (const cJSON* m = object ? object->child : nullptr; m; m = m->next)
        keys.push_back(m->string);
    return keys;
}

// Every program value, name and slot value of an effect.
struct Snapshot {
    std::vector<float> values;
    std::vector<std::string> names;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const JsonEffect& e) {
    Snapshot s;
    for (int p = 0; p < kNumPrograms; ++p) {
        s.names.push_back(e.getProgramRecord(p)->getName().c_str());
        for (int i = 0; i < kNumParams; ++i) s.values.push_back(e.getProgramRecord(p)->getValue(i));
    }
    for (int j = 0; j < kNumABSlots; ++j)
        for (int i = 0; i < kNumParams; ++i) s.values.push_back(e.getABSlot(j)->getValue(i));
    return s;
}

TEST(PlugBaseJsonChunk, IsZipMarkerAndZlibStreamOfTextWithOneZero) {
    JsonEffect e;
    EXPECT_TRUE(e.getAeffect()->flags & effFlagsProgramChunks);
    const std::vector<uint8_t> chunk = chunkOf(e, false);
    ASSERT_GT(chunk.size(), 6u);
    EXPECT_EQ(0, std::memcmp(chunk.data(), "ZIP ", 4));
    EXPECT_EQ(0x78, chunk[4]);
    EXPECT_EQ(0xDA, chunk[5]);

    std::vector<uint8_t> inflated(1 << 20);
    uLongf length = inflated.size();
    ASSERT_EQ(Z_OK, uncompress(inflated.data(), &length, chunk.data() + 4, chunk.size() - 4));
    inflated.resize(length);
    ASSERT_FALSE(inflated.empty());
    EXPECT_EQ(0, inflated.back());
    EXPECT_EQ(inflated.end() - 1, std::find(inflated.begin(), inflated.end(), uint8_t{0}));
    EXPECT_EQ(chunk, e.getLastChunk());
}

TEST(PlugBaseJsonChunk, BaseLayoutsInKeyOrder) {
    JsonEffect e;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> bank(e.saveStateJSON(false), cJSON_Delete);
    EXPECT_EQ((std::vector<std::string>{"presets", "ab"}), memberKeys(bank.get()));
    const cJSON* presets = cJSON_GetObjectItemCaseSensitive(bank.get(), "presets");
    ASSERT_EQ(kNumPrograms, cJSON_GetArraySize(presets));
    EXPECT_EQ((std::vector<std::string>{"parameters", "name"}), memberKeys(presets->child));
    const std::vector<std::string> ids = memberKeys(presets->child->child);
    ASSERT_EQ(static_cast<size_t>(kNumParams), ids.size());
    EXPECT_EQ("kBypass", ids.front());
    EXPECT_EQ("kPitchShift", ids[1]);
    EXPECT_EQ("kMIDIEnable", ids.back());
    const cJSON* slots = cJSON_GetObjectItemCaseSensitive(bank.get(), "ab");
    ASSERT_EQ(kNumABSlots, cJSON_GetArraySize(slots));
    EXPECT_EQ((std::vector<std::string>{"parameters"}), memberKeys(slots->child));

    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> preset(e.saveStateJSON(true), cJSON_Delete);
    EXPECT_EQ((std::vector<std::string>{"parameters", "name"}), memberKeys(preset.get()));
}

TEST(PlugBaseJsonChunk, IdentifiersDifferOtherThanByCase) {
    std::set<std::string> lower;
    for (int i = 0; i < kNumParams; ++i) {
        std::string id = documentKeyOf(i);
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lower.insert(id);
    }
    EXPECT_EQ(static_cast<size_t>(kNumParams), lower.size());
    EXPECT_STREQ("kGUISavedParams", documentKeyOf(1000));
}

TEST(PlugBaseJsonChunk, BankRoundTripKeepsProgramsNamesAndSlots) {
    JsonEffect a;
    for (int p = 0; p < kNumPrograms; ++p) {
        const std::string name = std::to_string(p * 3);
        a.setProgramNameIndexed(name.c_str(), p);
        for (int i = 0; i < kNumParams; ++i)
            a.getProgramRecord(p)->setValue(i, static_cast<float>((p * 7 + i) % 97) / 96.0f);
    }
    for (int j = 0; j < kNumABSlots; ++j)
        a.getABSlot(j)->setValue(5, 0.125f * static_cast<float>(j));
    const std::vector<uint8_t> chunk = chunkOf(a, false);

    JsonEffect b;
    EXPECT_EQ(static_cast<VstInt32>(chunk.size()), load(b, chunk));
    // The global parameters are never read into programs.
    for (int p = 0; p < kNumPrograms; ++p)
        for (int i = kNumProgramParams; i < kNumParams; ++i)
            b.getProgramRecord(p)->setValue(i, a.getProgramRecord(p)->getValue(i));
    EXPECT_EQ(snapshot(a), snapshot(b));
    EXPECT_EQ(chunk, chunkOf(b, false));
}

TEST(PlugBaseJsonChunk, SlotKeysMatchExactlyAndUnknownKeysAreSkipped) {
    JsonEffect e;
    const float before = e.getABSlot(0)->getValue(kWetDry);
    ASSERT_GT(
            load(e, plainChunk(R"({"ab":[{"parameters":{"kGUIParams":0.9,"kwetdry":0.9,"nothing":1,
                                    "kDelay":0.25,"kFeedback":2.5}}]})")),
            0);
    EXPECT_EQ(before, e.getABSlot(0)->getValue(kWetDry));
    EXPECT_FLOAT_EQ(0.25f, e.getABSlot(0)->getValue(kDelay));
    EXPECT_FLOAT_EQ(1.0f, e.getABSlot(0)->getValue(kFeedback));  // clamped
}

TEST(PlugBaseJsonChunk, ProgramKeysMatchWithoutCaseAndValuesAreClamped) {
    JsonEffect e;
    ASSERT_GT(
            load(e,
                 plainChunk(
                         R"({"PRESETS":[{"Parameters":{"KDELAY":-3,"kwetdry":0.75,"kSequenceRate":1},
                                                "NAME":"Thirty characters long name!!"}]})")),
            0);
    const ProgramRecord* p0 = e.getProgramRecord(0);
    EXPECT_EQ(0.0f, p0->getValue(kDelay));
    EXPECT_FLOAT_EQ(0.75f, p0->getValue(kWetDry));
    EXPECT_EQ(getConstantParameterTable()[kSequenceRate].getNormalized(),
              p0->getValue(kSequenceRate));
    EXPECT_STREQ("Thirty characters long ", p0->getName().c_str());
}

TEST(PlugBaseJsonChunk, RefusedDocumentsChangeNothing) {
    // Not a whole, parseable object: refused whole.
    const char* const documents[] = {"", "[]", "42", "{\"presets\":[]} trailing"};
    for (const char* doc : documents) {
        JsonEffect e;
        e.getProgramRecord(0)->setValue(kDelay, 0.3f);
        const Snapshot before = snapshot(e);
        EXPECT_EQ(0, load(e, plainChunk(doc))) << doc;
        EXPECT_EQ(before, snapshot(e)) << doc;
    }
}

// Inside an object each member loads on its own: one of the wrong kind is skipped, which leaves
// what it would fill as it was (as the same document without it, or with an empty object for a
// program or slot), and the rest loads.
TEST(PlugBaseJsonChunk, MembersOfTheWrongKindAreSkipped) {
    const struct {
        const char* damaged;
        const char* neutral;
    } cases[] = {
            {"{\"presets\":{}}", "{}"},
            {"{\"presets\":[1]}", "{\"presets\":[{}]}"},
            {"{\"presets\":[{\"parameters\":[]}]}", "{\"presets\":[{}]}"},
            {"{\"presets\":[{\"parameters\":{\"kDelay\":\"x\"}}]}", "{\"presets\":[{}]}"},
            {"{\"presets\":[{\"parameters\":{\"kDelay\":1e99}}]}", "{\"presets\":[{}]}"},
            {"{\"presets\":[{\"name\":3}]}", "{\"presets\":[{}]}"},
            {"{\"ab\":3}", "{\"ab\":[]}"},
            {"{\"ab\":[{\"parameters\":{\"kBypass\":null}}]}", "{\"ab\":[{}]}"},
            {"{\"ab\":[false]}", "{\"ab\":[{}]}"},
            {"{\"settings\":[]}", "{}"},
            {"{\"presets\":[{\"parameters\":{\"kDelay\":0.5}}, "
             "{\"parameters\":{\"kDelay\":true}}]}",
             "{\"presets\":[{\"parameters\":{\"kDelay\":0.5}}, {}]}"},
    };
    for (const auto& c : cases) {
        const auto loaded = [](const char* doc) {
            JsonEffect e;
            e.getProgramRecord(0)->setValue(kDelay, 0.3f);
            e.getProgramRecord(1)->setValue(kDelay, 0.7f);
            e.getABSlot(0)->setValue(kBypass, 1.0f);
            EXPECT_GT(load(e, plainChunk(doc)), 0) << doc;
            return snapshot(e);
        };
        EXPECT_EQ(loaded(c.neutral), loaded(c.damaged)) << c.damaged;
    }
    JsonEffect e;
    e.getProgramRecord(1)->setValue(kDelay, 0.7f);
    load(e, plainChunk(cases[std::size(cases) - 1].damaged));
    EXPECT_EQ(0.5f, e.getProgramRecord(0)->getValue(kDelay));  // the rest loaded
    EXPECT_EQ(0.7f, e.getProgramRecord(1)->getValue(kDelay));  // the damaged value did not
}

}  // namespace
