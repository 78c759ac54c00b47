#pragma once
// The host's view of the effect's state documents: bank files ("qvb"), preset files ("qvi") and
// the effect's state chunk are the same encoded JSON documents. The host checks a file before it
// hands it to an instance, lists a bank's programs, and builds the bank an instance loads when a
// preset file is given.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

using Bytes = std::vector<unsigned char>;

// Reads a whole file (at most 64 MiB); throws HostError.
Bytes readFileBytes(const std::string& path);
// Writes through a temporary file renamed over the target; throws HostError.
void writeFileBytes(const std::string& path, const Bytes& bytes);

// Throws HostError with what (e.g. "bank") and the reason unless the bytes decode and parse as a
// bank document (an object with a "presets" array of program objects).
void checkBank(const Bytes& bytes, const std::string& what);
// The same for a preset document (an object with a "parameters" object).
void checkPreset(const Bytes& bytes, const std::string& what);

// The names of a bank's programs in order ("-" marks an empty program).
std::vector<std::string> programNames(const Bytes& bank);

// Program index's normalised parameter values by identifier, and its three curve texts.
struct ProgramValues {
    std::map<std::string, double> parameters;
    std::vector<std::string> curves;
};
ProgramValues programValues(const Bytes& bank, int index);

// The bank with program index replaced by the preset document's program (its name, values,
// editor values and curve texts), encoded again.
Bytes bankWithPreset(const Bytes& bank, const Bytes& preset, int index);

// The bank with program index copied over program 0 (the current program of a freshly loaded
// bank), encoded again; index 0 gives the bank unchanged.
Bytes bankWithProgramFirst(const Bytes& bank, int index);

}  // namespace host
