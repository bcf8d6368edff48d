// Key preparation, classes, normalisation and the display form of keys.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "search/key.h"

namespace {

std::vector<uint16_t> Codes(const uint16_t* codes) {
    std::vector<uint16_t> out;
    for (size_t i = 0; codes[i] != 0; ++i) out.push_back(codes[i]);
    return out;
}

struct Prepared {
    std::string word;
    std::vector<uint16_t> wide, jis;
};
Prepared Prepare(const char* word) {
    SearchRequest request;
    std::strncpy(request.word, word, kMaxWordBytes);
    PrepareKey(request);
    return {request.word, Codes(request.wideCodes), Codes(request.jisKey)};
}

// JIS codes of a Shift JIS literal, for readable expectations.
std::vector<uint16_t> JisOf(const char* sjis) {
    SearchRequest request;
    request.SetWord(sjis);
    PrepareKey(request);
    return Codes(request.jisKey);
}

TEST(PrepareKey, TrimsWidensAndConverts) {
    const Prepared abc = Prepare(" 　 ａｂｃ　 ");
    EXPECT_EQ(abc.word, "ａｂｃ");
    EXPECT_EQ(abc.jis, (std::vector<uint16_t>{0x2361, 0x2362, 0x2363}));

    EXPECT_EQ(Prepare("\r\n　\r\nrun ").word, "run");
    EXPECT_EQ(Prepare("Run").jis, (std::vector<uint16_t>{0x2352, 0x2375, 0x236E}));
    // Half-width katakana with their marks become the voiced full-width letters.
    EXPECT_EQ(Prepare("ｶﾞｲﾄﾞ").wide, (std::vector<uint16_t>{0x834B, 0x8343, 0x8368}));
    EXPECT_EQ(Prepare("ﾊﾟﾝ").wide, (std::vector<uint16_t>{0x8370, 0x8393}));
    EXPECT_EQ(Prepare("ｳﾞｧ").wide, (std::vector<uint16_t>{0x8394, 0x8340}));
    // A mark after a letter that takes none stays a mark of its own.
    EXPECT_EQ(Prepare("Aﾞ").wide, (std::vector<uint16_t>{0x8260, 0x814A}));
    EXPECT_EQ(Prepare("ｱﾟ").wide, (std::vector<uint16_t>{0x8341, 0x814B}));
    // A tab does not convert and ends the key.
    const Prepared tab = Prepare("ab\tcd");
    EXPECT_EQ(tab.wide.size(), 5u);
    EXPECT_EQ(tab.jis, (std::vector<uint16_t>{0x2361, 0x2362}));
}

TEST(PrepareKey, ACutTwoByteCharacterAtTheEndIsDropped) {
    char word[] = {'a', char(0x82), 0};
    EXPECT_EQ(Prepare(word).word, "a");
    EXPECT_EQ(Prepare(word).jis.size(), 1u);
    // A lead byte as byte 511 has its second byte beyond the word.
    std::string longWord(510, 'a');
    longWord += "\x82\xA0";
    const Prepared cut = Prepare(longWord.c_str());
    EXPECT_EQ(cut.word.size(), 510u);
    EXPECT_EQ(cut.jis.size(), 510u);
    // A 511-byte word fills the key exactly.
    EXPECT_EQ(Prepare(std::string(600, 'x').c_str()).jis.size(), kMaxKeyCodes);
}

TEST(ClassifyKey, ClassesOfWordsAndMixtures) {
    const struct {
        const char* word;
        int expected;
    } cases[] = {
        {"２４", 0},          {"24", 0},          {"", 0},
        {"ひらがなカタカナ", 1}, {"ラーメン", 1},     {"apple", 2},
        {"rock'n'roll", 2},   {"α", 2},           {"漢字", 4},
        {"Ｔシャツ", 4},       {"２４時間", 4},      {"hot water", 2},
        {"・", 4},            {"e-mail", 2},
    };
    for (const auto& c : cases) {
        SearchRequest request;
        request.SetWord(c.word);
        PrepareKey(request);
        EXPECT_EQ(ClassifyKey(request.wideCodes), c.expected) << c.word;
    }
}

struct Style {
    uint8_t global, availability, flags1, flags2, flags3;
};
constexpr Style kUnstyled = {1, 0, 0xFF, 0xFF, 0xFF};  // not consulted: every conversion

std::vector<uint16_t> Normalise(const char* word, Style style, uint8_t id = 0x91,
                                std::vector<uint16_t>* kept = nullptr, KeyForm form = KeyForm::kStandard) {
    SearchRequest request;
    request.SetWord(word);
    PrepareKey(request);
    NormaliseKeyFor(request, style.global, id, style.availability, style.flags1, style.flags2, style.flags3, form);
    if (kept) *kept = Codes(request.keptKey);
    return Codes(request.normalKey);
}

TEST(NormaliseKey, FoldsAsTheIndexStyleAsks) {
    EXPECT_EQ(Normalise("ａｂｃ", kUnstyled), (std::vector<uint16_t>{0x2341, 0x2342, 0x2343}));
    EXPECT_EQ(Normalise("ラーメン", kUnstyled), JisOf("らあめん"));
    EXPECT_EQ(Normalise("ラーメン", {0, 0, 0x02, 0, 0}), JisOf("らめん"));
    EXPECT_EQ(Normalise("ラーメン", {0, 0, 0x01, 0, 0}), JisOf("らーめん"));
    EXPECT_EQ(Normalise("がっこう", kUnstyled), JisOf("かつこう"));
    EXPECT_EQ(Normalise("キャッ", kUnstyled), JisOf("きやつ"));
    // ヴ has no hiragana letter: it only moves to row 4.
    EXPECT_EQ(Normalise("ヴァイオリン", kUnstyled),
              (std::vector<uint16_t>{0x2474, 0x2422, 0x2424, 0x242A, 0x246A, 0x2473}));
    EXPECT_EQ(Normalise("ヶ月", kUnstyled), (std::vector<uint16_t>{0x2531, 0x376E}));
    EXPECT_EQ(Normalise("パン", kUnstyled), JisOf("はん"));
    EXPECT_EQ(Normalise("コーヒー", kUnstyled), JisOf("こおひい"));
    EXPECT_EQ(Normalise("ブーン", kUnstyled), JisOf("ふうん"));
    // Greek and Cyrillic small letters to capitals.
    EXPECT_EQ(Normalise("α", kUnstyled), (std::vector<uint16_t>{0x2621}));
}

TEST(NormaliseKey, FreePwingStyleKeepsKanaAndFoldsCaseAndMarks) {
    // Style bytes 41 55 54 as FreePWING writes them; the index is consulted.
    const Style freePwing = {0, 2, 0x41, 0x55, 0x54};
    EXPECT_EQ(Normalise("ラーメン", freePwing), JisOf("ラーメン"));
    EXPECT_EQ(Normalise("がっこう", freePwing), JisOf("がっこう"));
    EXPECT_EQ(Normalise("run", freePwing), JisOf("RUN"));
    std::vector<uint16_t> kept;
    EXPECT_EQ(Normalise("rock'n'roll", freePwing, 0x91, &kept), JisOf("ROCKNROLL"));
    EXPECT_EQ(kept, JisOf("rock'n'roll"));
    EXPECT_EQ(Normalise("ロックン・ロール", freePwing), JisOf("ロックンロール"));
}

TEST(NormaliseKey, AvailabilityDecidesWhetherTheStyleIsConsulted) {
    const char* word = "ラーメン";
    const std::vector<uint16_t> folded = JisOf("らあめん"), kept = JisOf("ラーメン");
    EXPECT_EQ(Normalise(word, {1, 0, 0x41, 0x55, 0x54}), folded);         // global 1: never
    EXPECT_EQ(Normalise(word, {0, 1, 0x41, 0x55, 0x54}), folded);         // entry 1: not
    EXPECT_EQ(Normalise(word, {0, 0, 0x41, 0x55, 0x54}), kept);
    EXPECT_EQ(Normalise(word, {2, 1, 0x41, 0x55, 0x54}), kept);           // other global: always
    EXPECT_EQ(Normalise(word, {1, 1, 0x41, 0x55, 0x54}, 0xA1), kept);     // 0xA1: always
}

TEST(NormaliseKey, DropsSymbolsAndKeepsALeadingLongVowelMark) {
    std::vector<uint16_t> kept;
    // Row 1 symbols other than the listed ones, and row 8 to 15, are dropped.
    EXPECT_EQ(Normalise("ａ！ｂ─ｃ", kUnstyled, 0x91, &kept), (std::vector<uint16_t>{0x2341, 0x2342, 0x2343}));
    EXPECT_EQ(kept, (std::vector<uint16_t>{0x2361, 0x2362, 0x2363}));
    // With nothing before it the long-vowel mark stays itself.
    EXPECT_EQ(Normalise("ーメン", kUnstyled), (std::vector<uint16_t>{0x213C, 0x2461, 0x2473}));
    // A key of symbols only normalises to nothing.
    EXPECT_TRUE(Normalise("！？", kUnstyled).empty());
}

TEST(NormaliseKey, TheTypedKeyKeepsSymbolsAndTheCaseOfGreekAndCyrillic) {
    const Style freePwing = {0, 2, 0x41, 0x55, 0x54};
    const struct {
        const char* word;
        Style style;
        const char* typed;     // the typed key, as JIS of this word
        const char* standard;  // the standard key
    } cases[] = {
        {"一〇〇", freePwing, "一〇〇", "一"},
        {"Q&A", freePwing, "Ｑ＆Ａ", "ＱＡ"},
        {"α線", freePwing, "α線", "Α線"},
        {"дом", freePwing, "дом", "ДОМ"},
        {"a─b", freePwing, "Ａ─Ｂ", "ＡＢ"},  // row 8 as well
        // Latin letters fold, marks go and kana fold as the style says, in both.
        {"rock'n'roll", freePwing, "ＲＯＣＫＮＲＯＬＬ", "ＲＯＣＫＮＲＯＬＬ"},
        {"ラーメン!", kUnstyled, "らあめん！", "らあめん"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Normalise(c.word, c.style, 0x91, nullptr, KeyForm::kTyped), JisOf(c.typed)) << c.word;
        EXPECT_EQ(Normalise(c.word, c.style), JisOf(c.standard)) << c.word;
        SearchRequest request;
        request.SetWord(c.word);
        PrepareKey(request);
        EXPECT_EQ(TypedKeyCanDiffer(request.jisKey), std::string(c.typed) != c.standard) << c.word;
    }
    // The typed key drops nothing: kept and raw keys are the same.
    std::vector<uint16_t> kept;
    Normalise("Ｑ＆Ａ", freePwing, 0x91, &kept, KeyForm::kTyped);
    EXPECT_EQ(kept, JisOf("Ｑ＆Ａ"));
}

TEST(HeadingDisplayForm, HalfWidthWhereItExistsAndSmallLetters) {
    const struct {
        std::vector<uint8_t> key;
        const char* expected;
    } cases[] = {
        {{0x23, 0x41, 0x23, 0x42, 0x23, 0x43, 0x25, 0x2C}, "abcｶﾞ"},
        {{0x24, 0x22, 0x25, 0x51}, "あﾊﾟ"},
        {{0x25, 0x74, 0x21, 0x3C}, "ｳﾞｰ"},
        {{0x30, 0x21, 0x23, 0x31}, "亜1"},
        {{0x23, 0x41, 0x00, 0x00, 0x23, 0x42}, "a"},  // an early end
        {{0x23, 0x41, 0x23}, "a#"},                   // a trailing single byte is kept
        {{0x25, 0x6E}, "ヮ"},                          // no half-width form
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadingDisplayForm(c.key.data(), c.key.size()), c.expected) << c.expected;
    const std::vector<uint8_t> reversed = {0x25, 0x49, 0x25, 0x24, 0x25, 0x2C};  // ドイガ
    EXPECT_EQ(ReversedHeadingDisplayForm(reversed.data(), reversed.size()), "ｶﾞｲﾄﾞ");
}

}  // namespace
