// Exact-length reads of big-endian book data and the subbook's text file.
#include <cstring>

#include "book/book.h"

// Gives the rest of the program exact-length, big-endian reads of book data, all resting on
// ReadExact, along with the path and opening of a subbook's text file and the recording of short
// reads.
const uint32_t kMultiSearchCommandIds[kMultiSearchSlots] = {IDM_FUKU_SRCH1, IDM_FUKU_SRCH2, IDM_FUKU_SRCH3,
                                                            IDM_FUKU_SRCH4, IDM_FUKU_SRCH5, IDM_FUKU_SRCH6,
                                                            IDM_FUKU_SRCH7, IDM_FUKU_SRCH8};

int ReadExact(BookFile& file, void* buffer, size_t n) {
    if (!file) return 0;
    // An empty request succeeds before the buffer is used, so a null buffer is fine here.
    if (n == 0) return 1;
    return file.Read(buffer, n) == n ? 1 : 0;
}

int ReadU8(BookFile& file, uint8_t* out) { return ReadExact(file, out, 1); }

// The bytes land in a local buffer first, so *out keeps its old value when the read fails; 0x12
// 0x34 gives 0x1234.
int ReadU16(BookFile& file, uint16_t* out) {
    uint8_t bytes[2];
    if (!ReadExact(file, bytes, sizeof bytes)) return 0;
    *out = DecodeU16(bytes);
    return 1;
}

int ReadU32(BookFile& file, uint32_t* out) {
    uint8_t bytes[4];
    if (!ReadExact(file, bytes, sizeof bytes)) return 0;
    *out = DecodeU32(bytes);
    return 1;
}

std::string TextFilePath(const Subbook* subbook) {
    if (!subbook || subbook->path[0] == 0) return std::string();
    return std::string(subbook->path) + "\\data\\honmon";
}

BookFile OpenTextFile(const Subbook* subbook) {
    if (!subbook || subbook->path[0] == 0) return BookFile();
    return BookFile::Open(TextFilePath(subbook));
}

int NoteShortRead(BookFault* fault, const BookFile& file, FaultKind kind, std::string_view path, uint32_t block) {
    if (const BookFault* why = file.ReadFault()) return NoteFault(fault, *why);
    return NoteFault(fault, kind, path, block);
}
