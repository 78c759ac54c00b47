#pragma once
// The clipboard on X11: the CLIPBOARD selection. What we set is offered to other clients (as
// UTF8_STRING and STRING) until another client takes the selection; reading asks the owner and
// waits a bounded time. Texts are capped at 4096 bytes.

#include "platform/win/Clipboard.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace x11 {

class Connection;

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

}  // namespace x11
