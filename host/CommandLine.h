#pragma once
// The quavorine command: render an audio file through the effect, or show what the module
// offers. Every failure is one line on err ("quavorine: ...") and a non-zero answer: 2 for a
// command line that does not parse, 1 for anything else.

#include <ostream>
#include <string>
#include <vector>

namespace host {

// args without the program name. defaultModule is used when neither --module nor the
// environment variable QUAVORINE_MODULE names one.
int runCommandLine(const std::vector<std::string>& args, const std::string& defaultModule,
                   std::ostream& out, std::ostream& err);

// The usage texts, as --help prints them.
std::string generalHelp();
std::string renderHelp();
std::string infoHelp();
std::string phraseHelp();

}  // namespace host
