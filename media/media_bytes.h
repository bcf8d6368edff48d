// Bounds-checked little- and big-endian readers over byte spans, shared by the
// picture, sound and stream readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

using ByteSpan = std::span<const uint8_t>;

inline uint16_t LoadLe16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint16_t LoadBe16(const uint8_t* b) { return uint16_t((b[0] << 8) | b[1]); }

// True when [offset, offset + n) lies inside a buffer of `size` bytes.
inline bool RangeInside(uint64_t offset, uint64_t n, uint64_t size) {
    return offset <= size && n <= size - offset;
}

inline bool TagIs(ByteSpan bytes, size_t offset, const char tag[4]) {
    return RangeInside(offset, 4, bytes.size()) && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

// Digits of a decoded four-digit value.
inline int DigitThousands(int v) { return (v / 1000) % 10; }
inline int DigitHundreds(int v) { return (v / 100) % 10; }
inline int DigitTens(int v) { return (v / 10) % 10; }
inline int DigitUnits(int v) { return v % 10; }

// A 16-bit word as a four-digit binary-coded decimal; nibbles above 9 count as they are.
inline int BcdWord(uint16_t w) {
    return (w >> 12) * 1000 + ((w >> 8) & 15) * 100 + ((w >> 4) & 15) * 10 + (w & 15);
}
