#pragma once
// The effect's state as JSON documents, travelling as "ZIP " chunks (core/ZipChunk.h).
//
// BankDocument, the whole bank, members in this order:
//   "presets"  array of 64 program objects, program 0 first
//   "ab"       array of 8 objects, slot 0 first, each with the single member "parameters"
//   "settings" object: the editor's settings
//   "v1.2"     true: the version mark; a document without it is legacy
// PresetDocument, the current program: the members of a program object, then "settings" (an empty
// object) and "v1.2".
// A program object, members in this order:
//   "parameters"     154 normalised values keyed by parameter identifier ("kBypass" .. "kMIDIEnable")
//   "gui_parameters" the 8 saved editor values keyed "kGUISavedParams" .. "kGUIControls"
//   "LFO0" .. "LFO2" the three curve texts
//   "name"           the program's name
// This layer writes and reads "parameters", "name" and the A/B slots; the product adds the rest.
//
// Reading is untrusted: a chunk is decoded (bounded, zero-terminated, inflation capped), parsed,
// and the whole document validated before anything is applied. Member keys compare without regard
// to case, except the identifiers inside an A/B slot's "parameters", which must match exactly.
// Validation refuses a document when a member that would be read has the wrong kind (a number that
// is not finite or does not fit a float included), so a refused chunk leaves every program, slot,
// working value and editor setting exactly as it was. Unknown members are ignored; missing members
// leave what they would fill unchanged. Loaded normalised values are clamped to 0..1.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/PlugBase.h"

struct cJSON;

// Decodes chunk bytes (compressed or plain) into the zero-terminated JSON text; none when the
// compressed form does not inflate completely within the size limit. Never reads past the data.
std::optional<std::string> decodeChunk(const void* data, std::size_t size);

// The identifier under which a number is written: the first one the identifier table gives it
// ("kGUISavedParams" for 1000). Null for numbers without one.
const char* documentKeyOf(int number);

// The first member of an object whose key equals the text without regard to case; null when the
// node is no object or has no such member.
const cJSON* findMember(const cJSON* object, const char* key);

// True when the node is a number that is finite and fits a float.
bool isStorableNumber(const cJSON* node);

class PlugBaseJSON : public PlugBase {
public:
    // Sets effFlagsProgramChunks: programs and banks are saved as chunks.
    explicit PlugBaseJSON(audioMasterCallback audioMaster);
    ~PlugBaseJSON() override;

    // The BankDocument (isPreset false) or the PresetDocument of the current program, encoded.
    // The bytes stay the effect's until the next getChunk or releaseLastChunk; callers copy them at
    // once. Answers the size (0 and a null pointer when the document could not be built).
    VstInt32 getChunk(void** data, bool isPreset) override;
    // Decodes, validates and loads a bank (isPreset false) or the current program, then
    // parametersChanged(1). The data stays the caller's. Answers the size given (for plain data the
    // length of its text); 0 when the chunk was refused, which leaves the state as it was.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    // --- the JSON operations, in this order
    // A new tree, owned by the caller. Base: the programs and slots (or the current program and
    // its name); the product adds the rest.
    virtual cJSON* saveStateJSON(bool isPreset);
    // Parses, validates and applies a document; answers the tree (the caller frees it with
    // cJSON_Delete), or null when the text does not parse, would cost more than a state document
    // may (core/StateDocument.h), or the document is refused.
    virtual cJSON* loadStateJSON(const char* text, bool isPreset);
    // Adds "parameters" of a program (all 154 values).
    virtual void saveProgramJSON(cJSON* object, int program);
    // Adds "parameters" of an A/B slot.
    virtual void saveABSlotJSON(cJSON* object, int slot);
    // Reads a program object into a program: validates it first and changes nothing when it is
    // refused (false). Base: parameters 0..148; the global ones are never read from a document.
    virtual bool loadProgramJSON(const cJSON* object, int program);
    // Reads "parameters" into an A/B slot (all 154, exact identifiers), validated first.
    virtual bool loadABSlotJSON(const cJSON* object, int slot);
    // Called with each document's top-level node before its values are converted. Base: nothing.
    virtual void readStateVersion(const cJSON* root);
    // The value to store for a loaded number. Base: narrowed to float.
    virtual float convertLegacyValue(int index, double value);

    // --- validation, run on the whole document before anything is applied
    // Base: the top-level node is an object; a bank's "presets" and "ab" are arrays of valid
    // objects (the elements that are read), its "settings" an object whose "editBoth",
    // "currentPreset" and "currentPage" are numbers; a preset is a valid program object.
    virtual bool validateStateJSON(const cJSON* root, bool isPreset);
    // Base: "parameters" an object whose 154 identifiers, where present, are storable numbers;
    // "name" a string.
    virtual bool validateProgramJSON(const cJSON* object);
    // "parameters" an object whose members keyed by a parameter identifier are storable numbers.
    bool validateABSlotJSON(const cJSON* object);

    // The last chunk's bytes (empty before the first getChunk and after releaseLastChunk).
    const std::vector<std::uint8_t>& getLastChunk() const { return lastChunk_; }

protected:
    // Frees the bytes of the last getChunk (resume does).
    void releaseLastChunk();

private:
    std::vector<std::uint8_t> lastChunk_;
};
