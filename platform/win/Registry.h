#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/win/WinTypes.h"

// The current user's registry, kept in files.
//
// A key HKEY_CURRENT_USER\SOFTWARE\A\B is the folder <config home>/A/B, and
// its values are the members of the JSON object in <that folder>/registry.json,
// one string each. The config home is $QUAVORINE_CONFIG_HOME when set, else
// $XDG_CONFIG_HOME (when absolute), else $HOME/.config; it is looked up at
// every open, so tests can point it at a temporary folder.
//
// Only string values (REG_SZ) exist. Value names compare without regard to
// case. A file that cannot be read, is larger than kMaxRegistryFileSize, or
// does not hold a JSON object is treated as holding no values, and is never
// rewritten: a write to it is refused (ERROR_ACCESS_DENIED) and the file keeps
// what it holds. Members that are not strings are not values, but a write
// keeps them. Every write builds the whole new file in a temporary file of the
// same folder and renames it over the old one (platform/win/SafeFile.h); a
// registry.json that is a fifo or a folder is not replaced. One that is a link
// (as dotfile managers make) stays a link: a write replaces the file at the end
// of its links, beside that file, when every link and that file belong to the
// user and that file is a plain file; any other link is not written
// (ERROR_ACCESS_DENIED).
namespace win {

struct RegistryKey;
using HKEY = RegistryKey*;

// The root key; it is never closed.
extern const HKEY HKEY_CURRENT_USER;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr std::size_t kMaxRegistryFileSize = 1 << 20;

// Opens an existing key below HKEY_CURRENT_USER. subKey is a path of
// components separated by "\", the first of which is "SOFTWARE"; components
// "", "." and ".." and components with "/" are refused (ERROR_INVALID_PARAMETER).
// A key whose folder does not exist gives ERROR_FILE_NOT_FOUND. options must be 0.
LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);

// Opens the key, making its folder first when it does not exist
// (ERROR_ACCESS_DENIED when that fails).
LONG RegCreateKeyEx(HKEY root, const char* subKey, REGSAM access, HKEY* result);

LONG RegCloseKey(HKEY key);

// Reads a value (name null or "" for the key's default value). size holds the
// buffer's size in bytes and receives the value's size, its terminating zero
// included. With data null only the size is reported. A buffer too small
// gives ERROR_MORE_DATA and copies nothing. type, when not null, receives REG_SZ.
// A value that does not exist gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);

// Writes a REG_SZ value: the text is data[0 .. size) up to its first zero byte.
// Other types give ERROR_INVALID_PARAMETER, and so does a value that would make
// the file larger than kMaxRegistryFileSize. A file that cannot be read or
// written gives ERROR_ACCESS_DENIED and is left as it was.
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);

// The config home as described above; none when no variable gives one.
std::optional<std::filesystem::path> configHome();

}  // namespace win
