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

// Notes why a read of `file` that started at `start` got no bytes from
// `missing` on: the file layer's own fault when it named one (a damaged piece
// of a compressed file); else truncation when the text starts inside the file
// or where the book's index table says there are pages, out of range
// otherwise, at the block holding `missing`.
void NoteEnd(BookFault* fault, const BookFile& file, const Subbook* subbook, uint64_t start, uint64_t missing);

}  // namespace textfile
