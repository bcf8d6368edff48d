/*
 * Holds the rules of looking up words from other programs: converting and judging hotkeys,
 * trimming clipboard text to a word, choosing a frame and switching the right-button setting. It
 * keeps no state of its own; the stored hotkey and the right-button state are read from the
 * settings on each call.
 */
#include "lookup/lookup.h"

#include <cstring>

#include "platform/sjis.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

void PutBigEndian(uint32_t value, uint8_t* out) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

uint32_t GetBigEndian(const uint8_t* in) {
    // Each byte is widened first, because shifting a promoted int by 24 could run into its sign
    // bit.
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

constexpr uint32_t kKeyA = 'A', kKeyZ = 'Z', kKey0 = '0', kKey9 = '9';
constexpr uint32_t kKeyNumpad0 = 0x60, kKeyNumpad9 = 0x69;
constexpr uint32_t kModifierFlags = kHotkeyShift | kHotkeyCtrl | kHotkeyAlt;

}  // namespace

// Key 0x41 with Ctrl and Alt (0x06) becomes 00 00 00 41 00 00 00 06, whatever the machine's byte
// order.
std::array<uint8_t, kStoredHotkeyBytes> EncodeHotkey(const HotkeyPair& pair) {
    std::array<uint8_t, kStoredHotkeyBytes> bytes{};
    PutBigEndian(pair.key, bytes.data());
    PutBigEndian(pair.modifiers, bytes.data() + 4);
    return bytes;
}

// On failure the pair is left untouched.
bool DecodeHotkey(const uint8_t* bytes, size_t length, HotkeyPair* pair) {
    if (!bytes || !pair || length != kStoredHotkeyBytes) return false;
    pair->key = GetBigEndian(bytes);
    pair->modifiers = GetBigEndian(bytes + 4);
    return true;
}

bool ReadStoredHotkey(HotkeyPair* pair) {
    // One byte more than needed, so that a longer value is not cut to 8.
    uint8_t bytes[kStoredHotkeyBytes + 1];
    const size_t length = RegReadBinary(kSettingHotkey, bytes, sizeof bytes);
    return DecodeHotkey(bytes, length, pair);
}

void WriteStoredHotkey(const HotkeyPair& pair) {
    const auto bytes = EncodeHotkey(pair);
    RegWriteBinary(kSettingHotkey, bytes.data(), bytes.size());
}

// Shift and Alt have swapped values in the two sets, so the flags cannot be passed through: Shift,
// Ctrl and extended (0x0B) become 0x06.
uint32_t SystemModifiers(uint32_t hotkeyModifiers) {
    uint32_t system = 0;
    if (hotkeyModifiers & kHotkeyAlt) system |= kSystemAlt;
    if (hotkeyModifiers & kHotkeyCtrl) system |= kSystemCtrl;
    if (hotkeyModifiers & kHotkeyShift) system |= kSystemShift;
    return system;
}

bool IsRefusedHotkey(uint32_t key, uint32_t modifiers) {
    // The extended flag does not count as a modifier, so a letter with 0x08 alone is still
    // refused.
    if (modifiers & kModifierFlags) return false;
    return (key >= kKeyA && key <= kKeyZ) || (key >= kKey0 && key <= kKey9) ||
           (key >= kKeyNumpad0 && key <= kKeyNumpad9);
}

bool ClipboardWord(const char* text, size_t available, size_t size, std::string* word) {
    if (!text || !word || size == 0) return false;
    // A lead byte whose second byte is cut off, or missing, goes too.
    const std::string_view whole(text, ::strnlen(text, available));
    const size_t end = SjisCutLength(whole, size - 1, LoneLeadByte::kDropped);
    word->clear();
    // Line breaks are removed after the cut and so use up room: "ab\r\ncd" with size 5 keeps four
    // bytes and yields "ab". Testing single bytes works because a Shift-JIS second byte is never
    // CR or LF.
    for (size_t i = 0; i < end; ++i) {
        if (text[i] != '\r' && text[i] != '\n') word->push_back(text[i]);
    }
    // A selection of nothing but line breaks is no word either.
    return !word->empty();
}

int LatestActivated(const std::vector<uint32_t>& activations) {
    int best = -1;
    for (size_t i = 0; i < activations.size(); ++i) {
        // The strict comparison keeps the earlier frame on a tie: 3, 7, 7 gives index 1.
        if (best < 0 || activations[i] > activations[size_t(best)]) best = int(i);
    }
    return best;
}

bool RButtonLookupOn() { return RegReadDword(kSettingRbuttonSearch) != 0; }

bool ToggleRButtonSetting() {
    // Any non-zero value counts as on, so a stored 5 toggles to 0.
    const bool on = !RButtonLookupOn();
    RegWriteDword(kSettingRbuttonSearch, on ? 1u : 0u);
    return on;
}

// Stricter than RButtonLookupOn: a stored 2 reads as on there but does not rearm here.
bool RearmRButtonAtStart(int osKind) { return RegReadDword(kSettingRbuttonSearch) == 1 && (osKind == 1 || osKind == 2); }
