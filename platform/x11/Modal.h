#pragma once
// The toolkit's modal parts on X11: pop-up menus (override-redirect windows that hold the
// pointer and keyboard until a choice, Escape or a click elsewhere), the typing field (a child
// window over the value being typed), file dialogs (zenity or kdialog when installed, else a
// typed-path field of our own; QUAVORINE_FILE_DIALOG = "zenity", "kdialog" or "builtin" forces
// one) and the clipboard (the CLIPBOARD selection). Each runs a modal loop that keeps the
// thread's timers and our other windows' drawing going, as a system modal loop does.

#include "platform/vstgui/Providers.h"
#include "platform/win/Clipboard.h"

#include <memory>
#include <string>
#include <vector>

namespace x11 {

class Connection;
class FrameWindow;
}  // namespace x11

class CView;

namespace x11 {

class PopupMenuProvider : public IPopupMenuProvider {
public:
    bool popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
               int32_t& chosenIndex) override;
};

class TextEditProvider : public ITextEditProvider {
public:
    bool editText(CTextEdit& field, const CRect& rect, std::string& text) override;
};

class FileSelectorProvider : public IFileSelectorProvider {
public:
    std::optional<std::string> selectFile(const CFileSelectorRequest& request) override;
};

// Which file dialog a request gets: "zenity" or "kdialog" when QUAVORINE_FILE_DIALOG names it
// or, unset, when it is installed (in that order); else "builtin".
std::string fileDialogKind();
// The command line of an external dialog for a request (argv, no shell).
std::vector<std::string> fileDialogCommand(const std::string& kind,
                                           const CFileSelectorRequest& request);

// The CLIPBOARD selection: what we set is offered to other clients (as UTF8_STRING and STRING)
// until another client takes the selection; reading asks the owner and waits a bounded time.
// Texts are capped at 4096 bytes.
class SelectionClipboard : public win::ClipboardSource {
public:
    static constexpr size_t kMaxBytes = 4096;
    static constexpr int kWaitMs = 1000;

    explicit SelectionClipboard(Connection& connection);
    ~SelectionClipboard() override;
    bool open() override;
    void close() override {}
    std::optional<std::string> text() override;
    bool setText(const std::optional<std::string>& text) override;

private:
    class Owner;
    Connection& connection_;
    std::unique_ptr<Owner> owner_;
};

// The frame window of the frame a view belongs to, or null (offscreen).
FrameWindow* frameWindowOf(CView& view);

}  // namespace x11
