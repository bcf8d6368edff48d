// Full-width and half-width tables and the character-boundary cut.
#include "platform/sjis.h"

namespace {

constexpr uint16_t kWideVu = 0x8394;  // ヴ
constexpr uint8_t kHalfU = 0xB3;      // ｳ

// Full-width Shift JIS codes of ASCII 0x20..0x7E.
constexpr uint16_t kAsciiWide[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // sp ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0..7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A..G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H..O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P..W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a..g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h..o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p..w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } ~
};

// Full-width forms of half-width katakana 0xA1..0xDF.
constexpr uint16_t kKanaWide[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // ｡ ｢ ｣ ､ ･ ｦ ｧ ｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ﾉ ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ﾙ ﾚ ﾛ ﾜ ﾝ ﾞ ﾟ
};

// The voiced forms follow the plain one: ガ = カ + 1, パ = ハ + 2.
bool TakesVoicedMark(uint8_t b) { return (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE); }
bool TakesSemiVoicedMark(uint8_t b) { return b >= 0xCA && b <= 0xCE; }

// Half-width forms of the full-width codes 0x8140..0x8396, built once: the
// byte and its mark (1 voiced, 2 semi-voiced) for every code that has one.
constexpr uint16_t kHalfFirst = 0x8140, kHalfLast = 0x8396;
struct HalfForms {
    uint8_t byte[kHalfLast - kHalfFirst + 1] = {};
    uint8_t mark[kHalfLast - kHalfFirst + 1] = {};
    HalfForms() {
        auto put = [&](uint16_t code, uint8_t half, uint8_t m) {
            if (code < kHalfFirst || code > kHalfLast || byte[code - kHalfFirst] != 0) return;
            byte[code - kHalfFirst] = half;
            mark[code - kHalfFirst] = m;
        };
        for (int i = 0; i < 95; ++i) put(kAsciiWide[i], uint8_t(0x20 + i), 0);
        for (int i = 0; i < 63; ++i) put(kKanaWide[i], uint8_t(0xA1 + i), 0);
        put(kWideVu, kHalfU, 1);
        for (int i = 0; i < 63; ++i) {
            const uint8_t half = uint8_t(0xA1 + i);
            if (TakesVoicedMark(half)) put(uint16_t(kKanaWide[i] + 1), half, 1);
            if (TakesSemiVoicedMark(half)) put(uint16_t(kKanaWide[i] + 2), half, 2);
        }
    }
};
const HalfForms& TheHalfForms() {
    static const HalfForms forms;
    return forms;
}

}  // namespace

uint16_t WideFormOfByte(uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x7E) return kAsciiWide[byte - 0x20];
    if (byte >= 0xA1 && byte <= 0xDF) return kKanaWide[byte - 0xA1];
    return byte;
}

uint16_t WideFormOfMarkedKana(uint8_t kana, uint8_t mark) {
    if (mark == kSjisHalfVoicedMark && kana == kHalfU) return kWideVu;
    if (mark == kSjisHalfVoicedMark && TakesVoicedMark(kana)) return uint16_t(WideFormOfByte(kana) + 1);
    if (mark == kSjisHalfSemiVoicedMark && TakesSemiVoicedMark(kana)) return uint16_t(WideFormOfByte(kana) + 2);
    return 0;
}

uint8_t HalfFormOfCode(uint16_t sjis, int* mark) {
    *mark = 0;
    if (sjis < kHalfFirst || sjis > kHalfLast) return 0;
    const HalfForms& forms = TheHalfForms();
    *mark = forms.mark[sjis - kHalfFirst];
    return forms.byte[sjis - kHalfFirst];
}

uint8_t AsciiOfWideCode(uint16_t sjis) {
    switch (sjis) {
        case 0x8150: return 0;     // ￣ is an overline in text, not a tilde
        case 0x8160: return '~';   // ～
        case 0x815F: return '\\';  // ＼ beside ￥
        case 0x814D: return '`';   // ｀ beside ‘
        default: break;
    }
    int mark = 0;
    const uint8_t half = HalfFormOfCode(sjis, &mark);
    return half >= 0x20 && half <= 0x7E ? half : 0;
}

size_t SjisCutLength(std::string_view text, size_t maxBytes, LoneLeadByte loneLead) {
    size_t end = 0;
    while (end < text.size() && text[end] != '\0') {
        size_t step = 1;
        if (IsSjisLeadByte(uint8_t(text[end]))) {
            if (end + 1 < text.size()) {
                step = 2;
            } else if (loneLead == LoneLeadByte::kDropped ||
                       (loneLead == LoneLeadByte::kNeedsTwoBytes && end + 2 > maxBytes)) {
                break;
            }
        }
        if (end + step > maxBytes) break;
        end += step;
    }
    return end;
}

std::string CutAtCharacter(std::string_view text, size_t maxBytes, LoneLeadByte loneLead) {
    return std::string(text.substr(0, SjisCutLength(text, maxBytes, loneLead)));
}
