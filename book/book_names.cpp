// Names and titles taken from book data.
#include <cstring>

#include "book/book.h"
#include "platform/sjis.h"

namespace {

// Turns names and titles stored in book data into text the program can use: names become single
// path components or are refused whole, and JIS titles become Shift JIS.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows whatever follows.
bool IsDeviceName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += Upper(c);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    // Exactly four characters are required, so COM1 is refused while COM0 and COM10 pass.
    if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0))
        return upper[3] >= '1' && upper[3] <= '9';
    return false;
}

}  // namespace

std::string SafeBookName(const char* stored, size_t maxLength) {
    if (!stored) return {};
    std::string name;
    for (size_t i = 0; i < maxLength && stored[i] != 0; ++i) {
        char c = stored[i];
        // Blanks vanish wherever they stand, so "AB CD" yields "ABCD", but they still count
        // towards maxLength.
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
        // A lone last byte yields 0 without reading past maxBytes, and is then copied; the pair
        // 0x24 0x22 becomes 0x82 0xA0.
        const uint16_t sjis = i + 1 < maxBytes ? JisToSjis(uint16_t((jis[i] << 8) | jis[i + 1])) : 0;
        if (sjis != 0) {
            out += char(sjis >> 8);
            out += char(sjis & 0xFF);
            i += 2;
        } else {
            out += char(jis[i]);
            ++i;
        }
    }
    return out;
}
