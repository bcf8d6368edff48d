// Best match first: the match form of headings and words, and the hit that
// is shown first.
#include <gtest/gtest.h>

#include "app/best_match.h"
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

namespace {

TEST(BestMatch, TheMatchFormDropsBracketsBlanksWidthAndCase) {
    struct Case {
        std::string text, form;
    } cases[] = {
        {"はし【橋】", "はし"},
        {"Run", "run"},
        {"ＲＵＮ", "run"},
        {"  All fours ", "all fours"},
        {"A (letter)", "a"},
        {"run [Obs.]　", "run"},
        {"か【【内】外】き", "かき"},        // nested brackets go as a whole
        {"表（ひょう）", "表"},              // 表 ends in 0x5C, no bracket or blank
        {"Ab-", "ab-"},
        {"【】", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchForm(c.text), c.form) << c.text;
}

TEST(BestMatch, TheHitWhoseHeadingIsTheWordComesFirst) {
    HitList hits;
    for (const char* heading : {"All fours", "Run", "Run (v.)", "run"}) {
        SearchHit hit;
        hit.heading = heading;
        hit.flags = kHitShowsHeading;
        hits.hits.push_back(std::move(hit));
    }
    EXPECT_EQ(BestMatchIndex(hits, "run"), 1u);
    EXPECT_EQ(BestMatchIndex(hits, "ＲＵＮ"), 1u);
    EXPECT_EQ(BestMatchIndex(hits, "all fours"), 0u);
    EXPECT_EQ(BestMatchIndex(hits, "walk"), 0u) << "no heading is the word: the first hit";
    EXPECT_EQ(BestMatchIndex(hits, "　"), 0u);
}

TEST(BestMatch, HeadingsAreReadFromTheBook) {
    const std::string dir = PrebuiltBook("gcide-small");
    if (dir.empty()) GTEST_SKIP() << "gcide-small not available";
    LoadedBook book = LoadBook(dir);
    ASSERT_FALSE(book.subbooks.empty());
    SearchRequest request;
    request.SetWord("ab");
    HitListPtr hits = SearchSubbook(request, book.subbooks.front().get(), kMethodNormal);
    ASSERT_TRUE(hits);
    ASSERT_GE(hits->size(), 2u);
    // The list holds "Ab-" before "Ab": the second is the word itself.
    EXPECT_EQ(BestMatchIndex(*hits, "ab"), 1u);
}

}  // namespace
