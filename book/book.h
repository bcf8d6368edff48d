// Book access: file primitives, the book list, CATALOGS, index tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/gaiji.h"
#include "book/gaiji_map.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "resources/resource.h"

// ---- Format constants -------------------------------------------------------

constexpr uint32_t kBlockSize = 2048;
constexpr uint32_t kFirstSubbookId = IDM_BOOK1;
constexpr uint32_t kLastSubbookId = IDM_BOOK32;
constexpr int kMaxSubbookIds = 32;
constexpr int kMultiSearchSlots = 8;
constexpr uint8_t kStreamMediaKind = 0xF0;
extern const uint32_t kMultiSearchCommandIds[kMultiSearchSlots];  // IDM_FUKU_SRCH1 ... IDM_FUKU_SRCH8

// Index ids of the index table.
enum IndexId : uint8_t {
    kIndexText = 0x00,
    kIndexMenu = 0x01,
    kIndexCopyright = 0x02,
    kIndexMenu2 = 0x20,
    kIndexCopyright2 = 0x21,
    kIndexCopyright3 = 0x23,
    kIndexWholeKana = 0x30,
    kIndexWholeAlpha = 0x40,
    kIndexWholeKanji = 0x50,
    kIndexWholeMixed = 0x60,
    kIndexBackwardKana = 0x70,
    kIndexBackwardMixed = 0x71,
    kIndexBackwardAlpha = 0x72,
    kIndexKeyword = 0x80,
    kIndexCross = 0x81,
    kIndexWordKana = 0x90,
    kIndexWordMixed = 0x91,
    kIndexWordAlpha = 0x92,
    kIndexMultiCondition = 0xA1,
    kIndexMonoPictures = 0xD0,
    kIndexColourPictures = 0xD2,
    kIndexMultiSearch = 0xFF,
};

// ---- Read primitives (1 on success, 0 on failure) ---------------------------

int ReadExact(BookFile& file, void* buffer, size_t n);
int ReadU8(BookFile& file, uint8_t* out);
int ReadU16(BookFile& file, uint16_t* out);
int ReadU32(BookFile& file, uint32_t* out);
inline uint16_t DecodeU16(const uint8_t* b) { return uint16_t((b[0] << 8) | b[1]); }
inline uint32_t DecodeU32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
inline void EncodeU32(uint32_t v, uint8_t* b) {
    b[0] = uint8_t(v >> 24); b[1] = uint8_t(v >> 16); b[2] = uint8_t(v >> 8); b[3] = uint8_t(v);
}
// Value of a 2-byte binary-coded decimal field; nibbles above 9 are used as they are.
inline int DecodeBcd4(const uint8_t* b) {
    return (b[0] >> 4) * 1000 + (b[0] & 15) * 100 + (b[1] >> 4) * 10 + (b[1] & 15);
}
// (block - 1) * 2048 + offset in 32-bit unsigned arithmetic; callers skip block 0.
inline uint32_t MakeTextPosition(uint32_t block, uint32_t offset) {
    return (block - 1u) * kBlockSize + offset;
}
// Same, but 0 for a stored block 0 ("none").
inline uint32_t StoredTextPosition(uint32_t block, uint32_t offset) {
    return block == 0 ? 0 : MakeTextPosition(block, offset);
}
// Byte offset of a block (1-based) in 64 bits, so that block 0 or huge blocks
// can be rejected instead of wrapping.
inline uint64_t BlockOffset(uint32_t block) { return block == 0 ? UINT64_MAX : uint64_t(block - 1) * kBlockSize; }

// ---- Records ---------------------------------------------------------------

struct IndexTable;

struct CatalogEntry {
    uint8_t mediaKind = 0;
    uint8_t entryByte1 = 0;
    char title[81] = {};
    char directory[9] = {};
    uint32_t entryWord1 = 0;
    uint16_t indexPage = 0;
    uint32_t entryWord2 = 0;
    char wideFontNames[4][9] = {};
    char narrowFontNames[4][9] = {};
    std::unique_ptr<IndexTable> indexTable;  // owned here; Subbook points to it
    CatalogEntry* next = nullptr;
};

struct BookRoot {
    uint16_t subbookCount = 0;
    uint16_t version = 0;
    int16_t bcdField1 = 0;
    int16_t bcdField2 = 0;
    std::vector<std::unique_ptr<CatalogEntry>> entryStore;  // owns the entries
    CatalogEntry* entries = nullptr;                        // first entry, file order
    BookRoot* next = nullptr;
};

struct MultiSearchIndex {
    uint8_t indexId = 0;
    uint8_t entryByte1 = 0;
    uint32_t startPage = 0;
    uint32_t pageCount = 0;
    uint8_t availability = 0;
};

struct MultiSearchEntry {
    uint16_t conditionCount = 0;
    uint8_t indexCount = 0;
    uint8_t entryByte1 = 0;
    char label[33] = {};  // Shift JIS
    std::vector<MultiSearchIndex> indexes;
};

struct IndexEntry {
    uint8_t indexId = 0;
    uint8_t entryByte1 = 0;
    uint32_t startPage = 0;
    uint32_t pageCount = 0;
    uint8_t availability = 0;
    uint8_t styleFlags1 = 0;
    uint8_t styleFlags2 = 0;
    uint8_t styleFlags3 = 0;
    std::vector<MultiSearchEntry> multiSearch;  // only for id 0xFF
    // Set when the table is loaded for a search index whose pages do not all
    // lie in the text file: the index is then not searched.
    BookFault fault;
};

struct IndexTable {
    uint16_t entryCount = 0;
    uint8_t headerByte2 = 0;
    uint8_t headerByte3 = 0;
    uint8_t globalAvailability = 0;
    uint8_t headerByte5 = 0;
    std::vector<IndexEntry> entries;  // file order; never resized after loading
    uint8_t trailerByte1 = 0;
    uint8_t trailerByte2 = 0;
    uint8_t trailerByte3 = 0;
};

struct MultiSearchSlot {
    uint32_t commandId = 0;
    const IndexEntry* entry = nullptr;
};

struct Subbook {
    char rootPath[256] = {};
    char path[256] = {};
    char title[84] = {};
    uint32_t subbookId = 0;
    BookRoot* root = nullptr;
    CatalogEntry* catalog = nullptr;
    IndexTable* indexTable = nullptr;
    MultiSearchSlot multiSearches[kMultiSearchSlots] = {};
    std::unique_ptr<GaijiFontSet> gaijiFonts;
    std::unique_ptr<GaijiMap> gaijiMap;  // the book's replacements for its gaiji, or none
    Subbook* next = nullptr;
};

// ---- Text file --------------------------------------------------------------

// path + "\data\honmon"; empty when the subbook is null or has no path.
std::string TextFilePath(const Subbook* subbook);
// Opens TextFilePath; an invalid handle when the subbook is null or the file
// cannot be opened.
BookFile OpenTextFile(const Subbook* subbook);

// After a read of `file` came up short: the file layer's own fault when it
// named one (a damaged piece of a compressed file), else `kind` at `block` of
// `path`. Returns 0.
int NoteShortRead(BookFault* fault, const BookFile& file, FaultKind kind, std::string_view path, uint32_t block = 0);

// ---- Book list -------------------------------------------------------------

Subbook* FirstSubbook();
Subbook* FindSubbookById(uint32_t id);
Subbook* FindSubbookByTitle(const char* title);
int IsSubbookId(uint32_t id);
void FreeBookList();

// Builds a Subbook for an entry of a CATALOGS file found in rootPath (used by
// discovery); returns null when the paths do not fit (kTooLarge) or a name is
// unsafe (kUnsafeName, naming the CATALOGS file). subbookId stays 0: the book
// list hands ids out as it appends subbooks.
std::unique_ptr<Subbook> MakeSubbook(const char* rootPath, BookRoot* root, CatalogEntry* entry,
                                     BookFault* fault = nullptr);

// A name taken from a book (subbook directory, gaiji font) with blanks
// removed; empty when it is not 1-8 of [A-Za-z0-9_] or names a DOS device.
std::string SafeBookName(const char* stored, size_t maxLength);

// Converts JIS X 0208 text (two bytes per character) to Shift JIS; bytes that
// do not form a valid pair are copied; stops at the first 0 or after maxBytes.
std::string JisToSjisText(const uint8_t* jis, size_t maxBytes);

// ---- Book selection ---------------------------------------------------------

using BookSelection = uint32_t;
int CountSelected(BookSelection mask);
uint32_t NthSelectedId(BookSelection mask, int n);
BookSelection SelectSubbook(BookSelection mask, uint32_t id);
BookSelection DeselectSubbook(BookSelection mask, uint32_t id);
int IsSubbookSelected(BookSelection mask, uint32_t id);
const char* SelectionTitles(BookSelection mask);

// ---- Discovery ---------------------------------------------------------------

// Drive list and drive types, behind an interface for tests.
enum DriveKind : int {
    kDriveUnknown = 0, kDriveNoRoot = 1, kDriveRemovable = 2, kDriveFixed = 3,
    kDriveRemote = 4, kDriveCdrom = 5, kDriveRamdisk = 6,
};
class DriveProvider {
public:
    virtual ~DriveProvider() = default;
    virtual uint32_t LogicalDrives() = 0;                  // bit i: drive 'A' + i exists
    virtual int DriveType(const std::string& path) = 0;    // DriveKind of the path's drive
};
DriveProvider& CurrentDriveProvider();
// The platform's drives: Windows' drive letters; none natively.
DriveProvider& NativeDriveProvider();
void SetDriveProvider(DriveProvider* provider);  // nullptr restores the native one

// Reads directory + "catalogs" (directory ends in a separator). 0 with the
// fault when the file is missing (kCannotOpen), shorter than its header or its
// announced entries (kTruncated), or memory runs out (string 2, kNoMemory).
int ReadCatalogs(const char* directory, BookRoot* root, BookFault* fault = nullptr);
// 1 when some subbook was found. `fault` gets the first fault of a book that
// was rejected; places without a CATALOGS file are no fault.
int DiscoverBooks(BookFault* fault = nullptr);
// Splits "test_drives" at commas, aware of Shift JIS two-byte characters.
std::vector<std::string> SplitDriveList(const char* list);
// The "test_drives" value the drive dialog saves from its list lines: each
// line that ends in the file name "catalogs" (in any letter case, as discs
// spell it "CATALOGS") without those eight characters, joined with "," and
// kept within maxBytes (a line that does not fit is dropped whole).
std::string JoinDriveLines(const std::vector<std::string>& lines, size_t maxBytes);
// Whether a directory of a "test_drives" value lies on a drive that is not a
// CD-ROM drive (CurrentDriveProvider): such a list loads only with "hd_ok".
bool ListsDirectoryOffCdrom(const char* list);

// ---- Index table -------------------------------------------------------------

// 0 on success or nothing to load, 1 on failure (with the fault: the text
// file cannot be opened, the table or a multi-search table lies outside the
// file or is cut short or impossible, memory runs out). A search index whose
// pages lie beyond the file gets its own IndexEntry::fault; the rest of the
// table is kept.
int LoadIndexTable(Subbook* subbook, BookFault* fault = nullptr);
int HasIndex(const Subbook* subbook, uint8_t indexId);
const IndexEntry* FindIndexEntry(const std::vector<IndexEntry>& entries, uint8_t indexId);
const IndexEntry* FindIndexEntry(const Subbook* subbook, uint8_t indexId);

// ---- Gaiji fonts -------------------------------------------------------------

// 1 when the set was made (missing font files leave it without glyphs); 0
// when a font header cannot be read (kTruncated) or memory runs out (string 2,
// kNoMemory). A stored font name that is not safe (kUnsafeName) opens no file.
int LoadGaijiFonts(Subbook* subbook, BookFault* fault = nullptr);
BookFile OpenGaijiFile(const Subbook* subbook, int height, int narrow);
// 1 when the glyph is cached afterwards; 0 for a code outside the font, a
// missing file, or a glyph the file does not hold whole (kTruncated).
int LoadGaijiGlyph(Subbook* subbook, GaijiFont* font, int narrow, const uint8_t codeBytes[2],
                   BookFault* fault = nullptr);
void FreeGaijiFonts(std::unique_ptr<GaijiFontSet>& fontSet);
