#pragma once
// Pop-up menus on X11: override-redirect windows that hold the pointer and keyboard until a
// choice, Escape or a click elsewhere; submenus open beside their entries.

#include "platform/vstgui/Providers.h"

namespace x11 {

class PopupMenuProvider : public IPopupMenuProvider {
public:
    bool popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
               int32_t& chosenIndex) override;
};

}  // namespace x11
