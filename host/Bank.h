#pragma once
// The host's view of the effect's state documents: bank files ("qvb"), preset files ("qvi") and
// the effect's state chunk are the same encoded JSON documents. The host checks a file before it
// hands it to an instance, lists a bank's programs, and builds the bank an instance loads when a
// preset file is given.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/StateDocument.h"

namespace host {

class Instance;

using Bytes = std::vector<unsigned char>;

// The most a state document's file may hold: its text (core/StateDocument.h) and its zero byte.
inline constexpr std::size_t kMaxDocumentFile = kMaxDocumentText + 1;

// Reads a whole regular file of at most cap bytes; throws HostError ("too large" beyond it).
Bytes readFileBytes(const std::string& path, std::size_t cap = kMaxDocumentFile);
// Writes through a temporary file renamed over the target (platform/win/SafeFile.h: a target that
// is no regular file is refused); throws HostError.
void writeFileBytes(const std::string& path, const Bytes& bytes);

// Throws HostError with what (e.g. "bank") and the reason unless the bytes decode and parse, at a
// bounded cost, as a bank document: an object with a non-empty "presets" array. Whether the effect
// takes what it holds only the effect decides (the host asks it when it loads the bank).
void checkBank(const Bytes& bytes, const std::string& what);
// The same for a preset document (an object with a "parameters" object); readPreset answers the
// tree, so the document is parsed once.
JsonTree readPreset(const Bytes& bytes, const std::string& what);
void checkPreset(const Bytes& bytes, const std::string& what);

// The names of a bank's programs in order ("-" marks an empty program).
std::vector<std::string> programNames(const Bytes& bank);

// How a program's name is matched: exactly, or exactly first and then without regard to case.
enum class NameMatch { Exact, ExactThenAnyCase };

// The program (0-based) that text names (an --program option's value): its number 1..names.size()
// or its name; throws HostError naming the option when there is none.
int findProgram(const std::vector<std::string>& names, const std::string& text,
                NameMatch match = NameMatch::ExactThenAnyCase);

// Loads a bank (or state) document into the instance. The effect alone decides whether it takes
// a document, and answers through the adapter: a refusal is a HostError naming what (the file)
// before anything is written, never a render with the bank it had before.
void loadBank(Instance& instance, const Bytes& bank, const std::string& what);

// Why the default bank that a new instance of the module (its file at modulePath) starts from
// is refused, as a one-line message naming the file: the module loads the first of the user's
// "Default Bank.qvb", a "Factory Bank.qvb" of the user's data folder and the module's own that
// it can read (core/PreferenceStore.h), and one that does not decode leaves every program empty
// without a word. None when that bank loads or there is none.
std::optional<std::string> defaultBankRefusal(const std::string& modulePath);
// The commands that start from the default bank (no --bank or --state given) say on err, in one
// line "quavorine: ...", why it is refused, when it is.
void reportRefusedDefaultBank(const std::string& modulePath, std::ostream& err);

// Program index's normalised parameter values by identifier, and its three curve texts.
struct ProgramValues {
    std::map<std::string, double> parameters;
    std::vector<std::string> curves;
};
ProgramValues programValues(const Bytes& bank, int index);

// The bank with program index replaced by the preset document's program (its name, values,
// editor values and curve texts; not the global parameters, which a preset leaves as they are),
// encoded again.
Bytes bankWithPreset(const Bytes& bank, const cJSON* preset, int index);

// The bank with program index copied over program 0 (the current program of a freshly loaded
// bank), encoded again; index 0 gives the bank unchanged.
Bytes bankWithProgramFirst(const Bytes& bank, int index);

}  // namespace host
