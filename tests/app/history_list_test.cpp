// The history window's rows and columns, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/history_list.h"
#include "text/text.h"

namespace {

// Add builds one remembered search at a time, and the tests pass nodes back in as parents to shape
// the tree. The history hangs from a root shared by the whole process, so a test starts with an
// empty tree because the one before it cleared up.
class HistoryList : public ::testing::Test {
protected:
    void TearDown() override { ClearHistory(); }

    // A one-hit list whose heading is `heading`, remembered by a new node.
    HistoryNode* Add(HistoryNode* parent, const char* heading, Subbook* book) {
        auto list = std::make_unique<HitList>();
        SearchHit hit;
        hit.heading = heading;
        hit.subbook = book;
        // The list is still empty here, so the positions are 1000, 2000, 3000 and so on: no two
        // hits of a test coincide.
        hit.textPosition = uint32_t(list->size() + 1000 * ++added_);
        list->hits.push_back(std::move(hit));
        // The node is made from a reference into the list, so the list has to stay alive when its
        // smart pointer lets go. AdoptSingleHitList then ties it to the node.
        HitList* owned = FinishHitList(std::move(list)).release();
        HistoryNode* node = AddHistoryNode(nullptr, parent, nullptr, &(*owned)[0]);
        AdoptSingleHitList(node, owned);
        return node;
    }

    int added_ = 0;
};

TEST_F(HistoryList, RowsAreTheTreeWalkReversed) {
    Subbook book;
    HistoryNode* first = Add(nullptr, "first", &book);
    HistoryNode* reference = Add(first, "reference", &book);
    HistoryNode* second = Add(nullptr, "", &book);
    HistoryNode* deeper = Add(reference, "deeper", &book);
    // The walk goes parent before child, in order of adding: first, reference, deeper, second. The
    // rows are that sequence backwards.
    EXPECT_EQ(HistoryListOrder(HistoryRoot()), (std::vector<HistoryNode*>{second, deeper, reference, first}));
    EXPECT_STREQ(HistoryRowText(*first), "first");
    EXPECT_STREQ(HistoryRowText(*second), "DummyString") << "a hit without a heading";
    EXPECT_TRUE(HistoryListOrder(nullptr).empty());
}

TEST_F(HistoryList, ColumnsFollowTheWidestHeadingAndTitle) {
    Subbook shortTitle, longTitle;
    std::strcpy(shortTitle.title, "ab");
    std::strcpy(longTitle.title, "abcdefgh");
    HistoryNode* plain = Add(nullptr, "abcd", &shortTitle);  // 4 bytes: 4 half widths
    Add(nullptr, "xy", &longTitle);
    // A decoded heading counts its items: two wide characters and a narrow one.
    DecodedTextPtr heading(NewDecodedText());
    ASSERT_TRUE(heading);
    DisplayItem wide, narrow;
    wide.code[0] = 0x88;
    wide.code[1] = 0x9F;
    narrow.code[0] = 'a';
    heading->items = {wide, wide, narrow};
    plain->hit->decoded = heading.get();

    HistoryWidths widths = MeasureHistory(HistoryRoot(), 16);
    // At size 16 a wide item takes 16 and a narrow one 8, so 40 beats the 16 of "xy".
    EXPECT_EQ(widths.heading, 16 + 16 + 8);
    EXPECT_EQ(widths.title, 8 * 8);
    // The text belongs to this test and goes at the end of the body, before TearDown runs, so the
    // node must let go of it.
    plain->hit->decoded = nullptr;
    EXPECT_EQ(MeasureHistory(HistoryRoot(), 16).heading, 4 * 8);
    EXPECT_EQ(MeasureHistory(nullptr, 16).heading, 0);

    // Opening keeps wider columns from before; an added node measures afresh.
    HistoryColumns before;
    before.headingWidth = 100;
    HistoryColumns open = ColumnsOnOpen(before, widths);
    EXPECT_EQ(open.headingWidth, 100);
    // The heading keeps the 100 from before, as 40 is less. The title starts 20 further on, at
    // 120, and ends at 120 + 64 = 184.
    EXPECT_EQ(open.titleWidth, 64);
    EXPECT_EQ(open.TitleX(), 120);
    EXPECT_EQ(open.Extent(), 184) << "the whole title can be scrolled to";
    HistoryColumns added = ColumnsAfterAdd(widths);
    EXPECT_EQ(added.headingWidth, 40 + 20);
    EXPECT_EQ(added.TitleX(), 80);
}

}  // namespace
