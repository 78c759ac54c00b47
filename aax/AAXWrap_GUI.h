#pragma once
// The GUI object of one instance: opens the effect's editor in the host's view.

#include "platform/aax/AAXGUI.h"

class AAXWrap_GUI {
public:
    // Create procedure 1: a new object, or null when it cannot be made.
    static AAX_IUnknown* Create();
};
