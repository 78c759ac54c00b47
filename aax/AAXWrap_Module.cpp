#include "aax/AAXWrap_Module.h"

#include "platform/win/ModuleFolder.h"

const std::string& AAXWrap_ModulePath() {
    static const std::string path = win::moduleFileName();
    return path;
}
