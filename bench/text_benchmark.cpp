// Decoding throughput (MB of text file per second), layout cost and the
// backward scan on the full books ($TAVOLIN_FULL_BOOKS), or on the small
// prebuilt ones when the full books are not built.
#include <algorithm>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"
#include "text/display_model.h"

namespace {

// Runs the text code over whole books: decoding entries one after another, reading headings in
// batches, laying out prepared texts and scanning back from one text to the one before. Book loads
// a book by name and hands the same record to each benchmark that asks for it; a benchmark whose
// record has no subbook is skipped. Positions are byte offsets in the text file, kept between
// areaStart and areaEnd, and sequential decoding moves on by the nextPosition of each text.
struct BenchBook {
    LoadedBook book;
    Subbook* subbook = nullptr;
    uint32_t areaStart = 0, areaEnd = 0;
    std::string label;
};

BenchBook& Book(const char* name, const char* smallName) {
    static std::map<std::string, BenchBook> books;
    // Stored under the full name even when the small book is loaded; the label tells which it was.
    // Adding to a map does not move its elements, so references returned earlier stay good.
    BenchBook& b = books[name];
    // Only a success is remembered: after a failure subbook is still null and the next call tries
    // again.
    if (b.subbook) return b;
    std::string dir = FullBook(name);
    b.label = dir.empty() ? std::string(smallName) : std::string(name);
    if (dir.empty()) dir = PrebuiltBook(smallName);
    b.book = LoadBook(dir);
    if (b.book.subbooks.empty()) return b;
    // The subbook stays owned by b.book in the same record, which lives as long as the static map.
    b.subbook = b.book.subbooks.front().get();
    const IndexEntry* area = FindIndexEntry(b.subbook, kIndexText);
    // Pages count from 1. A start page of 3 with 10 pages gives an area from 2 blocks up to 12
    // blocks, the end not included.
    b.areaStart = (area->startPage - 1) * kBlockSize;
    b.areaEnd = (area->startPage + area->pageCount - 1) * kBlockSize;
    return b;
}

void DecodeWholeBook(benchmark::State& state, const char* name, const char* smallName) {
    BenchBook& b = Book(name, smallName);
    if (!b.subbook) {
        state.SkipWithError("book not available");
        return;
    }
    int64_t texts = 0, items = 0;
    for (auto _ : state) {
        uint32_t pos = b.areaStart;
        while (pos < b.areaEnd) {
            SearchHit hit = HitAt(b.subbook, pos);
            DecodedText* text = ReadEntryText(&hit);
            if (!text) break;
            items += text->itemCount;
            ++texts;
            // Read before the release, after which the text must not be touched.
            uint32_t next = text->nextPosition;
            ReleaseDecodedText(text);
            // A text that does not lead forward ends the pass; otherwise the loop would decode the
            // same place for ever.
            if (next <= pos) break;
            pos = next;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (b.areaEnd - b.areaStart));
    state.counters["texts"] = benchmark::Counter(double(texts) / double(state.iterations()));
    state.counters["items"] = benchmark::Counter(double(items) / double(state.iterations()));
    state.SetLabel(b.label);
}

// The same with the text file in memory: the decoder alone, without the
// file opening every read does.
void DecodeWholeBookInMemory(benchmark::State& state, const char* name, const char* smallName) {
    BenchBook& b = Book(name, smallName);
    if (!b.subbook) {
        state.SkipWithError("book not available");
        return;
    }
    std::vector<uint8_t> bytes;
    {
        BookFile file = OpenTextFile(b.subbook);
        bytes.resize(size_t(file.Size()));
        if (!ReadExact(file, bytes.data(), bytes.size())) {
            state.SkipWithError("text file not readable");
            return;
        }
    }
    MemoryFileSystem memory;
    // The name has to be the one OpenTextFile asks for, or the decoder finds no file.
    memory.AddFile(std::string(b.subbook->path) + "\\data\\honmon", std::move(bytes));
    // From here on files are looked for in memory, so the book must be loaded and its bytes read
    // before this line.
    ScopedFileSystem scoped(memory);
    // Book returns the record already loaded, so nothing but the text file is needed from memory.
    DecodeWholeBook(state, name, smallName);
}

// Lays out the first 20000 texts of a book, prepared once, at a pane width
// of 600 pixels (16-pixel characters).
// Headings of texts spread over the whole book, read in list mode as a
// result list does (batches of 64): the cost is mostly getting the bytes of
// each heading, one short run at a scattered place.
void ReadHeadingsSpread(benchmark::State& state, const char* name, const char* smallName) {
    BenchBook& b = Book(name, smallName);
    if (!b.subbook) {
        state.SkipWithError("book not available");
        return;
    }
    constexpr size_t kHeadings = 4096, kBatch = 64;
    std::vector<SearchHit> hits;
    // At least 2 and always even, so positions keep the parity of areaStart. An area of 10000000
    // bytes gives 2441, made 2440; that would reach 4099 places, hence the limit on the count in
    // the loop.
    const uint32_t step = std::max<uint32_t>(2, (b.areaEnd - b.areaStart) / kHeadings) & ~1u;
    for (uint32_t pos = b.areaStart; pos < b.areaEnd && hits.size() < kHeadings; pos += step)
        hits.push_back(HitAt(b.subbook, pos));
    int64_t items = 0;
    for (auto _ : state) {
        for (size_t first = 0; first < hits.size(); first += kBatch) {
            // The last batch may be short: 100 hits are read as 64 and 36.
            const int n = int(std::min(kBatch, hits.size() - first));
            DecodedText* texts = ReadHeadings(&hits[first], n);
            if (!texts) continue;
            for (int i = 0; i < n; ++i) items += texts[i].itemCount;
            for (int i = 0; i < n; ++i) ReleaseDecodedText(&texts[i]);
        }
    }
    // Items here are headings; the counter named items below counts the decoded items within them.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(hits.size()));
    state.counters["items"] = benchmark::Counter(double(items) / double(state.iterations()));
    state.SetLabel(b.label);
}

// Decoding and preparing happen before the loop, so the time is that of LayoutText alone, repeated
// on the same texts.
void LayoutTexts(benchmark::State& state, const char* name, const char* smallName) {
    BenchBook& b = Book(name, smallName);
    if (!b.subbook) {
        state.SkipWithError("book not available");
        return;
    }
    // Sized at once, so the addresses given to ReadEntryText stay good while the texts live.
    std::vector<SearchHit> hits(20000);
    std::vector<DecodedTextPtr> texts;
    uint32_t pos = b.areaStart;
    int64_t items = 0;
    for (SearchHit& hit : hits) {
        if (pos >= b.areaEnd) break;
        hit = HitAt(b.subbook, pos);
        DecodedTextPtr text(ReadEntryText(&hit));
        if (!text) break;
        PrepareForDisplay(text.get());
        items += text->itemCount;
        // Must come before the move below, which leaves text null.
        pos = text->nextPosition;
        texts.push_back(std::move(text));
    }
    DisplayModel model;
    model.clientWidth = 600;
    model.clientHeight = 400;
    int64_t height = 0;
    for (auto _ : state) {
        for (DecodedTextPtr& t : texts) height += LayoutText(model, t.get(), 0);
    }
    // Using the sum keeps the layout calls from being dropped as without effect.
    benchmark::DoNotOptimize(height);
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
    state.counters["texts"] = double(texts.size());
    // The two flags together turn texts per second into seconds per text: 20000 texts laid out 100
    // times in one second give 0.0000005, which is 500 ns.
    state.counters["ns_per_text"] = benchmark::Counter(double(texts.size()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(b.label);
}

// The previous text of 2000 texts spread over the book.
void ScanBackSpread(benchmark::State& state, const char* name, const char* smallName) {
    BenchBook& b = Book(name, smallName);
    if (!b.subbook) {
        state.SkipWithError("book not available");
        return;
    }
    std::vector<uint32_t> starts;
    uint32_t step = (b.areaEnd - b.areaStart) / 2000;
    // Begins one step into the area, so that there is text before the first place to scan back to.
    for (uint32_t p = b.areaStart + step; p < b.areaEnd && starts.size() < 2000; p += step) {
        // the text that follows p
        SearchHit hit = HitAt(b.subbook, p);
        DecodedTextPtr text(ReadEntryText(&hit));
        // p may fall inside a text, but the position after it is where the next one begins, so
        // each scan starts from a boundary.
        if (text) starts.push_back(text->nextPosition);
    }
    int64_t found = 0;
    for (auto _ : state) {
        for (uint32_t s : starts) {
            SearchHit hit = HitAt(b.subbook, s);
            // Opened for each scan, so the opening is part of the measured cost.
            BookFile file = OpenTextFile(b.subbook);
            // A negative result is a miss; 0 counts as found.
            found += ScanBack(file, &hit, 30000, 30000, 1) >= 0;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(starts.size()));
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetLabel(b.label);
}

}  // namespace

// Iterations(1) fixes a single pass over the book instead of leaving the count to the library.
BENCHMARK_CAPTURE(DecodeWholeBook, edict, "edict", "edict-small")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(DecodeWholeBook, gcide, "gcide", "gcide-small")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(DecodeWholeBookInMemory, edict, "edict", "edict-small")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(DecodeWholeBookInMemory, gcide, "gcide", "gcide-small")->Unit(benchmark::kMillisecond)->Iterations(1);
// From here the library chooses the number of passes, and it may call the function several times
// to find it, preparation included.
BENCHMARK_CAPTURE(ReadHeadingsSpread, edict, "edict", "edict-small")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadHeadingsSpread, gcide, "gcide", "gcide-small")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayoutTexts, edict, "edict", "edict-small")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayoutTexts, gcide, "gcide", "gcide-small")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanBackSpread, edict, "edict", "edict-small")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanBackSpread, gcide, "gcide", "gcide-small")->Unit(benchmark::kMillisecond);
