#pragma once
// A picture of the whole editor window composed from the layout and the skin images alone, the
// way the controls will draw them at rest: for looking at the art before (and apart from) the
// editor itself. Texts stand in for values; graphs are left empty.

#include <map>
#include <string>

#include "tools/skins/Image.h"

namespace skins {

// state: the value of each page-switching tag (absent tags count as 0). Empty with error set
// when a skin image cannot be painted.
Image previewWindow(const std::map<std::string, int>& state, std::string& error);

}  // namespace skins
