// The search methods over written books: index choice, fallbacks, backward
// keys, subbook order, the word-by-word retry and failures.
#include "search/key.h"
#include "tests/search/search_test_env.h"

namespace {

using namespace bookwriter;

// With global 1 and id 0x91 the style bytes are not consulted and every conversion applies, so RUN
// stays RUN and ラン is stored as らん. Headings in the expected rows show these stored keys, not the
// words as written in the test.
KeyCodes Normalised(const KeyCodes& key) {
    SearchRequest request;
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    NormaliseKeyFor(request, 1, 0x91, 0, 0, 0, 0);
    return KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}
// A backward index holds reversed keys, which turns a search for an ending into a prefix search:
// かな is stored as なか, and な is its prefix. Folding must come before reversing, because a
// long-vowel mark takes its vowel from the letter before it: ラーメン becomes らあめん and only then んめああら
// reversed would differ, so the order cannot be swapped.
KeyCodes Reversed(const KeyCodes& key) {
    KeyCodes out = Normalised(key);
    std::reverse(out.begin(), out.end());
    return out;
}
// Reversed keys of an index that keeps kana as they are (style 41 55 54).
KeyCodes ReversedKana(const KeyCodes& key) {
    SearchRequest request;
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    // Availability 2 makes the style bytes count, so katakana and voiced marks survive. The same
    // values must be set on the index entry, or the search would fold its key differently from the
    // stored ones.
    NormaliseKeyFor(request, 0, 0x71, 2, 0x41, 0x55, 0x54);
    KeyCodes out(request.normalKey, request.normalKey + KeyLength(request.normalKey));
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<IndexKeyRecord> Records(std::initializer_list<std::pair<const char*, uint32_t>> keys) {
    std::vector<IndexKeyRecord> records;
    // The heading position is the text position plus one, so a hit at 100 must report 101.
    for (const auto& [key, position] : keys) records.push_back({JisKey(key), position, position + 1});
    return records;
}

// Adds nothing to SearchTest; each test writes its own book, with only the indexes it needs.
class MethodsTest : public SearchTest {};

TEST_F(MethodsTest, NormalSearchTriesWholeKeyThenPrefixOnTheWordIndex) {
    BookWriter book;
    SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
    AppendIndex(dict, kIndexWordMixed, Records({{"RUN", 100}, {"RUNNER", 200}, {"RUNNING", 300}, {"ラン", 400}}), {},
                Normalised);
    const BookSelection all = All(LoadWritten(book));
    // RUN matches as a whole key, so the prefix step is not reached and RUNNER and RUNNING stay
    // out. "runn" has no whole match and falls through to the prefix, which the exact method does
    // not do. A row is the heading, the text position and the subbook's place.
    EXPECT_EQ(SearchRows("run", kMethodNormal, all), (std::vector<Row>{{"run", 100, 0}}));
    EXPECT_EQ(SearchRows("runn", kMethodNormal, all), (std::vector<Row>{{"runner", 200, 0}, {"running", 300, 0}}));
    EXPECT_EQ(SearchRows("runn", kMethodExact, all), std::vector<Row>{});
    EXPECT_EQ(SearchRows("run", kMethodForward, all).size(), 3u);
    // Kana and alphabet keys fall back to the mixed index.
    EXPECT_EQ(SearchRows("ラン", kMethodExact, all), (std::vector<Row>{{"らん", 400, 0}}));
    // The heading position comes with every hit of a word index.
    HitListPtr hits = Search("run", kMethodExact, all);
    ASSERT_TRUE(hits);
    EXPECT_EQ((*hits)[0].headingPosition, 101u);
}

TEST_F(MethodsTest, IndexesAreChosenByKeyClass) {
    BookWriter book;
    SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
    // The position tells which index answered: 1xx is the mixed word index, 2xx the word index for
    // one class, 3xx a whole-key index and 4xx a backward one.
    AppendIndex(dict, kIndexWordMixed, Records({{"ABC", 100}, {"かな", 110}, {"漢字", 120}, {"24", 130}}), {}, Normalised);
    AppendIndex(dict, kIndexWordAlpha, Records({{"ABC", 200}, {"99", 230}}), {}, Normalised);
    AppendIndex(dict, kIndexWordKana, Records({{"かな", 210}}), {}, Normalised);
    AppendIndex(dict, kIndexWholeAlpha, Records({{"ABC", 300}}), {}, Normalised);
    AppendIndex(dict, kIndexWholeMixed, Records({{"漢字", 320}, {"かな", 330}}), {}, Normalised);
    AppendIndex(dict, kIndexBackwardKana, Records({{"かな", 410}}), {}, Reversed);
    AppendIndex(dict, kIndexBackwardMixed, Records({{"漢字", 420}, {"ABC", 400}}), {}, Reversed);
    const BookSelection all = All(LoadWritten(book));
    const struct {
        const char* word;
        uint32_t method;
        // Zero means that no row is expected.
        uint32_t position;
    } cases[] = {
        {"abc", kMethodForward, 200},   {"かな", kMethodForward, 210}, {"漢字", kMethodForward, 120},
        {"abc", kMethodExact, 300},     {"abc", kMethodNormal, 300},   {"かな", kMethodExact, 330},
        {"漢字", kMethodNormal, 320},   {"な", kMethodBackward, 410},  {"字", kMethodBackward, 420},
        {"bc", kMethodBackward, 400},   {"ka", kMethodNormal, 0},
        // Digits alone: the index of letters, then the mixed one.
        {"99", kMethodForward, 230},    {"24", kMethodForward, 130},   {"２４", kMethodNormal, 130},
    };
    for (const auto& c : cases) {
        const std::vector<Row> rows = SearchRows(c.word, c.method, all);
        if (c.position == 0) {
            EXPECT_TRUE(rows.empty()) << c.word;
            continue;
        }
        // One row shows that a single index supplied the hits. かな forward is in both the kana and
        // the mixed word index, yet only 210 may appear. Where the class has no index of its own,
        // the mixed one answers, as with かな exact at 330 and "bc" backward at 400.
        ASSERT_EQ(rows.size(), 1u) << c.word << " " << c.method;
        EXPECT_EQ(std::get<1>(rows[0]), c.position) << c.word << " " << c.method;
    }
}

TEST_F(MethodsTest, BackwardSearchReversesTheKeyAndShowsHeadingsInReadingOrder) {
    BookWriter book;
    SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
    AppendIndex(dict, kIndexBackwardMixed,
                Records({{"ラーメン", 100}, {"メン", 200}, {"ガイド", 300}, {"ABCD", 400}, {"ABXD", 500}}), {},
                ReversedKana);
    // The style belongs to the entry AppendIndex has just added, and must be set before the book
    // is written and loaded.
    IndexTableEntry& style = dict.indexEntries.back();
    style.availability = 2;
    style.styleFlags1 = 0x41, style.styleFlags2 = 0x55, style.styleFlags3 = 0x54;
    const BookSelection all = All(LoadWritten(book));
    // メン is looked up as ンメ, a prefix of both ンメーラ and ンメ. Adding ー to the front gives ンメー, which
    // only the first begins with.
    EXPECT_EQ(SearchRows("メン", kMethodBackward, all), (std::vector<Row>{{"ﾗｰﾒﾝ", 100, 0}, {"ﾒﾝ", 200, 0}}));
    EXPECT_EQ(SearchRows("ーメン", kMethodBackward, all), (std::vector<Row>{{"ﾗｰﾒﾝ", 100, 0}}));
    // This index keeps katakana apart from hiragana, so the hiragana spelling has no match.
    EXPECT_EQ(SearchRows("めん", kMethodBackward, all), std::vector<Row>{});
    EXPECT_EQ(SearchRows("イド", kMethodBackward, all), (std::vector<Row>{{"ｶﾞｲﾄﾞ", 300, 0}}));
    // Letter case still folds under this style: "cd" becomes DC, which begins DCBA but not DXBA.
    EXPECT_EQ(SearchRows("cd", kMethodBackward, all), (std::vector<Row>{{"abcd", 400, 0}}));
    EXPECT_EQ(SearchRows("d", kMethodBackward, all).size(), 2u);
    // A word whose reversed key normalises to nothing finds nothing.
    EXPECT_TRUE(SearchRows("！", kMethodBackward, all).empty());
}

TEST_F(MethodsTest, CrossKeywordAndUnknownMethods) {
    BookWriter book;
    SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
    AppendIndex(dict, kIndexCross, Records({{"APPLE", 100}, {"APPLEPIE", 200}}), {}, Normalised);
    AppendIndex(dict, kIndexKeyword, Records({{"APPLE", 300}, {"APPLEPIE", 400}}), {}, Normalised);
    const BookSelection all = All(LoadWritten(book));
    // The cross index is matched by whole key, so APPLEPIE stays out; the keyword index matches by
    // prefix and returns both.
    EXPECT_EQ(SearchRows("apple", kMethodCross, all), (std::vector<Row>{{"apple", 100, 0}}));
    EXPECT_EQ(SearchRows("apple", kMethodKeyword, all).size(), 2u);
    EXPECT_TRUE(SearchRows("apple", kMethodForward, all).empty());  // no word index
    EXPECT_TRUE(SearchRows("apple", 40000, all).empty());
}

TEST_F(MethodsTest, SubbooksKeepSelectionOrderAndPhrasesAreRetriedWordByWord) {
    BookWriter book;
    SubbookWriter& first = book.AddSubbook("一", "ONE");
    // HOT lies behind WATER in the text, so the retry's rows show that hits follow the order of
    // the words in the phrase and not their positions.
    AppendIndex(first, kIndexWordMixed, Records({{"HOT", 900}, {"WATER", 100}, {"APPLE", 500}}), {}, Normalised);
    SubbookWriter& second = book.AddSubbook("二", "TWO");
    // The space is dropped in folding, so the phrase is stored as HOTWATER. Because that key
    // matches, this subbook gets no retry and its HOT at 60 must not appear.
    AppendIndex(second, kIndexWordMixed, Records({{"HOT WATER", 50}, {"HOT", 60}, {"APPLE", 10}}), {}, Normalised);
    SubbookWriter& third = book.AddSubbook("三", "THREE");
    AppendIndex(third, kIndexWordMixed, Records({{"APPLE", 1}}), {}, Normalised);
    const std::vector<Subbook*> subbooks = LoadWritten(book);
    const BookSelection all = All(subbooks);
    // Subbook order, not text-position order, across subbooks.
    EXPECT_EQ(SearchRows("apple", kMethodExact, all),
              (std::vector<Row>{{"apple", 500, 0}, {"apple", 10, 1}, {"apple", 1, 2}}));
    // The first subbook has no "hot water": its words are searched one by one;
    // the second finds the phrase itself.
    EXPECT_EQ(SearchRows("hot water", kMethodExact, all),
              (std::vector<Row>{{"hot", 900, 0}, {"water", 100, 0}, {"hotwater", 50, 1}}));
    // The retry must leave the request holding the whole phrase, not the last single word it
    // tried.
    EXPECT_EQ(std::string(request.word), "hot water");
    // A comma separates words too. This subbook has no HOT, and the word that misses does not stop
    // the next one.
    EXPECT_EQ(SearchRows("hot,apple", kMethodExact, Only(subbooks[2])), (std::vector<Row>{{"apple", 1, 2}}));
    // A tab before the word ends its key at once; the retry finds the word alone.
    EXPECT_EQ(SearchRows("\tapple", kMethodExact, Only(subbooks[2])), (std::vector<Row>{{"apple", 1, 2}}));
}

TEST_F(MethodsTest, NoSelectionAndUnreadableTextFilesAreReported) {
    BookWriter book;
    SubbookWriter& first = book.AddSubbook("一", "ONE");
    AppendIndex(first, kIndexWordMixed, Records({{"APPLE", 500}}), {}, Normalised);
    SubbookWriter& second = book.AddSubbook("二", "TWO");
    AppendIndex(second, kIndexWordMixed, Records({{"APPLE", 10}}), {}, Normalised);
    const std::vector<Subbook*> subbooks = LoadWritten(book);

    // An empty selection ends the search with a null result and a message asking for a book.
    EXPECT_EQ(Search("apple", kMethodExact, 0), nullptr);
    EXPECT_EQ(reports.ids, std::vector<int>{kStrSelectBook});

    reports.ids.clear();
    // The file goes away after loading, so the failure arises when the search reads the index. The
    // second subbook is still searched and its hit returned.
    memory.RemoveFile("B:\\ONE\\DATA\\HONMON");
    EXPECT_EQ(SearchRows("apple", kMethodExact, All(subbooks)), (std::vector<Row>{{"apple", 10, 1}}));
    EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead});
    // One message for the index, however many keys of the word were left to try.
    reports.ids.clear();
    EXPECT_TRUE(SearchRows("Mr.", kMethodExact, Only(subbooks[0])).empty());
    EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead});
    // The fault stays in the request after the search, so the caller can see the cause behind an
    // empty result.
    EXPECT_EQ(request.fault.kind, FaultKind::kCannotOpen);
    EXPECT_EQ(request.fault.file, "B:\\ONE\\data\\honmon");
    // Told where it happened: the caller's "not found" stays.
    reports.ids.clear();
    EXPECT_EQ(Search("apple", kMethodExact, Only(subbooks[0])), nullptr);
    EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead});
    EXPECT_FALSE(ReplacesNotFound(request.fault));
}

}  // namespace
