// The escape codes of book text and their classes, shared by the text reader
// and the page scanner.
#pragma once
#include <cstdint>

#include "platform/sjis.h"  // JisToSjis for the characters between the codes

namespace textcodes {

constexpr uint16_t kNestedText = 0x1F02;
constexpr uint16_t kNestedTextEnd = 0x1F03;
constexpr uint16_t kBeginNarrow = 0x1F04;
constexpr uint16_t kEndNarrow = 0x1F05;
constexpr uint16_t kSubscript = 0x1F06;
constexpr uint16_t kSubscriptEnd = 0x1F07;
constexpr uint16_t kIndent = 0x1F09;
constexpr uint16_t kNewline = 0x1F0A;
constexpr uint16_t kNestedText2 = 0x1F0B;
constexpr uint16_t kSuperscript = 0x1F0E;
constexpr uint16_t kKeepTogether = 0x1F10;
constexpr uint16_t kKeepTogetherEnd = 0x1F11;
constexpr uint16_t kEmphasis = 0x1F12;
constexpr uint16_t kSkipOperand = 0x1F14;
constexpr uint16_t kSkipOperandEnd = 0x1F15;
constexpr uint16_t kTab = 0x1F1A;
constexpr uint16_t kKeyword = 0x1F41;
constexpr uint16_t kKeywordEnd = 0x1F61;
constexpr uint16_t kReference = 0x1F42;
constexpr uint16_t kReferenceEnd = 0x1F62;
constexpr uint16_t kCandidate = 0x1F43;
constexpr uint16_t kCandidateEnd = 0x1F63;
constexpr uint16_t kMonoPicture = 0x1F44;
constexpr uint16_t kMonoPictureEnd = 0x1F64;
constexpr uint16_t kTrailerText = 0x1F47;
constexpr uint16_t kTrailerTextEnd = 0x1F67;
constexpr uint16_t kCdAudio = 0x1F48;
constexpr uint16_t kCdAudioEnd = 0x1F68;
constexpr uint16_t kSound = 0x1F4A;
constexpr uint16_t kSoundEnd = 0x1F6A;
constexpr uint16_t kColourPicture = 0x1F4D;
constexpr uint16_t kColourPictureEnd = 0x1F6D;
constexpr uint16_t kDecoration = 0x1FE0;
constexpr uint16_t kDecorationEnd = 0x1FE1;
constexpr uint16_t kProtection = 0x1FE2;
constexpr uint16_t kKeepTogether2 = 0x1FE4;
constexpr uint16_t kKeepTogether3 = 0x1FE6;
constexpr uint16_t kKeepTogether3End = 0x1FE7;

// A closing code of 0 means none; 1 means one operand word follows.
constexpr uint16_t kNoClosing = 0;
constexpr uint16_t kOneOperand = 1;

inline bool IsJisCharacter(uint16_t w) {
    uint8_t hi = uint8_t(w >> 8), lo = uint8_t(w);
    return hi >= 0x21 && hi <= 0x74 && lo >= 0x21 && lo <= 0x7E;
}
inline bool IsGaijiCode(uint16_t w) {
    uint8_t hi = uint8_t(w >> 8), lo = uint8_t(w);
    return hi >= 0xA1 && hi <= 0xFE && lo >= 0x21 && lo <= 0x7E;
}
inline bool IsCharacterWord(uint16_t w) { return IsJisCharacter(w) || IsGaijiCode(w); }
inline bool IsEscapeWord(uint16_t w) { return (w >> 8) == 0x1F && (w & 0xFF) != 0; }

// Value of a BCD word; nibbles above 9 are used as they are.
inline int BcdValue(uint16_t w) {
    return ((w >> 12) & 15) * 1000 + ((w >> 8) & 15) * 100 + ((w >> 4) & 15) * 10 + (w & 15);
}
// (block, offset) of a three-word position operand.
inline uint32_t OperandBlock(uint16_t w1, uint16_t w2) {
    return uint32_t(BcdValue(w1)) * 10000u + uint32_t(BcdValue(w2));
}

}  // namespace textcodes
