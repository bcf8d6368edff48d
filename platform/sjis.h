// Shift JIS and JIS X 0208 helpers: byte classes, the code mapping between
// the two, the full-width and half-width forms of ASCII and katakana, and
// cutting text at a character boundary. The byte tests and the code mapping
// are inline, so that wordflex.dll can use them without linking this library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Bytes and codes -----------------------------------------------------------

constexpr bool IsSjisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsSjisTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool IsJisByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

// JIS X 0208 code to Shift JIS (first byte high); 0 when either byte is not
// in 0x21..0x7E.
constexpr uint16_t JisToSjis(uint16_t jis) {
    const uint8_t j1 = uint8_t(jis >> 8), j2 = uint8_t(jis);
    if (!IsJisByte(j1) || !IsJisByte(j2)) return 0;
    const unsigned s1 = ((j1 + 1u) >> 1) + (j1 <= 0x5E ? 0x70u : 0xB0u);
    const unsigned s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20u : 0x1Fu) : j2 + 0x7Eu;
    return uint16_t((s1 << 8) | s2);
}

// Shift JIS code (first byte high) to JIS X 0208; 0 when it does not convert.
constexpr uint16_t SjisToJis(uint16_t sjis) {
    uint8_t s1 = uint8_t(sjis >> 8);
    const uint8_t s2 = uint8_t(sjis);
    if (!IsSjisLeadByte(s1) || !IsSjisTrailByte(s2)) return 0;
    if (s1 >= 0xE0) s1 = uint8_t(s1 - 0x40);
    unsigned j1 = (unsigned(s1) - 0x81) * 2 + 0x21;
    unsigned j2;
    if (s2 >= 0x9F) {
        j1 += 1;
        j2 = s2 - 0x7Eu;
    } else {
        j2 = s2 >= 0x80 ? s2 - 0x20u : s2 - 0x1Fu;
    }
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
    return uint16_t((j1 << 8) | j2);
}

// ---- Full-width and half-width forms --------------------------------------------

constexpr uint8_t kSjisHalfVoicedMark = 0xDE;      // ﾞ
constexpr uint8_t kSjisHalfSemiVoicedMark = 0xDF;  // ﾟ

// Full-width Shift JIS code of a single byte (ASCII 0x20..0x7E, half-width
// katakana 0xA1..0xDF); any other byte is returned unchanged.
uint16_t WideFormOfByte(uint8_t byte);
// Full-width code of a half-width katakana followed by ﾞ or ﾟ (ｳﾞ gives ヴ);
// 0 when the two do not make one character.
uint16_t WideFormOfMarkedKana(uint8_t kana, uint8_t mark);
// Half-width byte of a full-width code, the inverse of the two above, with
// the mark it needs in *mark (0 none, 1 ﾞ, 2 ﾟ); 0 when the code has no
// half-width form.
uint8_t HalfFormOfCode(uint16_t sjis, int* mark);
// The ASCII character a full-width code stands for where books write ASCII
// in full-width forms (narrow runs); 0 when none. Unlike HalfFormOfCode, ～
// reads as '~' and ￣ as nothing, and ＼ and ｀ read as '\' and '`' as well.
uint8_t AsciiOfWideCode(uint16_t sjis);

// ---- Cutting text ------------------------------------------------------------------

// What a cut makes of a lead byte that ends the text without its trail byte.
enum class LoneLeadByte {
    kKeptAlone,      // a character of one byte
    kNeedsTwoBytes,  // kept only where a whole character would still fit
    kDropped,        // never kept
};

// Bytes of the longest start of `text` of at most maxBytes that does not end
// inside a two-byte character. A NUL where a character starts ends the text;
// a lead byte takes the byte after it, whatever that is.
size_t SjisCutLength(std::string_view text, size_t maxBytes, LoneLeadByte loneLead);

// That start as a string.
std::string CutAtCharacter(std::string_view text, size_t maxBytes,
                           LoneLeadByte loneLead = LoneLeadByte::kKeptAlone);
