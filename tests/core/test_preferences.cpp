#include "core/PreferenceStore.h"
#include "support/TemporaryConfigHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/PlugBaseJSON.h"
#include "platform/vst/AudioEffect.h"
#include "platform/win/ModuleFolder.h"
#include "platform/win/Registry.h"

namespace fs = std::filesystem;

namespace {

// "value" is an index into "values" and serves as the default. The order of the members matters:
// positions in the store and the order of the written defaults follow it.
const char* const kDefinitions = R"({
    "MouseWheel Sensitivity": {"value": 0, "page": 0, "values": ["Broad", "Med", "Fine"]},
    "Hide Mouse": {"value": 0, "page": 0, "values": ["Off", "On"]},
    "Sticky Hover": {"value": 0, "page": 0, "values": ["Off", "On"]},
    "Sync New Extra Range": {"value": 0, "page": 0, "values": ["Off", "On"]},
    "Pitch values in": {"value": 0, "page": 0, "values": ["Cents", "%"]}
})";

const char* const kFirstRunGlobals =
        R"({"MouseWheel Sensitivity":0,"Hide Mouse":0,"Sticky Hover":0,"Sync New Extra Range":0,"Pitch values in":0})";

// Each test gets its own config home (the registry) and data folder.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_.emplace("prefs");
        ASSERT_TRUE(home_->ok());
        root_ = home_->root();
        configHome_ = home_->configHome();
        dataFolder_ = root_ / "data";
        fs::create_directories(configHome_);
        fs::create_directories(dataFolder_);
    }
    void TearDown() override { home_.reset(); }

    // Sets a registry value under the preferences' key, making the key when needed.
    static void putRegistry(const char* name, const std::string& text) {
        win::HKEY key = nullptr;
        ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, kPreferenceKeyPath,
                                      win::KEY_ALL_ACCESS, &key),
                  win::ERROR_SUCCESS);
        ASSERT_EQ(win::RegSetValueEx(key, name, win::REG_SZ,
                                     reinterpret_cast<const win::BYTE*>(text.c_str()),
                                     static_cast<win::DWORD>(text.size() + 1)),
                  win::ERROR_SUCCESS);
        win::RegCloseKey(key);
    }

    // The registry's "globals", none when it is not there.
    static std::optional<std::string> globals() {
        std::vector<char> buffer(kMaxGlobalsBytes);
        if (!readRegistryString(buffer.size(), kPreferenceKeyPath, "globals", buffer.data()))
            return std::nullopt;
        return std::string(buffer.data());
    }

    fs::path registryFile() const {
        return configHome_ / "Brindlex" / "Quavorine" / "registry.json";
    }

    void writeFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    std::optional<TemporaryConfigHome> home_;
    fs::path root_, configHome_, dataFolder_;
};

TEST_F(PreferencesTest, FirstRunWritesTheDefaultsInResourceOrder) {
    PreferenceStore store;
    EXPECT_FALSE(loadPreferenceValues(store));
    EXPECT_EQ(getPreference("Hide Mouse", store), kPreferenceNoValues);

    ASSERT_TRUE(loadPreferenceDefinitionsFromResources(store));
    EXPECT_EQ(globals(), kFirstRunGlobals);
    EXPECT_EQ(storedPreferencesText(store), kFirstRunGlobals);

    const std::vector<std::string> names = {"MouseWheel Sensitivity", "Hide Mouse", "Sticky Hover",
                                            "Sync New Extra Range", "Pitch values in"};
    const std::vector<int> valueCounts = {3, 2, 2, 2, 2};
    ASSERT_EQ(getPreferenceCount(store), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(getPreferenceName(store, i), names[i]);
        EXPECT_EQ(getPreferenceValueCount(store, i), valueCounts[i]);
        EXPECT_EQ(getPreference(names[i], store), 0) << names[i];
    }
    EXPECT_EQ(getPreferenceName(store, 5), std::nullopt);
    EXPECT_EQ(getPreferenceName(store, -1), std::nullopt);
    EXPECT_EQ(getPreferenceValueCount(store, 5), 0);
    EXPECT_EQ(getPreferenceValueCount(store, -1), 0);

    // A second store of the same process reads what the first one wrote.
    PreferenceStore again;
    EXPECT_TRUE(loadPreferenceValues(again));
    EXPECT_EQ(storedPreferencesText(again), kFirstRunGlobals);
}

TEST_F(PreferencesTest, GetPreferenceResults) {
    struct Case {
        std::optional<std::string> globals;      // none: no "globals" in the registry
        std::optional<std::string> definitions;  // none: no definitions given
        const char* name;
        std::int32_t expected;
    };
    const std::string noDefault = R"({"Hide Mouse": {"page": 0, "values": ["Off", "On"]}})";
    const std::vector<Case> cases = {
            {std::nullopt, std::nullopt, "Hide Mouse", kPreferenceNoValues},
            {R"({"Hide Mouse":1})", kDefinitions, "Hide Mouse", 1},
            {R"({"Hide Mouse":1})", kDefinitions, "hide mouse", 1},
            {R"({"Hide Mouse":1})", kDefinitions, "HIDE MOUSE", 1},
            {R"({"Hide Mouse":1})", kDefinitions, "Pitch values in", 0},  // not stored: its default
            {R"({"Hide Mouse":1})", kDefinitions, "Nothing Like It", kPreferenceUnknown},
            {R"({"Hide Mouse":1})", kDefinitions, "", kPreferenceUnknown},
            {R"({"Hide Mouse":1})", kDefinitions, "Hide Mouse ", kPreferenceUnknown},
            {R"({"Hide Mouse":1})", std::nullopt, "Sticky Hover", 0},  // no definitions
            {R"({"Hide Mouse":1})", std::nullopt, "Hide Mouse", 1},
            {R"({"Other":1})", noDefault, "Hide Mouse", kPreferenceNoDefault},
            {R"({"Hide Mouse":1,"hide mouse":0})", kDefinitions, "HIDE MOUSE", 1},  // first match
            {R"({"Hide Mouse":1})", R"({"Hide Mouse": {"value": 1}})", "Sticky Hover",
             kPreferenceUnknown},
            {R"({"X":1})", R"({"Sticky Hover": {"value": 1, "values": ["Off", "On"]}})",
             "sticky hover", 1},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(configHome_ / "Brindlex", ec);
        if (c.globals) putRegistry("globals", *c.globals);
        PreferenceStore store;
        loadPreferenceValues(store);
        if (c.definitions) loadPreferenceDefinitions(store, *c.definitions);
        EXPECT_EQ(getPreference(c.name, store), c.expected)
                << "globals " << c.globals.value_or("(none)") << ", name \"" << c.name << "\"";
        EXPECT_GE(preferenceValue(c.name, store), 0);
    }
}

TEST_F(PreferencesTest, SetPreferenceAppendsMissingNamesAndWritesBack) {
    putRegistry("globals", R"({"Hide Mouse":1})");
    PreferenceStore store;
    ASSERT_TRUE(loadPreferenceValues(store));
    ASSERT_TRUE(loadPreferenceDefinitions(store, kDefinitions));
    // Stored values were there: loading definitions neither fills them up nor writes.
    EXPECT_EQ(globals(), R"({"Hide Mouse":1})");
    EXPECT_EQ(getPreference("Pitch values in", store), 0);

    setPreference("Pitch values in", store, 1);
    EXPECT_EQ(getPreference("Pitch values in", store), 1);
    EXPECT_EQ(globals(), R"({"Hide Mouse":1,"Pitch values in":1})");

    // An existing member keeps its key's spelling and place.
    setPreference("hide MOUSE", store, 0);
    EXPECT_EQ(globals(), R"({"Hide Mouse":0,"Pitch values in":1})");

    // Nothing re-reads "globals" while the store lives; a new store sees the written values.
    PreferenceStore again;
    loadPreferenceValues(again);
    loadPreferenceDefinitions(again, kDefinitions);
    EXPECT_EQ(getPreference("Pitch values in", again), 1);
    EXPECT_EQ(getPreference("Hide Mouse", again), 0);
}

TEST_F(PreferencesTest, SetPreferenceWithoutStoredValuesChangesNothing) {
    PreferenceStore store;
    loadPreferenceValues(store);
    setPreference("Hide Mouse", store, 1);
    EXPECT_EQ(getPreference("Hide Mouse", store), kPreferenceNoValues);
    EXPECT_FALSE(fs::exists(registryFile()));
}

TEST_F(PreferencesTest, DefinitionsStayWithTheFirstText) {
    PreferenceStore store;
    loadPreferenceValues(store);
    ASSERT_TRUE(loadPreferenceDefinitions(store, kDefinitions));
    EXPECT_TRUE(loadPreferenceDefinitions(store, R"({"Only One": {"value": 1}})"));
    EXPECT_EQ(getPreferenceCount(store), 5);
    EXPECT_EQ(getPreference("Only One", store), kPreferenceUnknown);
}

TEST_F(PreferencesTest, DefinitionsThatDoNotParseGiveNoDefinitions) {
    for (const char* text : {"", "{", "not json", "[1, 2]", "\"text\"", "3"}) {
        PreferenceStore store;
        loadPreferenceValues(store);
        EXPECT_FALSE(loadPreferenceDefinitions(store, text)) << text;
        EXPECT_EQ(getPreferenceCount(store), 0);
        EXPECT_EQ(getPreferenceName(store, 0), std::nullopt);
        EXPECT_EQ(storedPreferencesText(store), std::nullopt);
        EXPECT_FALSE(fs::exists(registryFile()));
    }
    // With stored values and no definitions, names that are not stored read 0.
    putRegistry("globals", R"({"Hide Mouse":1})");
    PreferenceStore store;
    loadPreferenceValues(store);
    loadPreferenceDefinitions(store, "garbage");
    EXPECT_EQ(getPreference("Sticky Hover", store), 0);
    EXPECT_EQ(preferenceValue("Hide Mouse", store), 0);  // no choices to check it against
}

TEST_F(PreferencesTest, DefinitionsWithOddMembersBuildUsableDefaults) {
    PreferenceStore store;
    loadPreferenceValues(store);
    ASSERT_TRUE(loadPreferenceDefinitions(store, R"({
        "A": {"values": ["x", "y"]},
        "B": {"VALUE": 1, "values": ["x", "y"]},
        "C": {"value": "one", "values": ["x", "y"]},
        "D": 7,
        "E": {"value": 5e20, "values": "x"}
    })"));
    EXPECT_EQ(globals(), R"({"A":0,"B":1,"C":0,"D":0,"E":2147483647})");
    EXPECT_EQ(getPreferenceValueCount(store, 3), 0);
    EXPECT_EQ(getPreferenceValueCount(store, 4), 0);
    EXPECT_EQ(preferenceValue("E", store), 0);  // no choices: the default
}

TEST_F(PreferencesTest, HostileGlobals) {
    struct Case {
        std::string globals;
        bool readsAsValues;      // false: the store starts without values and rebuilds them
        std::int32_t hideMouse;  // getPreference("Hide Mouse") after the definitions
        std::int32_t usable;     // preferenceValue("Hide Mouse")
    };
    std::string nested;
    for (int i = 0; i < 5000; ++i) nested += "{\"a\":";
    std::string big = R"({"Hide Mouse":1,"pad":")" + std::string(kMaxGlobalsBytes, 'x') + "\"}";
    const std::vector<Case> cases = {
            {"not json", false, 0, 0},
            {"{\"Hide Mouse\":1", false, 0, 0},
            {"[1, 2]", false, 0, 0},
            {"42", false, 0, 0},
            {"\"Hide Mouse\"", false, 0, 0},
            {"null", false, 0, 0},
            {nested, false, 0, 0},
            {big, false, 0, 0},
            {"{}", true, 0, 0},
            {R"({"Hide Mouse":"On"})", true, 0, 0},
            {R"({"Hide Mouse":{"value":1}})", true, 0, 0},
            {R"({"Hide Mouse":[1]})", true, 0, 0},
            {R"({"Hide Mouse":true})", true, 0, 0},
            {R"({"Hide Mouse":1.9})", true, 1, 1},
            {R"({"Hide Mouse":7})", true, 7, 1},
            {R"({"Hide Mouse":-5})", true, -5, 0},
            {R"({"Hide Mouse":1e300})", true, std::numeric_limits<std::int32_t>::max(), 1},
            {R"({"Hide Mouse":-1e300})", true, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.globals.substr(0, 40));
        putRegistry("globals", c.globals);
        PreferenceStore store;
        EXPECT_EQ(loadPreferenceValues(store), c.readsAsValues);
        ASSERT_TRUE(loadPreferenceDefinitions(store, kDefinitions));
        if (!c.readsAsValues) {
            EXPECT_EQ(globals(), kFirstRunGlobals);
        }
        EXPECT_EQ(getPreference("Hide Mouse", store), c.hideMouse);
        EXPECT_EQ(preferenceValue("Hide Mouse", store), c.usable);

        // Whatever sat there, setting the preference leaves a number that reads back.
        setPreference("Hide Mouse", store, 1);
        EXPECT_EQ(getPreference("Hide Mouse", store), 1);
        PreferenceStore reread;
        ASSERT_TRUE(loadPreferenceValues(reread));
        loadPreferenceDefinitions(reread, kDefinitions);
        EXPECT_EQ(getPreference("Hide Mouse", reread), 1);
    }
}

TEST_F(PreferencesTest, PreferenceValueClampsToTheChoices) {
    putRegistry("globals", R"({"MouseWheel Sensitivity":2,"Hide Mouse":2,"Sticky Hover":-1})");
    PreferenceStore store;
    loadPreferenceValues(store);
    loadPreferenceDefinitions(store, kDefinitions);
    EXPECT_EQ(preferenceValue("MouseWheel Sensitivity", store), 2);
    EXPECT_EQ(preferenceValue("mousewheel sensitivity", store), 2);
    EXPECT_EQ(preferenceValue("Hide Mouse", store), 1);
    EXPECT_EQ(preferenceValue("Sticky Hover", store), 0);
    EXPECT_EQ(preferenceValue("Pitch values in", store), 0);
    EXPECT_EQ(preferenceValue("Unknown", store), 0);
    PreferenceStore empty;
    EXPECT_EQ(preferenceValue("Hide Mouse", empty), 0);
}

TEST_F(PreferencesTest, AKeyThatCannotBeWrittenStillChangesTheValuesInMemory) {
    // The config home is a plain file: the key can be neither opened nor created.
    const fs::path blocked = root_ / "blocked";
    writeFile(blocked, "x");
    ::setenv("QUAVORINE_CONFIG_HOME", blocked.c_str(), 1);
    EXPECT_FALSE(writeGlobalsValue(kPreferenceKeyPath, "{}"));

    PreferenceStore store;
    loadPreferenceValues(store);
    ASSERT_TRUE(loadPreferenceDefinitions(store, kDefinitions));
    EXPECT_EQ(storedPreferencesText(store), kFirstRunGlobals);
    setPreference("Sticky Hover", store, 1);
    EXPECT_EQ(getPreference("Sticky Hover", store), 1);
}

TEST_F(PreferencesTest, ReadRegistryStringNeedsTwoBytesAndRoom) {
    char buffer[8] = "unset";
    EXPECT_FALSE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Path", buffer));  // no key
    EXPECT_STREQ(buffer, "");
    putRegistry("Path", "");
    EXPECT_FALSE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Path", buffer));
    putRegistry("Path", "/x");
    EXPECT_TRUE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Path", buffer));
    EXPECT_STREQ(buffer, "/x");
    putRegistry("Path", "1234567");  // 8 bytes: fits exactly
    EXPECT_TRUE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Path", buffer));
    EXPECT_STREQ(buffer, "1234567");
    putRegistry("Path", "12345678");  // 9 bytes: not read
    EXPECT_FALSE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Path", buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(readRegistryString(0, kPreferenceKeyPath, "Path", buffer));
    EXPECT_FALSE(readRegistryString(sizeof buffer, kPreferenceKeyPath, "Missing", buffer));
}

TEST_F(PreferencesTest, TheProcessStoreIsBuiltOnceWhicheverThreadsAsk) {
    putRegistry("globals", R"({"Sticky Hover":1})");
    std::vector<PreferenceStore*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &getPreferences(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<PreferenceStore*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], &getPreferences());
    EXPECT_EQ(getPreferences().keyPath(), kPreferenceKeyPath);
    EXPECT_EQ(getPreference("Sticky Hover", getPreferences()), 1);  // values read at once
}

TEST_F(PreferencesTest, ReadsAndWritesFromSeveralThreads) {
    PreferenceStore store;
    loadPreferenceValues(store);
    loadPreferenceDefinitions(store, kDefinitions);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&store, w] {
            for (int i = 0; i < 10; ++i)
                setPreference(w == 0 ? "Hide Mouse" : "New One", store, i % 2);
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&store] {
            for (int i = 0; i < 2000; ++i) {
                const std::int32_t v = preferenceValue("Hide Mouse", store);
                EXPECT_TRUE(v == 0 || v == 1);
                EXPECT_EQ(getPreferenceCount(store), 5);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(globals(), R"({"MouseWheel Sensitivity":0,"Hide Mouse":1,"Sticky Hover":0,)"
                         R"("Sync New Extra Range":0,"Pitch values in":0,"New One":1})");
}

// The effect side of a default bank load: records what setChunk receives.
class ChunkRecorder : public AudioEffect {
public:
    ChunkRecorder() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override {
        const auto* bytes = static_cast<const char*>(data);
        chunks.emplace_back(bytes, bytes + size);
        presets.push_back(isPreset);
        return 1;
    }
    std::vector<std::string> chunks;
    std::vector<bool> presets;
};

TEST_F(PreferencesTest, DefaultBankComesFirstThenTheFactoryBank) {
    struct Case {
        bool defaultBank, factoryBank;
        std::optional<std::string> loaded;
    };
    const std::vector<Case> cases = {
            {true, true, "default"},
            {true, false, "default"},
            {false, true, "factory"},
            {false, false, std::nullopt},
    };
    putRegistry("Path", dataFolder_.string());
    const std::string expectedPath = (dataFolder_ / "Default Bank.qvb").string();
    for (const Case& c : cases) {
        fs::remove(dataFolder_ / "Default Bank.qvb");
        fs::remove(dataFolder_ / "Factory Bank.qvb");
        if (c.defaultBank) writeFile(dataFolder_ / "Default Bank.qvb", "default");
        if (c.factoryBank) writeFile(dataFolder_ / "Factory Bank.qvb", "factory");
        PreferenceStore store;
        ChunkRecorder effect;
        EXPECT_EQ(loadDefaultBank(store, effect), expectedPath);
        if (c.loaded) {
            ASSERT_EQ(effect.chunks.size(), 1u);
            EXPECT_EQ(effect.chunks[0], *c.loaded);
            EXPECT_FALSE(effect.presets[0]);
        } else {
            EXPECT_TRUE(effect.chunks.empty());
        }
    }
}

TEST_F(PreferencesTest, DefaultBankThatCannotBeReadFallsBackToTheFactoryBank) {
    putRegistry("Path", dataFolder_.string());
    writeFile(dataFolder_ / "Factory Bank.qvb", std::string("ZIP \0\1\2", 7));
    PreferenceStore store;

    fs::create_directory(dataFolder_ / "Default Bank.qvb");  // a folder, not a file
    {
        ChunkRecorder effect;
        loadDefaultBank(store, effect);
        ASSERT_EQ(effect.chunks.size(), 1u);
        EXPECT_EQ(effect.chunks[0], std::string("ZIP \0\1\2", 7));
    }
    fs::remove(dataFolder_ / "Default Bank.qvb");

    {  // larger than the cap (a sparse file: nothing is written or read)
        std::ofstream(dataFolder_ / "Default Bank.qvb").close();
        fs::resize_file(dataFolder_ / "Default Bank.qvb", kMaxDefaultBankBytes + 1);
        ChunkRecorder effect;
        loadDefaultBank(store, effect);
        ASSERT_EQ(effect.chunks.size(), 1u);
        EXPECT_EQ(effect.chunks[0].size(), 7u);
    }
    {  // an empty default bank holds no bank at all
        writeFile(dataFolder_ / "Default Bank.qvb", "");
        ChunkRecorder effect;
        loadDefaultBank(store, effect);
        ASSERT_EQ(effect.chunks.size(), 1u);
        EXPECT_EQ(effect.chunks[0].size(), 7u);
    }
    {  // a bank that reads is the effect's to judge: no second try
        writeFile(dataFolder_ / "Default Bank.qvb", "garbage");
        ChunkRecorder effect;
        loadDefaultBank(store, effect);
        ASSERT_EQ(effect.chunks.size(), 1u);
        EXPECT_EQ(effect.chunks[0], "garbage");
    }
}

TEST_F(PreferencesTest, DataFolderFromPath) {
    const std::string folder = dataFolder_.string();
    // Without "Path" the user's folder lies under the data home, never beside the module.
    const std::string userDefault =
            (home_->dataHome() / "Brindlex" / "Quavorine" / "Default Bank.qvb").string();
    struct Case {
        std::optional<std::string> path;
        std::string expectedBankPath;
    };
    const std::vector<Case> cases = {
            {folder, folder + "/Default Bank.qvb"},
            {folder + "/", folder + "/Default Bank.qvb"},
            {std::nullopt, userDefault},                     // no "Path"
            {"", userDefault},                               // under 2 bytes
            {"/" + std::string(kMaxDataPathBytes - 2, 'p'),  // 2047 characters: read
             "/" + std::string(kMaxDataPathBytes - 2, 'p') + "/Default Bank.qvb"},
            {"/" + std::string(kMaxDataPathBytes - 1, 'p'),
             userDefault},  // 2048 characters: not read
    };
    ASSERT_FALSE(win::moduleFolder().empty());
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(configHome_ / "Brindlex", ec);
        if (c.path) putRegistry("Path", *c.path);
        PreferenceStore store;
        ChunkRecorder effect;
        EXPECT_EQ(loadDefaultBank(store, effect), c.expectedBankPath)
                << c.path.value_or("(none)").size();
    }

    // Both spellings of the folder load the same bank.
    writeFile(dataFolder_ / "Default Bank.qvb", "bank");
    for (const std::string& path : {folder, folder + "/"}) {
        putRegistry("Path", path);
        PreferenceStore store;
        ChunkRecorder effect;
        loadDefaultBank(store, effect);
        ASSERT_EQ(effect.chunks.size(), 1u) << path;
        EXPECT_EQ(effect.chunks[0], "bank");
        EXPECT_EQ(getDataFolder(store), path);
    }
}

TEST_F(PreferencesTest, PresetsFoldersAreTheUsersThenTheFactorys) {
    ASSERT_FALSE(win::moduleFolder().empty());
    const std::string factory = win::joinPath(win::moduleFolder(), "Presets");
    {
        PreferenceStore store;
        EXPECT_EQ(getPresetsFolders(store),
                  (std::vector<std::string>{
                          (home_->dataHome() / "Brindlex" / "Quavorine" / "Presets").string(),
                          factory}));
    }
    putRegistry("Path", dataFolder_.string());
    {
        PreferenceStore store;
        EXPECT_EQ(getPresetsFolders(store),
                  (std::vector<std::string>{(dataFolder_ / "Presets").string(), factory}));
    }
    // A "Path" that names the module's own folder lists it once.
    putRegistry("Path", win::moduleFolder() + "/");
    {
        PreferenceStore store;
        EXPECT_EQ(getPresetsFolders(store), std::vector<std::string>{factory});
    }
}

// A whole effect state side: the bank goes through the effect's own chunk loader.
class BankEffect : public PlugBaseJSON {
public:
    BankEffect() : PlugBaseJSON(nullptr) {}
    void processDouble(double**, double**, int, double) override {}
    void processFloat(float**, float**, int, float) override {}
    std::string programName(int n) {
        char name[kProgramNameSize] = {};
        getProgramNameIndexed(0, n, name);
        return name;
    }
};

TEST_F(PreferencesTest, TheFactoryBankLoadsIntoTheEffectsPrograms) {
    std::vector<std::uint8_t> bank;
    {
        BankEffect source;
        source.setProgramNameIndexed("Factory Three", 3);
        void* data = nullptr;
        const VstInt32 size = source.getChunk(&data, false);
        ASSERT_GT(size, 0);
        bank.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    }
    putRegistry("Path", dataFolder_.string());
    writeFile(dataFolder_ / "Factory Bank.qvb", std::string(bank.begin(), bank.end()));
    PreferenceStore store;
    {
        BankEffect effect;
        loadDefaultBank(store, effect);
        EXPECT_EQ(effect.programName(3), "Factory Three");
    }
    // A default bank that does not decode loads nothing, and the factory bank is not tried.
    writeFile(dataFolder_ / "Default Bank.qvb", std::string("ZIP \x78\xDA"
                                                            "garbage"));
    {
        BankEffect effect;
        EXPECT_EQ(loadDefaultBank(store, effect), (dataFolder_ / "Default Bank.qvb").string());
        EXPECT_EQ(effect.programName(3), "-");
    }
}

}  // namespace
