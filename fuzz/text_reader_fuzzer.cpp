// Fuzzes the text reader and the display model over an arbitrary text file:
// an entry at a position given by the input, headings at three more, then
// preparation and layout.
#include "search/search.h"
#include "fuzz/fuzz_book.h"
#include "text/display_model.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBook book(std::vector<uint8_t>(data, data + size));
    SearchHit hit;
    hit.subbook = &book.subbook;
    hit.textPosition = FuzzPosition(data, size, 0);
    DecodedText* text = ReadEntryText(&hit);
    if (text) {
        PrepareForDisplay(text);
        DisplayModel model;
        model.clientWidth = 1 + int(size % 300);
        model.clientHeight = 50;
        SetDisplayText(model, text);
        UpdateDisplay(model);
        ScrollDisplay(model, 3);
        ClearDisplay(model);
    }
    SearchHit hits[3];
    for (int i = 0; i < 3; ++i) {
        hits[i].subbook = &book.subbook;
        hits[i].headingPosition = FuzzPosition(data, size, 4 + 4 * size_t(i));
    }
    DecodedText* headings = ReadHeadings(hits, 3);
    if (headings) {
        for (int i = 0; i < 3; ++i) ReleaseDecodedText(&headings[i]);
    }
    return 0;
}
