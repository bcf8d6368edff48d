/*
 * Pins down the contents of the two inflection tables that lookups depend on. Both are linked
 * lists of blocks, each with its own list of rows, so small helpers first copy the links into
 * vectors that the tests can size and index. The irregular table is checked for block shapes,
 * complete forms and sample rows. The rule table is checked for the exact order of its row keys,
 * then for individual ending replacements.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wordflex/wordflex.h"

namespace {

struct BlockShape {
    int selector1;
    char selector2;
    unsigned formCount;
};

// The cap makes a list that loops back on itself end in a failed size check instead of a hang. The
// pointers refer to the table itself; nothing is copied.
std::vector<const InflectionBlock*> Blocks(const InflectionBlock* head) {
    std::vector<const InflectionBlock*> blocks;
    for (; head != nullptr && blocks.size() < 1000; head = head->next) blocks.push_back(head);
    return blocks;
}

std::vector<const InflectionRow*> Rows(const InflectionBlock* block) {
    std::vector<const InflectionRow*> rows;
    for (const InflectionRow* row = block->rows; row != nullptr && rows.size() < 100000;
         row = row->next)
        rows.push_back(row);
    return rows;
}

// The expected id of slot 1 depends on the table class alone. From 'X' on the ids run
// consecutively, so 'Z' gives 0x93 + 2 = 0x95.
uint32_t FirstInflectedFormId(char selector2) {
    switch (selector2) {
        case 'Q': return 0x7F;
        case 'R': return 0x84;
        case 'S': return 0x8A;
        case 'T': return 0x8D;
        case 'U': return 0x8F;
        case 'V': return 0x91;
        case 'W': return 0x92;
        default: return 0x93 + (selector2 - 'X');
    }
}

// Slot 0 has id 1, slot 1 the id for the table class, and any further slots 0. The null check has
// to come first, and as an ASSERT it leaves just this helper, not the calling test.
void ExpectFormIds(const InflectionBlock* block) {
    ASSERT_NE(block->formIds, nullptr);
    EXPECT_EQ(block->formIds[0], 1u);
    EXPECT_EQ(block->formIds[1], FirstInflectedFormId(block->selector2));
    for (unsigned i = 2; i < block->formCount; ++i) EXPECT_EQ(block->formIds[i], 0u);
}

TEST(IrregularTable, BlocksSlotsAndRows) {
    const BlockShape shapes[] = {
        {2, 'Q', 2}, {16, 'R', 3}, {16, 'S', 3}, {1, 'T', 5}, {64, 'T', 8}, {1, 'U', 5},
        {2, 'U', 8}, {4, 'U', 2},  {16, 'V', 3}, {2, 'W', 3}, {1, 'W', 5},
    };
    const auto blocks = Blocks(GetEITBL());
    // Fatal on purpose, since the loop below indexes shapes by block number.
    ASSERT_EQ(blocks.size(), std::size(shapes));
    size_t total = 0;
    size_t missingForms = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const InflectionBlock* block = blocks[b];
        EXPECT_EQ(block->selector1, shapes[b].selector1) << b;
        EXPECT_EQ(block->selector2, shapes[b].selector2) << b;
        EXPECT_EQ(block->formCount, shapes[b].formCount) << b;
        EXPECT_EQ(block->suffixCount, 0);
        EXPECT_EQ(block->pairCode, 0);
        ExpectFormIds(block);
        const auto rows = Rows(block);
        EXPECT_FALSE(rows.empty()) << b;
        total += rows.size();
        for (const InflectionRow* row : rows) {
            ASSERT_NE(row->key, nullptr);
            ASSERT_NE(row->forms, nullptr);
            // The first slot is the base form, the row's key.
            EXPECT_STREQ(row->forms[0].text, row->key);
            for (unsigned i = 0; i < block->formCount; ++i) {
                const InflectionForm& form = row->forms[i];
                ASSERT_NE(form.text, nullptr) << row->key;
                EXPECT_GT(std::strlen(form.text), 0u) << row->key;
                // Irregular forms are whole words, so they carry no ending to strip, unlike the
                // slots of the rule table.
                EXPECT_EQ(form.ending, nullptr);
                EXPECT_EQ(form.reserved[0], nullptr);
                // An absent form is the text "@N" rather than a null pointer, so code walking the
                // table meets a string in each slot.
                if (std::strcmp(form.text, "@N") == 0) ++missingForms;
            }
        }
    }
    // The data blocks from the word lists are large; the paradigm blocks are
    // small and fixed.
    EXPECT_GT(Rows(blocks[0]).size(), 1000u);
    EXPECT_GT(Rows(blocks[1]).size(), 20u);
    EXPECT_GT(Rows(blocks[3]).size(), 300u);
    // Exact row counts for blocks 4 to 10, hence the index b - 4; the word-list blocks above have
    // only lower bounds.
    const size_t paradigmRows[] = {5, 8, 5, 19, 4, 2, 9};
    for (size_t b = 4; b < blocks.size(); ++b)
        EXPECT_EQ(Rows(blocks[b]).size(), paradigmRows[b - 4]) << b;
    EXPECT_GT(total, 1900u);
    EXPECT_GT(missingForms, 0u);
}

// "went" is left to the rule row of go, and see has a rule row too, so neither verb may be listed
// here. "saw" may appear only as a form of the verb saw, which is why a lookup of it gives "saw"
// and not "see".
TEST(IrregularTable, RequiredRowsAndAbsentForms) {
    bool sawAsItself = false;
    for (const InflectionBlock* block : Blocks(GetEITBL())) {
        for (const InflectionRow* row : Rows(block)) {
            for (unsigned i = 0; i < block->formCount; ++i) {
                const std::string form = row->forms[i].text;
                EXPECT_NE(form, "went") << "row " << row->key;
                if (form == "saw") {
                    EXPECT_STREQ(row->key, "saw");
                    sawAsItself = true;
                }
            }
            EXPECT_STRNE(row->key, "see");
            EXPECT_STRNE(row->key, "go");
        }
    }
    EXPECT_TRUE(sawAsItself);
}

// Whole rows are compared, not just keys, because a key can occur more than once: abide has one
// row with "abode" and another with "abided".
TEST(IrregularTable, RowsEveryBlockIsKnownBy) {
    struct ExampleRow {
        size_t block;
        std::vector<std::string> forms;  // the first is the row's key
    };
    const ExampleRow examples[] = {
        {0, {"ABC", "ABC's"}},
        {1, {"bad", "worse", "worst"}},
        {2, {"far", "farther", "farthest"}},
        {3, {"abide", "abides", "abode", "abode", "abiding"}},
        {3, {"abide", "abides", "abided", "abided", "abiding"}},
        {4, {"be", "am", "are", "is", "was", "were", "been", "being"}},
        {5, {"do", "does", "did", "done", "doing"}},
        {7, {"can", "could"}},
        {8, {"many", "more", "most"}},
        {9, {"much", "more", "most"}},
        {10, {"I", "my", "me", "mine", "myself"}},
    };
    const auto blocks = Blocks(GetEITBL());
    ASSERT_EQ(blocks.size(), 11u);
    // Copies the forms into strings so that rows compare by content; the pointers of equal rows in
    // different blocks need not match.
    auto rowsOf = [](const InflectionBlock* block) {
        std::vector<std::vector<std::string>> rows;
        for (const InflectionRow* row : Rows(block)) {
            std::vector<std::string> forms;
            for (unsigned i = 0; i < block->formCount; ++i) forms.emplace_back(row->forms[i].text);
            rows.push_back(forms);
        }
        return rows;
    };
    for (const ExampleRow& example : examples) {
        const auto rows = rowsOf(blocks[example.block]);
        EXPECT_NE(std::find(rows.begin(), rows.end(), example.forms), rows.end())
            << "block " << example.block << " lacks the row " << example.forms[0] << ": "
            << example.forms[1];
    }
    // Block 6 repeats the rows of block 4 under another class, so it needs no example of its own.
    EXPECT_EQ(rowsOf(blocks[6]), rowsOf(blocks[4]));
}

TEST(RuleTable, FortyFiveBlocksOfListedRows) {
    const auto blocks = Blocks(GetERTBL());
    ASSERT_EQ(blocks.size(), 45u);
    // One-byte pattern codes: C for a non-vowel, V for a vowel. They are strings so that C + "y"
    // joins them into the two-byte key \001y.
    const std::string C = "\001", V = "\002";
    // The order is part of the contract. "city" fits both the C + "y" row and the unconditioned
    // last row, and the search is expected to report the earlier one, so the empty key has to stay
    // last.
    const std::vector<std::string> plural = {"o", "ch", "sh", "x", "z", C + "y", "fe", "sis",
                                             "xis", "s", "man", "-in-law", ""};
    const std::vector<std::string> comparative = {"red", C + "y", "e", ""};
    const std::vector<std::string> verb = {
        "bind", "build", "cut", "do", "draw", "eep", "freeze", "give", "go", "grow", "hear",
        "hit", "hold", "know", "make", "pay", "run", "see", "sell", "stand", "string", "take",
        "tell", "think", "throw", "wear", "write", "ch", "sh", "x", "s", "oo", C + "o",
        C + "y", "ee", "ye", "oe", "ge", "e", C + V + "c", C + V + "b", C + V + "d",
        C + V + "g", C + V + "l", C + V + "p", C + "am", C + "im", C + "um", C + "em",
        C + "an", C + "in", C + "un", C + "ar", C + "ir", C + "ur", C + V + "t", C + V + "v",
        C + V + "z", ""};
    // The comparative list without its first row, "red".
    const std::vector<std::string> adverb(comparative.begin() + 1, comparative.end());
    const std::vector<std::pair<size_t, const std::vector<std::string>*>> ruled = {
        {1, &plural}, {3, &comparative}, {9, &adverb}, {16, &verb}};

    size_t total = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const InflectionBlock* block = blocks[b];
        ExpectFormIds(block);
        const auto rows = Rows(block);
        total += rows.size();
        std::vector<std::string> keys;
        bool anyEnding = false;
        for (const InflectionRow* row : rows) {
            // A null key is recorded as an empty string, matching the "" that ends the expected
            // lists.
            keys.push_back(row->key ? row->key : "");
            EXPECT_EQ(row->forms[0].ending, nullptr) << "the base slot has no rule";
            for (unsigned i = 0; i < block->formCount; ++i) {
                anyEnding = anyEnding || row->forms[i].ending != nullptr;
                EXPECT_EQ(row->forms[i].reserved[0], nullptr);
            }
        }
        // Stays null for a block that has no list in ruled; such blocks must hold a single
        // unconditioned row.
        const std::vector<std::string>* expected = nullptr;
        for (auto& [index, list] : ruled)
            if (index == b) expected = list;
        if (expected != nullptr) {
            EXPECT_EQ(keys, *expected) << "block " << b;
        } else if (b == 31) {
            EXPECT_EQ(keys, std::vector<std::string>{""});
            EXPECT_TRUE(anyEnding);
        } else {
            // These blocks accept any word of their class but offer no ending to replace; block 31
            // differs in having at least one.
            EXPECT_EQ(keys, std::vector<std::string>{""}) << "block " << b;
            EXPECT_FALSE(anyEnding) << "block " << b;
        }
    }
    // The four listed blocks hold 13 + 4 + 3 + 59 = 79 rows, and the other 41 blocks add one each.
    EXPECT_EQ(total, 120u);
    EXPECT_EQ(blocks[1]->selector1, 2);
    EXPECT_EQ(blocks[1]->selector2, 'Q');
    EXPECT_EQ(blocks[3]->selector1, 16);
    EXPECT_EQ(blocks[3]->selector2, 'R');
    EXPECT_EQ(blocks[9]->selector2, 'S');
    EXPECT_EQ(blocks[16]->selector1, 1);
    EXPECT_EQ(blocks[16]->selector2, 'T');
    EXPECT_EQ(blocks[16]->formCount, 5u);
    EXPECT_EQ(blocks[31]->selector1, 1);
    EXPECT_EQ(blocks[31]->selector2, 'W');
}

TEST(RuleTable, RecordsOfListedRows) {
    // A few records in full: (put back, inflected ending) per slot.
    auto slot = [](int block, int row, int slot) {
        const InflectionBlock* b = GetERTBL();
        for (int i = 0; i < block; ++i) b = b->next;
        const InflectionRow* r = b->rows;
        for (int i = 0; i < row; ++i) r = r->next;
        const InflectionForm& f = r->forms[slot];
        return std::string(f.text ? f.text : "") + "/" + (f.ending ? f.ending : "-");
    };
    // To undo an inflection, the part after the slash is removed and the part before it put back:
    // "knives" loses "ves", gains "fe" and becomes "knife".
    EXPECT_EQ(slot(1, 6, 1), "fe/ves");
    EXPECT_EQ(slot(1, 11, 1), "-in-law/s-in-law");
    EXPECT_EQ(slot(3, 0, 2), "/dest");
    EXPECT_EQ(slot(16, 8, 2), "go/went");
    EXPECT_EQ(slot(16, 16, 3), "/-");      // run: no participle rule
    // Nothing is put back, so "running" minus "ning" is "run".
    EXPECT_EQ(slot(16, 16, 4), "/ning");
    EXPECT_EQ(slot(16, 17, 2), "see/saw");
    // Row 38 is the plain "e" key: "making" loses "ing" and gets its "e" back, giving "make".
    EXPECT_EQ(slot(16, 38, 4), "e/ing");
    EXPECT_EQ(slot(31, 0, 4), "/self");
    EXPECT_EQ(slot(31, 0, 2), "/-");
}

}  // namespace
