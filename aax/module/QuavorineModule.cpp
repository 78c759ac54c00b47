// The load hook of the module: records the module's own path as soon as the module is loaded,
// before the host calls any entry point.
#include "aax/AAXWrap_Module.h"

namespace {
__attribute__((constructor)) void recordModulePath() { (void)AAXWrap_ModulePath(); }
}  // namespace
