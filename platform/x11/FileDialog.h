#pragma once
// File dialogs on X11: zenity or kdialog when installed, else a typed-path field of our own;
// QUAVORINE_FILE_DIALOG = "zenity", "kdialog" or "builtin" forces one. The editor stays drawn
// and takes no input while an external dialog runs.

#include "platform/vstgui/Providers.h"

#include <optional>
#include <string>
#include <vector>

namespace x11 {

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

}  // namespace x11
