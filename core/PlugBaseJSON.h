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
// Reading is untrusted: a chunk is decoded (bounded, zero-terminated, inflation capped) and
// parsed; a chunk that does not decode or parse, or whose document is not an object, is refused
// whole and leaves every program, slot, working value and editor setting exactly as it was.
// Inside the document each member is loaded on its own: one of the wrong kind (a number that is
// not finite or does not fit a float included, a curve text that does not read) is skipped and
// leaves what it would fill as it was, so one damaged program in a bank costs only that value.
// Member keys compare without regard to case, except the identifiers inside an A/B slot's
// "parameters", which must match exactly. Unknown members are ignored; missing members leave what
// they would fill unchanged. Loaded normalised values are clamped to 0..1.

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
    // Decodes and loads a bank (isPreset false) or the current program, then
    // parametersChanged(1). The data stays the caller's. Answers the size given (for plain data the
    // length of its text); 0 when the chunk was refused, which leaves the state as it was.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    // --- the JSON operations, in this order
    // A new tree, owned by the caller. Base: the programs and slots (or the current program and
    // its name); the product adds the rest.
    virtual cJSON* saveStateJSON(bool isPreset);
    // Parses and applies a document member by member; answers the tree (the caller frees it
    // with cJSON_Delete), or null when the text does not parse, would cost more than a state
    // document may (core/StateDocument.h), or is not an object.
    virtual cJSON* loadStateJSON(const char* text, bool isPreset);
    // Adds "parameters" of a program (all 154 values).
    virtual void saveProgramJSON(cJSON* object, int program);
    // Adds "parameters" of an A/B slot.
    virtual void saveABSlotJSON(cJSON* object, int slot);
    // Reads a program object into a program, skipping members of the wrong kind; changes
    // nothing when it is no object (false). Base: parameters 0..148; the global ones come from
    // one program of a bank only (loadGlobalParametersJSON).
    virtual bool loadProgramJSON(const cJSON* object, int program);
    // Reads "parameters" into an A/B slot (all 154, exact identifiers), skipping members of the
    // wrong kind; changes nothing when it is no object (false).
    virtual bool loadABSlotJSON(const cJSON* object, int slot);
    // Called with each document's top-level node before its values are converted. Base: nothing.
    virtual void readStateVersion(const cJSON* root);
    // The value to store for a loaded number. Base: narrowed to float.
    virtual float convertLegacyValue(int index, double value);

    // The global parameters (149..153) from a bank document: read from the program object that
    // stands at the current program's place in "presets", and set as the host would set them
    // (setParameterAutomated), which gives them to every program. A member that is missing or of
    // the wrong kind, like a document without that program, leaves its parameter as it is. A bank
    // load calls this once it has settled which program is current; a preset load never does.
    void loadGlobalParametersJSON(const cJSON* root);

    // The last chunk's bytes (empty before the first getChunk and after releaseLastChunk).
    const std::vector<std::uint8_t>& getLastChunk() const { return lastChunk_; }

protected:
    // Frees the bytes of the last getChunk (resume does).
    void releaseLastChunk();

private:
    std::vector<std::uint8_t> lastChunk_;
};
