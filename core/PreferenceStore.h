#pragma once
// User preferences, shared by every effect instance of the process, and the default bank that
// fills a new instance's programs.
//
// The definitions come from the module resource "defaults" of type "json": one object whose
// members, in order, are the preferences, each an object with "value" (the default index),
// "page" (the preferences page tab) and "values" (the labels of its choices). The stored values
// are one object with a number per preference (the index of the chosen entry), kept as compact
// JSON in the registry value "globals" under HKEY_CURRENT_USER\SOFTWARE\Brindlex\Quavorine and
// written at every change. Names compare without regard to case.
//
// Threads: every function here may be called from any thread except the audio thread. The store
// guards its trees with a mutex and writes the registry file while holding it, so none of this
// belongs on the audio thread; read a preference on another thread and hand the result over.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StateDocument.h"

struct cJSON;
class AudioEffect;

// The registry key of the preferences and of "Path", relative to HKEY_CURRENT_USER.
inline constexpr char kPreferenceKeyPath[] = "SOFTWARE\\Brindlex\\Quavorine";

// "globals" values larger than this (terminating zero included) are not read.
inline constexpr std::size_t kMaxGlobalsBytes = std::size_t{64} << 10;
// "Path" is read into a buffer of this many bytes; a longer value is not read.
inline constexpr std::size_t kMaxDataPathBytes = 2048;
// Bank files larger than this are not read: no larger file can hold a state document's text
// (core/StateDocument.h) and its zero byte, so it is not read into memory only to be refused.
inline constexpr std::size_t kMaxDefaultBankBytes = kMaxDocumentText + 1;

inline constexpr char kDefaultBankFileName[] = "Default Bank.qvb";
inline constexpr char kFactoryBankFileName[] = "Factory Bank.qvb";

// The preferences that the "defaults" resource defines, in its order.
inline constexpr char kPrefMouseWheelSensitivity[] =
        "MouseWheel Sensitivity";                                         // 0 Broad, 1 Med, 2 Fine
inline constexpr char kPrefHideMouse[] = "Hide Mouse";                    // 0 Off, 1 On
inline constexpr char kPrefStickyHover[] = "Sticky Hover";                // 0 Off, 1 On
inline constexpr char kPrefSyncNewExtraRange[] = "Sync New Extra Range";  // 0 Off, 1 On
inline constexpr char kPrefPitchValuesIn[] = "Pitch values in";           // 0 Cents, 1 %

// getPreference's failure codes.
inline constexpr std::int32_t kPreferenceNoValues = -1;   // no stored values at all
inline constexpr std::int32_t kPreferenceUnknown = -2;    // neither stored nor defined
inline constexpr std::int32_t kPreferenceNoDefault = -3;  // defined without a "value"

class PreferenceStore {
public:
    // An empty store: no stored values, no definitions. getPreferences() builds the
    // process-wide one and reads its values; tests build their own.
    explicit PreferenceStore(std::string keyPath = kPreferenceKeyPath);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    const std::string& keyPath() const { return keyPath_; }

private:
    friend bool loadPreferenceValues(PreferenceStore&);
    friend bool loadPreferenceDefinitions(PreferenceStore&, std::string_view);
    friend std::int32_t getPreference(std::string_view, PreferenceStore&);
    friend void setPreference(std::string_view, PreferenceStore&, std::int32_t);
    friend int getPreferenceCount(PreferenceStore&);
    friend std::optional<std::string> getPreferenceName(PreferenceStore&, int);
    friend int getPreferenceValueCount(PreferenceStore&, int);
    friend int getPreferencePage(PreferenceStore&, int);
    friend std::optional<std::string> getPreferenceValueLabel(PreferenceStore&, int, int);
    friend std::int32_t preferenceValue(std::string_view, PreferenceStore&);
    friend std::optional<std::string> storedPreferencesText(PreferenceStore&);

    const std::string keyPath_;
    std::mutex mutex_;
    cJSON* values_ = nullptr;       // an object, or none
    cJSON* definitions_ = nullptr;  // an object, or none
};

// The process-wide store, built on the first call (from any thread, also from two at once):
// key path kPreferenceKeyPath, no definitions, stored values read at once. It lives until the
// module is unloaded.
PreferenceStore& getPreferences();

// Stored values := the parsed registry value "globals", or none when it cannot be read, is
// larger than kMaxGlobalsBytes, does not parse or is not a JSON object. True when values were
// read.
bool loadPreferenceValues(PreferenceStore& store);

// Gives the store its definitions from a JSON text (the "defaults" resource), unless it has
// some already. A text that does not parse, or is not an object, gives no definitions. When
// the store then has no stored values but has definitions, builds them (one number per
// definition, in definition order: its "value", or 0 when it has no number there) and writes
// "globals". True when the store has definitions afterwards.
bool loadPreferenceDefinitions(PreferenceStore& store, std::string_view text);

// loadPreferenceDefinitions with the module resource "defaults" of type "json". False when the
// resource is missing (the store is then left as it was) or gives no definitions.
bool loadPreferenceDefinitionsFromResources(PreferenceStore& store);

// The stored index of a preference, else its default, else a failure code:
//   no stored values                      kPreferenceNoValues (-1)
//   a stored number of that name          that number as a 32-bit integer (saturated)
//   no definitions                        0
//   no definition of that name            kPreferenceUnknown (-2)
//   a definition without a number "value" kPreferenceNoDefault (-3)
//   otherwise                             the definition's "value" (saturated)
// A stored member that is not a number counts as not stored. A negative result is not a value:
// callers that need one use preferenceValue.
std::int32_t getPreference(std::string_view name, PreferenceStore& store);

// getPreference as a usable index: a negative result counts as the default 0, and a result
// beyond the definition's choices is clamped to its last choice. A preference without a
// definition that lists choices gives 0.
std::int32_t preferenceValue(std::string_view name, PreferenceStore& store);

// Stores the index and writes all stored values to "globals" at once. Without stored values
// nothing changes and nothing is written. The first stored member of that name takes the value
// (made a number when it was not one); when there is none a member is appended.
void setPreference(std::string_view name, PreferenceStore& store, std::int32_t value);

// The number of definitions (0 without definitions).
int getPreferenceCount(PreferenceStore& store);
// The name of the i-th definition in resource order; none when there is no such definition.
std::optional<std::string> getPreferenceName(PreferenceStore& store, int i);
// The number of entries of the i-th definition's "values"; 0 when it has none or there is no
// such definition.
int getPreferenceValueCount(PreferenceStore& store, int i);
// The preferences page tab of the i-th definition: its "page" number truncated, 0 when it has
// none (or no such definition), clamped to 0 .. kMaxPreferencePage.
inline constexpr int kMaxPreferencePage = 6;
int getPreferencePage(PreferenceStore& store, int i);
// The label of entry j of the i-th definition's "values"; none when there is no such text.
std::optional<std::string> getPreferenceValueLabel(PreferenceStore& store, int i, int j);

// The stored values as compact JSON (what "globals" receives); none without stored values.
std::optional<std::string> storedPreferencesText(PreferenceStore& store);

// Reads a string value of HKEY_CURRENT_USER\<keyPath> into buffer[0 .. size). True when it was
// read and holds at least 2 bytes (its terminating zero included); a value that does not fit is
// not read. The buffer is zero-terminated whenever size > 0.
bool readRegistryString(std::size_t size, const std::string& keyPath, const char* valueName,
                        char* buffer);

// Writes the text as the string value "globals" of HKEY_CURRENT_USER\<keyPath>, creating the
// key when it cannot be opened. False when nothing could be written.
bool writeGlobalsValue(const std::string& keyPath, const char* text);

// The user's data folder, where the default bank and the user's "Presets" folder are: the
// registry value "Path" when it can be read (at least one character, shorter than
// kMaxDataPathBytes), else <data home>/Brindlex/Quavorine (win::dataHome); empty when neither
// gives one. The folder need not exist; the module's own folder is never the user's.
std::string getDataFolder(const PreferenceStore& store);

// The folder of what the product ships: the folder that holds this binary, with "Factory
// Bank.qvb" and the factory "Presets" folder. Read-only after an install: nothing writes there.
// Empty when unknown.
std::string getFactoryFolder();

inline constexpr char kPresetsFolderName[] = "Presets";

// The presets folders the preset menu lists, in order: the user's (data folder + "/Presets"),
// then the factory one, when they differ; a folder that is unknown is left out.
std::vector<std::string> getPresetsFolders(const PreferenceStore& store);

// The files a new instance may start from, in the order loadDefaultBank tries them: the user's
// "Default Bank.qvb", a "Factory Bank.qvb" of the user's data folder, then the one in
// factoryFolder (the module's folder; left out when it is the data folder or unknown).
std::vector<std::string> getDefaultBankFiles(const PreferenceStore& store,
                                             const std::string& factoryFolder);

// Loads the default bank into the effect with effect.setChunk(bytes, size, false): the user's
// "Default Bank.qvb", or, when that cannot be read, a "Factory Bank.qvb" of the user's data
// folder, or else the factory folder's; when none can be read (missing, not a plain file,
// empty, larger than kMaxDefaultBankBytes) nothing is loaded. A file that reads but does not
// decode is the effect's to refuse. Answers the default bank path (data folder + "/Default
// Bank.qvb") whichever file was loaded; the effect keeps it. Empty when there is no data folder.
std::string loadDefaultBank(const PreferenceStore& store, AudioEffect& effect);
