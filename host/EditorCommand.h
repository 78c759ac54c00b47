#pragma once
// quavorine editor: draws the module's editor without a display.

#include <ostream>
#include <string>
#include <vector>

namespace host {

// args after "editor" (the module already taken out). A command line that does not parse is one
// line on err and the answer 2; other failures throw HostError. 0 when the picture was written.
int editorCommand(const std::vector<std::string>& args, const std::string& modulePath,
                  std::ostream& out, std::ostream& err);
std::string editorHelp();

}  // namespace host
