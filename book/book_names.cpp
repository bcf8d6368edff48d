// Names and titles taken from book data.
#include <cstring>

#include "book/book.h"

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows whatever follows.
bool IsDeviceName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += Upper(c);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0))
        return upper[3] >= '1' && upper[3] <= '9';
    return false;
}

bool IsJisByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

}  // namespace

std::string SafeBookName(const char* stored, size_t maxLength) {
    if (!stored) return {};
    std::string name;
    for (size_t i = 0; i < maxLength && stored[i] != 0; ++i) {
        char c = stored[i];
        if (c == ' ') continue;
        if (!IsNameChar(c)) return {};
        name += c;
    }
    if (name.empty() || name.size() > 8 || IsDeviceName(name)) return {};
    return name;
}

std::string JisToSjisText(const uint8_t* jis, size_t maxBytes) {
    std::string out;
    if (!jis) return out;
    size_t i = 0;
    while (i < maxBytes && jis[i] != 0) {
        uint8_t j1 = jis[i];
        if (i + 1 < maxBytes && IsJisByte(j1) && IsJisByte(jis[i + 1])) {
            uint8_t j2 = jis[i + 1];
            uint8_t s1 = uint8_t(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
            uint8_t s2 = uint8_t((j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E);
            out += char(s1);
            out += char(s2);
            i += 2;
        } else {
            out += char(j1);
            ++i;
        }
    }
    return out;
}
