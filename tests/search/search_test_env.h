// A controlled world for search tests: in-memory or real books loaded into
// the book list, in-memory settings, recorded messages.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "book/book_list_build.h"
#include "platform/file.h"
#include "platform/report.h"
#include "search/search.h"
#include "settings/settings.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/index_writer.h"

class SearchTest : public ::testing::Test {
protected:
    SearchTest() { SetSettingsBackend(&settings); }
    ~SearchTest() override {
        FreeBookList();
        SetFileSystem(nullptr);
        SetSettingsBackend(nullptr);
    }

    // Loads the books at these roots (program paths ending in a separator)
    // into a fresh book list with their index tables; returns the subbooks.
    std::vector<Subbook*> LoadRoots(const std::vector<std::string>& roots) {
        BeginBookList();
        for (const std::string& root : roots) {
            auto bookRoot = std::make_unique<BookRoot>();
            if (!ReadCatalogs(root.c_str(), bookRoot.get())) {
                ADD_FAILURE() << "no CATALOGS at " << root;
                continue;
            }
            BookRoot* added = AppendBookRoot(std::move(bookRoot));
            AppendSubbooks(root.c_str(), added);
        }
        std::vector<Subbook*> all;
        for (Subbook* s = FirstSubbook(); s; s = s->next) {
            EXPECT_EQ(LoadIndexTable(s), 0) << s->path;
            all.push_back(s);
        }
        return all;
    }

    // Writes a fixture book into memory at B:\ and loads it.
    std::vector<Subbook*> LoadWritten(const bookwriter::BookWriter& book) {
        book.WriteTo(memory, "B:\\");
        SetFileSystem(&memory);
        return LoadRoots({"B:\\"});
    }

    static BookSelection All(const std::vector<Subbook*>& subbooks) {
        BookSelection mask = 0;
        for (Subbook* s : subbooks) mask = SelectSubbook(mask, s->subbookId);
        return mask;
    }
    static BookSelection Only(const Subbook* s) { return SelectSubbook(0, s->subbookId); }

    // The hits of one search as (heading, text position, subbook index) rows.
    using Row = std::tuple<std::string, uint32_t, uint32_t>;
    static std::vector<Row> Rows(const HitListPtr& hits) {
        std::vector<Row> rows;
        if (!hits) return rows;
        for (const SearchHit& hit : hits->hits)
            rows.emplace_back(hit.heading, hit.textPosition, hit.subbook ? hit.subbook->subbookId - kFirstSubbookId : 99);
        return rows;
    }
    HitListPtr Search(const char* word, uint32_t method, BookSelection selection) {
        request = SearchRequest();
        request.SetWord(word);
        return RunIndexSearch(request, selection, method, nullptr);
    }
    std::vector<Row> SearchRows(const char* word, uint32_t method, BookSelection selection) {
        return Rows(Search(word, method, selection));
    }

    MemoryFileSystem memory;
    MemorySettings settings;
    RecordingReporter reports;
    SearchRequest request;
};

// Checks the count and last-record bookkeeping every list must keep.
inline void ExpectWellFormed(const HitListPtr& hits) {
    if (!hits) return;
    ASSERT_FALSE(hits->hits.empty()) << "an empty list instead of none";
    for (size_t i = 0; i < hits->size(); ++i) {
        EXPECT_EQ((*hits)[i].count, i == 0 ? hits->size() : 0u) << i;
        EXPECT_EQ(((*hits)[i].flags & kHitLast) != 0, i + 1 == hits->size()) << i;
    }
}
