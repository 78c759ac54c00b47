#pragma once
// A host's own top-level window on X11, for a module's editor to open its child window in: the
// native-window container of the host's view. It has the editor's fixed size, a title, and
// tells when the user closed it.

#include "platform/x11/Connection.h"

#include <memory>
#include <string>

namespace x11 {

class TopLevelWindow final : public EventTarget {
public:
    // [ui-thread] A shown window, not resizable by the user; null without a server.
    static std::unique_ptr<TopLevelWindow> open(const std::string& title, int width, int height);
    ~TopLevelWindow() override;

    Window id() const { return window_; }
    // [ui-thread] The editor's new size.
    void resize(int width, int height);
    // The window manager's close button was pressed, the window was destroyed or the server is
    // gone.
    bool closed() const { return closed_; }
    // Our connection's descriptor, to poll with the module's.
    int descriptor() const;
    // [ui-thread] Handles every queued event of our connection.
    void drain();

    void handleEvent(const XEvent& event) override;
    void serverLost() override;

private:
    TopLevelWindow(Connection& connection, Window window);
    void fixSize(int width, int height);

    Connection* connection_;
    Window window_;
    Atom deleteWindow_;
    bool closed_ = false;
};

}  // namespace x11
