// A loadable library that reports the folder of the binary it runs in.
#include <cstring>
#include <string>

#include "platform/win/ModuleFolder.h"

extern "C" const char* probeModuleFolder() {
    static std::string folder;
    folder = win::moduleFolder();
    return folder.c_str();
}
