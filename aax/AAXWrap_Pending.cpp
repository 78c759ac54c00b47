// What the description refers to before the effect-parameters object, the GUI object and the
// render callback exist: the create procedures make nothing and the render does nothing.
#include "aax/AAXWrap_GUI.h"
#include "aax/AAXWrap_Parameters.h"
#include "aax/AAXWrap_RenderAudio.h"

AAX_IUnknown* AAXWrap_Parameters::Create() { return nullptr; }
AAX_IUnknown* AAXWrap_GUI::Create() { return nullptr; }
void AAXWrap_RenderAudio(RenderContext* const[], const void*) {}
