// The module's effect always has its editor, window or not: the editor's settings go into every
// bank state the host saves and come back from it, so a session saved on a program reopens on
// that program.
#include <gtest/gtest.h>

#include <cJSON.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ZipChunk.h"
#include "host/Host.h"
#include "tests/host/HostTestSupport.h"

namespace {

class ModuleEditorSettings : public HostModule {};

// The state's JSON document, or null.
cJSON* documentOf(const std::vector<unsigned char>& state) {
    const std::optional<std::string> text = decodeZipChunk(state.data(), state.size());
    return text ? cJSON_Parse(text->c_str()) : nullptr;
}

double member(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsNumber(item) ? item->valuedouble : -1.0;
}

TEST_F(ModuleEditorSettings, TheStateKeepsTheProgramAndTheEditorsSettings) {
    host::Instance first(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    const std::vector<unsigned char> saved = first.saveState();
    ASSERT_FALSE(saved.empty());
    cJSON* document = documentOf(saved);
    ASSERT_NE(document, nullptr);
    cJSON* settings = cJSON_GetObjectItem(document, "settings");
    ASSERT_TRUE(cJSON_IsObject(settings));
    // Written by the editor, in its order, though no window was ever opened.
    std::vector<std::string> keys;
    for (const cJSON* m = settings->child; m != nullptr; m = m->next) keys.push_back(m->string);
    EXPECT_EQ(keys, (std::vector<std::string>{"editBoth", "currentPreset", "currentPage"}));

    // The session as saved on program 5 with edit-both on and the panel shown.
    cJSON_ReplaceItemInObject(settings, "editBoth", cJSON_CreateNumber(1));
    cJSON_ReplaceItemInObject(settings, "currentPreset", cJSON_CreateNumber(5));
    cJSON_ReplaceItemInObject(settings, "currentPage", cJSON_CreateNumber(1));
    char* text = cJSON_PrintUnformatted(document);
    const std::vector<uint8_t> session = encodeZipChunk(text);
    cJSON_free(text);
    cJSON_Delete(document);

    host::Instance second(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    ASSERT_EQ(second.loadState({session.begin(), session.end()}), AAX_SUCCESS);
    cJSON* again = documentOf(second.saveState());
    ASSERT_NE(again, nullptr);
    const cJSON* reopened = cJSON_GetObjectItem(again, "settings");
    EXPECT_EQ(member(reopened, "currentPreset"), 5);
    EXPECT_EQ(member(reopened, "editBoth"), 1);
    EXPECT_EQ(member(reopened, "currentPage"), 1);
    cJSON_Delete(again);
}

}  // namespace
