// Lookup from other programs, the parts that need no window system: the
// stored hotkey and the rules of its dialog, the word a capture takes from
// the clipboard, the frame a lookup goes to and the right-button setting.
// The Win32 side (receiver window, capture, dialog) is in lookup/win/.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- The hotkey ------------------------------------------------------------------

// Modifier flags as the hotkey control reports them.
constexpr uint32_t kHotkeyShift = 0x01;
constexpr uint32_t kHotkeyCtrl = 0x02;
constexpr uint32_t kHotkeyAlt = 0x04;
constexpr uint32_t kHotkeyExtended = 0x08;  // not a modifier: dropped when registering

// Modifier flags of the system's hotkey registration.
constexpr uint32_t kSystemAlt = 0x01;
constexpr uint32_t kSystemCtrl = 0x02;
constexpr uint32_t kSystemShift = 0x04;

struct HotkeyPair {
    uint32_t key = 0;        // virtual-key code
    uint32_t modifiers = 0;  // kHotkey* flags
    bool Empty() const { return key == 0 && modifiers == 0; }
    bool operator==(const HotkeyPair&) const = default;
};

// The setting holds the key and then the modifiers, each a 32-bit big-endian
// number: exactly 8 bytes, any other length counts as no stored hotkey.
constexpr size_t kStoredHotkeyBytes = 8;

std::array<uint8_t, kStoredHotkeyBytes> EncodeHotkey(const HotkeyPair& pair);
// False unless length is exactly 8.
bool DecodeHotkey(const uint8_t* bytes, size_t length, HotkeyPair* pair);
// False when the setting is absent or not 8 bytes long.
bool ReadStoredHotkey(HotkeyPair* pair);
void WriteStoredHotkey(const HotkeyPair& pair);

// The system's modifier flags for the control's flags.
uint32_t SystemModifiers(uint32_t hotkeyModifiers);

// A key the dialog clears at once: a letter, a digit or a keypad digit
// without Shift, Ctrl or Alt (it would swallow ordinary typing).
bool IsRefusedHotkey(uint32_t key, uint32_t modifiers);

// ---- The captured word --------------------------------------------------------------

// Size of the buffer a capture reads the clipboard into (127 bytes and a zero).
constexpr size_t kClipboardWordBuffer = 128;

// The word in clipboard text: the text ends at its first zero byte or after
// `available` bytes, whichever comes first (another program's text need not
// be terminated). At most size - 1 bytes are taken, a lead byte left without
// its second byte is dropped, and line breaks are removed so that the lines
// join. False when no character is left.
bool ClipboardWord(const char* text, size_t available, size_t size, std::string* word);

// ---- The frame a lookup goes to --------------------------------------------------------

// Index of the frame activated last, given each frame's activation order in
// window enumeration order: the largest order, the first on equal ones; -1
// when there is no frame.
int LatestActivated(const std::vector<uint32_t>& activations);

// ---- Right-button lookup --------------------------------------------------------------

// The setting is 1 on, 0 off, and reads as on when non-zero.
bool RButtonLookupOn();
// Writes the opposite of the current state as exactly 1 or 0; returns the new state.
bool ToggleRButtonSetting();
// Windows 95 and 98 switch the lookup off and on again once the program runs
// when the setting is exactly 1.
bool RearmRButtonAtStart(int osKind);
