// Index pages for fixture books.
#include "tools/bookwriter/index_writer.h"

#include <algorithm>

namespace bookwriter {

namespace {

// A page is a four-byte header followed by 2044 bytes for entries, so the first two constants must
// change together. The key limit is the largest even number that fits a one-byte length field,
// which gives 127 two-byte codes.
constexpr size_t kPageBytes = 2048;
constexpr size_t kEntryArea = 2044;
constexpr size_t kMaxKeyBytes = 254;

// Each lead byte covers two JIS rows, and the trail byte tells which: from 0x9F up it is the
// second row. Lead bytes from 0xE0 are first moved down by 0x40 so that they follow 0x9F directly.
// For 0x82 0x60, j1 is 1 * 2 + 0x21 = 0x23 and j2 is 0x60 - 0x1F = 0x41, giving 0x2341.
uint16_t SjisPairToJis(uint8_t s1, uint8_t s2) {
    if (s1 >= 0xE0) s1 = uint8_t(s1 - 0x40);
    unsigned j1 = (unsigned(s1) - 0x81) * 2 + 0x21, j2;
    if (s2 >= 0x9F) {
        j1 += 1;
        j2 = s2 - 0x7E;
    } else {
        // Shift JIS has no trail byte 0x7F, so values above the gap subtract one more: 0x7E gives
        // 0x5F and 0x80 gives 0x60.
        j2 = s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F;
    }
    return uint16_t((j1 << 8) | j2);
}

// Takes six bytes in both branches, which the stride in BuildIndexPages relies on. Position 0
// means "none" and becomes block 0, offset 0, so the very first byte of the text cannot be
// addressed. With 2048-byte blocks, 4100 is stored as block 3, offset 4.
void AppendPosition(Bytes& out, uint32_t position) {
    if (position == 0) {
        AppendU32(out, 0);
        AppendU16(out, 0);
        return;
    }
    AppendU32(out, position / kBlockBytes + 1);
    AppendU16(out, uint16_t(position % kBlockBytes));
}

// Consulted for leaves without group entries only; GroupLeafEntry keeps a shorter list of its own,
// so a change here does not reach it.
bool HasHeadingPosition(uint8_t id) {
    return (id >= 0x70 && id <= 0x72) || (id >= 0x90 && id <= 0x92) || id == 0xA1 || id == 0xB0;
}
// For these ids a group head stores a 32-bit member count, and the members leave out their key.
bool CountedGroups(uint8_t id) { return id == 0x80 || id == 0x81 || id == 0xA1; }

// One entry ready for a page, with the key that a branch entry above names.
struct PageEntry {
    Bytes bytes;
    KeyCodes key;
    bool namesPage = true;  // group members do not name their page
};

// Position of page i among the n pages of its level. A level of one page, such as the root, gets
// both flags: 0x40 | 0x20 = 0x60.
uint8_t FlagsFor(size_t i, size_t n) {
    uint8_t flags = 0;
    if (i == 0) flags |= kFirstOfLevelFlag;
    if (i + 1 == n) flags |= kLastOfLevelFlag;
    return flags;
}

// Packs entries into leaf pages, then builds branch levels to a single root.
BuiltIndex Assemble(uint32_t firstBlock, const std::vector<PageEntry>& entries, const IndexLayout& layout,
                    uint8_t leafFlags, uint8_t leafEntryLength, size_t fixedStride) {
    struct Page {
        Bytes bytes;
        uint16_t count = 0;
        KeyCodes lastKey;
    };
    std::vector<Page> leaves(1);
    // A larger leafFill has to be clamped, because IndexPage cuts entry bytes beyond the area
    // while the page's count would still include them.
    const size_t fill = std::min(layout.leafFill, kEntryArea);
    for (const PageEntry& entry : entries) {
        Page* page = &leaves.back();
        const bool full = fixedStride ? (page->bytes.size() + fixedStride > fill)
                                      : (page->bytes.size() + entry.bytes.size() > fill);
        // The count test lets an entry larger than the fill limit go onto an empty page, so no
        // page is left without entries and a tiny leafFill gives one entry per page.
        if (full && page->count > 0) {
            leaves.emplace_back();
            page = &leaves.back();
        }
        // Pages are filled strictly in the order given; nothing here sorts, and a group may run on
        // from one page to the next.
        page->bytes.insert(page->bytes.end(), entry.bytes.begin(), entry.bytes.end());
        ++page->count;
        // Heads and plain entries always rename the page. A member's key is taken only while the
        // page has no name yet, so a page that opens with keyed members bears the first one's key
        // until a head or plain entry follows.
        if (entry.namesPage || page->lastKey.empty()) page->lastKey = entry.key;
    }
    // A page that holds only members is named by the last head before it.
    for (size_t i = 1; i < leaves.size(); ++i)
        if (leaves[i].lastKey.empty()) leaves[i].lastKey = leaves[i - 1].lastKey;

    // Levels from the leaves up; each page of a level above names the pages
    // below it by index. Blocks are given top-down afterwards: the root first,
    // then each level in order, the leaves last (as books lay them out).
    struct BranchPage {
        size_t begin, end;  // pages of the level below
    };
    std::vector<std::vector<BranchPage>> levels;  // levels[0] is just above the leaves
    std::vector<KeyCodes> lastKeys;
    for (const Page& leaf : leaves) lastKeys.push_back(leaf.lastKey);

    // One key width serves all branch levels, since the upper levels reuse keys from the leaves.
    // The minimum of 2 covers an index whose keys are all empty.
    size_t keyBytes = layout.branchKeyBytes;
    if (keyBytes == 0) {
        for (const KeyCodes& key : lastKeys) keyBytes = std::max(keyBytes, KeyBytes(key).size());
        keyBytes = std::max<size_t>(keyBytes, 2);
    }
    // A branch entry is the key plus a four-byte child block: 4-byte keys allow 2044 / 8 = 255
    // entries, 254-byte keys allow 7. The fan-out must be at least 2, because with 1 every level
    // would be as long as the one below and the loop would never end.
    const size_t fitting = kEntryArea / (keyBytes + 4);
    const size_t fanout = std::max<size_t>(2, layout.branchFanout ? std::min(layout.branchFanout, fitting) : fitting);
    // levelKeys[l] holds the last keys of the pages that levels[l] points to, with the leaves at
    // index 0. It therefore always has one element more than levels.
    std::vector<std::vector<KeyCodes>> levelKeys{lastKeys};
    while (levelKeys.back().size() > 1) {
        const std::vector<KeyCodes>& below = levelKeys.back();
        std::vector<BranchPage> pages;
        std::vector<KeyCodes> keys;
        for (size_t begin = 0; begin < below.size(); begin += fanout) {
            const size_t end = std::min(below.size(), begin + fanout);
            pages.push_back({begin, end});
            // A page takes the key of its last child, so a key in a branch is the highest one
            // found below it when the entries are sorted.
            keys.push_back(below[end - 1]);
        }
        levels.push_back(std::move(pages));
        // This may move the storage that `below` refers to, so it has to stay after the last use
        // of that reference.
        levelKeys.push_back(std::move(keys));
    }

    BuiltIndex built;
    built.firstBlock = firstBlock;
    built.leafPages = uint32_t(leaves.size());
    built.depth = int(levels.size()) + 1;
    // First block of each level, top-down.
    std::vector<uint32_t> levelStart(levels.size() + 1);
    uint32_t block = firstBlock;
    // Index l + 1 belongs to levels[l], and index 0 to the leaves. Five leaves with fan-out 2 give
    // levels of 3, 2 and 1 pages; from first block 10 the root is 10, the next level 11 to 12,
    // then 13 to 15, and the leaves 16 to 20, eleven pages in all.
    for (size_t l = levels.size(); l-- > 0;) {
        levelStart[l + 1] = block;
        block += uint32_t(levels[l].size());
    }
    levelStart[0] = block;  // leaves
    block += uint32_t(leaves.size());
    for (size_t l = levels.size(); l-- > 0;) {
        const std::vector<BranchPage>& pages = levels[l];
        for (size_t p = 0; p < pages.size(); ++p) {
            Bytes bytes;
            for (size_t k = pages[p].begin; k < pages[p].end; ++k) {
                // levelStart[l] is the start of the level below levels[l], so adding k gives the
                // absolute block of the child. The pages are thus valid only when stored at
                // firstBlock.
                const Bytes entry = BranchEntry(levelKeys[l][k], uint8_t(keyBytes), levelStart[l] + uint32_t(k));
                bytes.insert(bytes.end(), entry.begin(), entry.end());
            }
            const Bytes page = IndexPage(FlagsFor(p, pages.size()), uint8_t(keyBytes),
                                         uint16_t(pages[p].end - pages[p].begin), bytes);
            built.pages.insert(built.pages.end(), page.begin(), page.end());
        }
    }
    // Pages must be added in the same order in which the blocks were numbered, so the leaves come
    // after all branch pages.
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Bytes page = IndexPage(uint8_t(kLeafFlag | leafFlags | FlagsFor(i, leaves.size())),
                                     leafEntryLength, leaves[i].count, leaves[i].bytes);
        built.pages.insert(built.pages.end(), page.begin(), page.end());
    }
    // Holds for a single leaf too: there are no branch levels then, and the leaf itself takes
    // firstBlock.
    built.rootBlock = firstBlock;
    built.pageCount = block - firstBlock;
    return built;
}

}  // namespace

// Besides two-byte characters, ASCII letters, digits and the space are widened to their two-byte
// codes, so "Ab 1" gives 0x2341 0x2362 0x2121 0x2331. Other single bytes are dropped, as is a lead
// byte at the end of the string.
KeyCodes JisKey(const std::string& sjis) {
    KeyCodes key;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const uint8_t b = uint8_t(sjis[i]);
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < sjis.size()) {
            key.push_back(SjisPairToJis(b, uint8_t(sjis[i + 1])));
            // Skips the trail byte, which may lie in the ASCII letter range and would otherwise be
            // added again as a letter.
            ++i;
        } else if (b >= 'A' && b <= 'Z') {
            key.push_back(uint16_t(0x2341 + (b - 'A')));
        } else if (b >= 'a' && b <= 'z') {
            key.push_back(uint16_t(0x2361 + (b - 'a')));
        } else if (b >= '0' && b <= '9') {
            key.push_back(uint16_t(0x2330 + (b - '0')));
        } else if (b == ' ') {
            key.push_back(0x2121);
        }
    }
    return key;
}

// Stops before a code that would pass the limit, so the result always holds whole codes and its
// size fits the one-byte length of the leaf entries.
Bytes KeyBytes(const KeyCodes& key) {
    Bytes bytes;
    for (uint16_t code : key) {
        if (bytes.size() + 2 > kMaxKeyBytes) break;
        AppendU16(bytes, code);
    }
    return bytes;
}

// The count is written as given and not checked against the entries, so a page can state a count
// that its bytes do not match. Unused space stays zero.
Bytes IndexPage(uint8_t flags, uint8_t entryLength, uint16_t count, const Bytes& entries) {
    Bytes page(kPageBytes, 0);
    page[0] = flags;
    page[1] = entryLength;
    PutU16(page, 2, count);
    std::copy(entries.begin(), entries.begin() + std::min(entries.size(), kEntryArea), page.begin() + 4);
    return page;
}

// Ids 0x40 and 0x60 store the text position alone; the others have a second position, zero where
// the id carries no heading. A two-code key thus takes 1 + 4 + 6 = 11 bytes for 0x40 and 17 for
// 0x70.
Bytes VariableLeafEntry(uint8_t indexId, const KeyCodes& key, uint32_t textPosition, uint32_t headingPosition) {
    Bytes out;
    const Bytes keyBytes = KeyBytes(key);
    out.push_back(uint8_t(keyBytes.size()));
    out.insert(out.end(), keyBytes.begin(), keyBytes.end());
    AppendPosition(out, textPosition);
    if (indexId != 0x40 && indexId != 0x60)
        AppendPosition(out, HasHeadingPosition(indexId) ? headingPosition : 0);
    return out;
}

// The kind byte comes first, and what follows depends on both kind and id. A member of a counted
// id has no length or key: it takes 7 bytes for 0x80, and 13 for 0xA1, which adds a heading
// position.
Bytes GroupLeafEntry(uint8_t indexId, const LeafItem& item) {
    Bytes out;
    out.push_back(uint8_t(item.kind));
    const Bytes keyBytes = KeyBytes(item.key);
    const bool counted = CountedGroups(indexId);
    const bool headings = indexId == 0x70 || indexId == 0x90 || indexId == 0xA1;
    switch (item.kind) {
        case LeafKind::kPlain:
            out.push_back(uint8_t(keyBytes.size()));
            out.insert(out.end(), keyBytes.begin(), keyBytes.end());
            AppendPosition(out, item.textPosition);
            if (indexId != 0x30) AppendPosition(out, headings ? item.headingPosition : 0);
            break;
        case LeafKind::kGroupHead:
            out.push_back(uint8_t(keyBytes.size()));
            // The field between length and key is four bytes wide for counted ids and two zero
            // bytes for the rest. The count is the caller's and is not compared with the members
            // that follow.
            if (counted)
                AppendU32(out, item.memberCount);
            else
                AppendU16(out, 0);
            out.insert(out.end(), keyBytes.begin(), keyBytes.end());
            if (indexId == 0x80 || indexId == 0x81) out.insert(out.end(), 6, 0);
            break;
        case LeafKind::kGroupMember:
            if (!counted) {
                out.push_back(uint8_t(keyBytes.size()));
                out.insert(out.end(), keyBytes.begin(), keyBytes.end());
            }
            AppendPosition(out, item.textPosition);
            if (headings) AppendPosition(out, item.headingPosition);
            break;
    }
    return out;
}

// Needs no length byte because the page header states the key size. The entry is always keyBytes +
// 6 bytes long, short keys being padded with zeros.
Bytes FixedLeafEntry(const KeyCodes& key, uint8_t keyBytes, uint32_t textPosition) {
    Bytes out = KeyBytes(key);
    out.resize(keyBytes, 0);
    AppendPosition(out, textPosition);
    return out;
}

Bytes BranchEntry(const KeyCodes& key, uint8_t entryLength, uint32_t child) {
    Bytes out = KeyBytes(key);
    out.resize(entryLength, 0);
    AppendU32(out, child);
    return out;
}

BuiltIndex BuildIndexPages(uint8_t indexId, uint32_t firstBlock, std::vector<IndexKeyRecord> records,
                           const IndexLayout& layout, const KeyNormaliser& normalise) {
    for (IndexKeyRecord& record : records) {
        // Normalising and cutting come before the sort, so that the order is that of the keys as
        // stored. Keys that differ only beyond the cut count as equal and are ordered by text
        // position.
        if (normalise) record.key = normalise(record.key);
        if (record.key.size() > kMaxKeyBytes / 2) record.key.resize(kMaxKeyBytes / 2);
        if (layout.fixedKeyBytes && record.key.size() > layout.fixedKeyBytes / 2u)
            record.key.resize(layout.fixedKeyBytes / 2u);
    }
    std::stable_sort(records.begin(), records.end(), [](const IndexKeyRecord& a, const IndexKeyRecord& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.textPosition < b.textPosition;
    });
    std::vector<PageEntry> entries;
    for (const IndexKeyRecord& record : records) {
        PageEntry entry;
        entry.key = record.key;
        entry.bytes = layout.fixedKeyBytes
                          ? FixedLeafEntry(record.key, layout.fixedKeyBytes, record.textPosition)
                          : VariableLeafEntry(indexId, record.key, record.textPosition, record.headingPosition);
        entries.push_back(std::move(entry));
    }
    // Key size plus the six bytes of a position; zero tells Assemble to measure each entry
    // instead.
    const size_t stride = layout.fixedKeyBytes ? layout.fixedKeyBytes + 6u : 0;
    return Assemble(firstBlock, entries, layout, 0, layout.fixedKeyBytes, stride);
}

BuiltIndex BuildGroupIndexPages(uint8_t indexId, uint32_t firstBlock, const std::vector<LeafItem>& items,
                                const IndexLayout& layout) {
    std::vector<PageEntry> entries;
    for (const LeafItem& item : items) {
        PageEntry entry;
        entry.key = item.key;
        entry.namesPage = item.kind != LeafKind::kGroupMember;
        entry.bytes = GroupLeafEntry(indexId, item);
        entries.push_back(std::move(entry));
    }
    return Assemble(firstBlock, entries, layout, kGroupsFlag, 0, 0);
}

namespace {
// The built pages already contain absolute block numbers counted from NextBlock(), so nothing else
// may be appended to honmon between building them and this call.
BuiltIndex AddBuilt(SubbookWriter& subbook, uint8_t indexId, BuiltIndex built) {
    subbook.honmon.AppendBlocks(built.pages);
    subbook.AddIndex(indexId, built.rootBlock, built.pageCount);
    return built;
}
}  // namespace

BuiltIndex AppendIndex(SubbookWriter& subbook, uint8_t indexId, std::vector<IndexKeyRecord> records,
                       const IndexLayout& layout, const KeyNormaliser& normalise) {
    return AddBuilt(subbook, indexId,
                    BuildIndexPages(indexId, subbook.honmon.NextBlock(), std::move(records), layout, normalise));
}

BuiltIndex AppendGroupIndex(SubbookWriter& subbook, uint8_t indexId, const std::vector<LeafItem>& items,
                            const IndexLayout& layout) {
    return AddBuilt(subbook, indexId, BuildGroupIndexPages(indexId, subbook.honmon.NextBlock(), items, layout));
}

// Unlike AppendIndex, this adds no entry to the subbook's index table; the returned record is the
// only reference to the pages, so the caller has to keep it.
MultiSearchIndexRecord AppendConditionIndex(SubbookWriter& subbook, std::vector<IndexKeyRecord> records,
                                            const IndexLayout& layout, const KeyNormaliser& normalise) {
    const BuiltIndex built = BuildIndexPages(0xA1, subbook.honmon.NextBlock(), std::move(records), layout, normalise);
    subbook.honmon.AppendBlocks(built.pages);
    return {0xA1, built.rootBlock, built.pageCount, 0, 0};
}

MultiSearchIndexRecord AppendConditionGroupIndex(SubbookWriter& subbook, const std::vector<LeafItem>& items,
                                                 const IndexLayout& layout) {
    const BuiltIndex built = BuildGroupIndexPages(0xA1, subbook.honmon.NextBlock(), items, layout);
    subbook.honmon.AppendBlocks(built.pages);
    return {0xA1, built.rootBlock, built.pageCount, 0, 0};
}

namespace {
// Well-formed characters from JisKey have a first byte of at least 0x21, so the text itself cannot
// be mistaken for these codes.
constexpr uint16_t kNewlineCode = 0x1F0A;
constexpr uint16_t kTextEndCode = 0x1F03;
constexpr uint16_t kReferenceCode = 0x1F42;
constexpr uint16_t kReferenceEndCode = 0x1F62;

// Keeps the lowest four decimal digits, one per nibble: 2047 becomes 0x2047. Larger numbers have
// to be split by the caller.
uint16_t Bcd4(uint32_t v) {
    return uint16_t(((v / 1000) % 10) << 12 | ((v / 100) % 10) << 8 | ((v / 10) % 10) << 4 | v % 10);
}
}  // namespace

Bytes CandidateListText(const std::vector<CandidateLineSpec>& lines) {
    Bytes out;
    for (const CandidateLineSpec& line : lines) {
        for (uint16_t code : JisKey(line.text)) AppendU16(out, code);
        out.insert(out.end(), line.rawCodes.begin(), line.rawCodes.end());
        if (line.target != 0) {
            AppendU16(out, kReferenceCode);
            for (uint16_t code : JisKey(line.targetLabel)) AppendU16(out, code);
            AppendU16(out, kReferenceEndCode);
            // The block takes eight decimal digits in two words and the offset four in a third.
            // With 2048-byte blocks, target 4100 gives the words 0x0000, 0x0003 and 0x0004, placed
            // after the reference's end code.
            const uint32_t block = line.target / kBlockBytes + 1;
            AppendU16(out, Bcd4(block / 10000));
            AppendU16(out, Bcd4(block % 10000));
            AppendU16(out, Bcd4(line.target % kBlockBytes));
        }
        AppendU16(out, kNewlineCode);
    }
    AppendU16(out, kTextEndCode);
    return out;
}

MultiSearchIndexRecord AppendCandidateList(SubbookWriter& subbook, const std::vector<CandidateLineSpec>& lines) {
    const uint32_t block = subbook.honmon.AppendBlocks(CandidateListText(lines));
    return {0x01, block, 1, 0, 0};
}

}  // namespace bookwriter
