#pragma once
// The presets folders as a menu tree. Each folder's entries become, in menu order: its preset
// files ("qvi") as plain entries, then its sub-folders and bank files ("qvb") as submenus; a
// bank's submenu lists the bank's programs (a program named "-" shows as a separator). Behind
// the menus stands a small JSON tree of the same shape, so that the n-th entry of a menu and the
// n-th member of its node always stand for the same thing:
//
//   a preset file   a string: the file's path
//   a sub-folder    an object of the same shape for that folder
//   a bank file     an object with one member (null) per program, keyed by its name
//
// The tree keeps what the menu needs and no document: a file's document is read again, whole,
// when the user chooses one of its entries (and refused then, changing nothing, when it no longer
// reads). The scan reads each file only to learn whether it holds a document and, for a bank,
// its programs' names, and frees the document at once.
//
// The scan reads what a user, another program or an attacker may have put there: it lists
// regular files and real folders only (no symlinked folder is followed), reads each file through
// the capped reader (no fifo can hang it, no huge file is read), goes at most kMaxPresetDepth
// folders deep and lists at most kMaxPresetFolderEntries entries of a folder and
// kMaxPresetScanEntries in all. A folder's listing is sorted by name before the menu order is
// applied, so the order never depends on the file system. What one scan reads, inflates and
// parses is bounded for all files together (kMaxPresetScanBytes, kMaxPresetScanText,
// kMaxPresetScanValues): a few hundred bytes of compressed file can stand for megabytes of text
// and a tree of a hundred thousand values, and the menu is rebuilt on the UI thread at every
// open, copy and rename. Once that is spent the remaining files are listed unread: a preset file
// as its entry (its document is checked when chosen), a bank file as an empty submenu.

#include "core/StateDocument.h"

#include <cJSON.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class AudioEffect;
class CControlListener;
class CJSONMenu;

inline constexpr int32_t kMaxPresetDepth = 8;
inline constexpr std::size_t kMaxPresetFolderEntries = 1024;
inline constexpr std::size_t kMaxPresetScanEntries = 4096;
// File bytes read in one scan, all files together.
inline constexpr std::size_t kMaxPresetScanBytes = std::size_t{64} << 20;
// Text inflated (or read as it stands) and values parsed in one scan, all files together. A full
// bank is about 280 KB of text and 12 000 values, a preset a 64th of that: room for some 80 full
// banks or 5 000 presets, while the parse stays a fraction of a second.
inline constexpr std::size_t kMaxPresetScanText = std::size_t{32} << 20;
inline constexpr std::size_t kMaxPresetScanValues = std::size_t{1} << 20;
// What choosing a folder's entry may read of its presets together: as much as one bank holds,
// which is what the folder becomes.
inline constexpr DocumentAllowance kFolderChoiceAllowance{kMaxDocumentText, kMaxDocumentValues};

inline constexpr char kPresetExtension[] = "qvi";
inline constexpr char kBankExtension[] = "qvb";

// One listed entry while a folder is scanned.
struct PresetMenuEntry {
    bool isMenu = false;        // a sub-folder or a bank (a submenu), else a preset or a program
    CJSONMenu* menu = nullptr;  // its submenu, when the scan builds menus
    std::string name;           // the display name
    cJSON* node = nullptr;      // the member value
};

// True when a comes before b: plain entries before submenus, then the smaller leading number
// (white space, a sign and digits, saturated to 32 bits; 0 for none), then the names' bytes as
// unsigned values (a prefix first).
bool comparePresetEntries(const PresetMenuEntry& a, const PresetMenuEntry& b);

// The number a name begins with, as comparePresetEntries reads it.
int32_t presetLeadingNumber(const std::string& name);

// A file or folder name cut at its last "." (the extension dropped); the name itself without one.
std::string presetDisplayName(const std::string& fileName);

// What a submenu's node stands for: a folder, or a bank file.
struct PresetSource {
    std::string path;
    bool bank = false;
};

// What a scan found besides the tree, and what it has spent.
struct PresetScan {
    std::unordered_map<const cJSON*, PresetSource> sources;
    std::size_t entries = 0;  // entries listed so far, all folders together
    std::size_t bytes = 0;    // file bytes read so far
    DocumentCost cost;        // text inflated and values parsed so far
};

// Scans folder into the parent object and, with a menu, into that menu (submenus are CJSONMenus
// of the menu's tag with the listener); recurses into sub-folders. A missing or unreadable
// folder adds nothing. The entries of several folders scanned into one parent are listed in
// one menu order, the earlier folder's first among equals.
void buildPresetTree(cJSON* parent, CJSONMenu* menu, CControlListener* listener,
                     const std::vector<std::string>& folders, PresetScan& scan, int32_t depth = 0);

// The programs of a bank document that carry a "name" text (at most kMaxPresetFolderEntries),
// in menu order, each entry's node the program object inside the document; with dropEmpty those
// named "-" are left out. None for a document without "presets".
std::vector<PresetMenuEntry> bankPrograms(const cJSON* document, bool dropEmpty);

// A bank or preset file's document: read through the capped reader, decoded and parsed at a
// bounded cost; null when it cannot be read or holds no document.
JsonTree readStateFile(const std::string& path);
// The same within what a budget shared by several files still allows (the cost is added to
// spent); null also when the file would pass the budget.
JsonTree readStateFile(const std::string& path, const DocumentAllowance& budget,
                       DocumentCost& spent);

// Writes the effect's bank chunk (preset false) or its current program's chunk to path: into a
// temporary file beside it, renamed over it when complete (platform/win/SafeFile.h). Refused,
// writing nothing: a path that is not absolute (nothing goes to the working directory), a path
// inside the module's own folder (read-only after an install), a state that cannot be encoded.
// With makeFolder the target's folder is made first when missing. True when the file holds the
// whole chunk.
bool writeStateFile(AudioEffect& effect, const std::string& path, bool preset, bool makeFolder);
