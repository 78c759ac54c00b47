#pragma once
// The clipboard as process-wide text, with the Windows call pattern: open, check or read the
// text format, empty and set, close. Texts are bytes up to a terminating zero. The default
// clipboard is headless: it keeps the text in the process and records the calls; a host with a
// window may install a source that joins the system selection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Clipboard formats (the Windows numbers).
constexpr unsigned CF_TEXT = 1;
constexpr unsigned CF_OEMTEXT = 7;

// Opens the clipboard for this process (owner window may be null); false when it is open
// already or cannot be opened.
bool OpenClipboard(void* ownerWindow);
bool CloseClipboard();
// Empties it; the clipboard must be open.
bool EmptyClipboard();
// Whether text of that format is there (CF_TEXT and CF_OEMTEXT both mean the text).
bool IsClipboardFormatAvailable(unsigned format);
// Puts text on the open clipboard (the bytes before the first zero); false when it is not open.
bool SetClipboardText(std::string_view text);
// The text of the open clipboard; nothing when it is not open or holds no text.
std::optional<std::string> GetClipboardText();

class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual std::optional<std::string> text() = 0;
    virtual bool setText(const std::optional<std::string>& text) = 0;  // nothing: empty
};

class HeadlessClipboard : public ClipboardSource {
public:
    enum class Call { kOpen, kClose, kEmpty, kSet, kGet, kQuery };

    bool open() override;
    void close() override {}
    std::optional<std::string> text() override { return text_; }
    bool setText(const std::optional<std::string>& text) override;

    // Another application's use: put text there directly, or make opening fail.
    void put(std::optional<std::string> text) { text_ = std::move(text); }
    void setOpenFails(bool fails) { openFails_ = fails; }
    const std::vector<Call>& calls() const { return calls_; }
    void record(Call call) { calls_.push_back(call); }
    void reset();

private:
    std::optional<std::string> text_;
    bool openFails_ = false;
    std::vector<Call> calls_;
};

// The process-wide clipboard (a HeadlessClipboard unless replaced); nullptr restores it.
ClipboardSource& clipboard();
HeadlessClipboard& headlessClipboard();
void setClipboardSource(ClipboardSource* source);

}  // namespace win
