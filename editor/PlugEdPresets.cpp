// The preset box's menu and file commands of the product editor: the presets folder tree behind
// the preset menu, the menu's choice, the bank and preset files and the setup page's credits.
#include "editor/PlugEd.h"

#include "dsp/Plug.h"
#include "editor/OptionMenus.h"

#include <cJSON.h>

void PlugEd::showProgramInPresetMenu() {
    auto* menu = dynamic_cast<CPresetMenu*>(presetMenu_);
    if (menu == nullptr) return;
    char name[kProgramNameSize] = {};
    plug_->getProgramName(name);
    menu->setDisplayText(name);
    menu->selectNodeEntry(presetTree_, plug_->getProgram());
    menu->setValue(-1);
}

void PlugEd::rebuildPresetMenu() {}

void PlugEd::presetMenuChoice(CControl* control) { (void)control; }

void PlugEd::fileCommand(int32_t tag, CControl* control) {
    (void)tag;
    (void)control;
}

bool PlugEd::showCredits() { return false; }

void PlugEd::scanPresetFolder(const char* path) { (void)path; }

void PlugEd::freePresetTree() {
    if (presetTree_ != nullptr) cJSON_Delete(presetTree_);
    presetTree_ = nullptr;
    loadedBank_ = nullptr;
}
