// Named failures of book data. A reader that fails keeps a BookFault beside
// its ordinary result (null, 0, an empty list), so that callers can tell a
// damaged book from a word that is simply not there, in the way zlib keeps
// `strm->msg` next to its BAD state. The first fault of an operation wins:
// later ones are usually consequences of it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class FaultKind : uint8_t {
    kNone = 0,
    kCannotOpen,   // a file the book names is missing or cannot be opened
    kTruncated,    // a file ends before the bytes a structure needs
    kBadHeader,    // a header or table field holds an impossible value
    kBadPage,      // an index page is malformed (bad counts, lengths, kinds)
    kLoop,         // an index descent meets a page again or goes too deep
    kOutOfRange,   // a position or page lies outside its area or the file
    kUnsafeName,   // a name stored in the book is not a safe file name
    kTooLarge,     // a count or size beyond what the reader accepts
    kNoMemory,     // an allocation failed
    kBadCompressedData,  // a compressed piece does not inflate to its size
};

struct BookFault {
    FaultKind kind = FaultKind::kNone;
    std::string file;    // the file as the program opened it; may be empty
    uint32_t block = 0;  // 1-based block of the file, 0 when none applies

    explicit operator bool() const { return kind != FaultKind::kNone; }
    // Empties the record, giving its name's memory back.
    void Clear() {
        kind = FaultKind::kNone;
        std::string().swap(file);
        block = 0;
    }
};

// Short English name of a kind ("truncated file", "malformed index page", ...).
const char* FaultKindName(FaultKind kind);

// "malformed index page (block 12) in Z:\books\x\DATA\HONMON".
std::string DescribeFault(const BookFault& fault);

// Records a fault unless `out` is null or already holds one. Returns 0, so a
// reader can write `return NoteFault(fault, FaultKind::kTruncated, path, block);`.
int NoteFault(BookFault* out, FaultKind kind, std::string_view file = {}, uint32_t block = 0);
// The same with a fault another reader recorded; nothing when it holds none.
int NoteFault(BookFault* out, const BookFault& fault);
