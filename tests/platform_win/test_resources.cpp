#include "platform/win/Resources.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace win;

namespace {

// Reads the expected bytes in binary mode, so line ends are not changed. A file that can't be
// opened gives an empty string.
std::string fileBytes(const std::string& name) {
    std::ifstream in(std::string(QUAVORINE_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Copies by range and not as a C string, since the bytes have no terminator and may contain zeros.
std::string text(ResourceBytes bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(Resources, LookupByTypeAndName) {
    auto greeting = findResource("text", "greeting");
    ASSERT_TRUE(greeting.has_value());
    EXPECT_EQ(text(*greeting), fileBytes("greeting.txt"));
    // Type and name compare without regard to case.
    auto again = findResource("TEXT", "Greeting");
    ASSERT_TRUE(again.has_value());
    // Equal pointers show that both lookups refer to the same stored bytes and not to separate
    // copies.
    EXPECT_EQ(again->data(), greeting->data());
    // An empty file is a resource of no bytes.
    auto empty = findResource("text", "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->size(), 0u);

    EXPECT_FALSE(findResource("text", "missing").has_value());
    EXPECT_FALSE(findResource("json", "greeting").has_value());
    EXPECT_FALSE(findResource("text", "").has_value());
}

TEST(Resources, LookupByTypeAndId) {
    auto bytes = findResource("bin", 128);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 256u);
    // Byte i holds the value i, so the whole range from 0 to 255, zero included, must come through
    // unchanged.
    for (int i = 0; i < 256; ++i) ASSERT_EQ((*bytes)[i], i);
    // Names and ids are separate.
    EXPECT_FALSE(findResource("bin", "128").has_value());
    EXPECT_FALSE(findResource("bin", 129).has_value());
    EXPECT_FALSE(findResource("text", 128).has_value());
}

TEST(Resources, PreferenceDefinitionsParse) {
    auto defaults = findResource("json", "defaults");
    ASSERT_TRUE(defaults.has_value());
    // Not zero-terminated in the binary: parse a terminated copy.
    const std::string copy = text(*defaults);
    cJSON* root = cJSON_Parse(copy.c_str());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(cJSON_IsObject(root));
    struct Definition {
        const char* name;
        int choices;
    };
    const Definition expected[] = {
            {"MouseWheel Sensitivity", 3}, {"Hide Mouse", 2},      {"Sticky Hover", 2},
            {"Sync New Extra Range", 2},   {"Pitch values in", 2},
    };
    ASSERT_EQ(cJSON_GetArraySize(root), 5);
    const cJSON* item = root->child;
    for (const Definition& d : expected) {
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->string, d.name);
        ASSERT_TRUE(cJSON_IsObject(item));
        const cJSON* value = cJSON_GetObjectItem(item, "value");
        const cJSON* page = cJSON_GetObjectItem(item, "page");
        const cJSON* values = cJSON_GetObjectItem(item, "values");
        ASSERT_TRUE(cJSON_IsNumber(value));
        ASSERT_TRUE(cJSON_IsNumber(page));
        ASSERT_TRUE(cJSON_IsArray(values));
        EXPECT_EQ(value->valueint, 0);
        EXPECT_EQ(page->valueint, 0);
        EXPECT_EQ(cJSON_GetArraySize(values), d.choices);
        for (const cJSON* v = values->child; v != nullptr; v = v->next)
            EXPECT_TRUE(cJSON_IsString(v));
        item = item->next;
    }
    const cJSON* pitch = cJSON_GetObjectItem(root, "pitch VALUES in");
    ASSERT_NE(pitch, nullptr);
    EXPECT_STREQ(cJSON_GetArrayItem(cJSON_GetObjectItem(pitch, "values"), 1)->valuestring, "%");
    EXPECT_STREQ(cJSON_GetArrayItem(cJSON_GetObjectItem(root->child, "values"), 0)->valuestring,
                 "Broad");
    cJSON_Delete(root);
}
