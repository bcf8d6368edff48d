// Writes small EPWING books for tests and the sample book: CATALOGS, each
// subbook's HONMON built block by block, its index table and multi-search
// tables, gaiji font files and any extra files.
//
// A test reads as "a book with these subbooks and indexes":
//     BookWriter book;
//     SubbookWriter& dict = book.AddSubbook("辞典", "DICT");
//     uint32_t page = dict.honmon.AppendBlocks(pageBytes);
//     dict.AddIndex(kIndexWordAlpha, page, 1);
//     book.WriteTo(memoryFileSystem, "B:\\");
// Index pages, encoded text and media are added by their own writers
// (index_writer.h, text_encoder.h, media_writer.h) on top of this core.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MemoryFileSystem;

namespace bookwriter {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlockBytes = 2048;
constexpr int kFontHeights[4] = {16, 24, 30, 48};

// Big-endian stores into a byte array (grown when needed).
void PutU8(Bytes& bytes, size_t offset, uint8_t value);
void PutU16(Bytes& bytes, size_t offset, uint16_t value);
void PutU32(Bytes& bytes, size_t offset, uint32_t value);
void AppendU16(Bytes& bytes, uint16_t value);
void AppendU32(Bytes& bytes, uint32_t value);
// Two-byte BCD of a value 0..9999.
void PutBcd4(Bytes& bytes, size_t offset, int value);
inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Shift JIS to JIS X 0208 (two bytes per character); single bytes are copied.
std::string SjisToJis(const std::string& sjis);

// A HONMON file being built: 2048-byte blocks numbered from 1.
class Honmon {
public:
    uint32_t BlockCount() const { return uint32_t((bytes_.size() + kBlockBytes - 1) / kBlockBytes); }
    // Number of the block the next AppendBlocks will start at.
    uint32_t NextBlock() const { return BlockCount() + 1; }
    // Appends bytes from the start of a new block, zero-padded to whole
    // blocks; returns the first block's number.
    uint32_t AppendBlocks(const Bytes& bytes);
    // Appends `count` zero blocks to fill in later; returns the first one.
    uint32_t ReserveBlocks(uint32_t count);
    // Overwrites bytes at (block, offset), growing the file when they run past its end.
    void Patch(uint32_t block, uint32_t offset, const Bytes& bytes);
    void PatchU16(uint32_t block, uint32_t offset, uint16_t value);
    void PatchU32(uint32_t block, uint32_t offset, uint32_t value);
    // Appends bytes right after the current end, without padding (a file
    // that ends inside a block).
    void AppendRaw(const Bytes& bytes);
    // Cuts or zero-extends the file to `size` bytes.
    void Resize(size_t size) { bytes_.resize(size); }
    size_t Size() const { return bytes_.size(); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

struct IndexTableEntry {
    uint8_t indexId = 0;
    uint32_t startPage = 0;
    uint32_t pageCount = 0;
    uint8_t entryByte1 = 0;
    uint8_t availability = 0;
    uint8_t styleFlags1 = 0;
    uint8_t styleFlags2 = 0;
    uint8_t styleFlags3 = 0;
};

struct MultiSearchIndexRecord {
    uint8_t indexId = 0;  // 0xA1 the condition's index, 0x01 its candidate list
    uint32_t startPage = 0;
    uint32_t pageCount = 0;
    uint8_t entryByte1 = 0;
    uint8_t availability = 0;
};

struct MultiSearchCondition {
    std::string label;  // Shift JIS, stored as up to 30 bytes of JIS
    uint8_t entryByte1 = 0;
    std::vector<MultiSearchIndexRecord> indexes;
};

// The bytes of the index table's header and trailer that the reader keeps.
struct IndexTableBytes {
    uint8_t headerByte2 = 0;
    uint8_t headerByte3 = 0;
    uint8_t globalAvailability = 0;
    uint8_t headerByte5 = 0;
    uint8_t trailerByte1 = 0;
    uint8_t trailerByte2 = 0;
    uint8_t trailerByte3 = 0;
};

class SubbookWriter {
public:
    SubbookWriter(std::string title, std::string directory);

    // ---- The CATALOGS entry ----
    std::string title;                  // Shift JIS; converted to JIS when written
    std::optional<Bytes> rawTitle;      // written as it is instead (up to 80 bytes)
    std::string directory;              // written blank-padded to 8 bytes
    uint8_t mediaKind = 0;              // 0xF0 for a stream subbook
    uint8_t entryByte1 = 0;
    uint32_t entryWord1 = 0;
    uint32_t entryWord2 = 0;
    std::optional<uint16_t> indexPageOverride;  // else where the table is written
    std::array<std::string, 4> wideFontNames;   // heights 16, 24, 30, 48
    std::array<std::string, 4> narrowFontNames;

    // ---- HONMON ----
    // Block 1 is reserved for the index table when the subbook is made, so
    // positions of everything appended later do not depend on the table.
    Honmon honmon;
    std::vector<IndexTableEntry> indexEntries;  // written in this order
    IndexTableBytes indexTableBytes;
    std::optional<Bytes> rawIndexTable;         // written at the table's block instead

    IndexTableEntry& AddIndex(uint8_t indexId, uint32_t startPage, uint32_t pageCount);
    // Appends a multi-search table to HONMON; returns its first block.
    uint32_t AppendMultiSearchTable(const std::vector<MultiSearchCondition>& conditions);
    // Appends the table and an index entry of id 0xFF pointing to it.
    IndexTableEntry& AddMultiSearch(const std::vector<MultiSearchCondition>& conditions);

    // ---- Files in the subbook's directory ----
    // `relativePath` uses '/' ("GAIJI/GAI16F", "STREAM/PLAY").
    void AddFile(const std::string& relativePath, Bytes bytes);
    // Stores a gaiji font file in GAIJI/ and names it in the CATALOGS entry.
    void SetGaijiFont(bool narrow, int heightSlot, const std::string& name, Bytes bytes);

    // Block at which the index table is written: 1, or after the last block
    // when it does not fit into one block.
    uint16_t IndexTableBlock() const;
    Bytes BuildIndexTable() const;
    // HONMON with the index table in place.
    Bytes BuildHonmon() const;

    struct File {
        std::string relativePath;
        Bytes bytes;
    };
    std::vector<File> files;
};

class BookWriter {
public:
    uint16_t version = 1;
    int bcdField1 = 0;  // written only for version 2
    int bcdField2 = 0;
    std::optional<uint16_t> countOverride;  // announce another number of entries

    SubbookWriter& AddSubbook(const std::string& title, const std::string& directory);
    std::vector<std::unique_ptr<SubbookWriter>> subbooks;

    // A file at the book's root, '/'-separated relative path.
    void AddFile(const std::string& relativePath, Bytes bytes);

    Bytes BuildCatalogs() const;

    struct File {
        std::string path;  // relative to the book's root, '/' separators
        Bytes bytes;
    };
    // Every file of the book: CATALOGS, each subbook's DATA/HONMON and files.
    // Tests may damage them before writing.
    std::vector<File> BuildFiles() const;

    // Writes the files under a directory (created as needed); false on failure.
    bool WriteToDirectory(const std::string& directory) const;
    void WriteTo(MemoryFileSystem& fileSystem, const std::string& root) const;
    static bool WriteFilesToDirectory(const std::vector<File>& files, const std::string& directory);
    static void WriteFilesTo(const std::vector<File>& files, MemoryFileSystem& fileSystem, const std::string& root);

private:
    std::vector<File> rootFiles_;
};

}  // namespace bookwriter
