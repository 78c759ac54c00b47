// The parts of the product editor that know its control classes: building the layout's element
// kinds from them, the modulation rings and the per-control preferences.
#include "editor/PlugEd.h"

#include "editor/toolkit/nControl.h"

CView* PlugEd::createControlKind(const char* name, const CRect& rect, CControlListener* listener,
                                 int32_t tag, CFrame* frame, const CPoint& offset,
                                 const CPoint& handleOffset, const char* const* attributes) {
    (void)name;
    (void)rect;
    (void)listener;
    (void)tag;
    (void)frame;
    (void)offset;
    (void)handleOffset;
    (void)attributes;
    return nullptr;
}

void PlugEd::setModulationDisplay(CControl* control, float value) {
    (void)control;
    (void)value;
}

void PlugEd::applyControlPreferences(CControl* control, bool hideMouse, bool stickyHover,
                                     bool cents) {
    (void)stickyHover;
    (void)cents;
    if (auto* mouse = dynamic_cast<nControlMouse*>(control)) mouse->setHideMouse(hideMouse);
}
