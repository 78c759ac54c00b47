// The GUI object opens the effect's editor in the host's view; until it exists the create
// procedure makes nothing and the host runs the instance without an editor view.
#include "aax/AAXWrap_GUI.h"

AAX_IUnknown* AAXWrap_GUI::Create() { return nullptr; }
