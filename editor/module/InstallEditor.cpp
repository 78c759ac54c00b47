// The module's product editor: installed as the effect's editor factory when the module loads,
// before the host creates any instance, so every effect has its editor object, window or not.
#include "dsp/Plug.h"
#include "editor/PlugEd.h"

namespace {
__attribute__((constructor)) void installPlugEditor() { setPlugEditorFactory(&makePlugEditor); }
}  // namespace
