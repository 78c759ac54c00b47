#pragma once
// Asynchronous key and mouse-button state and the swapped-buttons setting, as the editor reads
// them. The state comes from a replaceable source; the headless one (the default) holds what
// tests and a headless host set and records every query.

#include <cstdint>
#include <vector>

namespace win {

// Virtual-key codes (the Windows numbers).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;

// GetSystemMetrics index of the swapped-buttons setting.
constexpr int SM_SWAPBUTTON = 23;

// The state of one key or button: the high bit (a negative value) while it is down; the low
// bit when it went down since the previous query of that key. Physical buttons: with swapped
// buttons the left physical button is the logical right one, so a reader must consult
// SM_SWAPBUTTON, as on Windows.
std::int16_t GetAsyncKeyState(int virtualKey);
// SM_SWAPBUTTON: non-zero when the buttons are swapped; other indexes answer 0.
int GetSystemMetrics(int index);

class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    virtual std::int16_t asyncKeyState(int virtualKey) = 0;
    virtual bool buttonsSwapped() = 0;
};

// Keys held by hand; every query is recorded.
class HeadlessKeyState : public KeyStateSource {
public:
    std::int16_t asyncKeyState(int virtualKey) override;
    bool buttonsSwapped() override;

    // Presses or releases a key (0..255); a press is also reported once by the low bit.
    void setKeyDown(int virtualKey, bool down);
    void setButtonsSwapped(bool swapped) { swapped_ = swapped; }
    void releaseAll();
    // The keys asked for, in order, and the number of swap queries.
    const std::vector<int>& queries() const { return queries_; }
    int swapQueries() const { return swapQueries_; }
    void clearRecord();

private:
    bool down_[256] = {};
    bool pressedSinceQuery_[256] = {};
    bool swapped_ = false;
    std::vector<int> queries_;
    int swapQueries_ = 0;
};

// The process-wide source (a HeadlessKeyState unless replaced); nullptr restores it.
KeyStateSource& keyState();
HeadlessKeyState& headlessKeyState();
void setKeyStateSource(KeyStateSource* source);

}  // namespace win
