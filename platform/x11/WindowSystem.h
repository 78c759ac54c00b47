#pragma once
// The desktop for the module's editor on X11: frames open child windows of the host's window,
// and the toolkit's modal parts and system state come from X: pop-up menus, the typing field,
// file dialogs, the clipboard (the CLIPBOARD selection), the key and button state (mirrored
// from our windows' events) and the pointer.
//
// Installing it costs nothing until a frame is made with a system window: the connection opens
// then, and with no server (no $DISPLAY) the frame stays offscreen and every modal part keeps the
// provider that was installed before (none: a pop-up chooses nothing).

namespace x11 {

// [ui-thread] Installs the window system and, once a connection opens, the X providers; the
// uninstall restores what was there before and closes the connection.
void installWindowSystem();
void uninstallWindowSystem();

}  // namespace x11
