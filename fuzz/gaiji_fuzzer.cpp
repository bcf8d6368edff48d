// Fuzzes the gaiji font loader: the input is the wide and the narrow font
// file (split by its first byte); glyphs are loaded for codes from the input.
#include <cstring>

#include "fuzz/fuzz_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t split = 1 + size_t(data[0]) * 32 % size;  // at most size
    FuzzBook book({});
    std::strcpy(book.catalog.wideFontNames[0], "WIDE16  ");
    std::strcpy(book.catalog.narrowFontNames[0], "NAR16");
    book.files.AddFile("F:\\BOOK\\gaiji\\WIDE16", std::vector<uint8_t>(data + 1, data + split));
    book.files.AddFile("F:\\BOOK\\gaiji\\NAR16", std::vector<uint8_t>(data + split, data + size));
    if (LoadGaijiFonts(&book.subbook) && book.subbook.gaijiFonts) {
        GaijiFontSet& set = *book.subbook.gaijiFonts;
        for (size_t i = 1; i + 1 < size && i < 64; i += 2) {
            uint8_t code[2] = {data[i], data[i + 1]};
            LoadGaijiGlyph(&book.subbook, &set.wide, 0, code);
            LoadGaijiGlyph(&book.subbook, &set.narrow, 1, code);
            CachedGaijiGlyph(&set, int(i & 2), code);
        }
        FreeGaijiFonts(book.subbook.gaijiFonts);
    }
    return 0;
}
