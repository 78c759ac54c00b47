#include "platform/vstgui/WindowSystem.h"

namespace {

IWindowSystem* windowSystem = nullptr;

}  // namespace

void setWindowSystem(IWindowSystem* system) { windowSystem = system; }
IWindowSystem* getWindowSystem() { return windowSystem; }
