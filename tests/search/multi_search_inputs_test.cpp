// The remembered inputs of the multi search dialog when it is run with every
// condition left empty.
#include "search/key.h"
#include "search/keyword_search.h"
#include "tests/search/search_test_env.h"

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
        dict.AddMultiSearch({{"題名", 0, {titles}}, {"作者", 0, {titles}}});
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
};

TEST_F(MultiSearchInputsTest, SearchingWithEveryConditionEmptyClearsTheRememberedWords) {
    ASSERT_TRUE(MultiSearch(subbook, entry, commandId, selection, {"", "こころ"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"", "こころ", "", "", ""}));
    // Nothing filled: no search runs and no hits come back, but the empty
    // inputs are what the dialog shows next time.
    EXPECT_EQ(MultiSearch(subbook, entry, commandId, selection, {"", ""}), nullptr);
    EXPECT_EQ(Stored(), std::vector<std::string>(5));
}

}  // namespace
