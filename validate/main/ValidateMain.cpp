// quavorine-validate [MODULE] [--strictness 1..10] [--seed N]: the module validator on its own,
// the same as `quavorine validate`.
#include <iostream>
#include <string>
#include <vector>

#include "validate/Validator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return validate::validateCommand(args, std::cout, std::cerr);
}
