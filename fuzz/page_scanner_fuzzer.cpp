// Fuzzes the backward page scanner over an arbitrary text file from a
// position given by the input.
#include "search/search.h"
#include "fuzz/fuzz_book.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBook book(std::vector<uint8_t>(data, data + size));
    SearchHit hit;
    hit.subbook = &book.subbook;
    hit.textPosition = FuzzPosition(data, size, 0);
    BookFile file = OpenTextFile(&book.subbook);
    int lines = size > 4 ? 1 + data[4] % 50 : 30000;
    ScanBack(file, &hit, lines, size > 5 ? 1 + data[5] : 30000, size > 6 ? data[6] & 1 : 1);
    ScanBack(file, &hit, 30000, 30000, 1);
    return 0;
}
