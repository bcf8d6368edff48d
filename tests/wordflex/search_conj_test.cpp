/*
 * Exercises SearchConj by filling a request with a word, a word class, a table class and up to
 * three block lists, then reading the match back from the same request. The first tests use the
 * library's own tables and check which list, block and row wins. A hand-made table then isolates
 * the suffix and pair-code conditions, and the last test calls the tail matchers directly with
 * double-byte text.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/wordflex/table_builder.h"
#include "wordflex/tables.h"
#include "wordflex/wordflex.h"

namespace {

// List, pair and result pointers start as null, so a test searches just the lists it adds
// afterwards.
ConjRequest Request(const char* word, int8_t wordClass, int8_t tableClass) {
    ConjRequest request{};
    request.word = word;
    request.wordClass = wordClass;
    request.tableClass = tableClass;
    return request;
}

// Zero-based position of a block in its list, or -1 if the list ends first, which is also the
// answer for a null block.
int BlockIndex(const InflectionBlock* head, const InflectionBlock* block) {
    int i = 0;
    for (; head != nullptr && head != block; head = head->next) ++i;
    return head == nullptr ? -1 : i;
}

TEST(SearchConj, EmptyListsAndBadRequestsFindNothing) {
    ConjRequest request = Request("abide", 1, 'T');
    EXPECT_EQ(SearchConj(&request), 0);
    EXPECT_EQ(request.matchedRow, nullptr);
    EXPECT_EQ(SearchConj(nullptr), 0);
    ConjRequest noWord = Request(nullptr, 1, 'T');
    noWord.ruleBlocks = GetERTBL();
    EXPECT_EQ(SearchConj(&noWord), 0);
}

TEST(SearchConj, IrregularMatchIsExactAndCaseSensitive) {
    ConjRequest request = Request("abide", 1, 'T');
    request.irregularBlocks = GetEITBL();
    ASSERT_EQ(SearchConj(&request), 1);
    EXPECT_EQ(request.matchedKind, 'i');
    EXPECT_STREQ(request.matchedRow->key, "abide");
    EXPECT_EQ(BlockIndex(GetEITBL(), request.matchedBlock), 3);

    ConjRequest capital = Request("Abide", 1, 'T');
    capital.irregularBlocks = GetEITBL();
    EXPECT_EQ(SearchConj(&capital), 0);

    // The irregular table has 'T' blocks for classes 1 and 64, so class 2 finds none although the
    // word itself is listed.
    ConjRequest otherClass = Request("abide", 2, 'T');  // block 3 is word class 1
    otherClass.irregularBlocks = GetEITBL();
    EXPECT_EQ(SearchConj(&otherClass), 0);
}

// The same rule table serves as second and third list, so matchedKind alone shows which one
// answered. Removing the winning list each time exposes the next: 'i', then 'j', then 'r'.
TEST(SearchConj, ListsAreSearchedInOrderIrregularSecondRule) {
    ConjRequest request = Request("abide", 1, 'T');
    request.irregularBlocks = GetEITBL();
    request.secondBlocks = GetERTBL();
    request.ruleBlocks = GetERTBL();
    ASSERT_EQ(SearchConj(&request), 1);
    EXPECT_EQ(request.matchedKind, 'i');

    request.irregularBlocks = nullptr;
    ASSERT_EQ(SearchConj(&request), 1);
    EXPECT_EQ(request.matchedKind, 'j');

    request.secondBlocks = nullptr;
    ASSERT_EQ(SearchConj(&request), 1);
    EXPECT_EQ(request.matchedKind, 'r');
}

// In a key, \001 stands for one non-vowel and \002 for one vowel. "stop" fits \001\002p through
// t-o-p, while "day" has a vowel before its y, misses \001y and falls through to the row without a
// key.
TEST(SearchConj, RuleRowsMatchTheWordsTail) {
    struct Case {
        const char* word;
        int8_t wordClass;
        int8_t tableClass;
        int block;
        const char* key;  // null: the unconditioned row
    } cases[] = {
        {"box", 2, 'Q', 1, "x"},
        {"city", 2, 'Q', 1, "\001y"},   // consonant + y
        {"day", 2, 'Q', 1, nullptr},    // vowel + y: only the last row
        {"stop", 1, 'T', 16, "\001\002p"},
        {"anything", 4, 'Q', 2, nullptr},  // an empty block matches any word
        {"I", 1, 'W', 31, nullptr},
    };
    for (const Case& c : cases) {
        ConjRequest request = Request(c.word, c.wordClass, c.tableClass);
        request.ruleBlocks = GetERTBL();
        ASSERT_EQ(SearchConj(&request), 1) << c.word;
        EXPECT_EQ(request.matchedKind, 'r');
        EXPECT_EQ(BlockIndex(GetERTBL(), request.matchedBlock), c.block) << c.word;
        if (c.key == nullptr)
            EXPECT_EQ(request.matchedRow->key, nullptr) << c.word;
        else
            EXPECT_STREQ(request.matchedRow->key, c.key) << c.word;
    }
    // Rows without a key accept any word, but only inside a block whose table class matches the
    // request.
    ConjRequest unknownClass = Request("box", 2, 'P');
    unknownClass.ruleBlocks = GetERTBL();
    EXPECT_EQ(SearchConj(&unknownClass), 0);
}

TEST(SearchConj, SuffixesPairCodesAndAnyWordClass) {
    TableBuilder table;
    // The row has no key and the selector -1 accepts both word classes tried below, so only the
    // suffixes and pair code 5 can turn a word away.
    table.Block(-1, 'T', 2).Suffixes({"ing", "ed"}).PairCode(5).Row("", {{"", ""}, {"", ""}});
    const InflectionBlock* head = table.Head();
    // Pairs are two bytes each and the code is compared with the first: this array holds (7,0) and
    // (5,1), the next one (7,0) and (6,5). pairCount counts pairs, not bytes.
    const uint8_t listed[] = {7, 0, 5, 1};
    const uint8_t other[] = {7, 0, 6, 5};

    struct Case {
        const char* word;
        const uint8_t* pairs;
        uint8_t pairCount;
        int expected;
    } cases[] = {
        {"walking", listed, 2, 1},
        {"walked", listed, 2, 1},
        {"walks", listed, 2, 0},    // no listed suffix
        {"walking", other, 2, 0},   // code 5 only as a second byte
        {"walking", listed, 0, 0},  // no pairs
        {"walking", nullptr, 2, 0},
        {"ｉｎｇ", listed, 2, 0},
    };
    for (const Case& c : cases) {
        for (int8_t wordClass : {1, 64}) {
            ConjRequest request = Request(c.word, wordClass, 'T');
            request.ruleBlocks = head;
            request.pairs = c.pairs;
            request.pairCount = c.pairCount;
            EXPECT_EQ(SearchConj(&request), c.expected) << c.word;
        }
    }
}

TEST(TailMatching, EndingsStartOnCharacterBoundaries) {
    // "ＣＡＴ" is 82 62 82 60 82 73: its last byte is 's' but no character is.
    const std::string cat = "ＣＡＴ";
    // Six bytes confirm that the literal is compiled as two bytes per character; in UTF-8 it would
    // take nine, and the checks below would test something else.
    ASSERT_EQ(cat.size(), 6u);
    EXPECT_FALSE(wordflex::EndsWithAtBoundary(cat.c_str(), cat.size(), "s"));
    EXPECT_TRUE(wordflex::EndsWithAtBoundary(cat.c_str(), cat.size(), "Ｔ"));
    const std::string mixed = "日本s";
    EXPECT_TRUE(wordflex::EndsWithAtBoundary(mixed.c_str(), mixed.size(), "s"));
    // A double-byte character counts as one non-vowel.
    EXPECT_TRUE(wordflex::TailMatchesPattern(mixed.c_str(), mixed.size(), "\001s"));
    // The character before the s is a non-vowel, so a pattern asking for a vowel fails.
    EXPECT_FALSE(wordflex::TailMatchesPattern(mixed.c_str(), mixed.size(), "\002s"));
    EXPECT_FALSE(wordflex::TailMatchesPattern(cat.c_str(), cat.size(), "\001s"));
    // The pattern needs a character before the s and the word has none.
    EXPECT_FALSE(wordflex::TailMatchesPattern("s", 1, "\001s"));
    // A lone lead byte at the end is one character.
    EXPECT_TRUE(wordflex::TailMatchesPattern("a\x82", 2, "\002\001"));
}

}  // namespace
