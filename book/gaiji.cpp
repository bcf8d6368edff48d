// Gaiji fonts: the 16-dot wide and narrow font headers of a subbook and the
// glyph cache filled when decoded text that uses them is shown.
#include <algorithm>
#include <new>

#include "book/book.h"
#include "book/gaiji.h"
#include "platform/report.h"

namespace {

constexpr uint64_t kGaijiHeaderOffset = 8;
constexpr uint64_t kGaijiGlyphsOffset = 2048;
constexpr int kCellsPerRow = 94;
constexpr size_t kFontNameLength = 8;
constexpr int kLoadedHeight = 16;

int HeightSlot(int height) {
    switch (height) {
        case 16: return 0;
        case 24: return 1;
        case 30: return 2;
        case 48: return 3;
        default: return -1;
    }
}

// Reads width, height, first code and glyph count. A font whose geometry
// does not give whole bytes per row gets no glyphs but still counts as read.
bool ReadGaijiHeader(BookFile& file, GaijiFont& font, BookFault* fault, const std::string& path) {
    uint8_t header[6];
    if (!file.Seek(kGaijiHeaderOffset) || !ReadExact(file, header, sizeof header)) {
        NoteShortRead(fault, file, FaultKind::kTruncated, path);
        return false;
    }
    font.width = header[0];
    font.height = header[1];
    font.firstHigh = header[2];
    font.firstLow = header[3];
    int count = DecodeU16(header + 4);
    if (font.width == 0 || font.height == 0 || font.width % 8 != 0) count = 0;
    font.glyphCount = count;
    font.glyphs.clear();
    font.glyphs.resize(size_t(count));
    return true;
}

}  // namespace

int GaijiGlyphNumber(const GaijiFont& font, const uint8_t codeBytes[2]) {
    int k = (int(codeBytes[0]) - font.firstHigh) * kCellsPerRow + (int(codeBytes[1]) - font.firstLow) + 1;
    return (k >= 1 && k <= font.glyphCount) ? k : 0;
}

GaijiPlacement PlaceGaijiGlyph(const GaijiFont& font, int cellWidth, int lineHeight, bool canStretch) {
    GaijiPlacement placement;
    if (cellWidth <= 0 || lineHeight <= 0 || font.width == 0 || font.height == 0) return placement;
    placement.width = std::min(int(font.width), cellWidth);
    if (canStretch) {
        placement.height = lineHeight;
        placement.sourceHeight = font.height;
    } else {
        placement.height = placement.sourceHeight = std::min(int(font.height), lineHeight);
    }
    return placement;
}

const std::vector<uint8_t>* CachedGaijiGlyph(const GaijiFontSet* fontSet, int narrow, const uint8_t codeBytes[2]) {
    if (!fontSet) return nullptr;
    const GaijiFont& font = narrow ? fontSet->narrow : fontSet->wide;
    int k = GaijiGlyphNumber(font, codeBytes);
    if (k == 0 || size_t(k) > font.glyphs.size()) return nullptr;
    return font.glyphs[size_t(k - 1)].get();
}

namespace {

// The stored font name of a height and width; null for a height without a slot.
const char* StoredFontName(const Subbook* subbook, int height, int narrow) {
    int slot = HeightSlot(height);
    if (!subbook || !subbook->catalog || slot < 0 || subbook->path[0] == 0) return nullptr;
    return narrow ? subbook->catalog->narrowFontNames[slot] : subbook->catalog->wideFontNames[slot];
}

// path + "\gaiji\" + the font name; empty when there is no such font or
// its stored name is not safe.
std::string GaijiFilePath(const Subbook* subbook, int height, int narrow) {
    const char* stored = StoredFontName(subbook, height, narrow);
    if (!stored) return std::string();
    std::string name = SafeBookName(stored, kFontNameLength);
    if (name.empty()) return std::string();
    return std::string(subbook->path) + "\\gaiji\\" + name;
}

// A name that is neither blank nor safe is a fault of the CATALOGS file.
void CheckFontName(const Subbook* subbook, int height, int narrow, BookFault* fault) {
    const char* stored = StoredFontName(subbook, height, narrow);
    if (!stored || !SafeBookName(stored, kFontNameLength).empty()) return;
    for (size_t i = 0; i < kFontNameLength && stored[i] != 0; ++i) {
        if (stored[i] != ' ') {
            NoteFault(fault, FaultKind::kUnsafeName, std::string(subbook->rootPath) + "catalogs");
            return;
        }
    }
}

}  // namespace

BookFile OpenGaijiFile(const Subbook* subbook, int height, int narrow) {
    std::string path = GaijiFilePath(subbook, height, narrow);
    if (path.empty()) return BookFile();
    return BookFile::Open(path);
}

int LoadGaijiFonts(Subbook* subbook, BookFault* fault) {
    if (!subbook) return 0;
    try {
        auto set = std::make_unique<GaijiFontSet>();
        set->fontHeight = kLoadedHeight;
        for (int narrow = 0; narrow < 2; ++narrow) {
            CheckFontName(subbook, kLoadedHeight, narrow, fault);
            const std::string path = GaijiFilePath(subbook, kLoadedHeight, narrow);
            if (path.empty()) continue;
            BookFault why;
            BookFile file = BookFile::Open(path, &why);
            // No font: its glyphs are not drawn. A font that is there but
            // cannot be read is an unreadable header.
            if (!file && why.kind == FaultKind::kCannotOpen) continue;
            if (!file || !ReadGaijiHeader(file, narrow ? set->narrow : set->wide, &why, path)) {
                subbook->gaijiFonts.reset();
                return NoteFault(fault, why);
            }
        }
        subbook->gaijiFonts = std::move(set);
        return 1;
    } catch (const std::bad_alloc&) {
        subbook->gaijiFonts.reset();
        ReportString(kStrNoMemory);
        return NoteFault(fault, FaultKind::kNoMemory);
    }
}

int LoadGaijiGlyph(Subbook* subbook, GaijiFont* font, int narrow, const uint8_t codeBytes[2], BookFault* fault) {
    if (!subbook || !font) return 0;
    int k = GaijiGlyphNumber(*font, codeBytes);
    if (k == 0 || size_t(k) > font->glyphs.size()) return 0;
    if (font->glyphs[size_t(k - 1)]) return 1;
    const size_t rowBytes = font->width / 8;
    const size_t glyphBytes = rowBytes * font->height;
    try {
        const std::string path = GaijiFilePath(subbook, kLoadedHeight, narrow);
        BookFile file = path.empty() ? BookFile() : BookFile::Open(path);
        if (!file) return 0;
        std::vector<uint8_t> raw(glyphBytes);
        if (!file.Seek(kGaijiGlyphsOffset + uint64_t(k - 1) * glyphBytes) || !ReadExact(file, raw.data(), raw.size()))
            return NoteShortRead(fault, file, FaultKind::kTruncated, path);
        const size_t stride = size_t(GaijiCachedStride(font->width));
        auto cached = std::make_unique<std::vector<uint8_t>>(stride * font->height, uint8_t(0));
        for (size_t row = 0; row < font->height; ++row) {
            for (size_t i = 0; i < rowBytes; ++i) (*cached)[row * stride + i] = uint8_t(~raw[row * rowBytes + i]);
        }
        font->glyphs[size_t(k - 1)] = std::move(cached);
        return 1;
    } catch (const std::bad_alloc&) {
        // A glyph that cannot be cached is not drawn, as one whose file is missing.
        return NoteFault(fault, FaultKind::kNoMemory);
    }
}

void FreeGaijiFonts(std::unique_ptr<GaijiFontSet>& fontSet) { fontSet.reset(); }
