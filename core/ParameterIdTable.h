#pragma once
// The identifier texts of the parameter numbers ("kPitchShift" is 1, "kGUIPresetBox" 513), parsed
// at run time from ParameterEnumText. The layout names control tags and the state documents key
// their values by these identifiers.

#include <string>
#include <vector>

#include "core/ParameterIds.h"

// Entries separated by ","; each an identifier, optionally followed by "=" and a decimal number.
// Entries without a number take the previous number plus one; blanks around an entry are ignored.
extern const char* const ParameterEnumText;

// Two arrays of equal length in text order. A number may stand under two identifiers
// (1000 is kGUISavedParams and kGUIModShow); lookups take the first match.
struct ParameterIdTable {
    std::vector<std::string> identifiers;
    std::vector<int> numbers;

    std::size_t size() const { return identifiers.size(); }
};

// Parses ParameterEnumText (or the given text) and appends every entry to the table.
void fillParameterIdTable(ParameterIdTable& table);
void fillParameterIdTable(ParameterIdTable& table, const char* text);

// The number of the first entry whose identifier equals the text exactly; -1 when none or null.
int lookupParameterId(const ParameterIdTable& table, const char* identifier);
// The identifier of the first entry with that number, or null.
const char* lookupParameterName(int number, const ParameterIdTable& table);

// The process-wide table, filled from ParameterEnumText exactly once, at its first use, whichever
// threads ask at the same time; only read afterwards.
const ParameterIdTable& getParameterIdTable();
// lookupParameterId on the process-wide table.
int parameterIdOf(const char* identifier);
