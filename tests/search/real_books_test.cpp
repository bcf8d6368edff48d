// Searches on the books made with FreePWING: what a user expects from each
// method, and every method checked against a plain scan of all leaf pages.
#include <algorithm>
#include <map>
#include <set>

#include "search/index_walk.h"
#include "search/key.h"
#include "tests/search/search_test_env.h"
#include "tests/support/test_support.h"

namespace {

// Real books have every index in their text file.
void ExpectWholeIndexes(const std::vector<Subbook*>& subbooks) {
    for (const Subbook* s : subbooks) {
        // ASSERT leaves only this helper, not the calling SetUp; it stops the loop before the next
        // line would read a null table.
        ASSERT_TRUE(s->indexTable) << s->path;
        for (const IndexEntry& entry : s->indexTable->entries)
            EXPECT_FALSE(entry.fault) << s->path << " index " << int(entry.indexId) << ": " << DescribeFault(entry.fault);
    }
}

class FeaturesBookTest : public SearchTest {
protected:
    void SetUp() override {
        const std::string root = PrebuiltBook("features");
        SKIP_IF_EMPTY(root, "the prebuilt features book");
        subbooks = LoadRoots({root});
        // The lines below and the tests use subbooks[0] and subbooks[1], so a wrong count has to
        // end SetUp here.
        ASSERT_EQ(subbooks.size(), 2u);
        ExpectWholeIndexes(subbooks);
        features = Only(subbooks[0]);
        both = All(subbooks);
    }
    // Runs one search through the fixture's request, which Search replaces each time, so the fault
    // tested here belongs to this word. No hit list gives an empty vector; an empty list in place
    // of none is reported by ExpectWellFormed.
    std::vector<std::string> Headings(const char* word, uint32_t method, BookSelection selection) {
        std::vector<std::string> out;
        HitListPtr hits = Search(word, method, selection);
        ExpectWellFormed(hits);
        EXPECT_FALSE(request.fault) << word << ": " << DescribeFault(request.fault);
        if (hits)
            for (const SearchHit& hit : hits->hits) out.push_back(hit.heading);
        return out;
    }
    std::vector<Subbook*> subbooks;
    BookSelection features = 0, both = 0;
};

using Strings = std::vector<std::string>;

TEST_F(FeaturesBookTest, EachMethodFindsWhatTheBookListsForIt) {
    EXPECT_EQ(Headings("はし", kMethodExact, features), (Strings{"はし", "はし", "はし"}));
    EXPECT_EQ(Headings("はし", kMethodForward, features), (Strings{"はし", "はし", "はし", "はしご"}));
    // Three as in the exact search, against four in the forward search: the longer はしご is not
    // counted in.
    EXPECT_EQ(Headings("はし", kMethodNormal, features).size(), 3u);
    EXPECT_EQ(Headings("はしご", kMethodNormal, features), Strings{"はしご"});
    EXPECT_EQ(Headings("はしc", kMethodNormal, features), Strings{});
    // Backward search matches the end of a word. The typed kana are full-width, while the heading
    // comes back in half-width.
    EXPECT_EQ(Headings("ーメン", kMethodBackward, features), Strings{"ﾗｰﾒﾝ"});
    EXPECT_EQ(Headings("メン", kMethodBackward, features), Strings{"ﾗｰﾒﾝ"});
    // Both keys of スーパーマーケット lead to one entry: one hit.
    EXPECT_EQ(Headings("ｽｰﾊﾟｰ", kMethodForward, features), Strings{"ｽｰﾊﾟｰ"});
    EXPECT_EQ(Headings("マーケット", kMethodBackward, features), Strings{"ｽｰﾊﾟｰﾏｰｹｯﾄ"});
    EXPECT_EQ(Headings("fruit", kMethodKeyword, features).size(), 2u);
    // FreePWING registers a katakana key a second time in hiragana: one hit.
    EXPECT_EQ(Headings("リンゴ", kMethodExact, features).size(), 1u);
    EXPECT_EQ(Headings("りんご", kMethodExact, features).size(), 1u);
    // Marks the index drops, a full-width capital, digits and kanji.
    EXPECT_EQ(Headings("rock'n'roll", kMethodExact, features), Strings{"rocknroll"});
    EXPECT_EQ(Headings("ロックン・ロール", kMethodExact, features), Strings{"ﾛｯｸﾝﾛｰﾙ"});
    EXPECT_EQ(Headings("e-mail", kMethodExact, features), Strings{"email"});
    EXPECT_EQ(Headings("Ｔシャツ", kMethodExact, features).size(), 1u);
    EXPECT_EQ(Headings("２４時間", kMethodExact, features).size(), 1u);
    EXPECT_EQ(Headings("24", kMethodForward, features), Strings{"24時間"});  // digits only: the mixed index
    EXPECT_EQ(Headings("学校", kMethodExact, features), Strings{"学校"});
    // Cross search needs an index FreePWING does not make.
    EXPECT_EQ(Headings("apple", kMethodCross, features), Strings{});
}

TEST_F(FeaturesBookTest, KeysLongerThanTheIndexKeepFindTheirEntry) {
    // The forward index keeps the first 127 characters of the long key.
    EXPECT_EQ(Headings("じゅげむじゅげむごこうのすりきれ", kMethodForward, features).size(), 1u);
    // The typed word has 16 characters and is only the start of the stored key, so a prefix search
    // reaches it and a whole-key match does not.
    EXPECT_EQ(Headings("じゅげむじゅげむごこうのすりきれ", kMethodExact, features).size(), 0u);
}

TEST_F(FeaturesBookTest, AWordInBothSubbooksGivesOneListFirstSubbookFirst) {
    HitListPtr hits = Search("りんご", kMethodExact, both);
    ExpectWellFormed(hits);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 2u);
    EXPECT_EQ((*hits)[0].subbook, subbooks[0]);
    EXPECT_EQ((*hits)[1].subbook, subbooks[1]);
    for (const char* word : {"apple", "はし", "コーヒー", "run"}) {
        HitListPtr found = Search(word, kMethodExact, both);
        ASSERT_TRUE(found) << word;
        // Only the end of the list is checked, since a word may have several hits in a subbook:
        // the last one must belong to the second subbook.
        EXPECT_EQ(found->hits.back().subbook, subbooks[1]) << word;
    }
}

TEST_F(FeaturesBookTest, EnglishWordsThatFindNothingAreSearchedThroughTheirBaseForms) {
    const struct {
        const char* word;
        uint32_t method;
        Strings expected;
    } cases[] = {
        {"running", kMethodNormal, {"run"}},
        {"running", kMethodExact, {"run"}},
        {"mice", kMethodNormal, {"mouse"}},
        {"mice", kMethodForward, {"mouse"}},
        {"children", kMethodExact, {"child"}},
        {"went", kMethodExact, {"go"}},
        {"saw", kMethodExact, {"saw"}},
        {"runs", kMethodBackward, {"run"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Headings(c.word, c.method, features), c.expected) << c.word;
    // The set folds repeated headings, so the number of hits under "good" does not matter, but one
    // other heading is enough to fail.
    const Strings better = Headings("better", kMethodExact, features);
    EXPECT_EQ(std::set<std::string>(better.begin(), better.end()), (std::set<std::string>{"good"}))
        << "the first base form that finds something ends the search";
    // The word itself is put back after the base forms were tried.
    Search("running", kMethodNormal, features);
    // Search starts from a new SearchRequest, so the word read here is what this one run left, not
    // a value from an earlier case.
    EXPECT_STREQ(request.word, "running");
    // Kana words have no base forms.
    EXPECT_EQ(Headings("はしって", kMethodExact, features), Strings{});
}

// ---- Against a plain scan of every leaf --------------------------------------------

struct LeafEntry {
    // Character codes in stored order. The backward index holds them last character first, which
    // is why CheckAgainstScan reverses its prefixes.
    std::vector<uint16_t> key;
    uint32_t position;
};

// All entries of an index's leaf pages without groups, read page by page.
std::vector<LeafEntry> ScanLeaves(const Subbook* subbook, const IndexEntry* entry) {
    // Reads the pages directly, without IndexPageReader or DescendIndex, so a mistake in the index
    // walk cannot slip into the expected result as well.
    std::vector<LeafEntry> all;
    BookFile file = OpenTextFile(subbook);
    std::vector<uint8_t> page(2048);
    // Page numbers start at 1: page 1 lies at byte 0 of the text file and page 3 at byte 4096.
    for (uint32_t block = entry->startPage; block < entry->startPage + entry->pageCount; ++block) {
        if (!file.Seek(uint64_t(block - 1) * 2048) || ReadExact(file, page.data(), 2048) != 1) break;
        // The top bit of the first byte marks a leaf; pages without it are passed over.
        if (!(page[0] & 0x80)) continue;
        // The entry layout read below holds only when both values are zero. ASSERT cannot be used
        // in a function that returns a value, so a mismatch is recorded and the scan goes on.
        EXPECT_EQ(page[0] & 0x10, 0);
        EXPECT_EQ(page[1], 0);
        const size_t count = DecodeU16(&page[2]);
        size_t offset = 4;
        for (size_t i = 0; i < count; ++i) {
            // An entry is a length byte, the key, a four-byte page, a two-byte offset and six
            // bytes not needed here: length + 13 in all. With length 4 the key starts at offset +
            // 1, the page at offset + 5, the offset within it at offset + 9, and the next entry 17
            // bytes on.
            const size_t length = page[offset];
            LeafEntry e;
            // Two bytes make one code, so length 4 gives two. Writing k + 1 < length avoids length
            // - 1, which would wrap round for an empty key.
            for (size_t k = 0; k + 1 < length; k += 2) e.key.push_back(DecodeU16(&page[offset + 1 + k]));
            e.position = StoredTextPosition(DecodeU32(&page[offset + 1 + length]), DecodeU16(&page[offset + 5 + length]));
            all.push_back(std::move(e));
            offset += length + 13;
        }
    }
    return all;
}

// A word that types the key, or empty when the key is not one a search can
// reach (its normal form differs from the stored form).
std::string WordFor(const std::vector<uint16_t>& key, const IndexTable* table, const IndexEntry* entry) {
    // Goes back from the stored codes to typed bytes, two per character, then puts them through
    // the same preparation as a search. The caller skips an empty result, so such keys are left
    // out of the comparison.
    std::string word;
    SearchRequest request;
    for (size_t i = 0; i < key.size(); ++i) {
        const uint16_t sjis = JisToSjis(key[i]);
        if (sjis == 0) return std::string();
        word.push_back(char(sjis >> 8));
        word.push_back(char(sjis & 0xFF));
    }
    request.SetWord(word.c_str());
    PrepareKey(request);
    NormaliseKey(request, table, entry);
    if (std::vector<uint16_t>(request.normalKey, request.normalKey + KeyLength(request.normalKey)) != key)
        return std::string();
    return word;
}

bool StartsWith(const std::vector<uint16_t>& key, const std::vector<uint16_t>& prefix) {
    // The size test must come first: std::equal reads prefix.size() elements of key without
    // knowing where key ends.
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

class BookScanTest : public SearchTest {
protected:
    // Forward, exact and backward searches for prefixes of sampled keys give
    // exactly the positions the scan gives.
    void CheckAgainstScan(const std::string& root, size_t samples) {
        // For each sampled prefix the scan gives the expected positions; they are compared with a
        // walk of that single index, then by number with a full Search. An ASSERT that fails
        // returns from this function, so the first such disagreement ends the samples.
        const std::vector<Subbook*> subbooks = LoadRoots({root});
        ASSERT_EQ(subbooks.size(), 1u);
        ExpectWholeIndexes(subbooks);
        Subbook* subbook = subbooks[0];
        const BookSelection selection = Only(subbook);
        for (uint8_t id : {kIndexWordMixed, kIndexBackwardMixed}) {
            const IndexEntry* entry = FindIndexEntry(subbook, id);
            ASSERT_TRUE(entry);
            const std::vector<LeafEntry> leaves = ScanLeaves(subbook, entry);
            ASSERT_GT(leaves.size(), samples);
            int checked = 0;
            for (size_t s = 0; s < samples; ++s) {
                // The stride spreads the samples over the index: with 10000 leaf entries they are
                // 0, 7919, 5838, 3757 and so on. As 7919 is prime, no entry comes twice unless the
                // entry count is a multiple of it.
                const LeafEntry& sample = leaves[(s * 7919) % leaves.size()];
                for (size_t length : {size_t(1), size_t(2), size_t(4), sample.key.size()}) {
                    // A key of three characters is tried with lengths 1, 2 and 3. A key of two
                    // gives length 2 twice, which only repeats a check.
                    if (length > sample.key.size() || length == 0) continue;
                    std::vector<uint16_t> prefix(sample.key.begin(), sample.key.begin() + length);
                    // The word has to be spelled in reading order, as a user types it, so the
                    // backward prefix is turned round for WordFor.
                    if (id == kIndexBackwardMixed) std::reverse(prefix.begin(), prefix.end());
                    const std::string word = WordFor(prefix, subbook->indexTable, entry);
                    if (word.empty()) continue;
                    // Back to stored order, in which the leaf keys are compared below.
                    if (id == kIndexBackwardMixed) std::reverse(prefix.begin(), prefix.end());
                    const bool whole = length == sample.key.size();
                    std::set<uint32_t> expected;
                    // Backward search has no whole-key form here, so even a full key is compared
                    // as a prefix. The sampled entry matches its own prefix, so the set holds at
                    // least its position; several keys of one entry count once.
                    for (const LeafEntry& e : leaves)
                        if (whole && id == kIndexWordMixed ? e.key == prefix : StartsWith(e.key, prefix))
                            expected.insert(e.position);
                    const uint32_t method = id == kIndexBackwardMixed ? kMethodBackward
                                            : whole                 ? kMethodExact
                                                                    : kMethodForward;
                    request = SearchRequest();
                    request.SetWord(word.c_str());
                    // The index alone, without base forms or the phrase retry.
                    PrepareKey(request);
                    // Reversing comes before normalising, so that the normalised key is in the
                    // order the backward index stores.
                    if (id == kIndexBackwardMixed) ReverseKey(request.jisKey);
                    NormaliseKey(request, subbook->indexTable, entry);
                    BookFile file = OpenTextFile(subbook);
                    IndexPageReader reader(file, entry->startPage, entry->pageCount);
                    BookFault walkFault;
                    reader.ReportFaultsTo(&walkFault, root);
                    // Leaf 0 means that the descent found no page to look in; hits then stays null
                    // and counts as an empty set below.
                    const uint32_t leaf = DescendIndex(reader, request, entry->startPage);
                    HitListPtr hits = leaf ? CollectLeafHits(reader, request, leaf, id, method != kMethodExact) : nullptr;
                    ASSERT_FALSE(walkFault) << word << ": " << DescribeFault(walkFault);
                    std::set<uint32_t> found;
                    if (hits)
                        for (const SearchHit& hit : hits->hits) found.insert(hit.textPosition);
                    ASSERT_EQ(found, expected) << root << " id " << int(id) << " word " << word;
                    // The whole search agrees when the word finds itself.
                    if (!expected.empty() && ClassifyKey(request.wideCodes) != kKeyClassNone) {
                        // Search replaces request, so the key class had to be read before this
                        // call. From here on request.fault belongs to the full search, while
                        // walkFault belonged to the walk.
                        HitListPtr viaMethod = Search(word.c_str(), method, selection);
                        ASSERT_TRUE(viaMethod) << word;
                        EXPECT_FALSE(request.fault) << word << ": " << DescribeFault(request.fault);
                        // The expected set holds each position once, so the full search must also
                        // have merged keys that lead to the same entry.
                        EXPECT_EQ(viaMethod->size(), expected.size()) << word;
                    }
                    ++checked;
                }
            }
            // Lengths that do not fit and words that cannot be typed are skipped without failing.
            // This bound keeps the test from passing when nearly everything was skipped.
            EXPECT_GT(checked, int(samples)) << root << " id " << int(id);
        }
        // Words the book lacks, before, between and after its keys: no fault either.
        for (const char* word : {"a", "zzzzzz", "qqxq", "mmmmmmmmmmmmmmmmmmmm", "ぁ", "んんん", "ヴヴヴ", "亜亜", "熙熙"}) {
            for (uint32_t method : {kMethodNormal, kMethodExact, kMethodForward, kMethodBackward, kMethodKeyword}) {
                // The hits are ignored, since a book may well hold some of these words; only the
                // fault matters.
                Search(word, method, selection);
                EXPECT_FALSE(request.fault) << root << " " << word << " " << method << ": " << DescribeFault(request.fault);
            }
        }
    }
};

TEST_F(BookScanTest, SmallBooksAgreeWithAScanOfTheirLeaves) {
    const std::string edict = PrebuiltBook("edict-small");
    const std::string gcide = PrebuiltBook("gcide-small");
    SKIP_IF_EMPTY(edict, "the prebuilt edict-small book");
    SKIP_IF_EMPTY(gcide, "the prebuilt gcide-small book");
    // 120 samples with up to four lengths on two indexes make at most 960 checks per book.
    CheckAgainstScan(edict, 120);
    CheckAgainstScan(gcide, 120);
}

TEST_F(BookScanTest, FullEdictAgreesWithAScanOfItsLeaves) {
    const std::string edict = FullBook("edict");
    SKIP_IF_EMPTY(edict, "the full edict book (TAVOLIN_FULL_BOOKS)");
    // Every check goes through all leaf entries, so the time grows with samples times entries; 60
    // samples allow at most 480 checks.
    CheckAgainstScan(edict, 60);
}

TEST_F(BookScanTest, FullGcideAgreesWithAScanOfItsLeaves) {
    const std::string gcide = FullBook("gcide");
    SKIP_IF_EMPTY(gcide, "the full gcide book (TAVOLIN_FULL_BOOKS)");
    CheckAgainstScan(gcide, 60);
}

TEST_F(BookScanTest, FullGcideFindsBaseFormsAndCollectsLongRuns) {
    const std::string gcide = FullBook("gcide");
    SKIP_IF_EMPTY(gcide, "the full gcide book (TAVOLIN_FULL_BOOKS)");
    const BookSelection selection = All(LoadRoots({gcide}));
    // gcide has "mice" itself: the word is found before any base form.
    HitListPtr mice = Search("mice", kMethodExact, selection);
    ASSERT_TRUE(mice);
    HitListPtr many = Search("inter", kMethodForward, selection);
    ASSERT_TRUE(many);
    // In the layout ScanLeaves reads, a key of five or more characters takes at least 23 bytes, so
    // a page holds at most 88 of them and 500 hits must run over several leaves.
    EXPECT_GT(many->size(), 500u);
    ExpectWellFormed(many);
    // Strictly rising positions also rule out duplicates. This can be asked of the whole list
    // because the book has one subbook; positions of another would start afresh.
    for (size_t i = 1; i < many->size(); ++i) ASSERT_LT((*many)[i - 1].textPosition, (*many)[i].textPosition);
}

}  // namespace
