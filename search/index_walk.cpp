// Index page walking: descent and leaf collection, with every entry checked
// against the bytes of its page.
#include "search/index_walk.h"

#include <algorithm>
#include <new>

#include "platform/report.h"
#include "search/key.h"

IndexWalkStats& WalkStats() {
    static IndexWalkStats stats;
    return stats;
}

// ---- Page reader ---------------------------------------------------------------

bool IndexPageReader::InIndex(uint32_t block) const {
    if (block == 0) return false;
    if (pageCount_ == 0) return true;  // extent unknown: the file's end bounds the walk
    return block >= firstPage_ && block - firstPage_ < pageCount_;
}

namespace {

// A few recently read pages of the current lookup, replaced round-robin.
class LookupCache {
public:
    static constexpr size_t kPages = 32;
    bool active = false;
    const uint8_t* Find(const void* source, uint32_t block) const {
        for (const Slot& slot : slots_)
            if (slot.used && slot.source == source && slot.block == block) return slot.page;
        return nullptr;
    }
    // The page buffer of the next slot for a block about to be read into
    // it; the slot counts once Commit is called.
    uint8_t* Reserve() {
        Slot& slot = slots_[next_];
        slot.used = false;
        return slot.page;
    }
    void Commit(const void* source, uint32_t block) {
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % kPages;
        slot.used = true;
        slot.source = source;
        slot.block = block;
    }
    void Clear() {
        for (Slot& slot : slots_) slot.used = false;
        next_ = 0;
    }

private:
    struct Slot {
        bool used = false;
        const void* source = nullptr;
        uint32_t block = 0;
        uint8_t page[kBlockSize];
    };
    Slot slots_[kPages];
    size_t next_ = 0;
};

LookupCache& TheLookupCache() {
    static LookupCache cache;
    return cache;
}

}  // namespace

ScopedLookupCache::ScopedLookupCache() : outermost_(!TheLookupCache().active) {
    if (outermost_) {
        TheLookupCache().Clear();
        TheLookupCache().active = true;
    }
}

ScopedLookupCache::~ScopedLookupCache() {
    if (outermost_) {
        TheLookupCache().Clear();
        TheLookupCache().active = false;
    }
}

// While the lookup cache is active, pages are read into its slots and used
// from there: the page returned stays valid until the next Read of this
// reader (slots are only replaced by reads, and a lookup's index searches
// run one after another).
const uint8_t* IndexPageReader::Read(uint32_t block) {
    if (block != 0 && block == cachedBlock_) return current_;
    if (!InIndex(block)) {
        Fault(FaultKind::kOutOfRange, block);
        return nullptr;
    }
    cachedBlock_ = 0;
    current_ = nullptr;
    LookupCache& shared = TheLookupCache();
    const bool sharing = source_ && shared.active;
    if (sharing) {
        if (const uint8_t* page = shared.Find(source_, block)) {
            ++WalkStats().pagesShared;
            cachedBlock_ = block;
            current_ = page;
            return current_;
        }
    }
    uint8_t* target = sharing ? shared.Reserve() : page_;
    // A page of the index that the file does not hold whole: the file was cut.
    if (!file_.Seek(BlockOffset(block)) || ReadExact(file_, target, kBlockSize) != 1) {
        NoteShortRead(fault_, file_, FaultKind::kTruncated, path_, block);
        return nullptr;
    }
    ++WalkStats().pagesRead;
    if (sharing) shared.Commit(source_, block);
    cachedBlock_ = block;
    current_ = target;
    return current_;
}

// ---- Keys ------------------------------------------------------------------------

int CompareKeys(const uint16_t* a, const uint16_t* b, size_t count) {
    if (count == 0) return -2;
    for (size_t i = 0; i < count; ++i) {
        if (a[i] < b[i]) return -1;
        if (a[i] > b[i]) return 1;
        if (a[i] == 0) return 0;  // both ended
    }
    return 0;
}

namespace {

constexpr size_t kMaxEntryKeyCodes = 128;  // a u8 key length holds at most 127 codes

// A stored key field of `length` bytes, read as codes: an odd last byte is
// ignored, at most kMaxEntryKeyCodes codes count, and a code whose first byte
// is 0 ends the key. The codes are read from the page as they are compared.
struct EntryKey {
    const uint8_t* bytes = nullptr;
    size_t pairs = 0;
    void Decode(const uint8_t* keyBytes, size_t length) {
        bytes = keyBytes;
        pairs = std::min(length / 2, kMaxEntryKeyCodes);
    }
};

// CompareKeys(a, codes of key, count) without building the codes.
[[gnu::always_inline]] inline int CompareEntryKey(const uint16_t* a, const EntryKey& key, size_t count) {
    if (count == 0) return -2;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t b = (i < key.pairs && key.bytes[2 * i] != 0) ? DecodeU16(key.bytes + 2 * i) : 0;
        if (a[i] < b) return -1;
        if (a[i] > b) return 1;
        if (a[i] == 0) return 0;  // both ended
    }
    return 0;
}

}  // namespace

uint32_t DescendIndex(IndexPageReader& reader, const SearchRequest& request, uint32_t startPage) {
    uint32_t block = startPage;
    EntryKey key;
    for (int depth = 0; depth < kMaxIndexDepth; ++depth) {
        const uint8_t* page = reader.Read(block);
        if (!page) return 0;  // the reader noted why
        if (page[0] & kPageLeaf) return block;
        const size_t entryLength = page[1];
        const size_t count = DecodeU16(page + 2);
        const size_t stride = entryLength + 4;
        if (count < 1 || count * stride > kPageEntryBytes) return reader.Fault(FaultKind::kBadPage, block);
        const uint8_t* entries = page + kPageHeaderSize;
        size_t lo = 1, hi = count;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            key.Decode(entries + (mid - 1) * stride, entryLength);
            if (CompareEntryKey(request.normalKey, key, entryLength) == 1)
                lo = mid + 1;
            else
                hi = mid;
        }
        const uint32_t child = DecodeU32(entries + (lo - 1) * stride + entryLength);
        if (child == block) return reader.Fault(FaultKind::kLoop, block);  // a page that leads to itself
        block = child;
    }
    return reader.Fault(FaultKind::kLoop, block);  // deeper than any real index: a loop through an ancestor
}

bool IndexHasHeadingPosition(uint8_t id) {
    return (id >= 0x70 && id <= 0x72) || (id >= 0x90 && id <= 0x92) || id == 0xA1 || id == 0xB0;
}

namespace {

// The process-wide hit buffer of the index being searched.
std::vector<SearchHit>& HitBuffer() {
    static std::vector<SearchHit> buffer;
    return buffer;
}

void AddHit(std::vector<SearchHit>& buffer, const uint8_t* keyBytes, size_t keyLength,
            const uint8_t* position, const uint8_t* headingPosition, bool reversed) {
    if (buffer.size() == buffer.capacity()) buffer.reserve(buffer.capacity() + kHitBufferStep);
    SearchHit& hit = buffer.emplace_back();
    hit.heading = reversed ? ReversedHeadingDisplayForm(keyBytes, keyLength)
                           : HeadingDisplayForm(keyBytes, keyLength);
    hit.textPosition = StoredTextPosition(DecodeU32(position), DecodeU16(position + 4));
    if (headingPosition)
        hit.headingPosition = StoredTextPosition(DecodeU32(headingPosition), DecodeU16(headingPosition + 4));
}

// The sort keys of CompleteHits: text position and place in the buffer.
std::vector<uint64_t>& SortKeys() {
    static std::vector<uint64_t> keys;
    return keys;
}

// Sorts by text position keeping the collection order among equal positions
// (a stable sort), drops repeated text positions (the first record of a run
// stays) and moves the records into a list of exactly that size. The hits
// themselves are not moved about: their keys (position, place) are sorted,
// which gives the same order, and each kept hit is moved once.
HitListPtr CompleteHits(std::vector<SearchHit>& buffer) {
    if (buffer.empty()) return nullptr;
    const size_t n = buffer.size();
    if (n > UINT32_MAX) {
        buffer.clear();
        throw std::bad_alloc();  // more hits than places to number them
    }
    std::vector<uint64_t>& keys = SortKeys();
    keys.clear();
    keys.reserve(n);
    bool sorted = true;
    for (size_t i = 0; i < n; ++i) {
        keys.push_back((uint64_t(buffer[i].textPosition) << 32) | uint64_t(i));
        if (i > 0 && buffer[i].textPosition < buffer[i - 1].textPosition) sorted = false;
    }
    if (!sorted) std::sort(keys.begin(), keys.end());
    size_t unique = 0;
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || (keys[k] >> 32) != (keys[k - 1] >> 32)) ++unique;
    auto list = std::make_unique<HitList>();
    list->hits.reserve(unique);
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || (keys[k] >> 32) != (keys[k - 1] >> 32))
            list->hits.push_back(std::move(buffer[size_t(keys[k] & 0xFFFFFFFFu)]));
    buffer.clear();
    return FinishHitList(std::move(list));
}

// Position in a run of leaf pages of one level.
class LeafCursor {
public:
    LeafCursor(IndexPageReader& reader, uint32_t block, const uint8_t* page)
        : reader_(reader), block_(block) {
        Load(page);
    }
    // Bytes of the current entry and how many remain in the page.
    const uint8_t* At() const { return page_ + kPageHeaderSize + offset_; }
    size_t Remaining() const { return kPageEntryBytes - offset_; }
    bool PageUsed() const { return index_ >= count_ || offset_ >= kPageEntryBytes; }
    void Advance(size_t size) {
        offset_ += size;
        ++index_;
    }
    void EndPage() { index_ = count_; }
    // When the page is used, moves to the next leaf page of the level. False
    // at the end of the level; failed() tells a read failure apart.
    bool Settle() {
        while (PageUsed()) {
            if (flags_ & kPageLastOfLevel) return false;
            if (++pagesWalked_ >= MaxPages()) return false;
            const uint32_t next = block_ + 1;
            if (!reader_.InIndex(next)) return false;  // the index's pages end the level
            const uint8_t* page = reader_.Read(next);
            if (!page) {
                failed_ = true;
                return false;
            }
            if (!(page[0] & kPageLeaf)) return false;  // the level ended without its mark
            block_ = next;
            Load(page);
        }
        return true;
    }
    bool failed() const { return failed_; }
    // Notes a fault of the current page; returns 0.
    int Fault(FaultKind kind) { return reader_.Fault(kind, block_); }
    uint8_t EntryLength() const { return page_[1]; }
    size_t Count() const { return count_; }
    size_t Index() const { return index_; }

private:
    uint32_t MaxPages() const { return reader_.PageCount() ? reader_.PageCount() : UINT32_MAX; }
    void Load(const uint8_t* page) {
        page_ = page;
        flags_ = page[0];
        count_ = DecodeU16(page + 2);
        index_ = 0;
        offset_ = 0;
    }
    IndexPageReader& reader_;
    uint32_t block_;
    const uint8_t* page_ = nullptr;
    uint8_t flags_ = 0;
    size_t count_ = 0;
    size_t index_ = 0;
    size_t offset_ = 0;
    uint32_t pagesWalked_ = 0;
    bool failed_ = false;
};

struct Keys {
    const SearchRequest& request;
    size_t normalLength, jisLength, keptLength;
    int prefix;
    explicit Keys(const SearchRequest& r, int p)
        : request(r), normalLength(KeyLength(r.normalKey)), jisLength(KeyLength(r.jisKey)),
          keptLength(KeyLength(r.keptKey)), prefix(p) {}
    bool MatchesNormal(const EntryKey& key, size_t storedLength) const {
        return CompareEntryKey(request.normalKey, key, prefix ? normalLength : storedLength) == 0;
    }
    bool MatchesRaw(const EntryKey& key, size_t storedLength) const {
        return CompareEntryKey(request.jisKey, key, prefix ? jisLength : storedLength) == 0 ||
               CompareEntryKey(request.keptKey, key, prefix ? keptLength : storedLength) == 0;
    }
};

// ---- Pages without group entries ----------------------------------------------------

HitListPtr CollectPlain(LeafCursor& cursor, const Keys& keys, uint8_t id, bool reversed) {
    const bool shortEntries = id == kIndexWholeAlpha || id == kIndexWholeMixed;
    const bool headings = IndexHasHeadingPosition(id) && !shortEntries;
    std::vector<SearchHit>& buffer = HitBuffer();
    EntryKey key;
    bool collecting = false;
    for (;;) {
        if (cursor.PageUsed()) {
            if (!collecting) return nullptr;  // only the first page is searched for a start
            if (!cursor.Settle()) break;
        }
        const uint8_t* at = cursor.At();
        const size_t length = at[0];
        const size_t size = length + (shortEntries ? 7 : 13);
        if (size > cursor.Remaining()) {
            cursor.EndPage();
            continue;
        }
        key.Decode(at + 1, length);
        const bool equal = keys.MatchesNormal(key, length);
        if (collecting && !equal) break;
        if (equal) {
            collecting = true;
            AddHit(buffer, at + 1, length, at + 1 + length, headings ? at + 7 + length : nullptr, reversed);
        }
        cursor.Advance(size);
    }
    if (cursor.failed()) {
        buffer.clear();
        return nullptr;
    }
    return CompleteHits(buffer);
}

// ---- Pages with group entries ----------------------------------------------------------

struct GroupLayout {
    size_t plainExtra;     // plain entry size = L + plainExtra
    size_t headKeyOffset;  // key offset in a head; head size = L + headExtra
    size_t headExtra;
    bool countedMembers;   // heads carry a member count; members have no key
    size_t memberExtra;    // keyed member size = L + memberExtra; else the fixed size
    bool headings;
};

bool LayoutFor(uint8_t id, GroupLayout* layout) {
    switch (id) {
        case kIndexWholeKana:
            *layout = {8, 4, 4, false, 8, false};
            return true;
        case kIndexBackwardKana:
        case kIndexWordKana:
            *layout = {14, 4, 4, false, 14, true};
            return true;
        case kIndexKeyword:
        case kIndexCross:
            *layout = {14, 6, 12, true, 7, false};
            return true;
        case kIndexMultiCondition:
            *layout = {14, 6, 6, true, 13, true};
            return true;
        default:
            return false;
    }
}

// Size of the entry at the cursor, 0 when it does not fit in the page or its
// kind is unknown.
size_t GroupEntrySize(const LeafCursor& cursor, const GroupLayout& layout) {
    const uint8_t* at = cursor.At();
    const size_t remaining = cursor.Remaining();
    const uint8_t kind = at[0];
    size_t size;
    if (kind == kEntryGroupMember && layout.countedMembers) {
        size = layout.memberExtra;
    } else {
        if (remaining < 2) return 0;
        const size_t length = at[1];
        if (kind == kEntryPlain)
            size = length + layout.plainExtra;
        else if (kind == kEntryGroupHead)
            size = length + layout.headExtra;
        else if (kind == kEntryGroupMember)
            size = length + layout.memberExtra;
        else
            return 0;
    }
    return size <= remaining ? size : 0;
}

const uint8_t* KeyOf(const uint8_t* at, const GroupLayout& layout) {
    return at + (at[0] == kEntryGroupHead ? layout.headKeyOffset : 2);
}

enum class Step { kOk, kEnd, kFail };

HitListPtr CollectGroups(LeafCursor& cursor, const Keys& keys, uint8_t id, bool reversed) {
    GroupLayout layout;
    if (!LayoutFor(id, &layout)) {
        cursor.Fault(FaultKind::kBadPage);  // group entries in an index that has none
        return nullptr;
    }
    std::vector<SearchHit>& buffer = HitBuffer();
    EntryKey key;

    // A start in the first page: a plain entry or head matching the normal key.
    for (;;) {
        if (cursor.PageUsed()) return nullptr;
        const uint8_t kind = cursor.At()[0];
        const size_t size = GroupEntrySize(cursor, layout);
        if (size == 0) {
            if (kind != kEntryPlain && kind != kEntryGroupHead && kind != kEntryGroupMember) {
                cursor.Fault(FaultKind::kBadPage);  // an unknown kind ends the scan
                return nullptr;
            }
            cursor.EndPage();
            continue;
        }
        if (kind != kEntryGroupMember) {
            const uint8_t* at = cursor.At();
            key.Decode(KeyOf(at, layout), at[1]);
            if (keys.MatchesNormal(key, at[1])) break;
        }
        cursor.Advance(size);
    }

    // Moves past the current entry and onto the next one, across pages.
    auto advance = [&](size_t size) {
        cursor.Advance(size);
        if (cursor.Settle()) return Step::kOk;
        return cursor.failed() ? Step::kFail : Step::kEnd;
    };
    // Settles on the next entry, across pages; an entry that does not fit its
    // page ends the page. An unknown kind is returned with size 0.
    auto current = [&](size_t* size) {
        for (;;) {
            if (!cursor.Settle()) return cursor.failed() ? Step::kFail : Step::kEnd;
            const uint8_t kind = cursor.At()[0];
            *size = 0;
            if (kind != kEntryPlain && kind != kEntryGroupHead && kind != kEntryGroupMember)
                return Step::kOk;
            *size = GroupEntrySize(cursor, layout);
            if (*size != 0) return Step::kOk;
            cursor.EndPage();
        }
    };
    auto add = [&](const uint8_t* keyBytes, size_t keyLength, const uint8_t* position) {
        AddHit(buffer, keyBytes, keyLength, position, layout.headings ? position + 6 : nullptr, reversed);
    };

    Step step = Step::kOk;
    size_t size = GroupEntrySize(cursor, layout);
    for (;;) {
        const uint8_t* at = cursor.At();
        const size_t length = at[1];
        if (at[0] == kEntryPlain) {
            key.Decode(at + 2, length);
            if (keys.MatchesRaw(key, length)) add(at + 2, length, at + 2 + length);
            step = advance(size);
        } else if (!layout.countedMembers) {
            // Head of keyed members: each member is checked against the raw keys.
            step = advance(size);
            while (step == Step::kOk) {
                step = current(&size);
                if (step != Step::kOk || cursor.At()[0] != kEntryGroupMember) break;
                const uint8_t* member = cursor.At();
                key.Decode(member + 2, member[1]);
                if (keys.MatchesRaw(key, member[1])) add(member + 2, member[1], member + 2 + member[1]);
                step = advance(size);
            }
        } else {
            // Head with a member count: its members are hits; the group ends at
            // the count or at the first record that is not a member.
            const uint8_t* headKey = at + layout.headKeyOffset;
            uint8_t headKeyCopy[256];
            std::copy(headKey, headKey + length, headKeyCopy);
            uint32_t members = DecodeU32(at + 2);
            step = advance(size);
            while (members > 0 && step == Step::kOk) {
                step = current(&size);
                if (step != Step::kOk || cursor.At()[0] != kEntryGroupMember) break;
                add(headKeyCopy, length, cursor.At() + 1);
                --members;
                step = advance(size);
            }
        }
        if (step == Step::kOk) step = current(&size);
        if (step == Step::kFail) {
            buffer.clear();
            return nullptr;
        }
        if (step == Step::kEnd) break;
        const uint8_t* next = cursor.At();
        if (next[0] != kEntryPlain && next[0] != kEntryGroupHead) {
            buffer.clear();  // a member or unknown record out of place: malformed
            cursor.Fault(FaultKind::kBadPage);
            return nullptr;
        }
        key.Decode(KeyOf(next, layout), next[1]);
        if (!keys.MatchesNormal(key, next[1])) break;
    }
    return CompleteHits(buffer);
}

// ---- Fixed-length leaf pages --------------------------------------------------------------
// Entries of `entry length` key bytes followed by a 6-byte text position,
// sorted; the start is found by bisection, collection runs on across the
// following pages of the level.

HitListPtr CollectFixed(LeafCursor& cursor, const Keys& keys, bool reversed) {
    std::vector<SearchHit>& buffer = HitBuffer();
    EntryKey key;
    bool collecting = false;
    for (;;) {
        const size_t length = cursor.EntryLength();
        const size_t stride = length + 6;
        const size_t fitting = std::min(cursor.Count(), kPageEntryBytes / stride);
        const uint8_t* entries = cursor.At();
        size_t i = 0;
        if (!collecting) {
            size_t lo = 0, hi = fitting;  // first entry not less than the key
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                key.Decode(entries + mid * stride, length);
                const size_t count = keys.prefix ? keys.normalLength : length;
                if (CompareEntryKey(keys.request.normalKey, key, count) == 1)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            i = lo;
        }
        for (; i < fitting; ++i) {
            const uint8_t* at = entries + i * stride;
            key.Decode(at, length);
            if (!keys.MatchesNormal(key, length)) {
                if (!collecting) return nullptr;
                return CompleteHits(buffer);
            }
            collecting = true;
            AddHit(buffer, at, length, at + length, nullptr, reversed);
        }
        if (!collecting) return nullptr;
        cursor.EndPage();
        if (!cursor.Settle()) break;
        if (cursor.EntryLength() == 0) break;  // another kind of page: the run ends
    }
    if (cursor.failed()) {
        buffer.clear();
        return nullptr;
    }
    return CompleteHits(buffer);
}

}  // namespace

HitListPtr CollectLeafHits(IndexPageReader& reader, const SearchRequest& request, uint32_t leafPage,
                           uint8_t indexId, int prefix, bool reversedHeadings) {
    std::vector<SearchHit>& buffer = HitBuffer();
    buffer.clear();
    try {
        if (buffer.capacity() < kHitBufferStep) buffer.reserve(kHitBufferStep);
        const uint8_t* page = reader.Read(leafPage);
        if (!page) return nullptr;
        if (!(page[0] & kPageLeaf)) {
            reader.Fault(FaultKind::kBadPage, leafPage);
            return nullptr;
        }
        LeafCursor cursor(reader, leafPage, page);
        const Keys keys(request, prefix);
        if (page[1] != 0) return CollectFixed(cursor, keys, reversedHeadings);
        if (page[0] & kPageGroups) return CollectGroups(cursor, keys, indexId, reversedHeadings);
        return CollectPlain(cursor, keys, indexId, reversedHeadings);
    } catch (const std::bad_alloc&) {
        buffer.clear();
        ReportString(kStrNoMemory);
        reader.Fault(FaultKind::kNoMemory, 0);
        return nullptr;
    }
}
