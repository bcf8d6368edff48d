#include "search/base_forms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/wordflex/table_builder.h"
#include "wordflex/wordflex.h"

namespace {

std::vector<std::string> Candidates(const char* word) {
    auto list = BaseForms(word);
    if (!list) return {};
    EXPECT_FALSE(list->empty()) << "a list is null rather than empty";
    std::vector<std::string> copy = *list;
    FreeBaseForms(list);
    EXPECT_EQ(list, nullptr);
    return copy;
}

struct Case {
    const char* word;
    std::vector<std::string> expected;  // empty: no list at all
};

TEST(BaseForms, LibraryTablesGiveTheExpectedCandidatesInOrder) {
    const Case cases[] = {
        {"mice", {"mouse"}},
        {"children", {"child"}},
        {"better", {"good", "well"}},        // adjective rows, then the adverb row
        {"went", {"go"}},                    // no irregular row: the rule row of go
        {"saw", {"saw"}},                    // found as the verb saw: see is never tried
        {"running", {"runne", "run", "runn"}},
        {"Running", {"Runne", "Run", "Runn"}},  // case-sensitive: rules only
        {"abode", {"abide"}},
        {"abided", {"abide"}},               // its own row: the rules' "abid" is never tried
        {"ABC's", {"ABC"}},                  // likewise the rules' "ABC'"
        {"is", {"be"}},                      // in two blocks, kept once
        {"isn't", {"isn't"}},
        {"me", {"I"}},
        {"cities", {"city", "citie"}},       // consonant before y
        {"plays", {"play"}},                 // vowel before y: the y rule does not apply
        {"mothers-in-law", {"mother-in-law"}},
        {"ｒｕｎｎｉｎｇ", {}},              // full-width letters match nothing
        // Full-width capitals whose second bytes are ASCII letters: "ＣＡＴ"
        // ends in the byte 's' but no character of it is an s.
        {"ＣＡＴ", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Candidates(c.word), c.expected) << c.word;
}

TEST(BaseForms, NullWordGivesNoList) { EXPECT_EQ(BaseForms(nullptr), nullptr); }

TEST(BaseForms, RuleCandidateMustFitItsBuffer) {
    // word = stem + "s"; the unconditioned plural rule gives the stem back.
    const std::string fits(kRuleCandidateBufferSize - 1, 'q');
    const std::string tooLong(kRuleCandidateBufferSize, 'q');
    auto list = BaseForms((fits + "s").c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->front(), fits);
    EXPECT_EQ(BaseForms((tooLong + "s").c_str()), nullptr);
    EXPECT_EQ(BaseForms(std::string(100000, 'q').append("ing").c_str()), nullptr);
}

TEST(BaseForms, IrregularAndRuleCandidatesAreCapped) {
    TableBuilder irregular;
    irregular.Block(1, 'Q', 2);
    for (int i = 0; i < 40; ++i) irregular.Forms("k" + std::to_string(i), {"k", "x"});
    TableBuilder rules;
    rules.Block(1, 'Q', 2);
    for (int i = 0; i < 70; ++i) rules.Row("", {{"", ""}, {"r" + std::to_string(i), "s"}});

    auto fromIrregular = BaseFormsFromTables("x", irregular.Head(), rules.Head());
    ASSERT_NE(fromIrregular, nullptr);
    EXPECT_EQ(fromIrregular->size(), kMaxIrregularCandidates);
    EXPECT_EQ(fromIrregular->back(), "k30");

    auto fromRules = BaseFormsFromTables("ys", irregular.Head(), rules.Head());
    ASSERT_NE(fromRules, nullptr);
    EXPECT_EQ(fromRules->size(), kMaxRuleCandidates);
    EXPECT_EQ(fromRules->back(), "yr62");
}

TEST(BaseForms, LaterDuplicateWinsAndEachRowGivesOneCandidate) {
    TableBuilder irregular;
    irregular.Block(2, 'Q', 3).Forms("a", {"w", "w", "w"}).Forms("b", {"w", "z", "z"});
    irregular.Block(1, 'T', 2).Forms("a", {"z", "w"});
    auto list = BaseFormsFromTables("w", irregular.Head(), nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (BaseFormList{"b", "a"}));
}

TEST(BaseForms, RuleConditions) {
    const std::string nonVowel(1, kWordflexNonVowel), vowel(1, kWordflexVowel);
    TableBuilder rules;
    rules.Block(1, 'T', 2)
        .Row(nonVowel + vowel + "t", {{"", ""}, {"", "ted"}})  // CVt: doubled t
        .Row("ee", {{"", ""}, {"", "d"}})                      // plain tail
        .Row("", {{"", ""}, {"e", "ing"}});                      // base ending put back
    struct RuleCase {
        const char* word;
        std::vector<std::string> expected;
    } cases[] = {
        {"abetted", {"abet"}},
        {"baitted", {}},       // b-a-i-t: a vowel where the pattern wants a non-vowel
        {"bltted", {}},        // b-l-t: a non-vowel where it wants a vowel
        {"ted", {}},           // base "" shorter than the condition
        {"agreed", {"agree"}},
        {"freed", {"free"}},
        {"ed", {}},
        {"making", {"make"}},
        {"ing", {"e"}},
    };
    for (const auto& c : cases) {
        auto list = BaseFormsFromTables(c.word, nullptr, rules.Head());
        EXPECT_EQ(list ? *list : BaseFormList{}, c.expected) << c.word;
    }
}

}  // namespace

// The library lookup goes through an index of the irregular table; it must
// give exactly what a walk over the tables gives, for every form they hold.
TEST(BaseForms, IndexedLookupAgreesWithTheTableWalk) {
    const InflectionBlock* irregular = GetEITBL();
    const InflectionBlock* rules = GetERTBL();
    std::vector<std::string> words = {"running", "Running", "cats", "xyzzy", "", "went", "better"};
    for (const InflectionBlock* block = irregular; block; block = block->next)
        for (const InflectionRow* row = block->rows; row; row = row->next)
            for (unsigned i = 0; row->forms && i < (block->formCount & 0xFFu); ++i)
                if (row->forms[i].text) words.emplace_back(row->forms[i].text);
    ASSERT_GT(words.size(), 2000u);
    for (const std::string& word : words) {
        auto indexed = BaseForms(word.c_str());
        auto walked = BaseFormsFromTables(word.c_str(), irregular, rules);
        ASSERT_EQ(indexed == nullptr, walked == nullptr) << word;
        if (indexed) {
            EXPECT_EQ(*indexed, *walked) << word;
        }
    }
}
