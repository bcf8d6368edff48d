// Reading a CATALOGS file: a 16-byte header and 164-byte subbook entries.
#include <cstring>
#include <new>

#include "book/book.h"
#include "platform/report.h"

namespace {

// Reads a directory's CATALOGS file into a BookRoot. ReadCatalogs compares the announced entry
// count with the file size, then reads the entries one by one and lets DecodeEntry pick out their
// fields. Results gather in locals and reach the root only after the last entry was read, so a
// failure leaves the root as it was.
constexpr uint64_t kCatalogsHeaderSize = 16;
constexpr uint64_t kCatalogsEntrySize = 164;
constexpr uint16_t kVersionWithBcdFields = 2;

constexpr size_t kTitleOffset = 2;
constexpr size_t kTitleSize = 80;
constexpr size_t kDirectoryOffset = 82;
constexpr size_t kDirectorySize = 8;
constexpr size_t kEntryWord1Offset = 90;
constexpr size_t kIndexPageOffset = 94;
constexpr size_t kEntryWord2Offset = 96;
constexpr size_t kWideFontsOffset = 100;
constexpr size_t kNarrowFontsOffset = 132;
constexpr size_t kFontNameSize = 8;

// b must point to a whole 164-byte entry: the narrow font names run to its very end, 132 + 4 * 8 =
// 164.
void DecodeEntry(const uint8_t* b, CatalogEntry* entry) {
    entry->mediaKind = b[0];
    entry->entryByte1 = b[1];
    std::memcpy(entry->title, b + kTitleOffset, kTitleSize);
    std::memcpy(entry->directory, b + kDirectoryOffset, kDirectorySize);
    entry->entryWord1 = DecodeU32(b + kEntryWord1Offset);
    entry->indexPage = DecodeU16(b + kIndexPageOffset);
    entry->entryWord2 = DecodeU32(b + kEntryWord2Offset);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(entry->wideFontNames[i], b + kWideFontsOffset + i * kFontNameSize, kFontNameSize);
        std::memcpy(entry->narrowFontNames[i], b + kNarrowFontsOffset + i * kFontNameSize, kFontNameSize);
    }
    // The fields are one byte longer than stored and were zero: every one is terminated.
}

}  // namespace

int ReadCatalogs(const char* directory, BookRoot* root, BookFault* fault) {
    if (!directory || !root) return 0;
    std::vector<std::unique_ptr<CatalogEntry>> entries;
    uint16_t count = 0, version = 0;
    int16_t bcd1 = 0, bcd2 = 0;
    try {
        const std::string path = std::string(directory) + "catalogs";
        BookFile file = BookFile::Open(path, fault);
        if (!file) return 0;

        uint8_t header[kCatalogsHeaderSize];
        if (!ReadExact(file, header, sizeof header)) return NoteShortRead(fault, file, FaultKind::kTruncated, path);
        count = DecodeU16(header);
        version = DecodeU16(header + 2);
        // For other versions both fields stay 0. The bytes 0x19 0x95 decode to 1995, and even
        // nibbles of 15 give at most 16665, which fits int16_t.
        if (version == kVersionWithBcdFields) {
            bcd1 = int16_t(DecodeBcd4(header + 4));
            bcd2 = int16_t(DecodeBcd4(header + 6));
        }
        // A file used whole or not at all: when the announced entries cannot all
        // be there, nothing is read.
        if (kCatalogsHeaderSize + uint64_t(count) * kCatalogsEntrySize > file.Size())
            return NoteFault(fault, FaultKind::kTruncated, path);

        // The check above has already bounded count by the file's size; three entries, for
        // example, need 16 + 3 * 164 = 508 bytes.
        entries.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t bytes[kCatalogsEntrySize];
            if (!ReadExact(file, bytes, sizeof bytes)) return NoteShortRead(fault, file, FaultKind::kTruncated, path);
            auto entry = std::make_unique<CatalogEntry>();
            DecodeEntry(bytes, entry.get());
            // Linking comes before the push_back, while back() is still the previous entry. The
            // raw links point at the heap objects, so they stay valid when the vector is moved.
            if (!entries.empty()) entries.back()->next = entry.get();
            entries.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);  // as for every record of the book list
        return NoteFault(fault, FaultKind::kNoMemory);  // the file contributes nothing
    }

    root->subbookCount = count;
    root->version = version;
    root->bcdField1 = bcd1;
    root->bcdField2 = bcd2;
    root->entryStore = std::move(entries);
    // Taken from entryStore because the local vector has just been moved from; a count of 0 gives
    // a null list head.
    root->entries = root->entryStore.empty() ? nullptr : root->entryStore.front().get();
    return 1;
}
