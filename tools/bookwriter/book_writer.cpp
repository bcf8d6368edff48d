/*
 * Builds the bytes of a book in memory and turns them into named files at the end. Callers fill
 * SubbookWriters held by a BookWriter: appending to a subbook's honmon returns block numbers, and
 * its index entries refer to blocks by such numbers. BuildFiles then lays out the catalogue, each
 * HONMON with its index table and the extra files, and the write functions pass that list to a
 * directory or a memory file system. Building is const and works on copies, so a book can be
 * changed and built again.
 */
#include "tools/bookwriter/book_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/file.h"

namespace bookwriter {

namespace {

constexpr size_t kCatalogsHeaderSize = 16;
// The sum of the fields BuildCatalogs writes: 100 bytes up to the font names, then two sets of
// four 8-byte names, 100 + 32 + 32 = 164.
constexpr size_t kCatalogsEntrySize = 164;
constexpr size_t kTitleSize = 80;
constexpr size_t kDirectorySize = 8;
constexpr size_t kFontNameSize = 8;
constexpr size_t kIndexHeaderSize = 16;
constexpr size_t kIndexEntrySize = 16;
constexpr size_t kIndexTrailerSize = 6;
constexpr size_t kMultiHeaderSize = 16;
constexpr size_t kConditionHeaderSize = 32;
// Fills the condition header after its two leading bytes: 2 + 30 = 32.
constexpr size_t kConditionLabelSize = 30;
constexpr size_t kMultiIndexSize = 16;
constexpr uint8_t kMultiSearchId = 0xFF;

// Bytes 0xA1 to 0xDF, between the two ranges, are single-byte half-width katakana and so are not
// lead bytes.
bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Writes exactly `size` bytes: longer text is cut, shorter text is filled up with `pad`.
void PutPadded(Bytes& bytes, size_t offset, const std::string& text, size_t size, uint8_t pad) {
    for (size_t i = 0; i < size; ++i) PutU8(bytes, offset + i, i < text.size() ? uint8_t(text[i]) : pad);
}

}  // namespace

// The other Put and Append functions all store through here, so this is where the array grows. A
// gap between the old end and the offset becomes zeros.
void PutU8(Bytes& bytes, size_t offset, uint8_t value) {
    if (bytes.size() < offset + 1) bytes.resize(offset + 1);
    bytes[offset] = value;
}

void PutU16(Bytes& bytes, size_t offset, uint16_t value) {
    PutU8(bytes, offset, uint8_t(value >> 8));
    PutU8(bytes, offset + 1, uint8_t(value));
}

void PutU32(Bytes& bytes, size_t offset, uint32_t value) {
    PutU16(bytes, offset, uint16_t(value >> 16));
    PutU16(bytes, offset + 2, uint16_t(value));
}

// The offset is the size before the store, so the store itself lengthens the array by two bytes.
void AppendU16(Bytes& bytes, uint16_t value) { PutU16(bytes, bytes.size(), value); }
void AppendU32(Bytes& bytes, uint32_t value) { PutU32(bytes, bytes.size(), value); }

// 1995 is stored as 0x19 0x95. Digits above the thousands are dropped, so 12345 would give 0x23
// 0x45.
void PutBcd4(Bytes& bytes, size_t offset, int value) {
    int d[4] = {value / 1000 % 10, value / 100 % 10, value / 10 % 10, value % 10};
    PutU8(bytes, offset, uint8_t(d[0] << 4 | d[1]));
    PutU8(bytes, offset + 1, uint8_t(d[2] << 4 | d[3]));
}

std::string SjisToJis(const std::string& sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t s1 = uint8_t(sjis[i]);
        // A lead byte at the very end has no partner and is copied like a single byte.
        if (IsSjisLead(s1) && i + 1 < sjis.size()) {
            uint8_t s2 = uint8_t(sjis[++i]);
            // Each lead byte covers two JIS rows, and this is the second of them. The two offsets
            // close the gap between the lead ranges: 0x9F gives row 0x5E and 0xE0 gives 0x60.
            int row = (s1 <= 0x9F ? s1 - 0x70 : s1 - 0xB0) * 2;
            int cell;
            // Trail bytes from 0x9F belong to the second row: 0x82 0xA0 gives row 0x24 and cell
            // 0x22.
            if (s2 >= 0x9F) {
                cell = s2 - 0x7E;
            } else {
                // Lower trail bytes belong to the first row: 0x83 0x41 gives row 0x25 and cell
                // 0x22. Shift JIS skips 0x7F as a trail byte, so from 0x80 on one more is
                // subtracted to keep the cells contiguous.
                --row;
                cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
            }
            out += char(row);
            out += char(cell);
        } else {
            out += char(s1);
        }
    }
    return out;
}

// ---- Honmon -------------------------------------------------------------------

uint32_t Honmon::AppendBlocks(const Bytes& bytes) {
    uint32_t first = NextBlock();
    // AppendRaw, Patch or Resize may have left the file ending inside a block. Filling it up makes
    // the new bytes start exactly at `first`: a file of 3000 bytes grows to 4096 and the data
    // begins at block 3.
    bytes_.resize(size_t(BlockCount()) * kBlockBytes);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    // Empty input still takes one zero block, so the returned number names a real block and the
    // next append gets another.
    if (bytes.empty()) bytes_.resize(bytes_.size() + kBlockBytes);
    bytes_.resize(size_t(BlockCount()) * kBlockBytes);
    return first;
}

// A partly filled last block is completed as well, so the reserved blocks begin on a block
// boundary.
uint32_t Honmon::ReserveBlocks(uint32_t count) {
    uint32_t first = NextBlock();
    bytes_.resize(size_t(BlockCount() + count) * kBlockBytes);
    return first;
}

// Blocks count from 1, so `block` must be at least 1: block 3 at offset 10 is byte 2 * 2048 + 10 =
// 4106. Growth ends at the last patched byte and is not padded to a whole block.
void Honmon::Patch(uint32_t block, uint32_t offset, const Bytes& bytes) {
    size_t position = size_t(block - 1) * kBlockBytes + offset;
    if (bytes_.size() < position + bytes.size()) bytes_.resize(position + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(position));
}

void Honmon::PatchU16(uint32_t block, uint32_t offset, uint16_t value) {
    Patch(block, offset, Bytes{uint8_t(value >> 8), uint8_t(value)});
}

void Honmon::PatchU32(uint32_t block, uint32_t offset, uint32_t value) {
    Patch(block, offset, Bytes{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

void Honmon::AppendRaw(const Bytes& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

// ---- SubbookWriter --------------------------------------------------------------

SubbookWriter::SubbookWriter(std::string titleText, std::string directoryName)
    : title(std::move(titleText)), directory(std::move(directoryName)) {
    // With block 1 taken, the first content a caller appends lands in block 2.
    honmon.ReserveBlocks(1);  // the index table's block
}

// The reference points into a vector, so set the entry's remaining bytes before adding another
// index, which may move the entries.
IndexTableEntry& SubbookWriter::AddIndex(uint8_t indexId, uint32_t startPage, uint32_t pageCount) {
    IndexTableEntry entry;
    entry.indexId = indexId;
    entry.startPage = startPage;
    entry.pageCount = pageCount;
    indexEntries.push_back(entry);
    return indexEntries.back();
}

// Lays out a 16-byte header, then for each condition a 32-byte header followed directly by its
// 16-byte index records. Two conditions with one and two records take 16 + 64 + 48 = 128 bytes.
uint32_t SubbookWriter::AppendMultiSearchTable(const std::vector<MultiSearchCondition>& conditions) {
    Bytes table(kMultiHeaderSize, 0);
    PutU16(table, 0, uint16_t(conditions.size()));
    for (const MultiSearchCondition& condition : conditions) {
        // Kept as an offset, not a pointer, because the resizes for the records may move the
        // table.
        size_t at = table.size();
        table.resize(at + kConditionHeaderSize, 0);
        table[at] = uint8_t(condition.indexes.size());
        table[at + 1] = condition.entryByte1;
        std::string label = SjisToJis(condition.label);
        // The header was zeroed by the resize, so a short label ends in zeros. Thirty bytes hold
        // 15 two-byte characters, and the rest is cut.
        std::memcpy(table.data() + at + 2, label.data(), std::min(label.size(), kConditionLabelSize));
        for (const MultiSearchIndexRecord& record : condition.indexes) {
            size_t r = table.size();
            table.resize(r + kMultiIndexSize, 0);
            table[r] = record.indexId;
            table[r + 1] = record.entryByte1;
            PutU32(table, r + 2, record.startPage);
            PutU32(table, r + 6, record.pageCount);
            table[r + 10] = record.availability;
        }
    }
    return honmon.AppendBlocks(table);
}

// The table has just been appended and is the last thing in HONMON, so its length follows from the
// block count: starting at block 5 with 6 blocks in all, 6 - 5 + 1 = 2.
IndexTableEntry& SubbookWriter::AddMultiSearch(const std::vector<MultiSearchCondition>& conditions) {
    uint32_t block = AppendMultiSearchTable(conditions);
    return AddIndex(kMultiSearchId, block, honmon.BlockCount() - block + 1);
}

// A path added before keeps its place in the list and gets the new bytes, so the subbook holds one
// file per path.
void SubbookWriter::AddFile(const std::string& relativePath, Bytes bytes) {
    for (File& f : files) {
        if (f.relativePath == relativePath) {
            f.bytes = std::move(bytes);
            return;
        }
    }
    files.push_back(File{relativePath, std::move(bytes)});
}

// A slot outside 0 to 3 is ignored and nothing is stored. Keep names within 8 bytes: BuildCatalogs
// cuts them there, while the file path keeps the whole name.
void SubbookWriter::SetGaijiFont(bool narrow, int heightSlot, const std::string& name, Bytes bytes) {
    if (heightSlot < 0 || heightSlot > 3) return;
    (narrow ? narrowFontNames : wideFontNames)[size_t(heightSlot)] = name;
    AddFile("GAIJI/" + name, std::move(bytes));
}

// One block has room for 126 entries, 16 + 126 * 16 + 6 = 2038 bytes; with 127 the table needs
// 2054 and moves behind the content. From then on the answer shifts with each appended block, so
// ask only when HONMON is complete.
uint16_t SubbookWriter::IndexTableBlock() const {
    size_t size = rawIndexTable ? rawIndexTable->size()
                                : kIndexHeaderSize + indexEntries.size() * kIndexEntrySize + kIndexTrailerSize;
    if (size <= kBlockBytes) return 1;
    return uint16_t(honmon.NextBlock());
}

Bytes SubbookWriter::BuildIndexTable() const {
    // A raw table replaces everything, including the header and trailer bytes set in
    // indexTableBytes.
    if (rawIndexTable) return *rawIndexTable;
    Bytes table(kIndexHeaderSize, 0);
    PutU16(table, 0, uint16_t(indexEntries.size()));
    table[2] = indexTableBytes.headerByte2;
    table[3] = indexTableBytes.headerByte3;
    table[4] = indexTableBytes.globalAvailability;
    table[5] = indexTableBytes.headerByte5;
    for (const IndexTableEntry& e : indexEntries) {
        size_t at = table.size();
        table.resize(at + kIndexEntrySize, 0);
        table[at] = e.indexId;
        table[at + 1] = e.entryByte1;
        PutU32(table, at + 2, e.startPage);
        PutU32(table, at + 6, e.pageCount);
        table[at + 10] = e.availability;
        table[at + 11] = e.styleFlags1;
        table[at + 12] = e.styleFlags2;
        table[at + 13] = e.styleFlags3;
    }
    // Trailer bytes 1 to 3 are not set from any field and stay zero.
    size_t at = table.size();
    table.resize(at + kIndexTrailerSize, 0);
    table[at] = indexTableBytes.trailerByte1;
    table[at + 4] = indexTableBytes.trailerByte2;
    table[at + 5] = indexTableBytes.trailerByte3;
    return table;
}

Bytes SubbookWriter::BuildHonmon() const {
    // Works on a copy, so building twice does not append the table twice and later appends are not
    // affected.
    Honmon result = honmon;
    Bytes table = BuildIndexTable();
    // Computed from honmon, of which `result` is still an exact copy, so AppendBlocks below puts
    // the table at this same block. BuildCatalogs calls the same function and so announces the
    // right place.
    uint16_t block = IndexTableBlock();
    if (block == 1)
        result.Patch(1, 0, table);
    else
        result.AppendBlocks(table);
    return result.bytes();
}

// ---- BookWriter -----------------------------------------------------------------

SubbookWriter& BookWriter::AddSubbook(const std::string& title, const std::string& directory) {
    // Each subbook is allocated on its own, so references returned earlier stay valid when the
    // vector grows.
    subbooks.push_back(std::make_unique<SubbookWriter>(title, directory));
    return *subbooks.back();
}

// Paths are not compared here. Root files come last in BuildFiles, so on disk one with the path of
// a built file overwrites it.
void BookWriter::AddFile(const std::string& relativePath, Bytes bytes) {
    rootFiles_.push_back(File{relativePath, std::move(bytes)});
}

Bytes BookWriter::BuildCatalogs() const {
    Bytes out(kCatalogsHeaderSize, 0);
    // The override changes only the announced number; the entries written below still follow the
    // subbooks.
    PutU16(out, 0, countOverride ? *countOverride : uint16_t(subbooks.size()));
    PutU16(out, 2, version);
    if (version == 2) {
        PutBcd4(out, 4, bcdField1);
        PutBcd4(out, 6, bcdField2);
    }
    for (const auto& s : subbooks) {
        size_t at = out.size();
        out.resize(at + kCatalogsEntrySize, 0);
        out[at] = s->mediaKind;
        out[at + 1] = s->entryByte1;
        // A raw title skips the conversion, so its bytes must already be in the form the catalogue
        // is to hold.
        std::string title = s->rawTitle ? std::string(s->rawTitle->begin(), s->rawTitle->end()) : SjisToJis(s->title);
        PutPadded(out, at + 2, title.substr(0, kTitleSize), kTitleSize, 0);
        PutPadded(out, at + 82, s->directory.substr(0, kDirectorySize), kDirectorySize, ' ');
        PutU32(out, at + 90, s->entryWord1);
        // Unless overridden, this is the block BuildHonmon uses, so no blocks may be appended
        // between building the two.
        PutU16(out, at + 94, s->indexPageOverride ? *s->indexPageOverride : s->IndexTableBlock());
        PutU32(out, at + 96, s->entryWord2);
        // Wide names sit at 100, 108, 116 and 124 of the entry, narrow ones at 132, 140, 148 and
        // 156.
        for (size_t i = 0; i < 4; ++i) {
            // Unused font slots are NUL; named ones blank-padded as real discs have them.
            const std::string& wide = s->wideFontNames[i];
            const std::string& narrow = s->narrowFontNames[i];
            PutPadded(out, at + 100 + i * kFontNameSize, wide.substr(0, kFontNameSize), kFontNameSize,
                      wide.empty() ? 0 : ' ');
            PutPadded(out, at + 132 + i * kFontNameSize, narrow.substr(0, kFontNameSize), kFontNameSize,
                      narrow.empty() ? 0 : ' ');
        }
    }
    return out;
}

std::vector<BookWriter::File> BookWriter::BuildFiles() const {
    std::vector<File> files;
    files.push_back(File{"CATALOGS", BuildCatalogs()});
    for (const auto& s : subbooks) {
        files.push_back(File{s->directory + "/DATA/HONMON", s->BuildHonmon()});
        for (const SubbookWriter::File& f : s->files) files.push_back(File{s->directory + "/" + f.relativePath, f.bytes});
    }
    for (const File& f : rootFiles_) files.push_back(f);
    return files;
}

bool BookWriter::WriteFilesToDirectory(const std::vector<File>& files, const std::string& directory) {
    namespace fs = std::filesystem;
    for (const File& f : files) {
        std::string relative = f.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        fs::path target = fs::path(directory) / fs::path(relative).make_preferred();
        std::error_code ec;
        // An error here is not looked at by itself: without the directory the open below fails,
        // and the check after the write returns false.
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        // Stops at the first failure; files written before it stay on disk.
        if (!out) return false;
    }
    return true;
}

void BookWriter::WriteFilesTo(const std::vector<File>& files, MemoryFileSystem& fileSystem, const std::string& root) {
    for (const File& f : files) fileSystem.AddFile(JoinPath(root, f.path), f.bytes);
}

// Builds the files afresh on each call. To alter them first, take the list from BuildFiles and
// pass it to WriteFilesToDirectory.
bool BookWriter::WriteToDirectory(const std::string& directory) const {
    return WriteFilesToDirectory(BuildFiles(), directory);
}

void BookWriter::WriteTo(MemoryFileSystem& fileSystem, const std::string& root) const {
    WriteFilesTo(BuildFiles(), fileSystem, root);
}

}  // namespace bookwriter
