// Memory that runs out, at every allocation in turn, while a written book is
// discovered, its CATALOGS, index tables and gaiji fonts are read, it is
// searched by every method, by keyword and multi search, and its entries and
// headings are decoded. Each run must end with the memory message (string 2)
// or an empty result, let no exception out and leak no block; once nothing
// fails, the result is the one of a run with memory to spare.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "search/base_forms.h"
#include "search/index_walk.h"
#include "search/key.h"
#include "search/keyword_search.h"
#include "tests/search/search_test_env.h"
#include "tests/support/failing_allocator.h"
#include "text/candidate_list.h"
#include "text/text.h"
#include "tools/bookwriter/text_encoder.h"
#include "wordflex/wordflex.h"

namespace {

using namespace bookwriter;
using failing_allocator::ForEachFailingAllocation;
using failing_allocator::LoopSummary;

// The fixture's tests hand BothWays an operation and a check: the operation is repeated with a
// later allocation failing each time until a run gets through, and the check judges the outcome,
// clears it and returns whether the memory message was seen. SetUp first writes a book of two
// subbooks into an in-memory file system and loads it with memory to spare. The helpers here build
// that book's keys and fonts, passing keys through the search's own normalisation so that the
// index agrees with what a lookup compares. A check must leave things as the operation found them,
// because the next run starts from there.
KeyCodes Normalised(const KeyCodes& key) {
    SearchRequest request;
    // Codes past kMaxKeyCodes are dropped, which keeps the copy inside jisKey.
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    NormaliseKeyFor(request, 1, 0x91, 0, 0, 0, 0);
    return KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}
// A backward index holds its keys last code first, which turns a search for an ending into one for
// a beginning: APPLE is stored as ELPPA, and "ple", turned round to ELP, is a prefix of it.
KeyCodes Reversed(const KeyCodes& key) {
    KeyCodes out = Normalised(key);
    std::reverse(out.begin(), out.end());
    return out;
}

// A 16-dot font file of `glyphs` glyphs from code 0xA121.
Bytes FontFile(int width, int glyphs) {
    // One 2048-byte header block comes first, then the glyphs without gaps. The width must be a
    // multiple of 8: 16 dots give 2 × 16 = 32 bytes a glyph, 8 dots give 16. The count goes into a
    // single byte, so 255 glyphs is the limit.
    Bytes b(2048, 0);
    b[8] = uint8_t(width);
    b[9] = 16;
    b[10] = 0xA1;
    b[11] = 0x21;
    b[13] = uint8_t(glyphs);
    // Each glyph is filled with its own number, so that no two are alike.
    for (int k = 1; k <= glyphs; ++k) b.insert(b.end(), size_t(width / 8 * 16), uint8_t(k));
    return b;
}

// Both loop kinds: the nth allocation alone, and the nth with all after it.
template <typename Operation, typename Check>
void BothWays(const char* what, Operation operation, Check check, bool expectMemoryMessage = true) {
    // The check runs with allocation working again, as several checks reload data and expect
    // success. Failing one allocation alone tests that the code recovers and goes on; failing all
    // that follow tests that the recovery and the report need no memory themselves.
    for (bool andAfter : {false, true}) {
        SCOPED_TRACE(std::string(what) + (andAfter ? ", every allocation from the nth on failing" : ""));
        const LoopSummary summary = ForEachFailingAllocation(operation, check, andAfter);
        // An operation that allocates nothing would pass every check without testing anything.
        EXPECT_GT(summary.runs, 0) << "nothing was allocated";
        // The handlers of the code under test were reached.
        if (expectMemoryMessage) { EXPECT_GT(summary.memoryMessages, 0); }
    }
}

// Holds the written book, the loaded subbooks and the text positions of the three entries, against
// which the tests compare their hits. The base class supplies the memory file system, the recorded
// messages and the search helpers.
class AllocationFailureTest : public SearchTest {
protected:
    void SetUp() override {
        reports.ids.reserve(1024);  // recording a message allocates nothing while memory fails
        SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
        // This entry is written first because the next one refers to it and needs its position.
        TextEncoder ringoText;
        ringoText.BeginEntry(1, "りんご").Text("果物。").Emphasis("赤い").Text("実。").Newline();
        ringo = AddText(dict, ringoText);
        TextEncoder appleText;
        // The codes 0xA121, wide, and 0xA122, between the narrow marks, are the two glyphs that
        // the gaiji test looks for in the cache.
        appleText.BeginEntry(1, "apple").Text("A round fruit ").Gaiji(0xA121).BeginNarrow().Gaiji(0xA122).EndNarrow();
        appleText.Text("。See ").Reference("→りんご", TextAddress::At(ringo)).Text(".").Newline();
        apple = AddText(dict, appleText);
        TextEncoder longText;
        longText.BeginEntry(1, "long");
        // At two bytes a character, 400 lines of eleven characters come to at least 8,800 bytes,
        // so the entry runs over more than four 2048-byte blocks and the reader has to cross from
        // one to the next.
        for (int i = 0; i < 400; ++i) longText.Text("長い本文の一行です。").Subscript("下").Newline();
        longEntry = AddText(dict, longText);
        // Taken before the indexes are appended, so that it marks the end of the text alone. The
        // text starts at block 2, hence the count: if the next free block is 7, blocks 2 to 6 are
        // 5 blocks.
        const uint32_t textEnd = dict.honmon.NextBlock();
        dict.AddIndex(kIndexText, 2, textEnd - 2);
        dict.SetGaijiFont(false, 0, "WIDE16", FontFile(16, 3));
        dict.SetGaijiFont(true, 0, "NAR16", FontFile(8, 3));

        // A word index over several leaf pages and levels, with base forms to find.
        std::vector<IndexKeyRecord> words = {{JisKey("ＡＰＰＬＥ"), apple, apple},
                                             {JisKey("ＡＰＰＬＥＰＩＥ"), ringo, ringo},
                                             {JisKey("ＭＯＵＳＥ"), ringo},
                                             {JisKey("ＲＵＮ"), apple},
                                             {JisKey("りんご"), ringo, ringo},
                                             {JisKey("ＬＯＮＧ"), longEntry, longEntry}};
        // AB000 to AB299 are the only keys starting with AB, so a forward search for "ab" has
        // exactly 300 hits. Their positions are computed from n and do not come from written
        // entries.
        for (int n = 0; n < 300; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "AB%03d", n);
            words.push_back({JisKey(key), uint32_t(2048 * (n + 3))});
        }
        // With three children to a branch, more than three leaves already need a second branch
        // level, so a search reads page after page and has more places at which to fail.
        IndexLayout small;
        small.leafFill = 400;
        small.branchFanout = 3;
        AppendIndex(dict, kIndexWordMixed, words, small, Normalised);
        AppendIndex(dict, kIndexBackwardMixed, {{JisKey("ＡＰＰＬＥ"), apple}, {JisKey("りんご"), ringo}}, {}, Reversed);
        // Keyword and cross indexes: a group of two under one key.
        const std::vector<LeafItem> groups = {
            {LeafKind::kGroupHead, JisKey("ＦＲＵＩＴ"), 0, 0, 2},
            {LeafKind::kGroupMember, {}, apple, 0, 0},
            {LeafKind::kGroupMember, {}, ringo, 0, 0},
            {LeafKind::kPlain, JisKey("ＲＥＤ"), ringo, 0, 0},
        };
        // FRUIT leads to apple and ringo, RED to ringo alone, so the keyword test's search for
        // both words must end with ringo only.
        AppendGroupIndex(dict, kIndexKeyword, groups);
        AppendGroupIndex(dict, kIndexCross, groups);
        // A multi search of two conditions, the second with a candidate list.
        const MultiSearchIndexRecord colour = AppendConditionIndex(dict, {{JisKey("あか"), ringo}, {JisKey("あお"), apple}});
        // Both entries answer to 果物, while あか leads to ringo alone; the multi search for the two
        // together therefore has one hit.
        const MultiSearchIndexRecord kind =
            AppendConditionIndex(dict, {{JisKey("果物"), apple}, {JisKey("果物"), ringo}});
        const MultiSearchIndexRecord list = AppendCandidateList(dict, {{"果物", {}, 0, ""}, {"野菜", {}, 0, ""}});
        dict.AddMultiSearch({{"色", 0, {colour}}, {"種類", 0, {list, kind}}});

        // The same word in a second subbook gives "apple" two hits over both, and lets a search
        // fail in one subbook and go on in the other.
        SubbookWriter& second = book.AddSubbook("二", "TWO");
        AppendIndex(second, kIndexWordMixed, {{JisKey("ＡＰＰＬＥ"), 4096}}, {}, Normalised);

        book.WriteTo(memory, "B:\\");
        SetFileSystem(&memory);
        RegWriteDword("test_mode", 1);
        RegWriteDword("hd_ok", 1);
        RegWriteDword("no_drive_srch", 1);
        // Listing the root twice makes discovery read CATALOGS two times, so memory can run out
        // after the first one's subbooks were kept. LoadRoots below is given the root once and
        // yields two subbooks.
        RegWriteString("test_drives", "B:\\,B:\\");
        subbooks = LoadRoots({"B:\\"});
        ASSERT_EQ(subbooks.size(), 2u);
        // The second subbook was given no fonts, and LoadGaijiFonts must answer 1 for it too.
        for (Subbook* s : subbooks) ASSERT_EQ(LoadGaijiFonts(s), 1);
        ASSERT_TRUE(reports.ids.empty());
        // The base-form tables are indexed once for the process, at the first use.
        ASSERT_TRUE(BaseForms("running"));
    }

    // Blocks are numbered from 1 and text positions are byte offsets from 0: block 3 starts at 2 ×
    // 2048 = 4096.
    static uint32_t AddText(SubbookWriter& dict, const TextEncoder& text) {
        return (dict.honmon.AppendBlocks(text.bytes()) - 1) * 2048;
    }

    // Whether the run ended with the memory message; forgets the messages.
    bool TakeMemoryMessage() {
        const bool shown = std::find(reports.ids.begin(), reports.ids.end(), int(kStrNoMemory)) != reports.ids.end();
        // Clearing keeps the room reserved in SetUp, so later messages are still recorded without
        // allocating.
        reports.ids.clear();
        return shown;
    }

    using RowList = std::vector<Row>;
    BookWriter book;
    std::vector<Subbook*> subbooks;
    uint32_t apple = 0, ringo = 0, longEntry = 0;
};

TEST(FailingAllocator, FailsTheNthAllocationAndCountsBlocks) {
    using namespace failing_allocator;
    // Direct calls, which the compiler may not leave out as it may a new
    // expression; nothing of the test framework runs while a failure is armed.
    auto throws = [](bool array) {
        // The block is given back at once, so a call leaves the count of live blocks as it was,
        // whether or not it throws.
        try {
            if (array)
                ::operator delete[](::operator new[](16));
            else
                ::operator delete(::operator new(16));
            return false;
        } catch (const std::bad_alloc&) {
            return true;
        }
    };
    const bool single = false, array = true;
    const int64_t before = LiveBlocks();
    void* kept = ::operator new(8);
    const int64_t withOne = LiveBlocks();
    // The count starts at this call: the first allocation passes, the second throws, and the third
    // passes again. Failed is read before the next FailAt arms a new count.
    FailAt(2);
    const bool firstThrew = throws(single);
    const bool secondThrew = throws(single);
    const bool failed = Failed();
    const bool thirdThrew = throws(single);  // only the second fails
    // With the second argument set, everything from the first allocation on fails: the two nothrow
    // forms return null and the array form still throws.
    FailAt(1, true);
    void* nothrowSingle = ::operator new(8, std::nothrow);
    void* nothrowArray = ::operator new[](8, std::nothrow);
    const bool arrayThrew = throws(array);
    // The results were kept in plain variables because the EXPECT macros may allocate; they are
    // looked at only after failures are switched off.
    Disarm();
    ::operator delete(kept);
    EXPECT_EQ(withOne, before + 1);
    EXPECT_FALSE(firstThrew);
    EXPECT_TRUE(secondThrew);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(thirdThrew);
    EXPECT_EQ(nothrowSingle, nullptr);
    EXPECT_EQ(nothrowArray, nullptr);
    EXPECT_TRUE(arrayThrew);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(AllocationFailureTest, ReadingTheCatalogs) {
    BookRoot root;
    BookFault fault;
    int result = 0;
    BothWays(
        "CATALOGS", [&] { result = ReadCatalogs("B:\\", &root, &fault); },
        [&](bool failed) {
            if (failed) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(root.entries, nullptr);
                EXPECT_EQ(fault.kind, FaultKind::kNoMemory);
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(root.subbookCount, 2);
                EXPECT_FALSE(fault);
            }
            const bool shown = TakeMemoryMessage();
            // Every failure must be reported here. Discovery, below, is allowed to end some failed
            // runs without a message.
            EXPECT_EQ(shown, failed);
            // Assigning an empty root releases the entries of this run, so that the next one
            // starts with the same blocks in use.
            root = BookRoot();
            fault.Clear();
            return shown;
        });
}

TEST_F(AllocationFailureTest, DiscoveringTheBooks) {
    // The subbooks loaded by SetUp would otherwise be counted along with those each run finds.
    FreeBookList();
    BookFault fault;
    int found = 0;
    BothWays(
        "discovery", [&] { found = DiscoverBooks(&fault); },
        [&](bool failed) {
            int count = 0;
            for (Subbook* s = FirstSubbook(); s; s = s->next) ++count;
            const bool shown = TakeMemoryMessage();
            if (!failed) {
                EXPECT_EQ(found, 1);
                EXPECT_EQ(count, 4);  // the directory is listed twice
            } else {
                // What was found before memory ran out stays, whole CATALOGS
                // files only; a setting that cannot be read reads as absent.
                EXPECT_EQ(count % 2, 0) << count;
                // CATALOGS lists two subbooks, so 0, 2 and 4 are the counts that can be left, and
                // discovery answers 1 as soon as one file was read whole.
                EXPECT_EQ(found, count > 0 ? 1 : 0);
                if (shown) { EXPECT_EQ(fault.kind, FaultKind::kNoMemory); }
            }
            FreeBookList();
            fault.Clear();
            return shown;
        });
}

// LoadIndexTable answers 0 for success and 1 for failure, the reverse of ReadCatalogs and
// LoadGaijiFonts.
TEST_F(AllocationFailureTest, LoadingTheIndexTable) {
    Subbook* s = subbooks[0];
    const size_t entries = s->indexTable->entries.size();
    BookFault fault;
    int result = 0;
    BothWays(
        "index table", [&] { result = LoadIndexTable(s, &fault); },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            if (failed) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(s->indexTable, nullptr);
                // The old table is gone after a failed reload, so the multi search must not go on
                // pointing at an entry of it.
                EXPECT_EQ(s->multiSearches[0].entry, nullptr);
                EXPECT_EQ(fault.kind, FaultKind::kNoMemory);
                EXPECT_TRUE(shown);
                EXPECT_EQ(LoadIndexTable(s), 0);  // as before the run
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(s->indexTable->entries.size(), entries);
                EXPECT_EQ(FindIndexEntry(s, kIndexMultiSearch)->multiSearch.size(), 2u);
            }
            fault.Clear();
            return shown;
        });
}

TEST_F(AllocationFailureTest, LoadingTheGaijiFontsAndGlyphs) {
    Subbook* s = subbooks[0];
    BookFault fault;
    int result = 0;
    BothWays(
        "gaiji fonts", [&] { result = LoadGaijiFonts(s, &fault); },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            if (failed) {
                EXPECT_EQ(result, 0);
                EXPECT_FALSE(s->gaijiFonts);
                EXPECT_EQ(fault.kind, FaultKind::kNoMemory);
                EXPECT_TRUE(shown);
                // Puts the fonts back for the next run and shows that a failed load does not stand
                // in the way of a later one.
                EXPECT_EQ(LoadGaijiFonts(s), 1);
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(s->gaijiFonts->wide.glyphCount, 3);
                EXPECT_EQ(s->gaijiFonts->narrow.glyphCount, 3);
            }
            fault.Clear();
            return shown;
        });

    // The glyphs of a text: one that cannot be cached is not drawn.
    SearchHit hit;
    hit.subbook = s;
    hit.textPosition = apple;
    hit.count = 1;
    hit.flags = kHitLast;
    DecodedTextPtr text(ReadEntryText(&hit));
    ASSERT_TRUE(text);
    const uint8_t wide[2] = {0xA1, 0x21}, narrow[2] = {0xA1, 0x22};
    // Without this the glyphs of one run would still be cached in the next, which would then have
    // nothing to allocate. It looks the fonts up through the subbook at each call, because the
    // loop above replaced them.
    auto forget = [s] {
        for (auto& glyph : s->gaijiFonts->wide.glyphs) glyph.reset();
        for (auto& glyph : s->gaijiFonts->narrow.glyphs) glyph.reset();
    };
    forget();
    BothWays(
        "gaiji glyphs", [&] { LoadGaijiForText(text.get()); },
        [&](bool failed) {
            const bool cached = CachedGaijiGlyph(s->gaijiFonts.get(), 0, wide) &&
                                CachedGaijiGlyph(s->gaijiFonts.get(), 1, narrow);
            // A failed run may have cached both glyphs, one or none; a run without failure must
            // have both.
            EXPECT_TRUE(failed || cached);
            // A missing glyph is passed over in silence, which is why this check returns false and
            // BothWays is told to expect no message.
            EXPECT_TRUE(reports.ids.empty());
            forget();
            return false;
        },
        false);
}

TEST_F(AllocationFailureTest, SearchingByEveryMethod) {
    const struct {
        const char* word;
        uint32_t method;
        size_t hits;
    } searches[] = {
        {"apple", kMethodNormal, 2},     // both subbooks
        {"mice", kMethodNormal, 1},      // through its base form
        {"apple pie", kMethodExact, 2},  // word by word
        {"ab", kMethodForward, 300},     // across leaf pages
        {"ple", kMethodBackward, 1},
        {"fruit", kMethodKeyword, 2},
        {"fruit", kMethodCross, 2},
        {"りんご", kMethodExact, 1},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.word);
        const BookSelection selection = All(subbooks);
        // Found with memory to spare, these rows are the measure for each run below; the count
        // from the table guards against comparing two empty results.
        const RowList expected = SearchRows(search.word, search.method, selection);
        ASSERT_EQ(expected.size(), search.hits);
        HitListPtr hits;
        BothWays(
            "search",
            [&] {
                // The request is set up inside the operation, so its own allocations are among
                // those made to fail.
                request = SearchRequest();
                request.SetWord(search.word);
                hits = RunIndexSearch(request, selection, search.method, nullptr);
            },
            [&](bool failed) {
                const bool shown = TakeMemoryMessage();
                ExpectWellFormed(hits);
                // Out of memory an index gives no hits, and the search goes on
                // with the next one: what it finds then is found.
                if (!failed || (!shown && hits)) { EXPECT_EQ(Rows(hits), expected); }
                // A failed run has to show the message, in which case the hits of other indexes
                // may remain, or return no list at all.
                if (failed && !shown) { EXPECT_FALSE(hits) << "the failure went unreported"; }
                if (shown) { EXPECT_EQ(request.fault.kind, FaultKind::kNoMemory); }
                hits.reset();
                request = SearchRequest();
                request.fault.Clear();  // moving an empty name in keeps the old one's memory
                return shown;
            });
    }
}

// The steps of a method on their own: one subbook, one index, its base forms.
TEST_F(AllocationFailureTest, SearchingOneSubbookOrIndex) {
    // All three steps must come to the same row, the key "mouse" leading to ringo: "mice" gets
    // there by its base form, "mouse" directly.
    Subbook* s = subbooks[0];
    const IndexEntry* words = FindIndexEntry(s, kIndexWordMixed);
    const struct {
        const char* what;
        const char* word;
        std::function<HitListPtr(SearchRequest&)> search;
    } steps[] = {
        {"subbook", "mice", [&](SearchRequest& r) { return SearchSubbook(r, s, kMethodNormal); }},
        {"index", "mouse",
         [&](SearchRequest& r) {
             // SearchIndex and SearchBaseForms work on a key that is already prepared;
             // SearchSubbook is called with the word alone.
             PrepareKey(r);
             return SearchIndex(r, s, words, 0);
         }},
        {"base forms", "mice",
         [&](SearchRequest& r) {
             PrepareKey(r);
             return SearchBaseForms(r, s, words, 0);
         }},
    };
    for (const auto& step : steps) {
        HitListPtr hits;
        BothWays(
            step.what,
            [&] {
                request.SetWord(step.word);
                hits = step.search(request);
            },
            [&](bool failed) {
                const bool shown = TakeMemoryMessage();
                if (!failed || (!shown && hits)) { EXPECT_EQ(Rows(hits), (RowList{{"mouse", ringo, 0}})); }
                if (failed && !shown) { EXPECT_FALSE(hits); }
                hits.reset();
                // The operation only sets a new word, so the rest of the request has to be made
                // fresh here.
                request = SearchRequest();
                request.fault.Clear();
                return shown;
            });
    }
}

TEST_F(AllocationFailureTest, CollectingTheLeavesOfAnIndex) {
    Subbook* s = subbooks[0];
    const IndexEntry* entry = FindIndexEntry(s, kIndexWordMixed);
    // The file is opened and the key prepared and normalised for this index before the loop, which
    // leaves only the page reading and the collecting of hits to fail.
    BookFile file = OpenTextFile(s);
    HitListPtr hits;
    BookFault fault;
    request.SetWord("ab");
    PrepareKey(request);
    NormaliseKey(request, s->indexTable, entry);
    BothWays(
        "leaves",
        [&] {
            IndexPageReader reader(file, entry->startPage, entry->pageCount);
            reader.ReportFaultsTo(&fault, "HONMON");
            const uint32_t leaf = DescendIndex(reader, request, entry->startPage);
            // A leaf of 0 means that the descent gave none, and hits then stays null from the
            // reset of the run before.
            if (leaf) hits = CollectLeafHits(reader, request, leaf, entry->indexId, 1);
        },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            EXPECT_EQ(shown, failed);
            // It is all or nothing: when memory runs out part of the way through the leaves, the
            // hits gathered so far are dropped as well.
            EXPECT_EQ(hits ? hits->size() : 0u, failed ? 0u : 300u);
            EXPECT_EQ(fault.kind, failed ? FaultKind::kNoMemory : FaultKind::kNone);
            hits.reset();
            fault.Clear();
            return shown;
        });
}

TEST_F(AllocationFailureTest, KeywordAndMultiSearch) {
    const BookSelection selection = Only(subbooks[0]);
    HitListPtr hits;
    BothWays(
        "keyword search",
        [&] {
            // Slots 0 and 3 lie in different rows, so both words must match: of apple and ringo
            // under FRUIT, only ringo is also under RED. The row keeps the key of the first word.
            hits = KeywordSearch({"fruit", "", "", "RED"}, selection, nullptr);
        },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            ExpectWellFormed(hits);
            // The grid that cannot be remembered is searched all the same.
            if (!failed || (!shown && hits)) { EXPECT_EQ(Rows(hits), (RowList{{"fruit", ringo, 0}})); }
            hits.reset();
            return shown;
        });

    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;
    ASSERT_TRUE(FindMultiSearch(selection, kMultiSearchCommandIds[0], &subbook, &entry));
    BookFault fault;
    // Built outside the operation, so that making the strings is not among the allocations that
    // fail.
    const std::vector<std::string> conditions = {"あか", "果物"};
    BothWays(
        "multi search",
        [&] { hits = MultiSearch(subbook, entry, kMultiSearchCommandIds[0], selection, conditions, &fault); },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            ExpectWellFormed(hits);
            if (!failed || (!shown && hits)) { EXPECT_EQ(hits ? hits->size() : 0u, 1u); }
            if (shown) { EXPECT_EQ(fault.kind, FaultKind::kNoMemory); }
            hits.reset();
            fault.Clear();
            return shown;
        });

    const uint32_t listPosition = CandidateListPosition(entry->multiSearch[1]);
    std::vector<CandidateLine> lines;
    BothWays(
        "candidate list", [&] { lines = ReadCandidateList(subbook, listPosition, &fault); },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            // A failure must give no lines at all rather than the first of the two.
            EXPECT_TRUE(failed ? lines.empty() : lines.size() == 2u) << lines.size();
            if (shown) { EXPECT_EQ(fault.kind, FaultKind::kNoMemory); }
            lines.clear();
            // clear alone would keep the vector's storage, which the next run could reuse in place
            // of an allocation of its own.
            lines.shrink_to_fit();
            fault.Clear();
            return shown;
        },
        false);  // a text that cannot be read for memory is the text reader's to tell
}

TEST_F(AllocationFailureTest, BaseFormsAndTheSearchLimit) {
    std::unique_ptr<BaseFormList> forms;
    bool outOfMemory = false;
    BothWays(
        "base forms", [&] { forms = BaseForms("running", &outOfMemory); },
        [&](bool failed) {
            // A null list could also mean that a word has no base forms; the flag tells that apart
            // from memory running out.
            EXPECT_EQ(outOfMemory, failed);
            EXPECT_EQ(bool(forms), !failed);
            forms.reset();
            return false;
        },
        false);
    const InflectionBlock* irregular = GetEITBL();
    const InflectionBlock* rules = GetERTBL();
    // This function has no flag to set, so null is the only sign of a failure.
    BothWays(
        "base forms of given tables", [&] { forms = BaseFormsFromTables("mice", irregular, rules); },
        [&](bool failed) {
            EXPECT_EQ(bool(forms), !failed);
            forms.reset();
            return false;
        },
        false);

    HitListPtr list = Search("ab", kMethodForward, All(subbooks));
    ASSERT_EQ(list->size(), 300u);
    HitListPtr cut;
    // The limit takes the list over by move, so every run uses it up, whether it succeeds or not.
    // The check has to search again to have 300 hits for the next one.
    BothWays(
        "search limit", [&] { cut = ApplySearchLimit(std::move(list), 10); },
        [&](bool failed) {
            const bool shown = TakeMemoryMessage();
            EXPECT_EQ(shown, failed);
            EXPECT_EQ(cut ? cut->size() : 0u, failed ? 0u : 10u);
            ExpectWellFormed(cut);
            cut.reset();
            list = Search("ab", kMethodForward, All(subbooks));
            return shown;
        });
}

TEST_F(AllocationFailureTest, DecodingEntriesAndHeadings) {
    Subbook* s = subbooks[0];
    for (uint32_t position : {apple, ringo, longEntry}) {
        SearchHit hit;
        hit.subbook = s;
        hit.textPosition = position;
        hit.count = 1;
        hit.flags = kHitLast;
        size_t items = 0;
        {
            // The block around this text releases it before the loop starts; only its number of
            // items is kept for comparison.
            DecodedTextPtr reference(ReadEntryText(&hit));
            ASSERT_TRUE(reference);
            items = reference->items.size();
        }
        DecodedTextPtr text;
        BothWays(
            "entry", [&] { text.reset(ReadEntryText(&hit)); },
            [&](bool failed) {
                // The callers of the reader show the memory message.
                EXPECT_TRUE(failed ? !text : text && text->items.size() == items);
                text.reset();
                return TakeMemoryMessage();
            },
            false);
    }

    HitListPtr hits = Search("apple", kMethodExact, Only(s));
    ASSERT_TRUE(hits);
    // A plain pointer, because the headings come back as an array with one decoded text for each
    // hit, and the check releases them one by one.
    DecodedText* headings = nullptr;
    BothWays(
        "headings", [&] { headings = ReadHeadings(&(*hits)[0], int(hits->size())); },
        [&](bool failed) {
            EXPECT_EQ(headings == nullptr, failed);
            if (headings)
                for (size_t i = 0; i < hits->size(); ++i) ReleaseDecodedText(&headings[i]);
            headings = nullptr;
            return TakeMemoryMessage();
        },
        false);
}

}  // namespace
