// The index walk over written indexes: many leaf pages and levels, every
// leaf layout, and damaged pages.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "search/index_walk.h"
#include "search/key.h"
#include "tests/search/search_test_env.h"
#include "tests/support/ebzip_maker.h"

namespace {

using namespace bookwriter;

// Keys as an unstyled index stores them (every conversion).
KeyCodes Normalised(const KeyCodes& key) {
    SearchRequest request;
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    NormaliseKeyFor(request, 1, 0x91, 0, 0, 0, 0);
    return KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}

std::string Numbered(const char* stem, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%03d", stem, n);
    return buffer;
}

uint32_t PositionOf(int n) { return uint32_t(2048 * (n + 1) + 2 * n % 2048); }

// 600 keys AB000..AB599, with AA and AC keys around them, in small pages.
std::vector<IndexKeyRecord> ManyKeys() {
    std::vector<IndexKeyRecord> records;
    for (int n = 0; n < 600; ++n) records.push_back({JisKey(Numbered("AB", n)), PositionOf(n)});
    for (int n = 0; n < 40; ++n) records.push_back({JisKey(Numbered("AA", n)), PositionOf(1000 + n)});
    for (int n = 0; n < 40; ++n) records.push_back({JisKey(Numbered("AC", n)), PositionOf(2000 + n)});
    return records;
}

class IndexWalkTest : public SearchTest {
protected:
    BookWriter book;
    SubbookWriter* dict = &book.AddSubbook("辞典", "DICT");
    std::vector<Subbook*> subbooks;

    void Load() { subbooks = LoadWritten(book); }
    // Every search of a test that damages nothing must meet no fault.
    HitListPtr Find(const char* word, uint32_t method) {
        HitListPtr hits = Search(word, method, All(subbooks));
        ExpectWellFormed(hits);
        if (expectClean) { EXPECT_FALSE(request.fault) << word << ": " << DescribeFault(request.fault); }
        return hits;
    }
    size_t Count(const char* word, uint32_t method) {
        HitListPtr hits = Find(word, method);
        return hits ? hits->size() : 0;
    }
    IndexEntry* Entry(uint8_t id) { return const_cast<IndexEntry*>(FindIndexEntry(subbooks[0], id)); }
    // Damages the HONMON as loaded; damages add up until Restore.
    void Damage(uint32_t block, size_t offset, std::vector<uint8_t> bytes) {
        if (honmon.empty()) Restore();
        std::copy(bytes.begin(), bytes.end(), honmon.begin() + (block - 1) * 2048 + offset);
        memory.AddFile("B:\\DICT\\DATA\\HONMON", honmon);
    }
    void Restore() {
        for (auto& file : book.BuildFiles())
            if (file.path.find("HONMON") != std::string::npos) honmon = file.bytes;
        memory.RemoveFile("B:\\DICT\\DATA\\HONMON.ebz");
        memory.AddFile("B:\\DICT\\DATA\\HONMON", honmon);
    }
    // The HONMON kept compressed by ebzip, with the 2048-byte slice of
    // `broken` a zlib stream that does not inflate.
    void CompressWithBrokenSlice(uint32_t broken) {
        std::vector<std::vector<uint8_t>> slices;
        for (size_t at = 0; at < honmon.size(); at += 2048)
            slices.push_back(DeflateSlice(honmon.data() + at, std::min<size_t>(2048, honmon.size() - at), 2048));
        slices[broken - 1] = {0x78, 0x9C, 0xFF, 0xFF};
        memory.RemoveFile("B:\\DICT\\DATA\\HONMON");
        memory.AddFile("B:\\DICT\\DATA\\HONMON.ebz", AssembleEbzip(honmon.size(), slices));
    }
    static std::vector<uint8_t> Block(uint32_t block) {
        return {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8), uint8_t(block)};
    }
    std::vector<uint8_t> honmon;
    bool expectClean = true;
};

TEST_F(IndexWalkTest, ForwardSearchCollectsARunAcrossManyLeavesAndLevels) {
    IndexLayout layout;
    layout.leafFill = 300;
    layout.branchFanout = 3;
    const BuiltIndex built = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
    ASSERT_GE(built.depth, 4);
    ASSERT_GE(built.leafPages, 50u);
    Load();

    WalkStats() = {};
    HitListPtr hits = Find("ab", kMethodForward);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 600u);
    for (int n = 0; n < 600; ++n) {
        EXPECT_EQ((*hits)[size_t(n)].textPosition, PositionOf(n));
        EXPECT_EQ((*hits)[size_t(n)].heading, Numbered("ab", n));
        EXPECT_EQ((*hits)[size_t(n)].subbook, subbooks[0]);
    }
    // The path down plus the leaves of the run, each read once.
    const uint64_t leavesOfRun = 600 * (1 + 10 + 13) / 300 + 2;
    EXPECT_LE(WalkStats().pagesRead, uint64_t(built.depth - 1) + leavesOfRun);
    // The normal method tries the whole key, then the prefix, on the same
    // path: its pages are read once.
    WalkStats() = {};
    ASSERT_EQ(Count("ab", kMethodNormal), 600u);
    EXPECT_LE(WalkStats().pagesRead, uint64_t(built.depth - 1) + leavesOfRun);
    EXPECT_GE(WalkStats().pagesShared, uint64_t(built.depth - 1));

    EXPECT_EQ(Count("ab12", kMethodForward), 10u);
    EXPECT_EQ(Count("ab599", kMethodForward), 1u);
    EXPECT_EQ(Count("aa", kMethodForward), 40u);
    EXPECT_EQ(Count("ac03", kMethodForward), 10u);
    for (const char* miss : {"a0", "ab6", "ad", "b", "aab"}) EXPECT_EQ(Count(miss, kMethodForward), 0u) << miss;
}

TEST_F(IndexWalkTest, EveryKeyOfADeepIndexIsFoundAsAWholeKey) {
    IndexLayout layout;
    layout.leafFill = 200;
    layout.branchFanout = 2;
    ASSERT_GE(AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised).depth, 6);
    Load();
    for (int n = 0; n < 600; n += 7) {
        HitListPtr hits = Find(Numbered("AB", n).c_str(), kMethodExact);
        ASSERT_TRUE(hits) << n;
        ASSERT_EQ(hits->size(), 1u);
        EXPECT_EQ((*hits)[0].textPosition, PositionOf(n));
    }
    EXPECT_EQ(Count("AB", kMethodExact), 0u);
    EXPECT_EQ(Count("AB0000", kMethodExact), 0u);
}

TEST_F(IndexWalkTest, TheRunStopsAtTheLastPageOfItsLevelOrTheEndOfTheIndex) {
    IndexLayout layout;
    layout.leafFill = 300;
    const BuiltIndex first = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
    // Pages right after the index that would match if the run went on.
    std::vector<IndexKeyRecord> more;
    for (int n = 0; n < 30; ++n) more.push_back({JisKey(Numbered("AC9", n)), PositionOf(5000 + n)});
    AppendIndex(*dict, kIndexWordKana, more, {}, Normalised);
    dict->indexEntries.front().pageCount = 0;  // extent unknown: only the page flag stops the run
    Load();
    EXPECT_EQ(Count("ab", kMethodForward), 600u);
    EXPECT_EQ(Count("ac", kMethodForward), 40u);

    // Without the flag on the last leaf the run goes on into the next pages...
    const uint32_t lastLeaf = first.firstBlock + first.pageCount - 1;
    Damage(lastLeaf, 0, {kLeafFlag});
    EXPECT_EQ(Count("ac", kMethodForward), 70u);
    // ... unless the index's page count ends it.
    Entry(kIndexWordMixed)->pageCount = first.pageCount;
    EXPECT_EQ(Count("ac", kMethodForward), 40u);
}

TEST_F(IndexWalkTest, TwoEntriesOfOneTextGiveOneHit) {
    AppendIndex(*dict, kIndexWordMixed,
                {{JisKey("さくら"), 4096}, {JisKey("サクラ"), 4096}, {JisKey("さくらもち"), 8192}}, {}, Normalised);
    Load();
    HitListPtr hits = Find("サクラ", kMethodForward);
    ASSERT_TRUE(hits);
    EXPECT_EQ(Rows(hits), (std::vector<Row>{{"さくら", 4096, 0}, {"さくらもち", 8192, 0}}));
}

TEST_F(IndexWalkTest, FixedLengthLeavesAreBisectedAndFollowedAcrossPages) {
    IndexLayout layout;
    layout.fixedKeyBytes = 12;
    layout.leafFill = 180;  // ten entries a page
    const BuiltIndex built = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
    ASSERT_GE(built.leafPages, 60u);
    Load();
    EXPECT_EQ(Count("ab", kMethodForward), 600u);
    EXPECT_EQ(Count("ab05", kMethodForward), 10u);
    EXPECT_EQ(Count("AB123", kMethodExact), 1u);
    EXPECT_EQ(Count("ab6", kMethodForward), 0u);
    HitListPtr hits = Find("ac039", kMethodForward);
    ASSERT_TRUE(hits);
    EXPECT_EQ(Rows(hits), (std::vector<Row>{{"ac039", PositionOf(2039), 0}}));
}

// ---- Group entries -------------------------------------------------------------

LeafItem Plain(const char* key, uint32_t position, uint32_t heading = 0) {
    return {LeafKind::kPlain, JisKey(key), position, heading, 0};
}
LeafItem Head(const char* key, uint32_t members = 0) { return {LeafKind::kGroupHead, JisKey(key), 0, 0, members}; }
LeafItem Member(const char* key, uint32_t position, uint32_t heading = 0) {
    return {LeafKind::kGroupMember, JisKey(key), position, heading, 0};
}

TEST_F(IndexWalkTest, KeyedGroupMembersMatchTheWordAsTyped) {
    // A kana whole-word index and a kana word index: heads hold the folded
    // key, members the forms as written.
    const std::vector<LeafItem> items = {
        Plain("かきく", 1000),
        Head("かつこう"), Member("かっこう", 2000, 2100), Member("がっこう", 3000, 3100),
        Plain("かつこう", 4000, 4100),
        Plain("かつこうよい", 5000, 5100),
        Head("さかな"), Member("さかな", 6000, 6100),
    };
    AppendGroupIndex(*dict, kIndexWholeKana, items);
    AppendGroupIndex(*dict, kIndexWordKana, items);
    Load();
    HitListPtr exact = Find("がっこう", kMethodExact);
    ASSERT_TRUE(exact);
    ASSERT_EQ(exact->size(), 1u);
    EXPECT_EQ((*exact)[0].textPosition, 3000u);
    EXPECT_EQ((*exact)[0].headingPosition, 0u);  // 0x30 carries no heading position
    // The plain entry of the folded key matches only when typed so.
    HitListPtr plain = Find("かつこう", kMethodExact);
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)[0].textPosition, 4000u);
    // Prefix matching on the word index: members and plain entries of the run.
    HitListPtr forward = Find("かっこう", kMethodForward);
    ASSERT_TRUE(forward);
    ASSERT_EQ(forward->size(), 1u);
    EXPECT_EQ((*forward)[0].textPosition, 2000u);
    EXPECT_EQ((*forward)[0].headingPosition, 2100u);
    EXPECT_EQ(Count("さかな", kMethodForward), 1u);
    EXPECT_EQ(Count("かき", kMethodForward), 1u);
}

TEST_F(IndexWalkTest, CountedGroupsGiveEveryMemberUnderTheHeadKey) {
    std::vector<LeafItem> items = {Plain("ANT", 100)};
    items.push_back(Head("APPLE", 250));
    for (int n = 0; n < 250; ++n) items.push_back(Member("", PositionOf(n)));
    items.push_back(Plain("APPLEPIE", 9000));
    items.push_back(Head("BANANA", 2));
    items.push_back(Member("", 7000));
    items.push_back(Member("", 7100));
    IndexLayout small;
    small.leafFill = 200;  // the group spans several pages
    AppendGroupIndex(*dict, kIndexKeyword, items, small);
    AppendGroupIndex(*dict, kIndexCross, items, small);
    Load();
    HitListPtr apple = Find("apple", kMethodKeyword);
    ASSERT_TRUE(apple);
    ASSERT_EQ(apple->size(), 250u);
    EXPECT_EQ((*apple)[0].heading, "apple");
    // Plain entries among groups match the word as typed (not folded).
    HitListPtr typed = Find("APPLE", kMethodKeyword);
    ASSERT_TRUE(typed);
    ASSERT_EQ(typed->size(), 251u);
    const auto pie = std::find_if(typed->hits.begin(), typed->hits.end(),
                                  [](const SearchHit& h) { return h.textPosition == 9000; });
    ASSERT_NE(pie, typed->hits.end());
    EXPECT_EQ(pie->heading, "applepie");
    EXPECT_EQ(Count("banana", kMethodKeyword), 2u);
    EXPECT_EQ(Count("apple", kMethodCross), 250u);
    EXPECT_EQ(Count("appl", kMethodCross), 0u);
    EXPECT_EQ(Count("cherry", kMethodCross), 0u);
}

TEST_F(IndexWalkTest, GroupPagesOfOtherIndexesAndStrayRecordsGiveNoHits) {
    const std::vector<LeafItem> stray = {Head("APPLE", 1), Member("", 100), Member("", 200), Plain("APPLEPIE", 300)};
    AppendGroupIndex(*dict, kIndexKeyword, stray);
    AppendGroupIndex(*dict, kIndexWordAlpha, {Plain("APPLE", 100)});
    Load();
    expectClean = false;
    // A member after the announced ones is out of place: the page is malformed.
    EXPECT_EQ(Count("apple", kMethodKeyword), 0u);
    EXPECT_EQ(request.fault.kind, FaultKind::kBadPage);
    // Group entries in an alphabetic word index, which has none.
    EXPECT_EQ(Count("apple", kMethodForward), 0u);
    EXPECT_EQ(request.fault.kind, FaultKind::kBadPage);
    EXPECT_EQ(request.fault.block, Entry(kIndexWordAlpha)->startPage);
}

// ---- Damaged pages ---------------------------------------------------------------

class DamagedIndexTest : public IndexWalkTest {
protected:
    BuiltIndex built;
    void SetUp() override {
        IndexLayout layout;
        layout.leafFill = 300;
        layout.branchFanout = 4;
        built = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
        ASSERT_GE(built.depth, 4);
        Load();
        ASSERT_EQ(Count("ab", kMethodForward), 600u);
    }
    uint32_t Root() const { return built.rootBlock; }
    uint32_t FirstLeaf() const { return built.firstBlock + built.pageCount - built.leafPages; }
};

// Each damage gives no hits and names its fault: the kind and the page.
// The search then shows the read-failure message in place of "not found".
TEST_F(DamagedIndexTest, EachDamagedPageNamesItsFault) {
    expectClean = false;
    const uint32_t leafCut = FirstLeaf() + 3;  // within the run of "ab"
    const struct {
        const char* what;
        std::function<void()> damage;
        FaultKind kind;
        uint32_t block;  // of the fault
    } cases[] = {
        {"no entries", [&] { Damage(Root(), 2, {0, 0}); }, FaultKind::kBadPage, Root()},
        {"more entries than the page holds", [&] { Damage(Root(), 2, {0xFF, 0xFF}); }, FaultKind::kBadPage, Root()},
        // Four entries of 255 bytes fit; the child read after the first is no page of the index.
        {"entries of 255 bytes", [&] { Damage(Root(), 1, {0xFF}); }, FaultKind::kOutOfRange, 0},
        {"a child of block 0", [&] { Damage(Root(), 4 + 10, {0, 0, 0, 0}); }, FaultKind::kOutOfRange, 0},
        {"a child outside the index", [&] { Damage(Root(), 4 + 10, Block(0x7FFFFFFF)); }, FaultKind::kOutOfRange,
         0x7FFFFFFF},
        {"every child of the root leads back to it",
         [&] {
             for (int k = 0; k < 4; ++k) Damage(Root(), 4 + k * (10 + 4) + 10, Block(Root()));
         },
         FaultKind::kLoop, Root()},
        {"every branch below the root leads back to the root",
         [&] {
             for (uint32_t block = Root() + 1; block < FirstLeaf(); ++block)
                 for (int k = 0; k < 4; ++k) Damage(block, 4 + k * (10 + 4) + 10, Block(Root()));
         },
         FaultKind::kLoop, 0 /* where the depth bound is met */},
        {"a compressed piece that does not inflate", [&] { CompressWithBrokenSlice(leafCut); },
         FaultKind::kBadCompressedData, leafCut},
        {"the text file ends inside the run",
         [&] {
             Damage(1, 0, {});
             honmon.resize(size_t(leafCut - 1) * 2048 + 100);
             memory.AddFile("B:\\DICT\\DATA\\HONMON", honmon);
         },
         FaultKind::kTruncated, leafCut},
    };
    for (const auto& c : cases) {
        Restore();
        c.damage();
        reports.ids.clear();
        EXPECT_EQ(Count("ab", kMethodForward), 0u) << c.what;
        EXPECT_EQ(request.fault.kind, c.kind) << c.what << ": " << DescribeFault(request.fault);
        if (c.block) { EXPECT_EQ(request.fault.block, c.block) << c.what; }
        EXPECT_EQ(request.fault.file.rfind("B:\\DICT\\data\\honmon", 0), 0u) << c.what << ": " << request.fault.file;
        EXPECT_TRUE(ReplacesNotFound(request.fault)) << c.what;
        EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead}) << c.what;
    }
    // The depth bound reads no more pages than the index has.
    Restore();
    cases[5].damage();
    WalkStats() = {};
    EXPECT_EQ(Count("ab", kMethodForward), 0u);
    EXPECT_LE(WalkStats().pagesRead, uint64_t(built.pageCount));
    // Undamaged again: no fault, no message.
    Restore();
    reports.ids.clear();
    EXPECT_EQ(Count("ab", kMethodForward), 600u);
    EXPECT_FALSE(request.fault);
    EXPECT_TRUE(reports.ids.empty());
}

TEST_F(DamagedIndexTest, ACountBeyondTheEntriesReadsOnlyThePage) {
    // The zero bytes after the entries are empty keys that end the run, and
    // the last of them does not fit the page.
    Damage(FirstLeaf(), 2, {0xFF, 0xFF});
    EXPECT_EQ(Count("aa000", kMethodExact), 1u);
    EXPECT_EQ(Count("aa", kMethodForward), 13u) << "the run ends inside the damaged page";
}

TEST_F(IndexWalkTest, AnEntryRunningPastThePageEndsThePage) {
    // A hand-made single-leaf index: 88 entries of 23 bytes, then one whose
    // key would run past the page's 2044 entry bytes.
    Bytes entries;
    for (int n = 0; n < 88; ++n) {
        const Bytes entry = VariableLeafEntry(kIndexWordMixed, JisKey(Numbered("AB", n)), PositionOf(n));
        entries.insert(entries.end(), entry.begin(), entry.end());
    }
    ASSERT_EQ(entries.size(), 2024u);
    for (uint8_t length : {uint8_t(20), uint8_t(255)}) {
        Bytes page = entries;
        page.push_back(length);
        for (int k = 0; k < 19; ++k) page.push_back(k % 2 ? 0x41 : 0x23);
        BookWriter handMade;
        SubbookWriter& sub = handMade.AddSubbook("辞典", "DICT");
        const uint32_t block =
            sub.honmon.AppendBlocks(IndexPage(kLeafFlag | kFirstOfLevelFlag | kLastOfLevelFlag, 0, 89, page));
        sub.AddIndex(kIndexWordMixed, block, 1);
        subbooks = LoadWritten(handMade);
        EXPECT_EQ(Count("ab", kMethodForward), 88u) << int(length);
        EXPECT_EQ(Count("ab087", kMethodExact), 1u) << int(length);
    }
}

TEST_F(IndexWalkTest, GroupHeadsAnnouncingBillionsOfMembersEndAtTheirLastMember) {
    AppendGroupIndex(*dict, kIndexKeyword,
                     {Head("APPLE", 0xFFFFFFFFu), Member("", 100), Member("", 200), Head("APRICOT", 0x7FFFFFFF),
                      Member("", 300)});
    Load();
    WalkStats() = {};
    EXPECT_EQ(Count("apple", kMethodKeyword), 2u);
    EXPECT_EQ(Count("ap", kMethodKeyword), 3u);
    EXPECT_LE(WalkStats().pagesRead, 4u);
}

TEST_F(IndexWalkTest, ATruncatedIndexGivesNoHits) {
    IndexLayout layout;
    layout.leafFill = 300;
    const BuiltIndex built = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
    Load();
    const uint32_t cut = built.firstBlock + built.pageCount - 3;
    for (auto& file : book.BuildFiles()) {
        if (file.path.find("HONMON") == std::string::npos) continue;
        file.bytes.resize((cut - 1) * 2048 + 100);
        memory.AddFile("B:\\DICT\\DATA\\HONMON", file.bytes);
    }
    expectClean = false;
    EXPECT_EQ(Count("ac", kMethodForward), 0u);  // the run reaches the cut page
    EXPECT_EQ(request.fault.kind, FaultKind::kTruncated);
    EXPECT_EQ(request.fault.block, cut);
    EXPECT_EQ(Count("aa00", kMethodForward), 10u);
    EXPECT_FALSE(request.fault);
}

// A text file cut before the book was loaded: the index whose pages it lost
// is marked and not searched; the other index keeps working.
TEST_F(IndexWalkTest, AnIndexCutOffTheTextFileIsNotSearchedAndTheOthersAre) {
    const BuiltIndex kana = AppendIndex(*dict, kIndexWordKana, {{JisKey("さくら"), 4096}}, {}, Normalised);
    IndexLayout layout;
    layout.leafFill = 300;
    const BuiltIndex mixed = AppendIndex(*dict, kIndexWordMixed, ManyKeys(), layout, Normalised);
    ASSERT_LT(kana.firstBlock, mixed.firstBlock);
    const uint32_t cut = mixed.firstBlock + 2;  // the file keeps two of its pages
    std::vector<BookWriter::File> files = book.BuildFiles();
    for (auto& file : files)
        if (file.path.find("HONMON") != std::string::npos) file.bytes.resize((cut - 1) * 2048 + 700);
    BookWriter::WriteFilesTo(files, memory, "B:\\");
    SetFileSystem(&memory);
    subbooks = LoadRoots({"B:\\"});
    ASSERT_EQ(subbooks.size(), 1u);

    const IndexEntry* damaged = Entry(kIndexWordMixed);
    EXPECT_EQ(damaged->fault.kind, FaultKind::kTruncated);
    EXPECT_EQ(damaged->fault.block, cut);
    EXPECT_EQ(damaged->fault.file, "B:\\DICT\\data\\honmon");
    EXPECT_FALSE(Entry(kIndexWordKana)->fault);
    EXPECT_EQ(Count("さくら", kMethodForward), 1u);

    expectClean = false;
    reports.ids.clear();
    WalkStats() = {};
    EXPECT_EQ(Count("aa", kMethodForward), 0u);  // its first pages are there, but it is not searched
    EXPECT_EQ(WalkStats().pagesRead, 0u);
    EXPECT_EQ(request.fault.kind, FaultKind::kTruncated);
    EXPECT_EQ(request.fault.block, cut);
    EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead});
}

}  // namespace
