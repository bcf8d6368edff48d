// Hit list operations and the search limit.
#include "settings/setting_names.h"
#include "tests/search/search_test_env.h"

namespace {

// Hits point at these two objects, so tests tell the subbooks apart by address. Only HitListTest
// sets their ids; the limit tests must not rely on them.
Subbook gFirst, gSecond;

// Keeps the positions in the order given, duplicates included. The heading is the position in
// decimal, so a test can tell which record came through an operation.
HitListPtr List(std::initializer_list<uint32_t> positions, Subbook* subbook = &gFirst) {
    auto list = std::make_unique<HitList>();
    for (uint32_t position : positions) {
        SearchHit& hit = list->hits.emplace_back();
        hit.textPosition = position;
        hit.subbook = subbook;
        hit.heading = std::to_string(position);
    }
    return FinishHitList(std::move(list));
}
// Positions run from base to base + n - 1 and headings stay empty.
HitListPtr Range(uint32_t n, Subbook* subbook, uint32_t base = 0) {
    auto list = std::make_unique<HitList>();
    for (uint32_t i = 0; i < n; ++i) {
        SearchHit& hit = list->hits.emplace_back();
        hit.textPosition = base + i;
        hit.subbook = subbook;
    }
    return FinishHitList(std::move(list));
}
// A null list gives an empty vector, so checks that a result is null compare the pointer itself.
std::vector<uint32_t> Positions(const HitListPtr& hits) {
    std::vector<uint32_t> out;
    if (hits)
        for (const SearchHit& hit : hits->hits) out.push_back(hit.textPosition);
    return out;
}

class HitListTest : public ::testing::Test {
protected:
    HitListTest() {
        gFirst.subbookId = 40024;
        gSecond.subbookId = 40025;
    }
};

TEST_F(HitListTest, ConcatKeepsInputOrderAndMovesHeadings) {
    HitListPtr a = List({30, 10});
    HitListPtr b = List({20, 5}, &gSecond);
    // The inner call joins first, giving 30, 10, 20, 5 before 1 is added; index 2 is thus the
    // first record that came from b.
    HitListPtr joined = ConcatHits(ConcatHits(std::move(a), std::move(b)), List({1}));
    ExpectWellFormed(joined);
    EXPECT_EQ(Positions(joined), (std::vector<uint32_t>{30, 10, 20, 5, 1}));
    EXPECT_EQ((*joined)[2].heading, "20");
    EXPECT_EQ((*joined)[2].subbook, &gSecond);
    EXPECT_EQ(Positions(ConcatHits(nullptr, List({7}))), std::vector<uint32_t>{7});
    EXPECT_EQ(ConcatHits(nullptr, nullptr), nullptr);
}

TEST_F(HitListTest, IntersectTakesTheLongerListsRecordsInTheShorterListsOrder) {
    HitListPtr shorter = List({40, 20});
    HitListPtr longer = List({10, 20, 30, 40});
    (*longer)[1].heading = "from the longer list";
    // The longer list is passed first here, and its heading was changed above to show which list's
    // record is kept.
    HitListPtr both = IntersectHits(std::move(longer), std::move(shorter));
    ExpectWellFormed(both);
    // The shorter list names 40 before 20, yet 20 comes first: the expected order is that of the
    // longer list.
    EXPECT_EQ(Positions(both), (std::vector<uint32_t>{20, 40}));
    EXPECT_EQ((*both)[0].heading, "from the longer list");
    // No common record gives null, not an empty list, and so does a null input.
    EXPECT_EQ(IntersectHits(List({1, 2}), List({3})), nullptr);
    EXPECT_EQ(IntersectHits(List({1}), nullptr), nullptr);
    // A record of the longer list is taken once, however often the shorter
    // list names it.
    HitListPtr once = IntersectHits(List({7, 8, 9}), List({8, 8}));
    EXPECT_EQ(Positions(once), std::vector<uint32_t>{8});
    EXPECT_EQ((*once)[0].heading, "8");
    // The same position in two subbooks is two entries.
    EXPECT_EQ(IntersectHits(List({5}), List({5}, &gSecond)), nullptr);
}

TEST_F(HitListTest, UniteAddsTheLongerListAfterTheShorterOnesMissingRecords) {
    HitListPtr united = UniteHits(List({3, 9, 1}), List({5, 1}));
    ExpectWellFormed(united);
    // The shorter list {5, 1} comes whole, then 3 and 9 from the longer one; its 1 is already
    // present and is not repeated.
    EXPECT_EQ(Positions(united), (std::vector<uint32_t>{5, 1, 3, 9}));
    EXPECT_EQ(Positions(UniteHits(List({2, 4}), List({4, 2, 6}))), (std::vector<uint32_t>{2, 4, 6}));
    EXPECT_EQ(Positions(UniteHits(nullptr, List({8}))), std::vector<uint32_t>{8});
}

class SearchLimitTest : public SearchTest {};

TEST_F(SearchLimitTest, CutsLongListsToTheStoredLimit) {
    // Limit 0 means no cap, so 12000 hits stay. A list exactly at the limit is untouched, and one
    // hit more loses just that one.
    const struct {
        uint32_t hits;
        int limit;
        size_t expected;
    } cases[] = {{12000, 0, 12000}, {500, 500, 500}, {501, 500, 500}, {3, 5000, 3}};
    for (const auto& c : cases) {
        HitListPtr cut = ApplySearchLimit(Range(c.hits, &gFirst), c.limit);
        ExpectWellFormed(cut);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->size(), c.expected) << c.hits << " " << c.limit;
    }
    // 501 hits over two subbooks: the second subbook's last hit goes.
    HitListPtr spread = ConcatHits(Range(300, &gFirst, 1000), Range(201, &gSecond));
    HitListPtr cut = ApplySearchLimit(std::move(spread), 500);
    ASSERT_EQ(cut->size(), 500u);
    EXPECT_EQ((*cut)[0].textPosition, 1000u);
    EXPECT_EQ((*cut)[299].subbook, &gFirst);
    EXPECT_EQ((*cut)[499].subbook, &gSecond);
    // Index 499 is hit 499 - 300 = 199 of the second subbook; its hit at position 200 was the one
    // cut.
    EXPECT_EQ((*cut)[499].textPosition, 199u);
    EXPECT_EQ(ApplySearchLimit(nullptr, 500), nullptr);
}

TEST_F(SearchLimitTest, TheStoredValueDecidesAndNegativeValuesLeaveTheBuiltInCap) {
    EXPECT_EQ(LoadSearchLimit(), 0);  // absent: no cap
    RegWriteDword(kSettingSearchLimit, 1000);
    EXPECT_EQ(LoadSearchLimit(), 1000);
    // Without a limit argument the stored value applies.
    EXPECT_EQ(ApplySearchLimit(Range(1500, &gFirst))->size(), 1000u);
    // These bits read as a signed int are -1. Unlike 0, that does not lift the cap: 6000 hits come
    // down to 5000.
    RegWriteDword(kSettingSearchLimit, 0xFFFFFFFFu);
    EXPECT_EQ(LoadSearchLimit(), kDefaultSearchLimit);
    EXPECT_EQ(ApplySearchLimit(Range(6000, &gFirst))->size(), 5000u);
}

TEST(SearchLimitDialog, ShowsAndSetsOnlyValuesWithinZeroTo5000) {
    // The last case is written as a subtraction because 2147483648 does not fit an int. Negative
    // values show as 0 here, while a negative stored value loads as the default limit.
    const struct {
        int value;
        int shown;
    } cases[] = {{0, 0}, {500, 500}, {1234, 1234}, {5000, 5000}, {5001, 5000}, {2147483647, 5000}, {-1, 0},
                 {-2147483647 - 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(ClampSearchLimit(c.value), c.shown) << c.value;
    // Stepping up from 0 must land exactly on the maximum.
    EXPECT_EQ(kSearchLimitMax % kSearchLimitStep, 0);
}

}  // namespace
