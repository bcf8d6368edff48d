// The subbook's text file as the readers of this module use it: opened with
// a named fault, and a read that found the file's end named as truncation or
// as a position outside the book.
#pragma once
#include <cstdint>

#include "book/book.h"
#include "platform/fault.h"

namespace textfile {

// OpenTextFile, noting a cannot-open fault when it fails.
BookFile Open(const Subbook* subbook, BookFault* fault);

// Notes why a read that started at `start` ran out of file (fileSize bytes):
// truncation when the text starts inside the file or where the book's index
// table says there are pages, out of range otherwise. The block is the first
// one the read needed and did not get whole.
void NoteEnd(BookFault* fault, const Subbook* subbook, uint64_t start, uint64_t fileSize);

}  // namespace textfile
