// Decoded entry text: display items with attributes and links, the text
// reader that makes them from a subbook's text file, and the backward page
// scanner that finds the text before a given one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "platform/fault.h"
#include "search/search.h"

// ---- Item codes produced by the reader (single-byte codes, second byte 0) ----

constexpr uint8_t kItemEndOfText = 0x00;         // last item of every entry body
constexpr uint8_t kItemTab = 0x09;               // indent or tab marker
constexpr uint8_t kItemNewline = 0x0A;
constexpr uint8_t kItemSoundPlaceholder = 0x80;  // an empty sound mark
constexpr uint8_t kItemPicturePlaceholder = 0x81;  // an empty picture mark

// ---- Attribute bits -----------------------------------------------------------

// layoutFlags, byte 0; byte 1 is the tab value, byte 2 the indent value.
constexpr uint32_t kLayoutGroupMask = 0x03;   // keep-together group: 0 none, 1 or 3
constexpr uint32_t kLayoutProtected = 0x10;   // copy-protected
constexpr uint32_t kLayoutTabMarker = 0x20;
constexpr uint32_t kLayoutIndentMarker = 0x40;
inline int TabValue(uint32_t layoutFlags) { return int((layoutFlags >> 8) & 0xFF); }
inline int IndentValue(uint32_t layoutFlags) { return int((layoutFlags >> 16) & 0xFF); }

// charFormat: the low 16 bits say how an item is drawn; the bits above say
// which marks it lies in where the drawn size cannot (half-width text inside
// a subscript is drawn narrow, yet belongs to the subscript).
constexpr uint32_t kFormatSizeMask = 0x03;
constexpr uint32_t kSizeNormal = 0;
constexpr uint32_t kSizeSubscript = 1;
constexpr uint32_t kSizeSuperscript = 2;
constexpr uint32_t kSizeNarrow = 3;
constexpr uint32_t kFormatItalic = 0x04;
constexpr uint32_t kFormatDecorated = 0x10;   // drawn with the created font
constexpr uint32_t kFormatEmphasis = 0x20;    // drawn underlined
constexpr uint32_t kFormatGaiji = 0x8000;     // code bytes are an external character
constexpr uint32_t kFormatInSubscript = 0x10000;
constexpr uint32_t kFormatInSuperscript = 0x20000;

constexpr uint32_t kReaderTextColour = 0x00000000;
constexpr uint32_t kReaderBackColour = 0x00FFFFFF;
constexpr uint32_t kLinkTextColour = 0x00408000;  // set by PrepareForDisplay

// DecodedText.viewFlags: a text with either bit set is never dropped from a chain.
constexpr uint8_t kViewHasSelection = 0x01;
constexpr uint8_t kViewDrawn = 0x02;

// DisplayItem.itemFlags
constexpr uint8_t kItemSelected = 0x01;

// ---- Records ----------------------------------------------------------------

struct ItemAttributes {
    uint32_t textColour = kReaderTextColour;  // 0x00BBGGRR
    uint32_t backColour = kReaderBackColour;
    uint32_t layoutFlags = 0;
    uint32_t charFormat = 0;
    bool operator==(const ItemAttributes&) const = default;
};

struct LinkRecord;

// One character or layout marker. x, y and width are written by layout; y is
// measured from the top of the whole chain of texts (32 bits, so that long
// chains do not overflow).
struct DisplayItem {
    int32_t x = 0;
    int32_t y = 0;
    int16_t width = 0;
    // Lead and trail byte of a Shift JIS double-byte character, the high and
    // low byte of an external character, or a single-byte code and 0.
    uint8_t code[2] = {0, 0};
    ItemAttributes attributes;
    LinkRecord* link = nullptr;  // owned by the text the item belongs to
    uint8_t itemFlags = 0;

    uint16_t Code() const { return uint16_t((code[0] << 8) | code[1]); }
    bool IsSingleByte() const { return code[1] == 0; }
    bool IsGaiji() const { return (attributes.charFormat & kFormatGaiji) != 0; }
    bool IsNewline() const { return code[0] == kItemNewline && code[1] == 0; }
};

enum LinkKind : int32_t { kLinkReference = 1, kLinkSound = 2, kLinkPicture = 3 };
// mediaKind of sound and picture records.
enum MediaKind : int32_t {
    kSoundCdAudio = 1,
    kSoundInBook = 2,
    kPictureMonochrome = 1,
    kPictureColour = 2,
};

// Reference (0x1F42, 0x1F43): a one-hit list leading to the target entry.
struct ReferenceLink {
    // heading null, textPosition = target (0 for block 0), headingPosition 0,
    // subbook = the source hit's subbook, decoded/history null, count 1,
    // flags with the last-element bit.
    SearchHit hit{};
    // The mark's text as Shift JIS without a leading "→" or "↓"; null when the
    // mark enclosed nothing else. Points into LinkRecord::labelText.
    const char* label = nullptr;
};

// CD audio (0x1F48; 0x1F4A with type digit 0).
struct CdAudioLink {
    char drive[4] = {};  // drive letter of the subbook's rootPath, ':', NUL
    uint16_t track = 0;
    uint8_t startMinute = 0, startSecond = 0, startFrame = 0;
    uint8_t lengthMinute = 0, lengthSecond = 0, lengthFrame = 0;
};

// Sound data stored in the book (0x1F4A with type digit other than 0).
struct SoundLink {
    uint32_t soundFormat = 0;  // bit 1 stereo, bit 0 second flag
    uint16_t bitsPerSample = 16;
    uint16_t samplesPerSecond = 44100;
    uint32_t startBlock = 0;
    uint16_t startOffset = 0;
    uint32_t endBlock = 0;
    uint16_t endOffset = 0;
    const SearchHit* hit = nullptr;  // the source hit of the text
};

// Monochrome picture (0x1F44).
struct MonoPictureLink {
    uint16_t pictureNumber = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    const char* caption = nullptr;  // always null
    uint32_t block = 0;
    uint16_t offset = 0;
    const SearchHit* hit = nullptr;
};

// Colour picture (0x1F4D).
struct ColourPictureLink {
    uint16_t pictureNumber = 0;
    uint16_t digitA = 0;  // hundreds digit of the first operand
    uint16_t digitB = 0;  // units digit of the first operand
    uint16_t valueC = 0;
    uint16_t valueD = 0;
    const char* caption = nullptr;  // always null
    uint32_t block = 0;
    uint16_t offset = 0;
    const SearchHit* hit = nullptr;
};

// Shared by all items of one reference, sound or picture mark. Only the part
// that matches linkKind/mediaKind is filled in.
struct LinkRecord {
    int32_t linkKind = 0;   // LinkKind
    int32_t mediaKind = 0;  // MediaKind for sounds and pictures, 0 for references
    ReferenceLink reference;
    CdAudioLink cdAudio;
    SoundLink sound;
    MonoPictureLink monoPicture;
    ColourPictureLink colourPicture;
    std::string labelText;  // storage of reference.label
};

// One entry body or heading. Made only by the reader; given back with
// ReleaseDecodedText. Records of one ReadHeadings call share an array
// (group, liveCount); ReadEntryText makes arrays of one.
struct DecodedText {
    int32_t height = 0;  // pixel height after layout
    // The items; itemCount is kept equal to items.size().
    std::vector<DisplayItem> items;
    int32_t itemCount = 0;
    SearchHit* source = nullptr;   // the hit the text was read for
    DecodedText* group = nullptr;  // first record of the array
    int32_t liveCount = 0;         // first record only: records not yet released
    uint32_t nextPosition = 0;     // text that follows this one in the file
    DecodedText* next = nullptr;   // next text of a display chain (not owned)
    uint8_t viewFlags = 0;         // kViewHasSelection, kViewDrawn
    // Link records of this text's items, each once.
    std::vector<std::unique_ptr<LinkRecord>> links;
    // A hit made for this text (a neighbour text of serial view); released
    // with the text unless the search history took it (flag 0x01).
    std::unique_ptr<SearchHit> ownedSource;
    // Internal: the array this record belongs to (in the first record).
    std::unique_ptr<DecodedText[]> arrayStorage_;
    int32_t arraySize_ = 0;
    bool released_ = false;
};

// ---- Reader -----------------------------------------------------------------

// Reads the entry body at hit->textPosition of hit->subbook (up to 64
// buffers, link records built). Null when the file cannot be opened, the
// text runs into the end of the file inside a block, or memory runs out;
// then *fault (when given) names it: kCannotOpen, kTruncated (the text, or
// the pages the index table gives, run past the end of the file),
// kOutOfRange (a position beyond the file and the book's pages), kNoMemory.
DecodedText* ReadEntryText(SearchHit* hit, BookFault* fault = nullptr);

// Items of a heading in the result list, and the limit that reads a heading
// whole (up to its newline, within the buffers a heading may take).
constexpr int kHeadingItemLimit = 24;
constexpr int kWholeHeading = 0;

// Reads the headings of n hits of one subbook (hits[0].subbook's file) at
// their headingPosition (or textPosition when that is 0): at most
// `itemLimit` items (kWholeHeading: no limit), up to the first newline, no
// link records. Returns an array of n records or null when any heading runs
// into the end of the file (faults as for ReadEntryText, for the first
// heading that failed).
DecodedText* ReadHeadings(SearchHit* hits, int n, BookFault* fault = nullptr, int itemLimit = kHeadingItemLimit);

// Releases one record (its link records and, with the last live record of
// its array, the array). Null does nothing; a record released before is a
// fault of the caller (NoteSecondRelease).
void ReleaseDecodedText(DecodedText* text);

// An empty record of its own (an array of one), for texts built from the
// reader's items, such as menu rows; given back with ReleaseDecodedText.
// Null when memory runs out.
DecodedText* NewDecodedText();

// Owning handle for C++ callers and tests.
struct DecodedTextReleaser {
    void operator()(DecodedText* text) const { ReleaseDecodedText(text); }
};
using DecodedTextPtr = std::unique_ptr<DecodedText, DecodedTextReleaser>;

// The three process-wide keep-together toggles (for 0x1F10, 0x1FE4, 0x1FE6):
// 1 at program start, flipped between 1 and 3 after every group of their
// kind, never reset by a read. Tests reset them for repeatable results.
struct KeepTogetherToggles {
    uint32_t group1F10 = 1;
    uint32_t groupE4 = 1;
    uint32_t groupE6 = 1;
};
KeepTogetherToggles& CurrentKeepTogetherToggles();
void ResetKeepTogetherToggles();

// Texts nested deeper than this end the text (the stop flag) instead of
// recursing further.
constexpr int kMaxNestingDepth = 64;

// ---- Page scanner -------------------------------------------------------------

// Reads the text file backwards from hit->textPosition and returns the
// position of the previous text, or -1 (no text area, read error, the start
// of the text area reached inside a block, nothing found). A read error or
// an invalid file is named in *fault (kTruncated, kOutOfRange as for
// ReadEntryText; kCannotOpen; kNoMemory); finding nothing is no fault.
int64_t ScanBack(BookFile& file, const SearchHit* hit, int lineLimit, int width, int stopAtHeading,
                 BookFault* fault = nullptr);

// Opens the subbook's text file, runs ScanBack(file, hit, 30000, 30000, 1)
// and closes it; on -1 reports kStrPreviousPageFailed to owner.
int64_t FindPreviousText(const SearchHit* hit, void* owner, BookFault* fault = nullptr);

// ---- Gaiji ---------------------------------------------------------------------

// Loads into the subbook's glyph cache the glyph of every external character
// of the text (wide or narrow by its size). Always 1: glyphs that cannot be
// loaded are simply not drawn.
int LoadGaijiForText(DecodedText* text);
