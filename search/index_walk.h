// Walking the B-tree index pages of a subbook's text file: descent from the
// root to the first leaf that can hold a key, and collection of the matching
// leaf entries into hits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "book/book.h"
#include "search/search.h"

// Index page layout.
constexpr uint8_t kPageLeaf = 0x80;
constexpr uint8_t kPageLastOfLevel = 0x20;
constexpr uint8_t kPageGroups = 0x10;
constexpr size_t kPageHeaderSize = 4;
constexpr size_t kPageEntryBytes = kBlockSize - kPageHeaderSize;  // 2044
constexpr int kMaxIndexDepth = 32;

// Kinds of the entries on leaf pages with group entries.
constexpr uint8_t kEntryPlain = 0x00;
constexpr uint8_t kEntryGroupHead = 0x80;
constexpr uint8_t kEntryGroupMember = 0xC0;

// Hit buffer growth step.
constexpr size_t kHitBufferStep = 5000;

// Counters for measuring the walk (process-wide, like the engine itself).
struct IndexWalkStats {
    uint64_t pagesRead = 0;    // blocks read from a text file
    uint64_t pagesShared = 0;  // blocks taken from the lookup cache instead
};
IndexWalkStats& WalkStats();

// Pages read during one lookup, shared by the index searches it makes (the
// whole-key and prefix steps of a method descend the same path). Active while
// a ScopedLookupCache exists; the outermost one owns it.
class ScopedLookupCache {
public:
    ScopedLookupCache();
    ~ScopedLookupCache();
    ScopedLookupCache(const ScopedLookupCache&) = delete;
    ScopedLookupCache& operator=(const ScopedLookupCache&) = delete;

private:
    bool outermost_;
};

// Reads index pages of one index, one 2048-byte block at a time, keeping the
// last block so that the leaf found by the descent is not read again, and
// sharing pages through the lookup cache when `source` (the subbook) is given.
// Blocks outside the index's pages are refused when its page count is known.
// Faults of the walk (pages it cannot read, malformed pages, loops) go to
// the sink given by ReportFaultsTo, named after the file.
class IndexPageReader {
public:
    IndexPageReader(BookFile& file, uint32_t firstPage, uint32_t pageCount, const void* source = nullptr)
        : file_(file), firstPage_(firstPage), pageCount_(pageCount), source_(source) {}
    // `path` names the file in faults; it must outlive the reader.
    void ReportFaultsTo(BookFault* fault, std::string_view path) {
        fault_ = fault;
        path_ = path;
    }
    // The page, or null when it lies outside the index or the file
    // (kOutOfRange) or the file ends inside it (kTruncated).
    const uint8_t* Read(uint32_t block);
    bool InIndex(uint32_t block) const;
    uint32_t PageCount() const { return pageCount_; }
    // Notes a fault of the page at `block`; returns 0.
    int Fault(FaultKind kind, uint32_t block) { return NoteFault(fault_, kind, path_, block); }

private:
    BookFile& file_;
    uint32_t firstPage_;
    uint32_t pageCount_;
    const void* source_;
    BookFault* fault_ = nullptr;
    std::string_view path_;
    uint32_t cachedBlock_ = 0;
    const uint8_t* current_ = nullptr;  // the last page read: page_ or a lookup cache slot
    uint8_t page_[kBlockSize] = {};
};

// Compares two 0-terminated code strings over at most `count` codes:
// -1 / 1 at the first difference, 0 when equal (or both ended), -2 for count 0.
int CompareKeys(const uint16_t* a, const uint16_t* b, size_t count);

// The leaf page at which the matches of request.normalKey begin, or 0 when the
// descent fails: a page that cannot be read, a branch page with impossible
// counts (kBadPage), a page leading to itself or a path deeper than any index
// (kLoop).
uint32_t DescendIndex(IndexPageReader& reader, const SearchRequest& request, uint32_t startPage);

// The hits of the leaf entries matching the request's keys, from `leafPage`
// on; prefix = 1 for forward matching. Null when none, and on a page that
// cannot be read, a malformed page (kBadPage: not a leaf, group entries of an
// index that has none, an unknown or misplaced entry kind) or no memory
// (string 2, kNoMemory). `reversedHeadings` builds each heading from the key's
// characters in reverse order (backward indexes). Subbook is not set.
HitListPtr CollectLeafHits(IndexPageReader& reader, const SearchRequest& request,
                           uint32_t leafPage, uint8_t indexId, int prefix,
                           bool reversedHeadings = false);

// Whether hits of this index take the entry's heading position.
bool IndexHasHeadingPosition(uint8_t indexId);
