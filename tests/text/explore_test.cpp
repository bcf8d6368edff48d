/*
 * Walks the text areas of a prebuilt book from entry to entry and prints what it finds, for
 * reading by eye. One test renders the entries with their links; the other collects the entry
 * starts going forward, then compares what ScanBack finds from each start with the start before
 * it. Both follow nextPosition from the first byte of the area. The environment variable BOOK
 * picks a book other than features, and N a limit other than 80 entries per subbook for the dump.
 * Mismatches going back are printed and counted, not asserted.
 */
#include <cstdio>
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

TEST(Explore, Dump) {
    const char* name = getenv("BOOK") ? getenv("BOOK") : "features";
    LoadedBook book = LoadBook(PrebuiltBook(name));
    ASSERT_FALSE(book.subbooks.empty());
    for (auto& s : book.subbooks) {
        const IndexEntry* area = FindIndexEntry(s.get(), kIndexText);
        ASSERT_TRUE(area);
        printf("== %s area %u..%u\n", s->path, area->startPage, area->pageCount);
        // Pages count from 1 and hold 2048 bytes, so startPage 3 begins at 4096; with pageCount 2
        // the walk ends at 8192.
        uint32_t pos = (area->startPage - 1) * 2048;
        for (int i = 0; i < (getenv("N") ? atoi(getenv("N")) : 80); ++i) {
            SearchHit hit = HitAt(s.get(), pos);
            DecodedTextPtr t(ReadEntryText(&hit));
            if (!t) { printf("FAIL at %u\n", pos); break; }
            printf("--- @%u next %u items %d\n%s\n", pos, t->nextPosition, t->itemCount, Render(t.get()).c_str());
            for (auto& l : t->links) {
                if (l->linkKind == 1) printf("  ref -> %u label %s\n", l->reference.hit.textPosition, l->reference.label ? l->reference.label : "(null)");
                else printf("  link kind %d/%d\n", l->linkKind, l->mediaKind);
            }
            // Without forward progress the loop would only print the same stretch again.
            if (t->nextPosition <= pos) break;
            pos = t->nextPosition;
            if (pos >= (area->startPage + area->pageCount - 1) * 2048) break;
        }
    }
}

TEST(Explore, Back) {
    const char* name = getenv("BOOK") ? getenv("BOOK") : "features";
    LoadedBook book = LoadBook(PrebuiltBook(name));
    for (auto& s : book.subbooks) {
        const IndexEntry* area = FindIndexEntry(s.get(), kIndexText);
        uint32_t pos = (area->startPage - 1) * 2048;
        std::vector<uint32_t> starts;
        for (int i = 0; i < 100000; ++i) {
            SearchHit hit = HitAt(s.get(), pos);
            DecodedTextPtr t(ReadEntryText(&hit));
            if (!t) break;
            starts.push_back(pos);
            if (t->nextPosition <= pos) break;
            pos = t->nextPosition;
            if (pos >= (area->startPage + area->pageCount - 1) * 2048) break;
        }
        int bad = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            SearchHit hit = HitAt(s.get(), starts[i]);
            BookFile f = OpenTextFile(s.get());
            int64_t p = ScanBack(f, &hit, 30000, 30000, 1);
            // The first entry has no predecessor, and -1 stands for that; signed 64-bit values
            // keep it apart from real positions.
            int64_t expect = i ? starts[i - 1] : -1;
            if (p != expect) { if (bad++ < 20) printf("entry %zu at %u: back %lld expected %lld\n", i, starts[i], (long long)p, (long long)expect); }
        }
        printf("%s: %zu entries, %d mismatches\n", s->path, starts.size(), bad);
    }
}
