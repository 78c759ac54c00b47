#pragma once
// The host's view of an instance's editor in a window on the desktop: a top-level window of
// ours, offered to the module's GUI object as a native-window view container, in which the
// module opens its editor as a child window. The module owns its window, its events and its
// modal parts; the host only pumps: it polls its own connection and the module's event
// descriptors, runs the module's loop and gives the GUI object its idle calls. While the window
// is open the instance processes blocks of silence in real time on an audio thread of the
// window's own (host/SilentAudio.h), as a host's does. UI thread only.

#include <signal.h>

#include <cstdint>
#include <iterator>
#include <memory>

#include "host/Host.h"
#include "host/SilentAudio.h"

namespace x11 {
class TopLevelWindow;
}

namespace host {

// For its life, SIGTERM and SIGINT ask to close the editor window as the user's close does:
// EditorWindow::run returns, and a pop-up menu, typing field or file dialog open in the module's
// editor ends first as its cancel does (the module is handed the flag the handler raises). A
// command holds one from before its window opens until what closing does (saving the state) is
// done, so a signal at any point of that ends it the same way. A signal that was ignored on
// entry (a background job of a shell without job control) stays ignored; the old handlers come
// back afterwards. The handler does not restart system calls: the loop's poll returns.
class CloseOnSignals {
public:
    explicit CloseOnSignals(Module& module);
    ~CloseOnSignals();
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT};
    Module& module_;
    struct sigaction previous_[std::size(kSignals)]{};
    bool installed_[std::size(kSignals)] = {};
};

class EditorWindow {
public:
    // Opens the window and the editor in it; throws HostError without a display (or when the
    // module has no editor view).
    EditorWindow(Module& module, Instance& instance);
    // Stops the audio thread, closes the editor, then the window.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Pumps until the user closes the window, SIGTERM or SIGINT arrives while a CloseOnSignals
    // lives (a close too: the caller goes on as after one) or, with seconds > 0, that long at
    // most. The time limit ends a modal part open then as a signal does (while a
    // CloseOnSignals lives, which hands the module the flag).
    void run(double seconds);
    // Pumps for about this long (tests and scripts step the window by hand).
    void pumpFor(int32_t milliseconds);
    bool closed() const;

    // The top-level window's id, and the editor's size as the module reports it.
    unsigned long windowId() const;
    int32_t width() const;
    int32_t height() const;

private:
    class Container;
    bool turn(int64_t waitMs);

    Module& module_;
    Instance& instance_;
    std::unique_ptr<x11::TopLevelWindow> window_;
    AAX_Ref<AAX_IEffectGUI> gui_;
    AAX_Ref<Container> container_;
    std::unique_ptr<SilentAudio> audio_;
    int64_t nextIdle_ = 0;
};

}  // namespace host
