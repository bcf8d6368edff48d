/*
 * Checks the 32-bit selection mask of subbooks and the joined titles made from it. Bit n stands
 * for command id 40024 + n, and each changed mask is passed on to the next call. The title test
 * has to set up its books in order: it writes them, lists the directory and runs discovery, and
 * only then does an id lead to a title.
 */
#include <cstring>

#include "tests/book/book_test_env.h"

namespace {

TEST(BookSelection, MaskOperations) {
    EXPECT_EQ(CountSelected(0), 0);
    EXPECT_EQ(CountSelected(0xFFFFFFFFu), 32);
    EXPECT_EQ(NthSelectedId(0, 0), 32u);
    BookSelection mask = 0;
    mask = SelectSubbook(mask, 40026);
    mask = SelectSubbook(mask, 40055);
    mask = SelectSubbook(mask, 40024);
    // 40026, 40055 and 40024 set bits 2, 31 and 0: 4 + 0x80000000 + 1. The mask does not keep the
    // order of selection, so ids come back lowest first.
    EXPECT_EQ(mask, 0x80000005u);
    EXPECT_EQ(NthSelectedId(mask, 0), 40024u);
    EXPECT_EQ(NthSelectedId(mask, 1), 40026u);
    EXPECT_EQ(NthSelectedId(mask, 2), 40055u);
    // With three bits set, index 3 finds nothing and gives 32, one past the last bit number.
    EXPECT_EQ(NthSelectedId(mask, 3), 32u);
    // Ids outside the 32 book commands change and select nothing.
    for (uint32_t id : {0u, 32u, 40023u, 40056u}) {
        EXPECT_EQ(SelectSubbook(mask, id), mask);
        EXPECT_EQ(DeselectSubbook(mask, id), mask);
        EXPECT_EQ(IsSubbookSelected(0xFFFFFFFFu, id), 0);
        EXPECT_EQ(IsSubbookId(id), 0);
    }
    EXPECT_EQ(IsSubbookSelected(mask, 40026), 1);
    EXPECT_EQ(IsSubbookSelected(mask, 40025), 0);
    mask = DeselectSubbook(mask, 40026);
    mask = DeselectSubbook(mask, 40025);
    EXPECT_EQ(mask, 0x80000001u);
}

class SelectionTitlesTest : public BookTest {};

TEST_F(SelectionTitlesTest, JoinsTitlesInBitOrderAndSkipsWhatDoesNotFit) {
    bookwriter::BookWriter book;
    // Six 80-byte titles fill 486 bytes; a seventh would pass 511, a short
    // eighth still fits.
    for (int i = 0; i < 7; ++i) {
        std::string title;
        for (int k = 0; k < 40; ++k) title += "漢";
        book.AddSubbook(title, "B" + std::to_string(i));
    }
    book.AddSubbook("辞典", "SHORT");
    book.WriteTo(files, "D:\\");
    ListDirectories("D:\\");
    ASSERT_EQ(DiscoverBooks(), 1);
    ASSERT_EQ(CountSubbooks(), 8);

    EXPECT_STREQ(SelectionTitles(0), "");
    // 40031 is bit 7, the eighth subbook added.
    EXPECT_STREQ(SelectionTitles(SelectSubbook(0, 40031)), "辞典/");

    std::string all = SelectionTitles(0xFFu);
    std::string expected;
    // Stops before 40030, the long title that does not fit.
    for (int i = 0; i < 6; ++i) expected += std::string(FindSubbookById(40024 + i)->title) + "/";
    expected += "辞典/";
    EXPECT_EQ(all, expected);
    EXPECT_LT(all.size(), 512u);
    // A selected id without a subbook contributes nothing.
    EXPECT_STREQ(SelectionTitles(SelectSubbook(0, 40040)), "");
}

}  // namespace
