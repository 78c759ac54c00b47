#include "core/PlugBaseJSON.h"

#include <cJSON.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/ParameterIdTable.h"
#include "core/StateDocument.h"
#include "core/ZipChunk.h"

namespace {

// Changes A to Z only, independent of the locale; bytes of UTF-8 sequences pass through as they
// are.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b)) return false;
    return *a == *b;
}

// Parameter identifiers (0..153) by their lower-case text, for matching keys without regard to
// case in one pass over an object's members.
const std::unordered_map<std::string, int>& lowerCaseParameterIds() {
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> m;
        for (int i = 0; i < kNumParams; ++i) {
            const char* id = documentKeyOf(i);
            if (!id) continue;
            std::string lower(id);
            for (char& c : lower) c = asciiLower(c);
            m.emplace(std::move(lower), i);
        }
        return m;
    }();
    return map;
}

using ParameterMembers = std::array<const cJSON*, kNumParams>;

// For each parameter the first member of "parameters" whose key is its identifier without regard
// to case (null when there is none).
ParameterMembers collectParameterMembers(const cJSON* parameters) {
    ParameterMembers found{};
    const auto& ids = lowerCaseParameterIds();
    constexpr std::size_t kLongestKey = 64;  // longer keys are no identifiers
    std::string lower;
    for (const cJSON* m = parameters ? parameters->child : nullptr; m; m = m->next) {
        if (!m->string) continue;
        const std::size_t length = std::strlen(m->string);
        if (length > kLongestKey) continue;
        lower.assign(m->string, length);
        for (char& c : lower) c = asciiLower(c);
        const auto hit = ids.find(lower);
        if (hit != ids.end() && !found[static_cast<std::size_t>(hit->second)])
            found[static_cast<std::size_t>(hit->second)] = m;
    }
    return found;
}

float clampNormalized(float value) { return std::clamp(value, 0.0f, 1.0f); }

// "parameters" of an A/B slot: each member keyed by a parameter identifier (exactly), in order.
// The identifier expected next is tried first, so a document in identifier order needs no search.
template <typename Visit>
void forEachSlotParameter(const cJSON* parameters, Visit visit) {
    const ParameterIdTable& table = getParameterIdTable();
    int expected = 0;
    for (const cJSON* m = parameters ? parameters->child : nullptr; m; m = m->next) {
        if (!m->string) continue;
        int index = -1;
        const char* guess = expected < kNumParams ? documentKeyOf(expected) : nullptr;
        if (guess && std::strcmp(guess, m->string) == 0)
            index = expected;
        else
            index = lookupParameterId(table, m->string);
        if (index < 0 || index >= kNumParams) continue;
        expected = index + 1;
        visit(index, m);
    }
}

}  // namespace

std::optional<std::string> decodeChunk(const void* data, std::size_t size) {
    return decodeZipChunk(data, size);
}

const char* documentKeyOf(int number) { return lookupParameterName(number, getParameterIdTable()); }

const cJSON* findMember(const cJSON* object, const char* key) {
    if (!cJSON_IsObject(object) || !key) return nullptr;
    for (const cJSON* m = object->child; m; m = m->next)
        if (m->string && equalsIgnoringCase(m->string, key)) return m;
    return nullptr;
}

bool isStorableNumber(const cJSON* node) {
    if (!cJSON_IsNumber(node)) return false;
    const double v = node->valuedouble;
    return std::isfinite(v) &&
           std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// ---------------------------------------------------------------------------------------------

PlugBaseJSON::PlugBaseJSON(audioMasterCallback master) : PlugBase(master) { programsAreChunks(); }

PlugBaseJSON::~PlugBaseJSON() = default;

void PlugBaseJSON::releaseLastChunk() {
    lastChunk_.clear();
    lastChunk_.shrink_to_fit();
}

VstInt32 PlugBaseJSON::getChunk(void** data, bool isPreset) {
    if (!data) return 0;
    *data = nullptr;
    cJSON* root = saveStateJSON(isPreset);
    releaseLastChunk();
    if (!root) return 0;
    char* text = cJSON_Print(root);
    cJSON_Delete(root);
    if (!text) return 0;
    lastChunk_ = encodeZipChunk(text);
    cJSON_free(text);
    if (lastChunk_.size() > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max())) {
        releaseLastChunk();
        return 0;
    }
    *data = lastChunk_.data();
    return static_cast<VstInt32>(lastChunk_.size());
}

VstInt32 PlugBaseJSON::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    if (!data || byteSize <= 0) return 0;
    const auto size = static_cast<std::size_t>(byteSize);
    const std::optional<std::string> text = decodeChunk(data, size);
    if (!text) return 0;
    cJSON* root = loadStateJSON(text->c_str(), isPreset);
    if (!root) return 0;
    parametersChanged(1);
    cJSON_Delete(root);
    return isCompressedZipChunk(data, size) ? byteSize : static_cast<VstInt32>(text->size());
}

cJSON* PlugBaseJSON::saveStateJSON(bool isPreset) {
    cJSON* root = cJSON_CreateObject();
    if (!root) return nullptr;
    if (isPreset) {
        saveProgramJSON(root, getProgram());
        cJSON_AddItemToObject(root, "name", cJSON_CreateString(currentProgram().getName().c_str()));
        return root;
    }
    cJSON* presets = cJSON_CreateArray();
    cJSON_AddItemToObject(root, "presets", presets);
    for (int i = 0; i < kNumPrograms; ++i) {
        cJSON* program = cJSON_CreateObject();
        cJSON_AddItemToArray(presets, program);
        saveProgramJSON(program, i);
        cJSON_AddItemToObject(
                program, "name",
                cJSON_CreateString(programs_[static_cast<std::size_t>(i)].getName().c_str()));
    }
    cJSON* slots = cJSON_CreateArray();
    cJSON_AddItemToObject(root, "ab", slots);
    for (int j = 0; j < abSlotCount_; ++j) {
        cJSON* slot = cJSON_CreateObject();
        cJSON_AddItemToArray(slots, slot);
        saveABSlotJSON(slot, j);
    }
    return root;
}

namespace {

cJSON* valuesObject(const ProgramRecord& record) {
    cJSON* parameters = cJSON_CreateObject();
    for (int i = 0; i < kNumParams; ++i)
        cJSON_AddItemToObject(parameters, documentKeyOf(i),
                              cJSON_CreateNumber(static_cast<double>(record.getValue(i))));
    return parameters;
}

}  // namespace

void PlugBaseJSON::saveProgramJSON(cJSON* object, int program) {
    const ProgramRecord* record = getProgramRecord(program);
    if (!object || !record) return;
    cJSON_AddItemToObject(object, "parameters", valuesObject(*record));
}

void PlugBaseJSON::saveABSlotJSON(cJSON* object, int slot) {
    const ABSlot* record = getABSlot(slot);
    if (!object || !record) return;
    cJSON_AddItemToObject(object, "parameters", valuesObject(*record));
}

cJSON* PlugBaseJSON::loadStateJSON(const char* text, bool isPreset) {
    if (!text) return nullptr;
    // Bounded: a document that would cost more than a state document can is refused unparsed.
    // Only a document that is not an object is refused whole; inside it each member is loaded
    // on its own, and one of the wrong kind is skipped (what it would fill keeps its value).
    cJSON* root = parseDocumentText(text, nullptr).release();
    if (!root) return nullptr;
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return nullptr;
    }
    readStateVersion(root);
    if (isPreset) {
        if (const cJSON* name = findMember(root, "name"); cJSON_IsString(name))
            setProgramName(name->valuestring);
        loadProgramJSON(root, getProgram());
        setProgram(getProgram());
        return root;
    }
    if (const cJSON* presets = findMember(root, "presets"); cJSON_IsArray(presets)) {
        int j = 0;
        for (const cJSON* e = presets->child; e && j < kNumPrograms; e = e->next, ++j) {
            if (const cJSON* name = findMember(e, "name"); cJSON_IsString(name))
                setProgramNameIndexed(name->valuestring, j);
            loadProgramJSON(e, j);
        }
        setProgram(getProgram());
    }
    if (const cJSON* slots = findMember(root, "AB")) {
        int j = 0;
        if (cJSON_IsArray(slots))
            for (const cJSON* e = slots->child; e && j < abSlotCount_; e = e->next, ++j)
                loadABSlotJSON(e, j);
    } else {
        for (int j = 0; j < abSlotCount_; ++j)
            for (int i = 0; i < kNumParams; ++i)
                abSlots_[static_cast<std::size_t>(j)].setValue(i, getParameter(i));
    }
    return root;
}

bool PlugBaseJSON::loadProgramJSON(const cJSON* object, int program) {
    ProgramRecord* record = getProgramRecord(program);
    if (!record || !cJSON_IsObject(object)) return false;
    if (const cJSON* parameters = findMember(object, "parameters"); cJSON_IsObject(parameters)) {
        const ParameterMembers members = collectParameterMembers(parameters);
        for (int i = 0; i < kNumProgramParams; ++i)
            if (const cJSON* m = members[static_cast<std::size_t>(i)]; isStorableNumber(m))
                record->setValue(i, clampNormalized(convertLegacyValue(i, m->valuedouble)));
    }
    return true;
}

bool PlugBaseJSON::loadABSlotJSON(const cJSON* object, int slot) {
    ABSlot* record = getABSlot(slot);
    if (!record || !cJSON_IsObject(object)) return false;
    const cJSON* parameters = findMember(object, "parameters");
    if (!cJSON_IsObject(parameters)) return true;
    forEachSlotParameter(parameters, [&](int index, const cJSON* m) {
        if (isStorableNumber(m))
            record->setValue(index, clampNormalized(convertLegacyValue(index, m->valuedouble)));
    });
    return true;
}

void PlugBaseJSON::loadGlobalParametersJSON(const cJSON* root) {
    const cJSON* presets = findMember(root, "presets");
    if (!cJSON_IsArray(presets)) return;
    const cJSON* parameters = findMember(cJSON_GetArrayItem(presets, getProgram()), "parameters");
    if (!cJSON_IsObject(parameters)) return;
    const ParameterMembers members = collectParameterMembers(parameters);
    for (int i = kNumProgramParams; i < kNumParams; ++i)
        if (const cJSON* m = members[static_cast<std::size_t>(i)]; isStorableNumber(m))
            setParameterAutomated(i, clampNormalized(convertLegacyValue(i, m->valuedouble)));
}

void PlugBaseJSON::readStateVersion(const cJSON*) {}

// Expects a number that passed isStorableNumber. The result may still lie outside 0..1, as both
// callers clamp it afterwards.
float PlugBaseJSON::convertLegacyValue(int, double value) { return static_cast<float>(value); }
