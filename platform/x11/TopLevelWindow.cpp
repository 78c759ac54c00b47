#include "platform/x11/TopLevelWindow.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace x11 {

std::unique_ptr<TopLevelWindow> TopLevelWindow::open(const std::string& title, int width,
                                                     int height) {
    Connection* connection = Connection::get();
    if (connection == nullptr) return nullptr;
    Display* d = connection->display();
    ErrorTrap trap(d);
    const Window window = XCreateSimpleWindow(
            d, connection->root(), 0, 0, static_cast<unsigned>(std::max(1, width)),
            static_cast<unsigned>(std::max(1, height)), 0, BlackPixel(d, connection->screen()),
            BlackPixel(d, connection->screen()));
    if (trap.failed() || window == 0) return nullptr;
    std::unique_ptr<TopLevelWindow> w(new TopLevelWindow(*connection, window));
    XStoreName(d, window, title.c_str());
    XClassHint hint{const_cast<char*>("quavorine"), const_cast<char*>("Quavorine")};
    XSetClassHint(d, window, &hint);
    XSetWMProtocols(d, window, &w->deleteWindow_, 1);
    w->fixSize(width, height);
    XSelectInput(d, window, StructureNotifyMask);
    XMapWindow(d, window);
    return w;
}

TopLevelWindow::TopLevelWindow(Connection& connection, Window window)
    : connection_(&connection), window_(window),
      deleteWindow_(connection.atom("WM_DELETE_WINDOW")) {
    connection.addWindow(window_, this);
}

TopLevelWindow::~TopLevelWindow() {
    if (connection_ == nullptr) return;
    connection_->removeWindow(window_);
    ErrorTrap trap(connection_->display());
    if (!closed_) XDestroyWindow(connection_->display(), window_);
}

void TopLevelWindow::fixSize(int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = std::max(1, width);
    hints->min_height = hints->max_height = std::max(1, height);
    XSetWMNormalHints(connection_->display(), window_, hints);
    XFree(hints);
}

void TopLevelWindow::resize(int width, int height) {
    if (connection_ == nullptr || closed_) return;
    ErrorTrap trap(connection_->display());
    fixSize(width, height);
    XResizeWindow(connection_->display(), window_, static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
}

int TopLevelWindow::descriptor() const {
    return connection_ != nullptr && !connection_->lost() ? ConnectionNumber(connection_->display())
                                                          : -1;
}

void TopLevelWindow::drain() {
    if (connection_ != nullptr) connection_->drain();
}

void TopLevelWindow::handleEvent(const XEvent& event) {
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
        closed_ = true;
    else if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
        closed_ = true;
}

void TopLevelWindow::serverLost() {
    connection_ = nullptr;
    closed_ = true;
}

}  // namespace x11
