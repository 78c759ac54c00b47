#pragma once
// The module's own file, recorded when the module loads: the folder that holds it is where the
// effect looks for its data (the default data folder) and its resources are the module's.

#include <string>

// The full path of the binary that holds the adapter; empty when unknown.
const std::string& AAXWrap_ModulePath();
