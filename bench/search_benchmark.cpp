// Lookup speed on the full edict and gcide books (or the small ones when the
// full books are not built): exact, forward and backward, hits and misses,
// one subbook and two. Counters per lookup: index pages read, allocations,
// hits.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "book/book.h"
#include "book/book_list_build.h"
#include "search/index_walk.h"
#include "search/key.h"
#include "search/search.h"

namespace {

// Times lookups at two depths: Lookup runs a whole search through RunIndexSearch, Walk repeats the
// index steps alone on a file opened once. Both take their books from LoadBooks, which loads them
// at the first call and keeps them for the rest of the run. Costs that time does not show come
// from running totals, the walk statistics and this allocation count, read before and after the
// loop and divided by the number of passes.
std::atomic<uint64_t> gAllocations{0};

}  // namespace

// Every allocation of the program is counted. The replacements stay out of
// line: inlined on one side only, GCC pairs malloc() or free() with the
// operator on the other side and reports a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
    // Relaxed is enough: only the total is read, and no other memory is ordered by it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here, while operator new must
    // return a non-null pointer even for size 0.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the single form, so an array is counted once.
[[gnu::noinline]] void* operator new[](size_t size) { return operator new(size); }
// Memory from malloc must go back through free in each form of delete, the sized ones included.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// The pointers belong to the book list; one stays null when its book was not found.
struct Books {
    Subbook* edict = nullptr;
    Subbook* gcide = nullptr;
    bool full = false;
};

// Takes the full book only if its CATALOGS opens, and otherwise names the small book's folder
// without looking whether it exists. Each book is decided alone, so one can be full and the other
// small.
std::string BookRoot(const char* full, const char* small, bool* isFull) {
    if (const char* dir = std::getenv("TAVOLIN_FULL_BOOKS")) {
        std::string root = std::string(dir) + "/" + full + "/";
        if (BookFile::Open(root + "CATALOGS")) {
            *isFull = true;
            return root;
        }
    }
    const char* shared = std::getenv("TAVOLIN_SHARED");
    *isFull = false;
    // Without TAVOLIN_SHARED the path depends on the working directory.
    return std::string(shared ? shared : "../shared") + "/books/prebuilt/" + small + "/";
}

const Books& LoadBooks() {
    // A static initialiser runs once, and the callers reach it before their loops, so loading is
    // in no measured time.
    static Books books = [] {
        Books b;
        BeginBookList();
        bool edictFull = false, gcideFull = false;
        const std::string roots[2] = {BookRoot("edict", "edict-small", &edictFull),
                                      BookRoot("gcide", "gcide-small", &gcideFull)};
        for (const std::string& root : roots) {
            // The leading :: is needed: inside this namespace the plain name means the function
            // above, not the type.
            auto bookRoot = std::make_unique<::BookRoot>();
            // A book that cannot be read is passed over, and the other one can still be measured.
            if (!ReadCatalogs(root.c_str(), bookRoot.get())) continue;
            ::BookRoot* added = AppendBookRoot(std::move(bookRoot));
            AppendSubbooks(root.c_str(), added);
        }
        for (Subbook* s = FirstSubbook(); s; s = s->next) {
            LoadIndexTable(s);
            // Five characters are compared, so a longer directory name that begins this way
            // matches too; of several matches the last in the list stands.
            if (std::strncmp(s->catalog->directory, "EDICT", 5) == 0) b.edict = s;
            if (std::strncmp(s->catalog->directory, "GCIDE", 5) == 0) b.gcide = s;
        }
        b.full = edictFull && gcideFull;
        return b;
    }();
    return books;
}

// The values are bits: kBoth is kEdict | kGcide, and Lookup tests each one.
enum Which { kEdict = 1, kGcide = 2, kBoth = 3 };

void Lookup(benchmark::State& state, const char* word, uint32_t method, int which) {
    const Books& books = LoadBooks();
    BookSelection selection = 0;
    if ((which & kEdict) && books.edict) selection = SelectSubbook(selection, books.edict->subbookId);
    if ((which & kGcide) && books.gcide) selection = SelectSubbook(selection, books.gcide->subbookId);
    // A missing book only drops out of the selection, so a kBoth run with one book present
    // measures that one. The run is skipped when neither is left.
    if (selection == 0) {
        state.SkipWithError("books not found (TAVOLIN_SHARED, TAVOLIN_FULL_BOOKS)");
        return;
    }
    auto request = std::make_unique<SearchRequest>();
    uint64_t hits = 0;
    // One lookup before measuring fills the hit buffer once, as in a session.
    request->SetWord(word);
    RunIndexSearch(*request, selection, method, nullptr);
    // The totals are read after the first lookup, so its pages and allocations stay out of the
    // averages.
    const uint64_t pagesBefore = WalkStats().pagesRead;
    const uint64_t sharedBefore = WalkStats().pagesShared;
    const uint64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        *request = SearchRequest();
        request->SetWord(word);
        HitListPtr list = RunIndexSearch(*request, selection, method, nullptr);
        hits += list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    const double n = double(state.iterations());
    state.counters["pages"] = double(WalkStats().pagesRead - pagesBefore) / n;
    state.counters["shared"] = double(WalkStats().pagesShared - sharedBefore) / n;
    // Counts whatever the program allocates between the two readings: 5000 allocations over 1000
    // passes show as 5.
    state.counters["allocs"] = double(gAllocations.load() - allocationsBefore) / n;
    state.counters["hits"] = double(hits) / n;
    state.SetLabel(books.full ? "full books" : "small books");
}

// The index walk alone on an open text file: key normalisation, descent
// and collection, without opening the file or trying other steps.
void Walk(benchmark::State& state, const char* word, uint8_t indexId, int prefix, int which) {
    const Books& books = LoadBooks();
    // Anything but kEdict means gcide here; kBoth would not walk two books.
    Subbook* subbook = which == kEdict ? books.edict : books.gcide;
    const IndexEntry* entry = subbook ? FindIndexEntry(subbook, indexId) : nullptr;
    if (!entry) {
        state.SkipWithError("book or index not found");
        return;
    }
    // Opened before the totals are read, so neither time nor counters include it.
    BookFile file = OpenTextFile(subbook);
    auto request = std::make_unique<SearchRequest>();
    uint64_t hits = 0;
    const uint64_t pagesBefore = WalkStats().pagesRead;
    const uint64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        request->SetWord(word);
        // The key is made anew in each pass because the steps below change it in place: a second
        // ReverseKey on the same key would undo the first.
        PrepareKey(*request);
        // An ending is looked up as a beginning: ness becomes ssen.
        if (indexId == kIndexBackwardMixed) ReverseKey(request->jisKey);
        NormaliseKey(*request, subbook->indexTable, entry);
        IndexPageReader reader(file, entry->startPage, entry->pageCount);
        const uint32_t leaf = DescendIndex(reader, *request, entry->startPage);
        // Leaf 0 means the descent found no page to collect from; the null list then counts as no
        // hits.
        HitListPtr list = leaf ? CollectLeafHits(reader, *request, leaf, indexId, prefix) : nullptr;
        hits += list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    const double n = double(state.iterations());
    state.counters["pages"] = double(WalkStats().pagesRead - pagesBefore) / n;
    state.counters["allocs"] = double(gAllocations.load() - allocationsBefore) / n;
    state.counters["hits"] = double(hits) / n;
    state.SetLabel(books.full ? "full books" : "small books");
}

// The number after the index is prefix: 0 in the exact cases, 1 in the forward and backward ones.
BENCHMARK_CAPTURE(Walk, EdictExactHit, "ねこ", kIndexWordMixed, 0, kEdict);
BENCHMARK_CAPTURE(Walk, EdictExactMiss, "ねこねこねこ", kIndexWordMixed, 0, kEdict);
BENCHMARK_CAPTURE(Walk, EdictForwardHit, "ねこ", kIndexWordMixed, 1, kEdict);
BENCHMARK_CAPTURE(Walk, EdictBackwardHit, "ねこ", kIndexBackwardMixed, 1, kEdict);
BENCHMARK_CAPTURE(Walk, GcideExactHit, "water", kIndexWordMixed, 0, kGcide);
BENCHMARK_CAPTURE(Walk, GcideExactMiss, "qwxzv", kIndexWordMixed, 0, kGcide);
BENCHMARK_CAPTURE(Walk, GcideForwardLongRun, "inter", kIndexWordMixed, 1, kGcide);
BENCHMARK_CAPTURE(Walk, GcideBackwardHit, "ness", kIndexBackwardMixed, 1, kGcide);

// edict: Japanese keys (kanji and readings); gcide: English headwords.
BENCHMARK_CAPTURE(Lookup, EdictExactHit, "ねこ", kMethodExact, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictExactMiss, "ねこねこねこ", kMethodExact, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictForwardHit, "ねこ", kMethodForward, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictForwardMiss, "ゑゑゑ", kMethodForward, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictBackwardHit, "ねこ", kMethodBackward, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictBackwardMiss, "ゑゑゑ", kMethodBackward, kEdict);
BENCHMARK_CAPTURE(Lookup, EdictNormalKanji, "学校", kMethodNormal, kEdict);
BENCHMARK_CAPTURE(Lookup, GcideExactHit, "water", kMethodExact, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideExactMiss, "qwxzv", kMethodExact, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideExactBaseForm, "mousetraps", kMethodExact, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideForwardHit, "waterf", kMethodForward, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideForwardLongRun, "inter", kMethodForward, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideForwardMiss, "qwxzv", kMethodForward, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideBackwardHit, "ness", kMethodBackward, kGcide);
BENCHMARK_CAPTURE(Lookup, GcideBackwardMiss, "qwxzv", kMethodBackward, kGcide);
BENCHMARK_CAPTURE(Lookup, BothExactHit, "water", kMethodExact, kBoth);
BENCHMARK_CAPTURE(Lookup, BothExactMiss, "qwxzv", kMethodExact, kBoth);
BENCHMARK_CAPTURE(Lookup, BothForwardHit, "water", kMethodForward, kBoth);
BENCHMARK_CAPTURE(Lookup, BothNormalPhrase, "hot water", kMethodNormal, kBoth);

}  // namespace
