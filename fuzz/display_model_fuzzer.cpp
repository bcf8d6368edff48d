// The display model driven like a frame's text pane over an untrusted text
// file: an entry shown, then scrolled by lines, pages and the thumb, by a
// dragged selection, resized (keeping the top line), and paged to the following and previous texts;
// in serial view the model reads and drops neighbour texts as it scrolls.
// The book has gaiji fonts, so glyphs are loaded for the texts shown. After
// every step the scroll state must agree with itself and with what the
// window was told.
//
// Input: the entry's position (4 bytes), client width and height, line
// height and character width (a byte each), a flags byte (bit 0 serial
// view, bit 1 character wrapping), a step count byte and three bytes per
// step, then the text file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz/fuzz_book.h"
#include "fuzz/fuzz_input.h"
#include "platform/report.h"
#include "text/display_model.h"
#include "text/text.h"

namespace {

constexpr size_t kMaxSteps = 48;
constexpr int kGlyphs = 200;

// A font file of `width` x 16 glyphs from code A121, every glyph striped.
std::vector<uint8_t> FontFile(int width) {
    const size_t glyphBytes = size_t(width / 8) * 16;
    std::vector<uint8_t> bytes(2048 + glyphBytes * kGlyphs, 0x5A);
    std::memset(bytes.data(), 0, 2048);
    bytes[8] = uint8_t(width);
    bytes[9] = 16;
    bytes[10] = 0xA1;
    bytes[11] = 0x21;
    bytes[12] = 0;
    bytes[13] = kGlyphs;
    return bytes;
}

// Remembers what the model told the window, and checks it.
class CheckingHost : public DisplayHost {
public:
    void SetScrollRange(int maxPos, int pos, bool visible) override {
        if (pos < 0 || pos > maxPos || (visible && maxPos <= 0)) __builtin_trap();
        rangeMax = maxPos;
    }
    void SetScrollPosition(int pos) override {
        if (pos < 0) __builtin_trap();
        position = pos;
    }
    int rangeMax = 0;
    int position = 0;
};

void Check(const DisplayModel& model) {
    if (model.scrollMax < 0 || model.scrollPos < 0 || model.scrollPos > model.scrollMax) __builtin_trap();
    if (model.scrollOffset != -model.scrollPos * model.lineHeight) __builtin_trap();
    int count = 0;
    int height = 0;
    for (const DecodedText* t = model.display; t; t = t->next) {
        ++count;
        height += t->height;
        if (t->itemCount != int32_t(t->items.size())) __builtin_trap();
    }
    if (count != model.textCount) __builtin_trap();
    if ((model.flags & kFrameSerialView) && model.display && height != model.contentHeight) __builtin_trap();
}

void RefreshNeighbourFlags(DisplayModel& model) {
    model.flags &= ~(kFramePreviousText | kFrameFollowingText);
    if (HasPreviousText(model)) model.flags |= kFramePreviousText;
    if (HasFollowingText(model)) model.flags |= kFrameFollowingText;
}

// Shows the entry at a position, as a frame does for a hit or a page turn.
void Show(DisplayModel& model, std::deque<SearchHit>& hits, Subbook* subbook, uint32_t position) {
    hits.emplace_back();
    SearchHit& hit = hits.back();
    hit.subbook = subbook;
    hit.textPosition = position;
    hit.count = 1;
    hit.flags = kHitLast;
    DecodedText* text = ReadEntryText(&hit);
    if (!text) return;
    PrepareForDisplay(text);
    SetDisplayText(model, text);
    RefreshNeighbourFlags(model);
    UpdateDisplay(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint32_t position = input.U32();
    DisplayModel model;
    model.clientWidth = 1 + input.Byte() * 2;
    model.clientHeight = input.Byte() * 2;
    model.lineHeight = 1 + input.Byte() % 40;
    model.charWidth = 2 + input.Byte() % 40;
    const uint8_t flags = input.Byte();
    if (flags & 1) model.flags |= kFrameSerialView;
    model.characterWrap = (flags & 2) != 0;
    const size_t steps = input.Byte() % (kMaxSteps + 1);
    std::vector<uint8_t> script = input.Bytes(steps * 3);
    std::vector<uint8_t> text = input.Rest();
    const uint32_t textSize = uint32_t(text.size());

    RecordingReporter reporter;
    FuzzBook book(std::move(text));
    std::strcpy(book.catalog.wideFontNames[0], "WIDE16");
    std::strcpy(book.catalog.narrowFontNames[0], "NAR16");
    book.files.AddFile("F:\\BOOK\\gaiji\\WIDE16", FontFile(16));
    book.files.AddFile("F:\\BOOK\\gaiji\\NAR16", FontFile(8));
    LoadGaijiFonts(&book.subbook);

    CheckingHost host;
    model.host = &host;
    std::deque<SearchHit> hits;  // the shown texts' hits outlive the model's chain
    Show(model, hits, &book.subbook, position % (textSize + 16));
    Check(model);
    for (size_t i = 0; i < script.size(); i += 3) {
        const uint8_t kind = script[i];
        const uint8_t a = i + 1 < script.size() ? script[i + 1] : 0;
        const uint8_t b = i + 2 < script.size() ? script[i + 2] : 0;
        switch (kind % 7) {
        case 0:
            ScrollDisplay(model, int(a) - 128);
            break;
        case 1:
            OnScrollBar(model, a % 6, int32_t(b) * 4 - 100);
            break;
        case 2:
            AutoScroll(model, int(a) * 4 - 300);
            break;
        case 3:  // resized, as the pane does it: the top line stays
            model.clientWidth = 1 + a * 2;
            model.clientHeight = b * 2;
            UpdateDisplayKeepingTop(model);
            break;
        case 4: {  // next page
            const DecodedText* last = LastText(model);
            if (last && last->nextPosition != 0 && HasFollowingText(model))
                Show(model, hits, &book.subbook, last->nextPosition);
            break;
        }
        case 5:  // previous page
            if (model.display && HasPreviousText(model)) {
                const int64_t previous = FindPreviousText(model.display->source, nullptr);
                if (previous >= 0) Show(model, hits, &book.subbook, uint32_t(previous));
            }
            break;
        default:
            RefreshNeighbourFlags(model);
            break;
        }
        Check(model);
    }
    ClearDisplay(model);
    FreeGaijiFonts(book.subbook.gaijiFonts);
    return 0;
}
