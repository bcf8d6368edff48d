// Keyword search on the features book, multi search and candidate lists on a
// written book, and the remembered dialog inputs.
#include <functional>

#include "search/key.h"
#include "search/keyword_search.h"
#include "tests/search/search_test_env.h"
#include "tests/support/test_support.h"
#include "text/candidate_list.h"

namespace {

using namespace bookwriter;
using Grid = std::array<std::string, kKeywordEditCount>;

// The fixture uses a prebuilt book instead of writing one, so its tests are skipped where that
// book is absent. Two subbooks must load: the first has the keyword index, and the second, which
// adds no keyword hits, also serves as a different first selection for the remembered inputs.
class KeywordSearchTest : public SearchTest {
protected:
    void SetUp() override {
        const std::string root = PrebuiltBook("features");
        SKIP_IF_EMPTY(root, "the prebuilt features book");
        subbooks = LoadRoots({root});
        ASSERT_EQ(subbooks.size(), 2u);
        features = Only(subbooks[0]);
    }
    // Reduces the result to sorted headings, so the expectations say nothing about the order of
    // hits. Two records with the same heading stay two strings, and a null hit list reads the same
    // as one without hits.
    std::vector<std::string> Headings(const Grid& grid, BookSelection selection) {
        HitListPtr hits = KeywordSearch(grid, selection, nullptr);
        ExpectWellFormed(hits);
        std::vector<std::string> out;
        if (hits)
            for (const SearchHit& hit : hits->hits) out.push_back(hit.heading);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Subbook*> subbooks;
    BookSelection features = 0;
};

using Strings = std::vector<std::string>;

// The nine cells form three rows of three: indexes 0 to 2, 3 to 5 and 6 to 8. A shorter
// initialiser leaves the remaining cells empty, and an empty row sets no condition. In {"fruit",
// "move", "", "red"} the first row accepts either word and the second demands "red", which cuts
// the four records of the union down to one.
TEST_F(KeywordSearchTest, WordsOfARowAreAlternativesAndRowsMustAllBeMet) {
    const struct {
        Grid grid;
        Strings expected;
    } cases[] = {
        {{"fruit"}, {"fruit", "fruit"}},
        // Intersections take the records of the longer list.
        {{"fruit", "", "", "red"}, {"fruit"}},
        {{"fruit", "", "", "", "", "", "red"}, {"fruit"}},        // rows 1 and 3
        {{"fruit", "move"}, {"fruit", "fruit", "move", "move"}},   // a row's words united
        {{"fruit", "move", "", "red"}, {"fruit"}},
        {{"fruit", "", "", "nothingatall"}, {}},                   // a row without hits
        {{"", "", "", "", "", "", "", "", ""}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Headings(c.grid, features), c.expected) << c.grid[0] << c.grid[3];
    // The keyword index matches by prefix; a subbook without one adds nothing.
    EXPECT_EQ(Headings({"fru"}, All(subbooks)).size(), 2u);
}

TEST_F(KeywordSearchTest, TheGridIsRememberedPerFirstSelectedSubbook) {
    // A cell is stored under the first edit id plus its index: "fruit" at index 0 becomes 1013 and
    // "red" at index 6 becomes 1019. Empty cells leave no piece, so the ids alone tell where a
    // text belongs.
    KeywordSearch({"fruit", "", "", "", "", "", "red"}, features, nullptr);
    const std::string name = DialogValueName(kMethodKeyword, features);
    EXPECT_EQ(name, "40063:機能見本辞典（テスト用）");
    char stored[256] = {};
    ASSERT_TRUE(RegReadString(name.c_str(), stored, sizeof stored));
    EXPECT_STREQ(stored, "1013:fruit/1019:red/");
    // The value is written even when nothing is found.
    KeywordSearch({"", "", "", "", "zzz"}, features, nullptr);
    // "zzz" at index 4 comes back in fifth place while "fruit" and "red" are gone: a search
    // replaces the whole value and does not merge into it.
    const std::vector<std::string> texts = LoadDialogTexts(name, kKeywordFirstEditId, 1021, false);
    EXPECT_EQ(texts, (Strings{"", "", "", "", "zzz", "", "", "", ""}));
    // Another first subbook starts empty.
    EXPECT_EQ(LoadDialogTexts(DialogValueName(kMethodKeyword, Only(subbooks[1])), kKeywordFirstEditId, 1021, false),
              Strings(9));
}

TEST(DialogValues, PiecesOutsideTheDialogsIdsAreIgnored) {
    // Three of the seven pieces survive. 99999 and 1022 lie outside the inclusive range, "x" is no
    // number and "1014" has no colon. A piece splits at its first colon, so "e:f" stays whole, and
    // an empty text after the colon still makes a piece.
    const auto pieces = ParseDialogValue("1013:a/99999:b/x:c/1022:d/1014/1018:e:f/1021:/", 1013, 1021);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (std::pair<int, std::string>{1013, "a"}));
    EXPECT_EQ(pieces[1], (std::pair<int, std::string>{1018, "e:f"}));
    EXPECT_EQ(pieces[2], (std::pair<int, std::string>{1021, ""}));
    // Empty texts are skipped but still counted: "y" at index 2 gets 1018 + 2 = 1020.
    EXPECT_EQ(BuildDialogValue({"x", "", "y"}, 1018), "1018:x/1020:y/");
}

// ---- Multi search ---------------------------------------------------------------------

KeyCodes Folded(const KeyCodes& key) {
    SearchRequest request;
    // The key is already in JIS codes, so it goes straight into jisKey without PrepareKey. Codes
    // beyond kMaxKeyCodes are dropped.
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    // The index has to hold keys folded the way the search folds the typed text, or equal words
    // would not meet.
    NormaliseKeyFor(request, 0, 0xFF, 0, 0, 0, 0);
    return KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}

// Writes a book with four conditions whose text positions overlap: 1000 and 3000 can be reached by
// author, title and era, 2000 by author and title only. The intersections the tests expect can be
// worked out from these numbers.
class MultiSearchTest : public SearchTest {
protected:
    void SetUp() override {
        SubbookWriter& dict = book.AddSubbook("文学辞典", "LIT");
        // Condition 0 (author): a counted group and a plain entry, with headings.
        std::vector<LeafItem> authors = {
            {LeafKind::kGroupHead, Folded(JisKey("なつめ")), 0, 0, 2},
            {LeafKind::kGroupMember, {}, 1000, 1001, 0},
            {LeafKind::kGroupMember, {}, 2000, 2001, 0},
            {LeafKind::kPlain, Folded(JisKey("もり")), 3000, 3001, 0},
        };
        // The group head holds the key and the count 2 but no positions, while its two members
        // hold positions and an empty key. A search for なつめ therefore has to pass from the head to
        // its members to reach 1000 and 2000.
        const MultiSearchIndexRecord authorIndex = AppendConditionGroupIndex(dict, authors);
        // Condition 1 (title): plain pages.
        const MultiSearchIndexRecord titleIndex = AppendConditionIndex(
            dict, {{JisKey("こころ"), 1000, 1001}, {JisKey("ぼっちゃん"), 2000, 2001}, {JisKey("こころざし"), 3000, 3001}},
            {}, Folded);
        // Condition 2 (era): a candidate list; its keys are compared as typed.
        const MultiSearchIndexRecord eraIndex =
            AppendConditionIndex(dict, {{JisKey("明治"), 1000}, {JisKey("大正"), 3000}, {JisKey("ヘイセイ"), 4000}});
        // The candidate texts: the list and a further list its last line leads to.
        const MultiSearchIndexRecord more = AppendCandidateList(dict, {{"大正"}});
        // The further list is appended before the main one because the main list's last line needs
        // its start page as a target.
        moreListBlock = more.startPage;
        CandidateLineSpec gaiji;
        gaiji.rawCodes = {0xA1, 0x21};
        CandidateLineSpec further;
        // Pages count from 1 and hold 2048 bytes, so a list on page 5 would start at byte 4 * 2048
        // = 8192.
        further.target = (more.startPage - 1) * 2048;
        further.targetLabel = "その他";
        const MultiSearchIndexRecord list = AppendCandidateList(dict, {{"明治"}, gaiji, further});
        listBlock = list.startPage;

        // The order of conditions is the order of the input texts: the text at index 2 searches
        // the era. That condition names its candidate list ahead of its index, and the last one
        // has neither.
        dict.AddMultiSearch({
            {"作者", 0, {authorIndex}},
            {"題名", 0, {titleIndex}},
            {"時代", 0, {list, eraIndex}},
            {"なし", 0, {}},
        });
        subbooks = LoadWritten(book);
        ASSERT_EQ(subbooks.size(), 1u);
        selection = Only(subbooks[0]);
        commandId = kMultiSearchCommandIds[0];
        // FindMultiSearch fills in both pointers. A failed assertion leaves SetUp here, before the
        // next line reads through a null entry.
        ASSERT_TRUE(FindMultiSearch(selection, commandId, &subbook, &entry));
        ASSERT_EQ(entry->multiSearch.size(), 4u);
    }
    // Besides returning sorted text positions, this can write the remembered inputs, since
    // MultiSearch stores them when it finds something.
    std::vector<uint32_t> Positions(const Strings& texts) {
        HitListPtr hits = MultiSearch(subbook, entry, commandId, selection, texts);
        ExpectWellFormed(hits);
        std::vector<uint32_t> out;
        if (hits)
            for (const SearchHit& hit : hits->hits) out.push_back(hit.textPosition);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Kept as a member because the damage test builds the files a second time to get the undamaged
    // bytes.
    BookWriter book;
    std::vector<Subbook*> subbooks;
    BookSelection selection = 0;
    uint32_t commandId = 0;
    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;
    uint32_t listBlock = 0, moreListBlock = 0;
};

TEST_F(MultiSearchTest, FilledConditionsAreSearchedAndIntersected) {
    using Positions_ = std::vector<uint32_t>;
    EXPECT_EQ(Positions({"なつめ"}), (Positions_{1000, 2000}));
    EXPECT_EQ(Positions({"", "こころ"}), (Positions_{1000, 3000}));  // prefix matching
    EXPECT_EQ(Positions({"ナツメ", "こころ"}), (Positions_{1000}));  // folded like the index
    // The author gives 1000 and 2000, the era only 3000, so nothing is common to both.
    EXPECT_EQ(Positions({"なつめ", "", "大正"}), Positions_{});
    EXPECT_EQ(Positions({"", "", "大正"}), (Positions_{3000}));
    EXPECT_EQ(Positions({"", "", "へいせい"}), Positions_{});  // a candidate list's keys are not folded
    EXPECT_EQ(Positions({"", "", "", "なにか"}), Positions_{});  // a condition without index
    EXPECT_EQ(Positions({"", "", "", "", "", "なつめ"}), Positions_{});  // beyond the conditions
    // Heading positions come with the 0xA1 index.
    HitListPtr hits = SearchCondition(subbook, entry, entry->multiSearch[0], "なつめ");
    ASSERT_TRUE(hits);
    EXPECT_EQ((*hits)[0].headingPosition, 1001u);
    EXPECT_EQ((*hits)[0].subbook, subbook);
}

TEST_F(MultiSearchTest, ADamagedConditionGivesNoHitsAndNamesItsFault) {
    // The title index is the one damaged, and its root page is the block that the truncated and
    // bad-page faults must name.
    const uint32_t titleRoot = entry->multiSearch[1].indexes[0].startPage;
    std::vector<uint8_t> honmon;
    for (auto& file : book.BuildFiles())
        if (file.path.find("HONMON") != std::string::npos) honmon = file.bytes;
    ASSERT_FALSE(honmon.empty());
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;  // null: no text file
        FaultKind kind;
        uint32_t block;
    } cases[] = {
        {"no text file", nullptr, FaultKind::kCannotOpen, 0},
        {"the file ends before the index", [&](auto& b) { b.resize((titleRoot - 1) * 2048 + 10); },
         FaultKind::kTruncated, titleRoot},
        {"a branch page without entries",
         [&](auto& b) { std::fill_n(b.begin() + (titleRoot - 1) * 2048, 4, uint8_t(0)); }, FaultKind::kBadPage,
         titleRoot},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so damage does not add up and the file removed by
        // the first case is back for the next.
        std::vector<uint8_t> damaged = honmon;
        if (c.damage) {
            c.damage(damaged);
            memory.AddFile("B:\\LIT\\DATA\\HONMON", damaged);
        } else {
            memory.RemoveFile("B:\\LIT\\DATA\\HONMON");
        }
        BookFault fault;
        // Both conditions are filled in, and a fault in the title alone voids the search: the
        // result is null, not the author's hits.
        EXPECT_EQ(MultiSearch(subbook, entry, commandId, selection, {"なつめ", "こころ"}, &fault), nullptr) << c.what;
        EXPECT_EQ(fault.kind, c.kind) << c.what << ": " << DescribeFault(fault);
        EXPECT_EQ(fault.block, c.block) << c.what;
        EXPECT_EQ(fault.file, "B:\\LIT\\data\\honmon") << c.what;
        EXPECT_TRUE(reports.ids.empty()) << c.what;  // the dialog says no item met the conditions
    }
}

TEST_F(MultiSearchTest, InputsAreRememberedOnlyWhenSomethingWasFound) {
    const std::string name = DialogValueName(commandId, selection);
    // This finds position 2000, so the inputs are stored. The later search intersects {1000,
    // 2000}, {2000} and {1000}, finds nothing and must leave them untouched.
    Positions({"", "ぼっちゃん", "", ""});
    EXPECT_EQ(LoadDialogTexts(name, kMultiFirstEditId, 1022, true), (Strings{"", "ぼっちゃん", "", "", ""}));
    Positions({"なつめ", "ぼっちゃん", "明治"});  // nothing: the value stays
    EXPECT_EQ(LoadDialogTexts(name, kMultiFirstEditId, 1022, true), (Strings{"", "ぼっちゃん", "", "", ""}));
    Subbook* none = nullptr;
    const IndexEntry* noEntry = nullptr;
    // The book has a single multi search, so the second command id leads nowhere.
    EXPECT_FALSE(FindMultiSearch(selection, kMultiSearchCommandIds[1], &none, &noEntry));
    EXPECT_FALSE(FindMultiSearch(0, commandId, &none, &noEntry));
}

TEST_F(MultiSearchTest, CandidateListsGiveOneLinePerTextLineWithTheirReferences) {
    // Zero stands for no candidate list; the author condition has only a search index.
    EXPECT_EQ(CandidateListPosition(entry->multiSearch[0]), 0u);
    const uint32_t position = CandidateListPosition(entry->multiSearch[2]);
    ASSERT_EQ(position, (listBlock - 1) * 2048);
    const std::vector<CandidateLine> lines = ReadCandidateList(subbook, position);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "明治");
    EXPECT_EQ(lines[0].target, 0u);
    // Each raw byte of the gaiji is preceded by 0xFF, so the two codes A1 21 take four bytes of
    // text.
    EXPECT_EQ(lines[1].text, std::string("\xFF\xA1\xFF\x21", 4));
    EXPECT_EQ(lines[2].target, (moreListBlock - 1) * 2048);
    const std::vector<CandidateLine> more = ReadCandidateList(subbook, lines[2].target);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].text, "大正");
    EXPECT_EQ(Positions({"", "", more[0].text}), (std::vector<uint32_t>{3000}));
    // What the chooser shows and puts into the input: a gaiji as □.
    EXPECT_EQ(CandidateDisplayText(lines[1]), "□");
    // The nine bytes are 2 for 明, 4 for the gaiji, 2 for 治 and a last 0xFF with no byte after it,
    // which is passed through unchanged.
    EXPECT_EQ(CandidateDisplayText({std::string("\x96\xBE\xFF\xA1\xFF\x21\x8E\xA1\xFF", 9), 0}), "明□治\xFF");
    // A list that points past the text file has no lines.
    EXPECT_TRUE(ReadCandidateList(subbook, 0x7FFFF800u).empty());
    EXPECT_TRUE(ReadCandidateList(nullptr, position).empty());
}

}  // namespace
