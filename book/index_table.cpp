// A subbook's index table and the tables of its multi searches.
#include <algorithm>
#include <cstring>
#include <new>

#include "book/book.h"
#include "platform/report.h"

namespace {

constexpr size_t kIndexHeaderSize = 16;
constexpr size_t kIndexEntrySize = 16;
constexpr size_t kIndexTrailerSize = 6;
constexpr uint8_t kAvailabilityWithByte5 = 2;

constexpr size_t kMultiHeaderSize = 16;
constexpr size_t kConditionHeaderSize = 32;
constexpr size_t kConditionLabelSize = 30;
constexpr size_t kMultiIndexSize = 16;

const char kBadBookInfo[] = "書籍情報が不正です。";

// Whether `count` records of `size` bytes can follow the file's position.
bool Fits(BookFile& file, uint64_t count, uint64_t size) {
    uint64_t here = file.Tell(), total = file.Size();
    return here <= total && count * size <= total - here;
}

IndexEntry DecodeIndexEntry(const uint8_t* b) {
    IndexEntry e;
    e.indexId = b[0];
    e.entryByte1 = b[1];
    e.startPage = DecodeU32(b + 2);
    e.pageCount = DecodeU32(b + 6);
    e.availability = b[10];
    e.styleFlags1 = b[11];
    e.styleFlags2 = b[12];
    e.styleFlags3 = b[13];
    return e;
}

MultiSearchIndex DecodeMultiIndex(const uint8_t* b) {
    MultiSearchIndex m;
    m.indexId = b[0];
    m.entryByte1 = b[1];
    m.startPage = DecodeU32(b + 2);
    m.pageCount = DecodeU32(b + 6);
    m.availability = b[10];
    return m;
}

enum class MultiResult { kLoaded, kSilentFailure, kReportedFailure };

// The fault of a structure at `block` that could not be read whole: a block
// outside the file, or a file that ends inside the structure.
int NoteUnreadable(BookFault* fault, BookFile& file, uint32_t block, const std::string& path) {
    const bool outside = block == 0 || BlockOffset(block) >= file.Size();
    return NoteShortRead(fault, file, outside ? FaultKind::kOutOfRange : FaultKind::kTruncated, path, block);
}

// Reads the multi-search table at block `startPage` through a handle of its own.
// Without `keepConditions` only the table's header is checked: entries past
// the eighth get no command and cannot be run, and reading their tables in
// full would let one book (thousands of entries naming one large table) take
// all memory and time at start-up.
MultiResult LoadMultiSearchTable(const Subbook* subbook, uint32_t startPage, bool keepConditions,
                                 std::vector<MultiSearchEntry>* out, BookFault* fault, const std::string& path) {
    BookFile file = BookFile::Open(path, fault);
    if (!file) {
        ReportString(kStrCannotRead);
        return MultiResult::kReportedFailure;
    }
    auto unreadable = [&]() {
        NoteUnreadable(fault, file, startPage, path);
        return MultiResult::kSilentFailure;
    };
    uint8_t header[kMultiHeaderSize];
    if (!file.Seek(BlockOffset(startPage)) || !ReadExact(file, header, sizeof header)) return unreadable();
    uint16_t conditionCount = DecodeU16(header);
    if (conditionCount == 0) {
        NoteFault(fault, FaultKind::kBadHeader, path, startPage);
        return MultiResult::kSilentFailure;
    }
    if (!Fits(file, conditionCount, kConditionHeaderSize)) return unreadable();
    if (!keepConditions) return MultiResult::kLoaded;

    std::vector<MultiSearchEntry> conditions;
    conditions.reserve(conditionCount);
    for (uint16_t i = 0; i < conditionCount; ++i) {
        uint8_t head[kConditionHeaderSize];
        if (!ReadExact(file, head, sizeof head)) return unreadable();
        MultiSearchEntry condition;
        condition.conditionCount = conditionCount;
        condition.indexCount = head[0];
        condition.entryByte1 = head[1];
        // The stored label has no terminator of its own: at most its 30 bytes.
        std::string label = JisToSjisText(head + 2, kConditionLabelSize);
        std::memcpy(condition.label, label.data(), std::min(label.size(), sizeof condition.label - 1));
        if (!Fits(file, condition.indexCount, kMultiIndexSize)) return unreadable();
        condition.indexes.reserve(condition.indexCount);
        for (int k = 0; k < condition.indexCount; ++k) {
            uint8_t record[kMultiIndexSize];
            if (!ReadExact(file, record, sizeof record)) return unreadable();
            condition.indexes.push_back(DecodeMultiIndex(record));
        }
        conditions.push_back(std::move(condition));
    }
    *out = std::move(conditions);
    return MultiResult::kLoaded;
}

// Whether the search engine walks the pages of indexes of this id.
bool IsSearchIndex(uint8_t id) {
    switch (id) {
        case kIndexWholeKana: case kIndexWholeAlpha: case kIndexWholeKanji: case kIndexWholeMixed:
        case kIndexBackwardKana: case kIndexBackwardMixed: case kIndexBackwardAlpha:
        case kIndexKeyword: case kIndexCross:
        case kIndexWordKana: case kIndexWordMixed: case kIndexWordAlpha:
            return true;
        default:
            return false;
    }
}

// Marks a search index whose pages do not all lie in the text file of
// `fileSize` bytes (a page is read whole): it is not searched. The fault
// names the first page the file does not hold.
void CheckIndexPages(IndexEntry& entry, uint64_t fileSize, const std::string& path) {
    if (!IsSearchIndex(entry.indexId)) return;
    const uint64_t pages = fileSize / kBlockSize;
    if (entry.startPage == 0) {
        NoteFault(&entry.fault, FaultKind::kOutOfRange, path, 0);
        return;
    }
    const uint64_t last = uint64_t(entry.startPage) + (entry.pageCount ? entry.pageCount - 1 : 0);
    if (last > pages) {
        const uint32_t missing = entry.startPage > pages ? entry.startPage : uint32_t(pages + 1);
        NoteFault(&entry.fault, FaultKind::kTruncated, path, missing);
    }
}

void ClearIndexTable(Subbook* subbook) {
    for (MultiSearchSlot& slot : subbook->multiSearches) slot = MultiSearchSlot{};
    subbook->indexTable = nullptr;
    if (subbook->catalog) subbook->catalog->indexTable.reset();
}

// Reads the table; 0 on success, 1 on failure (reported where the rules say so).
int ReadIndexTable(Subbook* subbook, IndexTable* table, BookFault* fault) {
    const std::string path = TextFilePath(subbook);
    BookFile file = BookFile::Open(path, fault);
    if (!file) {
        ReportString(kStrCannotRead);
        return 1;
    }
    const uint32_t tableBlock = subbook->catalog->indexPage;
    auto unreadable = [&]() {
        ReportString(kStrCannotRead);
        NoteUnreadable(fault, file, tableBlock, path);
        return 1;
    };
    uint8_t header[kIndexHeaderSize];
    if (!file.Seek(BlockOffset(tableBlock)) || !ReadExact(file, header, sizeof header)) return unreadable();
    table->entryCount = DecodeU16(header);
    table->headerByte2 = header[2];
    table->headerByte3 = header[3];
    table->globalAvailability = header[4];
    if (table->globalAvailability == kAvailabilityWithByte5) table->headerByte5 = header[5];

    // Entries are read one by one, so that a bad multi-search table before a
    // cut in the table still fails silently; room is reserved only for the
    // entries the file can hold.
    const uint64_t here = file.Tell(), total = file.Size();
    const uint64_t storedEntries = here < total ? (total - here) / kIndexEntrySize : 0;
    table->entries.reserve(size_t(std::min<uint64_t>(table->entryCount, storedEntries)));
    int multiSearches = 0;
    for (uint16_t i = 0; i < table->entryCount; ++i) {
        uint8_t bytes[kIndexEntrySize];
        if (!ReadExact(file, bytes, sizeof bytes)) return unreadable();
        IndexEntry entry = DecodeIndexEntry(bytes);
        if (entry.indexId == kIndexMultiSearch &&
            LoadMultiSearchTable(subbook, entry.startPage, multiSearches++ < kMultiSearchSlots,
                                 &entry.multiSearch, fault, path) != MultiResult::kLoaded)
            return 1;  // the whole table is given up
        CheckIndexPages(entry, total, path);
        table->entries.push_back(std::move(entry));
    }
    uint8_t trailer[kIndexTrailerSize];
    if (!ReadExact(file, trailer, sizeof trailer)) return unreadable();
    table->trailerByte1 = trailer[0];
    table->trailerByte2 = trailer[4];
    table->trailerByte3 = trailer[5];
    return 0;
}

}  // namespace

int LoadIndexTable(Subbook* subbook, BookFault* fault) {
    if (!subbook || !subbook->catalog) {
        ReportText(kBadBookInfo);
        return 1;
    }
    ClearIndexTable(subbook);
    if (subbook->catalog->mediaKind == kStreamMediaKind) return 0;

    try {
        auto table = std::make_unique<IndexTable>();
        if (ReadIndexTable(subbook, table.get(), fault) != 0) return 1;
        int slot = 0;
        for (const IndexEntry& entry : table->entries) {
            if (entry.indexId != kIndexMultiSearch) continue;
            if (slot == kMultiSearchSlots) break;
            subbook->multiSearches[slot] = MultiSearchSlot{kMultiSearchCommandIds[slot], &entry};
            ++slot;
        }
        subbook->indexTable = table.get();
        subbook->catalog->indexTable = std::move(table);
        return 0;
    } catch (const std::bad_alloc&) {
        ClearIndexTable(subbook);
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        return 1;
    }
}

const IndexEntry* FindIndexEntry(const std::vector<IndexEntry>& entries, uint8_t indexId) {
    for (const IndexEntry& entry : entries)
        if (entry.indexId == indexId) return &entry;
    return nullptr;
}

const IndexEntry* FindIndexEntry(const Subbook* subbook, uint8_t indexId) {
    if (!subbook || !subbook->indexTable) return nullptr;
    return FindIndexEntry(subbook->indexTable->entries, indexId);
}

int HasIndex(const Subbook* subbook, uint8_t indexId) { return FindIndexEntry(subbook, indexId) ? 1 : 0; }
