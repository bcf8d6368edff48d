#include <gtest/gtest.h>

#include "history/history.h"
#include "tests/support/failing_allocator.h"
#include "text/text.h"

namespace {

Subbook bookA, bookB;

// A list of hits at the given positions of one subbook, as a search returns it.
HitList* MakeList(Subbook* subbook, std::initializer_list<uint32_t> positions) {
    auto list = std::make_unique<HitList>();
    for (uint32_t p : positions) {
        SearchHit hit;
        hit.subbook = subbook;
        hit.textPosition = p;
        hit.heading = "h";
        list->hits.push_back(std::move(hit));
    }
    return FinishHitList(std::move(list)).release();
}

class HistoryTree : public ::testing::Test {
protected:
    void TearDown() override { ClearHistory(); }
};

TEST_F(HistoryTree, TopLevelAndBranchesLinkBackAndForward) {
    HitList* list = MakeList(&bookA, {100, 200, 300});
    HistoryNode* first = AddHistoryNode(nullptr, nullptr, list, &(*list)[0]);
    HistoryNode* second = AddHistoryNode(nullptr, nullptr, list, &(*list)[1]);
    HistoryNode* branch1 = AddHistoryNode(nullptr, first, nullptr, &(*list)[2]);
    HitList* ref = MakeList(&bookA, {900});
    HistoryNode* branch2 = AddHistoryNode(nullptr, first, nullptr, &(*ref)[0]);
    AdoptSingleHitList(branch2, ref);

    EXPECT_EQ(HistoryRoot(), first);
    EXPECT_EQ(HistorySuccessor(first), second);
    EXPECT_EQ(HistoryPredecessor(second), first);
    EXPECT_EQ(HistoryPredecessor(first), nullptr);
    EXPECT_EQ(first->children, branch1);
    EXPECT_EQ(HistorySuccessor(branch1), branch2);
    // A branch node goes back to the entry that held the reference.
    EXPECT_EQ(HistoryPredecessor(branch1), first);
    EXPECT_EQ(HistoryPredecessor(branch2), first);
    EXPECT_EQ((*list)[1].history, second);
    EXPECT_TRUE((*list)[1].flags & kHitRemembered);

    std::vector<HistoryNode*> order;
    ForEachHistoryNode(HistoryRoot(), [&](HistoryNode* n) { order.push_back(n); });
    EXPECT_EQ(order, (std::vector<HistoryNode*>{first, branch1, branch2, second}));
}

TEST_F(HistoryTree, LookupsMatchSubbookAndNearbyPositions) {
    HitList* list = MakeList(&bookA, {100, 0xFFFFFFFF});
    HistoryNode* n0 = AddHistoryNode(nullptr, nullptr, list, &(*list)[0]);
    HistoryNode* n1 = AddHistoryNode(nullptr, nullptr, list, &(*list)[1]);

    struct Case { Subbook* book; uint32_t position; HistoryNode* expected; };
    const Case cases[] = {
        {&bookA, 100, n0}, {&bookA, 102, n0}, {&bookA, 98, n0},
        {&bookA, 103, nullptr}, {&bookB, 100, nullptr},
        {&bookA, 0xFFFFFFFD, n1},
        {&bookA, 0, nullptr},  // no wrap-around between 0 and the top
    };
    for (const Case& c : cases) {
        SearchHit probe;
        probe.subbook = c.book;
        probe.textPosition = c.position;
        EXPECT_EQ(FindHistoryByPosition(&probe), c.expected) << c.position;
    }
    EXPECT_EQ(FindHistoryByHit(&(*list)[1]), n1);
    SearchHit other;
    EXPECT_EQ(FindHistoryByHit(&other), nullptr);

    HitList* same = MakeList(&bookA, {101, 0xFFFFFFFE});
    HitList* shorter = MakeList(&bookA, {100});
    HitList* differentEnd = MakeList(&bookA, {100, 5000});
    EXPECT_EQ(FindHistoryByList(same), n0);
    EXPECT_EQ(FindHistoryByList(shorter), nullptr);
    EXPECT_EQ(FindHistoryByList(differentEnd), nullptr);
    FreeHitList(same);
    FreeHitList(shorter);
    FreeHitList(differentEnd);
}

TEST_F(HistoryTree, RememberedListSurvivesFreeUntilHistoryIsCleared) {
    HitList* list = MakeList(&bookA, {10, 20});
    HistoryNode* node = AddHistoryNode(reinterpret_cast<void*>(1), nullptr, list, &(*list)[1]);
    FreeHitList(list);  // the frame lets go; the history keeps it
    EXPECT_EQ((*list)[1].history, node);
    EXPECT_TRUE(HitListRemembered(list));

    ForgetHistoryWindow(reinterpret_cast<void*>(1));
    EXPECT_EQ(node->window, nullptr);

    ClearHistory();
    EXPECT_TRUE(HistoryIsEmpty());
    EXPECT_EQ(HistoryRoot(), nullptr);
}

TEST_F(HistoryTree, SharedListIsFreedOnceWhenSeveralNodesHoldIt) {
    HitList* list = MakeList(&bookA, {10, 20, 30});
    AddHistoryNode(nullptr, nullptr, list, &(*list)[0]);
    AddHistoryNode(nullptr, nullptr, list, &(*list)[2]);
    // The same hit remembered twice (shown again from the history).
    AddHistoryNode(nullptr, nullptr, list, &(*list)[2]);
    ClearHistory();  // must not free the list twice (checked by the sanitizers)
    EXPECT_TRUE(HistoryIsEmpty());
}

// A reference followed in serial view from a neighbour text, which owns its
// hit: the hit's node outlives the text and goes with the history, leaving
// no block behind.
TEST_F(HistoryTree, AHitOfATextGoesWithTheHistory) {
    const int64_t before = failing_allocator::LiveBlocks();
    HistoryNode* node = nullptr;
    {
        auto text = std::make_unique<DecodedText>();
        text->ownedSource = std::make_unique<SearchHit>();
        text->ownedSource->subbook = &bookA;
        text->ownedSource->textPosition = 4096;
        text->source = text->ownedSource.get();
        node = HistoryNodeOfText(nullptr, text.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(HistoryNodeOfText(nullptr, text.get()), node) << "a hit that has its node keeps it";
        ReleaseDecodedText(text.get());  // the text is dropped from the view
    }
    EXPECT_EQ(node->hit->textPosition, 4096u);
    EXPECT_EQ(FindHistoryByPosition(node->hit), node);
    ClearHistory();
    EXPECT_EQ(failing_allocator::LiveBlocks(), before);
}

}  // namespace

namespace {

// Menu rows carry texts of their own, made once: they stay while the list
// lives, and go with it.
TEST(HistoryLists, ARowsOwnTextStaysWithItsListAndGoesWithIt) {
    auto made = std::make_unique<HitList>();
    for (int i = 0; i < 3; ++i) {
        SearchHit hit;
        hit.subbook = &bookA;
        hit.textPosition = uint32_t(5000 + 100 * i);
        hit.decoded = NewDecodedText();
        hit.flags = i < 2 ? kHitOwnText : 0;  // the last one a decoded heading read for the row
        made->hits.push_back(std::move(hit));
    }
    HitList* list = FinishHitList(std::move(made)).release();
    AddHistoryNode(nullptr, nullptr, list, &(*list)[0]);
    FreeHitList(list);  // the frame let go; the history keeps the list
    EXPECT_NE((*list)[0].decoded, nullptr);
    EXPECT_NE((*list)[1].decoded, nullptr) << "an own text is not read again: it stays";
    EXPECT_EQ((*list)[2].decoded, nullptr) << "a heading is read again when needed";
    ClearHistory();  // frees the list with both texts (a second release would fail the test)
}

}  // namespace
