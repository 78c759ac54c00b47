#pragma once

#include <string>
#include <string_view>

namespace win {

// The full path of the binary (executable or shared library) that holds this
// code: once the module exists, the module's own file. Empty when unknown.
std::string moduleFileName();

// The folder that holds that binary, without a trailing "/": the default data
// folder. Empty when unknown.
std::string moduleFolder();

// The user's data home: $QUAVORINE_DATA_HOME when set (tests use it), else $XDG_DATA_HOME when
// absolute, else $HOME/.local/share; empty when none gives one. Looked up at every call.
std::string dataHome();

// folder + "/" + name; no second "/" is added when folder already ends in one,
// and an empty folder gives name alone.
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace win
