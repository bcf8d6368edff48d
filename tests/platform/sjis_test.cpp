// Shift JIS helpers: byte classes, the JIS mapping, width forms, cuts.
#include "platform/sjis.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// The bytes stand on both sides of each limit. 0xA1 to 0xDF are half-width kana on their own but
// also valid trail bytes, so a byte's role depends on the one before it and text has to be scanned
// from a character's start.
TEST(SjisBytes, LeadAndTrailRangesEndWhereShiftJisEnds) {
    struct Case { uint8_t byte; bool lead, trail; };
    const Case cases[] = {
        {0x3F, false, false}, {0x40, false, true}, {0x7E, false, true}, {0x7F, false, false},
        {0x80, false, true},  {0x81, true, true},  {0x9F, true, true},  {0xA0, false, true},
        {0xA1, false, true},  {0xDF, false, true}, {0xE0, true, true},  {0xFC, true, true},
        {0xFD, false, false}, {0x00, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSjisLeadByte(c.byte), c.lead) << std::hex << int(c.byte);
        EXPECT_EQ(IsSjisTrailByte(c.byte), c.trail) << std::hex << int(c.byte);
    }
}

TEST(SjisCodes, JisAndShiftJisConvertBothWaysForEveryCodeAndRejectTheRest) {
    int converted = 0;
    for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1)
        for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
            // Rows and columns both run from 0x21 to 0x7E, 94 of each.
            const uint16_t jis = uint16_t((j1 << 8) | j2);
            const uint16_t sjis = JisToSjis(jis);
            ASSERT_TRUE(IsSjisLeadByte(uint8_t(sjis >> 8))) << std::hex << jis;
            ASSERT_TRUE(IsSjisTrailByte(uint8_t(sjis))) << std::hex << jis;
            // The way back also proves that no two JIS codes share a Shift JIS code, since one
            // code cannot return both.
            ASSERT_EQ(SjisToJis(sjis), jis) << std::hex << jis;
            ++converted;
        }
    EXPECT_EQ(converted, 94 * 94);
    // Where the arithmetic changes: odd rows below and above 0x60, even rows,
    // the jump of the lead byte from 0x9F to 0xE0.
    struct Pair { uint16_t jis, sjis; };
    // Two JIS rows share a lead byte: row 0x21 takes trail bytes 0x40 to 0x9E and row 0x22 takes
    // 0x9F to 0xFC. Within the odd row 0x7F is left out, so 0x215F gives 0x817E and 0x2160 gives
    // 0x8180.
    const Pair pairs[] = {
        {0x2121, 0x8140}, {0x215F, 0x817E}, {0x2160, 0x8180}, {0x217E, 0x819E},
        {0x2221, 0x819F}, {0x227E, 0x81FC}, {0x2422, 0x82A0}, {0x3021, 0x889F},
        {0x5E7E, 0x9FFC}, {0x5F21, 0xE040}, {0x7E7E, 0xEFFC},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(JisToSjis(p.jis), p.sjis) << std::hex << p.jis;
        EXPECT_EQ(SjisToJis(p.sjis), p.jis) << std::hex << p.sjis;
    }
    for (uint16_t bad : {0x0041, 0x2020, 0x2100, 0x217F, 0x7F21, 0x8121})
        EXPECT_EQ(JisToSjis(bad), 0) << std::hex << bad;
    // 0xF040 and 0xFCFC have valid lead and trail bytes but lie past 0xEFFC, the code of the last
    // JIS position 0x7E7E, so they have no JIS code.
    for (uint16_t bad : {0x8100, 0x813F, 0x817F, 0x81FD, 0xA0A0, 0xF040, 0xFCFC, 0x4141})
        EXPECT_EQ(SjisToJis(bad), 0) << std::hex << bad;
}

TEST(SjisWidth, WideFormsOfBytesAndTheirHalfFormsBack) {
    struct Case { uint8_t byte; uint16_t wide; };
    const Case cases[] = {
        {' ', 0x8140}, {'A', 0x8260}, {'z', 0x829A}, {'0', 0x824F}, {'\\', 0x818F},
        {'`', 0x8165}, {'~', 0x8150}, {0xA1, 0x8142}, {0xB1, 0x8341}, {0xB0, 0x815B},
        {0xDD, 0x8393}, {0xDF, 0x814B},
        {0x1F, 0x1F}, {0x7F, 0x7F}, {0x80, 0x80}, {0xA0, 0xA0}, {0xE0, 0xE0},  // unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(WideFormOfByte(c.byte), c.wide) << std::hex << int(c.byte);

    for (int b = 0; b < 256; ++b) {
        const uint16_t wide = WideFormOfByte(uint8_t(b));
        // A byte without a wide form comes back as itself, and there is nothing to turn back.
        if (wide == b) continue;
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int mark = -1;
        EXPECT_EQ(HalfFormOfCode(wide, &mark), b) << std::hex << b;
        EXPECT_EQ(mark, 0);
    }

    // A wide value of 0 means that the kana does not take that mark.
    struct Marked { uint8_t kana, mark; uint16_t wide; };
    const Marked marked[] = {
        {0xB6, kSjisHalfVoicedMark, 0x834B},     // ｶﾞ ガ
        {0xC4, kSjisHalfVoicedMark, 0x8368},     // ﾄﾞ ド
        {0xCA, kSjisHalfVoicedMark, 0x836F},     // ﾊﾞ バ
        {0xCE, kSjisHalfSemiVoicedMark, 0x837C}, // ﾎﾟ ポ
        {0xB3, kSjisHalfVoicedMark, 0x8394},     // ｳﾞ ヴ
        {0xB6, kSjisHalfSemiVoicedMark, 0},      // ｶﾟ is no character
        {0xB1, kSjisHalfVoicedMark, 0},          // ｱﾞ neither
        {0xCA, 'a', 0},
    };
    for (const Marked& m : marked) {
        EXPECT_EQ(WideFormOfMarkedKana(m.kana, m.mark), m.wide) << std::hex << int(m.kana);
        if (m.wide == 0) continue;
        int mark = 0;
        EXPECT_EQ(HalfFormOfCode(m.wide, &mark), m.kana);
        // The mark comes back as a number, not as the mark's byte: 0x834B gives 0xB6 with 1, and
        // 0x837C gives 0xCE with 2.
        EXPECT_EQ(mark, m.mark == kSjisHalfVoicedMark ? 1 : 2);
    }
    int mark = -1;
    EXPECT_EQ(HalfFormOfCode(0x82A0, &mark), 0);  // あ has no half-width form
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(HalfFormOfCode(0x8397, &mark), 0);
    EXPECT_EQ(HalfFormOfCode(0x813F, &mark), 0);
}

// Not the inverse of WideFormOfByte. That turns '~' into 0x8150, which gives 0 here, while 0x8160
// reads as '~'; and two wide codes each read as the backslash and the backtick.
TEST(SjisWidth, AsciiOfWideCodeReadsTheFormsBooksWriteAsciiIn) {
    struct Case { uint16_t code; uint8_t ascii; };
    const Case cases[] = {
        {0x8260, 'A'}, {0x8281, 'a'}, {0x824F, '0'}, {0x8140, ' '}, {0x8149, '!'},
        {0x8160, '~'},  {0x8150, 0},    // ～ is the tilde, ￣ is not
        {0x815F, '\\'}, {0x818F, '\\'}, {0x814D, '`'}, {0x8165, '`'},
        {0x8341, 0}, {0x834B, 0}, {0x82A0, 0}, {0x889F, 0}, {0x0041, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AsciiOfWideCode(c.code), c.ascii) << std::hex << c.code;
}

TEST(SjisCut, NeverEndsInsideACharacter) {
    // The limits count two bytes for a full-width kana, so these literals must be compiled as
    // Shift JIS; in UTF-8 the same kana would take three. Texts with a NUL inside need the s
    // suffix, or the string would end there.
    struct Case { std::string text; size_t max; LoneLeadByte lone; std::string expected; };
    constexpr auto kAlone = LoneLeadByte::kKeptAlone;
    // The lone lead byte is kept only if a pair would fit: after "a" it needs a limit of 3, even
    // though the text has just 2 bytes.
    constexpr auto kTwo = LoneLeadByte::kNeedsTwoBytes;
    constexpr auto kDrop = LoneLeadByte::kDropped;
    const Case cases[] = {
        {"aあい", 2, kAlone, "a"},
        {"aあい", 3, kAlone, "aあ"},
        {"aあい", 100, kAlone, "aあい"},
        {"aあい", 0, kAlone, ""},
        {"", 5, kAlone, ""},
        {"ｱｲｳ", 2, kAlone, "ｱｲ"},            // half-width kana are single bytes
        {"\xFD\xA0z", 2, kAlone, "\xFD\xA0"},  // so are bytes outside the lead ranges
        {"ab\0cd"s, 10, kAlone, "ab"},         // a NUL ends the text
        {"\x81\0c"s, 10, kAlone, "\x81\0c"s},  // ... but not as a trail byte
        // A lead byte that ends the text, under each rule.
        {"a\x81", 2, kAlone, "a\x81"},
        {"a\x81", 2, kTwo, "a"},
        {"a\x81", 3, kTwo, "a\x81"},
        {"a\x81", 3, kDrop, "a"},
        {"\x81", 1, kAlone, "\x81"},
        {"\x81", 1, kDrop, ""},
        // With its trail byte there, every rule keeps or cuts a whole character.
        {"aあ", 2, kDrop, "a"},
        {"aあ", 3, kDrop, "aあ"},
        {"aあ", 3, kTwo, "aあ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutAtCharacter(c.text, c.max, c.lone), c.expected)
            << "text of " << c.text.size() << " bytes, max " << c.max << ", rule " << int(c.lone);
        // The length function must agree with the cut text, so callers can use either.
        EXPECT_EQ(SjisCutLength(c.text, c.max, c.lone), c.expected.size());
    }
}

}  // namespace
