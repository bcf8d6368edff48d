// Helpers for the text tests: real books loaded from their directories, and a
// compact rendering of decoded items for readable expectations.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "search/search.h"
#include "text/text.h"

// The subbooks of a book directory (CATALOGS, index tables, gaiji fonts).
struct LoadedBook {
    std::unique_ptr<BookRoot> root;
    std::vector<std::unique_ptr<Subbook>> subbooks;
    Subbook* Find(const char* directory) const;
};
// Empty when the directory holds no readable book.
LoadedBook LoadBook(const std::string& directory);

// A hit for a position of a subbook.
SearchHit HitAt(Subbook* subbook, uint32_t textPosition, uint32_t headingPosition = 0);

// The items as text: Shift JIS characters, "\n" for newlines, "<tab n>" and
// "<indent n>" for markers, "{w:A121}"/"{n:A121}" for gaiji, "[" and "]"
// around runs that share a link, "<0x80>"-style for other single bytes,
// nothing for the end of text.
std::string Render(const DecodedText* text);
// The same, Shift JIS characters only (no markers or link brackets).
std::string PlainText(const DecodedText* text);

#include "platform/file.h"
#include "platform/report.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/text_encoder.h"

// A one-subbook book in memory whose text area holds the texts the test adds.
class CraftedBook {
public:
    CraftedBook();
    ~CraftedBook();
    // Appends bytes from the start of a new block to the text area; returns
    // the position of their first byte.
    uint32_t AddText(const bookwriter::Bytes& bytes);
    uint32_t AddText(const bookwriter::TextEncoder& text) { return AddText(text.bytes()); }
    // Position the next AddText will start at.
    uint32_t NextTextPosition() const;
    // Writes the book and loads its subbook (once; later calls return it).
    Subbook* Publish();
    // After Publish: cuts the subbook's text file to its first `size` bytes,
    // leaving the index table as it was (a truncated copy of the book).
    void CutTextFile(size_t size);

    bookwriter::BookWriter writer;
    bookwriter::SubbookWriter& dict;
    MemoryFileSystem files;
    RecordingReporter reports;

private:
    ScopedFileSystem scoped_;
    uint32_t firstTextBlock_ = 0;
    LoadedBook loaded_;
};

// Passes every open on to another file system and counts the bytes read
// through it: how much of a file an operation took, whatever its timing.
class CountingFileSystem : public FileSystem {
public:
    explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}
    std::unique_ptr<FileSource> OpenRead(const std::string& path) override;
    uint64_t bytesRead = 0;

private:
    FileSystem& inner_;
};

// Reads the entry at a position of a subbook; null handle on failure.
DecodedTextPtr ReadAt(Subbook* subbook, uint32_t position, SearchHit& hit);
