// Keys with symbols, digits and Greek on a book that stores them as written
// and on one that stores standard keys: the typed key is searched first, the
// standard key when that finds nothing, in every method and in the retries.
#include <map>

#include "search/index_walk.h"
#include "tests/search/search_test_env.h"
#include "tests/support/symbol_keys_book.h"

namespace {

using Strings = std::vector<std::string>;

class SymbolKeysTest : public SearchTest {
protected:
    void SetUp() override {
        std::vector<uint32_t> positions;
        subbooks = LoadWritten(symbolkeys::Book(&positions));
        ASSERT_EQ(subbooks.size(), 2u);
        const size_t n = symbolkeys::Words().size();
        for (size_t i = 0; i < positions.size(); ++i)
            headingAt[{i / n, positions[i]}] = symbolkeys::Words()[i % n].heading;
    }
    // The headings of the entries found, as "1:heading" / "2:heading" by subbook.
    Strings Found(const char* word, uint32_t method, BookSelection selection) {
        Strings out;
        HitListPtr hits = Search(word, method, selection);
        ExpectWellFormed(hits);
        if (!hits) return out;
        for (const SearchHit& hit : hits->hits) {
            const size_t subbook = hit.subbook == subbooks[0] ? 0 : 1;
            const auto found = headingAt.find({subbook, hit.textPosition});
            out.push_back(std::to_string(subbook + 1) + ":" + (found == headingAt.end() ? "?" : found->second));
        }
        return out;
    }
    std::vector<Subbook*> subbooks;
    std::map<std::pair<size_t, uint32_t>, std::string> headingAt;
};

TEST_F(SymbolKeysTest, TheTypedKeyFirstThenTheStandardKeyOnBothKindsOfBook) {
    const BookSelection typed = Only(subbooks[0]), standard = Only(subbooks[1]);
    const struct {
        const char* word;
        uint32_t method;
        BookSelection selection;
        Strings expected;
    } cases[] = {
        // Symbols kept: the book's own key, not the key without them.
        {"一〇〇", kMethodNormal, typed, {"1:ひゃく【一〇〇】"}},
        {"一〇〇", kMethodNormal, standard, {"2:ひゃく【一〇〇】", "2:いち【一】"}},
        {"Q&A", kMethodExact, typed, {"1:キューアンドエー【Ｑ＆Ａ】"}},
        {"Ｑ＆Ａ", kMethodExact, standard, {"2:キューアンドエー【Ｑ＆Ａ】"}},
        {"Ｃ＋＋言語", kMethodExact, typed, {"1:シープラスプラスげんご【Ｃ＋＋言語】"}},
        {"Ｃ＋＋言語", kMethodExact, standard, {"2:シープラスプラスげんご【Ｃ＋＋言語】", "2:シーげんご【Ｃ言語】"}},
        // Greek in the case typed; upper case where the book folded it.
        {"α", kMethodExact, typed, {"1:アルファ【α】"}},
        {"Α", kMethodExact, typed, {"1:アルファ【Α】"}},
        {"α", kMethodExact, standard, {"2:アルファ【α】", "2:アルファ【Α】"}},
        {"α線", kMethodNormal, typed, {"1:アルファせん【α線】"}},
        {"α線", kMethodNormal, standard, {"2:アルファせん【α線】"}},
        // The typed key finds nothing: the standard key does.
        {"Mr.", kMethodExact, typed, {"1:ミスター【Ｍｒ．】"}},
        {"一〇", kMethodExact, typed, {"1:いち【一】"}},
        // Forward and backward keys keep their symbols as well.
        {"Ｃ＋", kMethodForward, typed, {"1:シープラスプラスげんご【Ｃ＋＋言語】"}},
        {"Ｃ＋", kMethodForward, standard, {"2:シープラスプラスげんご【Ｃ＋＋言語】", "2:シーげんご【Ｃ言語】"}},
        {"＋言語", kMethodBackward, typed, {"1:シープラスプラスげんご【Ｃ＋＋言語】"}},
        {"〇〇", kMethodBackward, typed, {"1:ひゃく【一〇〇】"}},
        // Digits and symbols alone search the index of letters or the mixed one.
        {"100", kMethodExact, typed, {"1:ひゃく【１００】"}},
        {"１００", kMethodNormal, standard, {"2:ひゃく【１００】"}},
        {"〃", kMethodExact, typed, {"1:おなじく【〃】"}},
        {"10", kMethodForward, standard, {"2:ひゃく【１００】"}},
        // A phrase of letters is searched word by word, each word typed first.
        {"Q&A Mr.", kMethodExact, typed, {"1:キューアンドエー【Ｑ＆Ａ】", "1:ミスター【Ｍｒ．】"}},
        {"Q&A,Mr.", kMethodExact, standard, {"2:キューアンドエー【Ｑ＆Ａ】", "2:ミスター【Ｍｒ．】"}},
        // Each subbook tries its keys in the same order.
        {"α線", kMethodExact, All(subbooks), {"1:アルファせん【α線】", "2:アルファせん【α線】"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.word, c.method, c.selection), c.expected) << c.word;
    // The request keeps the word as it was typed (trimmed).
    Found(" Q&A Mr. ", kMethodExact, typed);
    EXPECT_STREQ(request.word, "Q&A Mr.");
}

TEST_F(SymbolKeysTest, AWordWhoseKeysCannotDifferIsSearchedOnce) {
    const BookSelection typed = Only(subbooks[0]);
    auto pagesFor = [&](const char* word, uint32_t method) {
        const IndexWalkStats before = WalkStats();
        Search(word, method, typed);
        return WalkStats().pagesRead + WalkStats().pagesShared - before.pagesRead - before.pagesShared;
    };
    // One leaf page is the whole index: one page per index searched.
    EXPECT_EQ(pagesFor("一", kMethodExact), 1u);
    EXPECT_EQ(pagesFor("ＭＲ", kMethodExact), 1u);
    EXPECT_EQ(pagesFor("Ｍｒ．", kMethodExact), 2u);  // typed, then standard
    EXPECT_EQ(pagesFor("Ｑ＆Ａ", kMethodExact), 1u);  // the typed key found it
    // Normal search: whole key, then prefix on the same index.
    EXPECT_EQ(pagesFor("いちご", kMethodNormal), 2u);
}

}  // namespace
