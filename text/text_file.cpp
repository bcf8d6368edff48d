/*
 * Opens a subbook's text file and, when a read runs out of bytes, turns the positions involved
 * into a fault with a kind and a block number.
 */
#include "text/text_file.h"

#include <algorithm>

namespace textfile {

namespace {

// Some entry of the index table (text, menu, indexes, ...) covers the byte.
bool IndexCovers(const Subbook* subbook, uint64_t position) {
    if (!subbook || !subbook->indexTable) return false;
    for (const IndexEntry& entry : subbook->indexTable->entries) {
        if (entry.startPage == 0) continue;
        uint64_t start = BlockOffset(entry.startPage);
        // Widened before multiplying so a large page count cannot wrap; the end is exclusive.
        uint64_t end = start + uint64_t(entry.pageCount) * kBlockSize;
        if (position >= start && position < end) return true;
    }
    return false;
}

}  // namespace

BookFile Open(const Subbook* subbook, BookFault* fault) {
    BookFile file = OpenTextFile(subbook);
    if (!file) NoteFault(fault, FaultKind::kCannotOpen, TextFilePath(subbook));
    return file;
}

void NoteEnd(BookFault* fault, const BookFile& file, const Subbook* subbook, uint64_t start, uint64_t missing) {
    // A fault already noted is kept, so the earliest cause is the one reported.
    if (!fault || *fault) return;
    const bool inBook = start < file.Size() || IndexCovers(subbook, start);
    // Blocks count from 1: with start at 0 and missing at 2 * kBlockSize, this gives block 3.
    const uint64_t block = std::max(start, missing) / kBlockSize + 1;
    NoteShortRead(fault, file, inBook ? FaultKind::kTruncated : FaultKind::kOutOfRange, TextFilePath(subbook),
                  uint32_t(std::min<uint64_t>(block, UINT32_MAX)));
}

}  // namespace textfile
