#include <cstring>

#include "tests/book/book_test_env.h"

namespace {

TEST(SafeBookName, AcceptsOnlyPlainNamesThatAreNoDevice) {
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"FEATURES", "FEATURES"}, {"EXTRA   ", "EXTRA"}, {" A B  C ", "ABC"}, {"ab_09", "ab_09"},
        {"", ""},                 {"        ", ""},     {"..", ""},         {"..\\..\\x", ""},
        {"A:", ""},               {"A/B", ""},          {"\\DICT", ""},     {"CON", ""},
        {"con  ", ""},            {"Nul", ""},          {"COM1", ""},       {"lpt9", ""},
        {"COM0", "COM0"},         {"CONX", "CONX"},     {"AUX_", "AUX_"},   {"辞書", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeBookName(c.stored, 8), c.expected) << "[" << c.stored << "]";

    // Only the stored bytes count: the ninth byte of a full field is not read.
    char full[10] = "ABCDEFGHI";
    EXPECT_EQ(SafeBookName(full, 8), "ABCDEFGH");
}

TEST(JisToSjisText, ConvertsPairsAndCopiesTheRest) {
    // あ 0x2422, 漢 0x3441, （ 0x214A, ） 0x214B, ｚ-like row 0x2374 (ｔ)
    const uint8_t jis[] = {0x24, 0x22, 0x34, 0x41, 0x21, 0x4A, 0x23, 0x74, 0x21, 0x4B, 0};
    EXPECT_EQ(JisToSjisText(jis, sizeof jis), "あ漢（ｔ）");
    // Bytes outside 0x21..0x7E are copied one by one; a pair broken by them too.
    const uint8_t mixed[] = {0x0A, 0x24, 0x80, 0x24, 0x22, 0};
    EXPECT_EQ(JisToSjisText(mixed, sizeof mixed), std::string("\x0A\x24\x80") + "あ");
    // Stops at 0 and at the limit; a lone first byte at the limit is copied.
    const uint8_t cut[] = {0x24, 0x22, 0x24, 0x24};
    EXPECT_EQ(JisToSjisText(cut, 3), std::string("あ") + "\x24");
    EXPECT_EQ(JisToSjisText(cut, 0), "");
}

TEST(BookWriterText, ShiftJisToJisIsTheInverse) {
    const std::string sjis = "機能見本辞典（テスト用）ＥＤＩＣＴ和英辞典";
    std::string jis = bookwriter::SjisToJis(sjis);
    EXPECT_EQ(JisToSjisText(reinterpret_cast<const uint8_t*>(jis.data()), jis.size()), sjis);
}

}  // namespace
