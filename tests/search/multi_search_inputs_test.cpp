// The remembered inputs of the multi search dialog when it is run with every
// condition left empty, and what a candidate line puts into an input.
#include "search/key.h"
#include "search/keyword_search.h"
#include "tests/search/search_test_env.h"
#include "text/candidate_list.h"
#include "tools/bookwriter/text_encoder.h"

namespace {

using namespace bookwriter;

KeyCodes Folded(const KeyCodes& key) {
    SearchRequest request;
    for (size_t i = 0; i < key.size() && i < kMaxKeyCodes; ++i) request.jisKey[i] = key[i];
    NormaliseKeyFor(request, 0, 0xFF, 0, 0, 0, 0);
    return KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}

class MultiSearchInputsTest : public SearchTest {
protected:
    void SetUp() override {
        SubbookWriter& dict = book.AddSubbook("文学辞典", "LIT");
        const MultiSearchIndexRecord titles =
            AppendConditionIndex(dict, {{JisKey("こころ"), 1000, 1001}}, {}, Folded);
        CandidateLineSpec indented;
        indented.text = "大正";
        indented.rawCodes = TextEncoder().Indent(2).bytes();
        candidates = AppendCandidateList(dict, {indented, {"昭和"}});
        dict.AddMultiSearch({{"題名", 0, {titles}}, {"作者", 0, {titles}}, {"時代", 0, {candidates, titles}}});
        subbooks = LoadWritten(book);
        ASSERT_EQ(subbooks.size(), 1u);
        selection = Only(subbooks[0]);
        commandId = kMultiSearchCommandIds[0];
        ASSERT_TRUE(FindMultiSearch(selection, commandId, &subbook, &entry));
    }
    std::vector<std::string> Stored() {
        return LoadDialogTexts(DialogValueName(commandId, selection), kMultiFirstEditId, 1022, true);
    }

    BookWriter book;
    std::vector<Subbook*> subbooks;
    BookSelection selection = 0;
    uint32_t commandId = 0;
    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;
    MultiSearchIndexRecord candidates;
};

TEST_F(MultiSearchInputsTest, SearchingWithEveryConditionEmptyClearsTheRememberedWords) {
    ASSERT_TRUE(MultiSearch(subbook, entry, commandId, selection, {"", "こころ"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"", "こころ", "", "", ""}));
    // Nothing filled: no search runs and no hits come back, but the empty
    // inputs are what the dialog shows next time.
    EXPECT_EQ(MultiSearch(subbook, entry, commandId, selection, {"", ""}), nullptr);
    EXPECT_EQ(Stored(), std::vector<std::string>(5));
}

TEST_F(MultiSearchInputsTest, MarkerItemsOfACandidateLineAddOneByteAndNoZero) {
    const uint32_t position = CandidateListPosition(entry->multiSearch[2]);
    ASSERT_EQ(position, (candidates.startPage - 1) * 2048);
    const std::vector<CandidateLine> lines = ReadCandidateList(subbook, position);
    ASSERT_EQ(lines.size(), 2u);  // the end of the text adds no line
    EXPECT_EQ(lines[0].text, "大正\t");
    EXPECT_EQ(lines[1].text, "昭和");
}

}  // namespace
