// Writes search index pages for fixture books: leaf pages (variable-length
// entries with or without group entries, or fixed-length entries) and branch
// pages above them to any depth, plus single hand-made pages and entries for
// damaged indexes.
//
//     std::vector<IndexKeyRecord> keys = {{JisKey("ＡＰＰＬＥ"), 4096}, ...};
//     BuiltIndex index = AppendIndex(dict, kIndexWordAlpha, keys, IndexLayout{});
//
// As in real books the root comes first, then each level's pages in key
// order, the leaves last; a level's pages are consecutive blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bookwriter/book_writer.h"

namespace bookwriter {

using KeyCodes = std::vector<uint16_t>;  // JIS X 0208 codes

// JIS codes of a Shift JIS word (two-byte characters only; other bytes dropped).
KeyCodes JisKey(const std::string& sjis);
// Key bytes (big-endian codes), at most 254 bytes.
Bytes KeyBytes(const KeyCodes& key);

struct IndexKeyRecord {
    KeyCodes key;
    uint32_t textPosition = 0;     // (block - 1) * 2048 + offset; stored as block and offset
    uint32_t headingPosition = 0;  // stored for the ids that carry one
};

// Kinds of the entries of leaf pages with group entries.
enum class LeafKind : uint8_t { kPlain = 0x00, kGroupHead = 0x80, kGroupMember = 0xC0 };

// One entry of a leaf page with group entries, in stored order.
struct LeafItem {
    LeafKind kind = LeafKind::kPlain;
    KeyCodes key;                  // not stored for members of ids 0x80, 0x81, 0xA1
    uint32_t textPosition = 0;     // not stored for heads
    uint32_t headingPosition = 0;
    uint32_t memberCount = 0;      // heads of ids 0x80, 0x81, 0xA1
};

struct IndexLayout {
    size_t leafFill = 2044;       // entry bytes per leaf page at most (smaller: more pages)
    size_t branchFanout = 0;      // entries per branch page at most; 0: as many as fit
    uint8_t branchKeyBytes = 0;   // key bytes of branch entries; 0: the longest key
    uint8_t fixedKeyBytes = 0;    // non-zero: fixed-length leaf entries of this key size
};

struct BuiltIndex {
    Bytes pages;             // whole blocks, the first at block firstBlock
    uint32_t firstBlock = 0;
    uint32_t rootBlock = 0;
    uint32_t pageCount = 0;
    uint32_t leafPages = 0;
    int depth = 0;           // 1: the root is a leaf
};

// Optional key transformation applied before sorting (the index's style).
using KeyNormaliser = std::function<KeyCodes(const KeyCodes&)>;

// Pages for `records`, sorted by stored key and then text position; the root
// is the first page.
BuiltIndex BuildIndexPages(uint8_t indexId, uint32_t firstBlock, std::vector<IndexKeyRecord> records,
                           const IndexLayout& layout, const KeyNormaliser& normalise = {});
// Pages with group entries for items given in stored order.
BuiltIndex BuildGroupIndexPages(uint8_t indexId, uint32_t firstBlock, const std::vector<LeafItem>& items,
                                const IndexLayout& layout);

// Appends the pages to the subbook's HONMON and adds an index-table entry
// (startPage = root, pageCount = pages); set its style bytes on the returned
// subbook.indexEntries.back().
BuiltIndex AppendIndex(SubbookWriter& subbook, uint8_t indexId, std::vector<IndexKeyRecord> records,
                       const IndexLayout& layout = {}, const KeyNormaliser& normalise = {});
BuiltIndex AppendGroupIndex(SubbookWriter& subbook, uint8_t indexId, const std::vector<LeafItem>& items,
                            const IndexLayout& layout = {});

// ---- Multi-search conditions ----------------------------------------------------------

// Appends a condition's 0xA1 index and returns its record for a
// MultiSearchCondition (startPage = root).
MultiSearchIndexRecord AppendConditionIndex(SubbookWriter& subbook, std::vector<IndexKeyRecord> records,
                                            const IndexLayout& layout = {}, const KeyNormaliser& normalise = {});
MultiSearchIndexRecord AppendConditionGroupIndex(SubbookWriter& subbook, const std::vector<LeafItem>& items,
                                                 const IndexLayout& layout = {});

// One line of a candidate list: its words, and optionally a reference to a
// further list at `target` (a text position) at the end of the line.
// Every member after text has a default, so {"text"} is a whole line.
struct CandidateLineSpec {
    std::string text;          // Shift JIS, two-byte characters
    Bytes rawCodes{};          // written after the text as they are (gaiji codes)
    uint32_t target = 0;
    std::string targetLabel{}; // text of the reference mark
};
// The text of a candidate list: the lines, each ended by a newline code, and
// the end of the text.
Bytes CandidateListText(const std::vector<CandidateLineSpec>& lines);
// Appends the list's text at the start of a block and returns its 0x01 record.
MultiSearchIndexRecord AppendCandidateList(SubbookWriter& subbook, const std::vector<CandidateLineSpec>& lines);

// ---- Single pages and entries (for damaged indexes) ------------------------------

constexpr uint8_t kLeafFlag = 0x80;
constexpr uint8_t kFirstOfLevelFlag = 0x40;
constexpr uint8_t kLastOfLevelFlag = 0x20;
constexpr uint8_t kGroupsFlag = 0x10;

// A 2048-byte page: flags, entry length, count, then the entry bytes.
Bytes IndexPage(uint8_t flags, uint8_t entryLength, uint16_t count, const Bytes& entries);
// Entry of a variable-length leaf page without group entries.
Bytes VariableLeafEntry(uint8_t indexId, const KeyCodes& key, uint32_t textPosition,
                        uint32_t headingPosition = 0);
// Entry of a leaf page with group entries.
Bytes GroupLeafEntry(uint8_t indexId, const LeafItem& item);
// Entry of a fixed-length leaf page.
Bytes FixedLeafEntry(const KeyCodes& key, uint8_t keyBytes, uint32_t textPosition);
// Entry of a branch page: key padded or cut to entryLength bytes, child block.
Bytes BranchEntry(const KeyCodes& key, uint8_t entryLength, uint32_t child);

}  // namespace bookwriter
