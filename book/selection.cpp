// A frame's book selection: bit i stands for subbook id kFirstSubbookId + i.
#include <cstring>

#include "book/book.h"

namespace {
constexpr size_t kSelectionTitlesSize = 512;
// Returned by NthSelectedId when n is negative or not below the number of set bits.
constexpr uint32_t kNoSelectedId = 32;

// The id must have passed IsSubbookId, as the callers below ensure: a shift by 32 or more is
// undefined.
uint32_t BitOf(uint32_t id) { return 1u << (id - kFirstSubbookId); }
}  // namespace

int CountSelected(BookSelection mask) {
    int count = 0;
    // Each round clears the lowest set bit: 1100 becomes 1000, then 0, which counts 2.
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

// n counts set bits from the lowest, starting at 0: for mask 1010 and n = 1 the result is
// kFirstSubbookId + 3.
uint32_t NthSelectedId(BookSelection mask, int n) {
    if (n < 0) return kNoSelectedId;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) {
            if (n == 0) return kFirstSubbookId + bit;
            --n;
        }
    }
    return kNoSelectedId;
}

BookSelection SelectSubbook(BookSelection mask, uint32_t id) { return IsSubbookId(id) ? mask | BitOf(id) : mask; }

BookSelection DeselectSubbook(BookSelection mask, uint32_t id) { return IsSubbookId(id) ? mask & ~BitOf(id) : mask; }

int IsSubbookSelected(BookSelection mask, uint32_t id) { return IsSubbookId(id) && (mask & BitOf(id)) ? 1 : 0; }

// The next call overwrites the returned buffer. Every title is followed by '/', the last one too.
const char* SelectionTitles(BookSelection mask) {
    static char buffer[kSelectionTitlesSize];
    buffer[0] = 0;
    size_t length = 0;
    int count = CountSelected(mask);
    for (int n = 0; n < count; ++n) {
        const Subbook* subbook = FindSubbookById(NthSelectedId(mask, n));
        if (!subbook) continue;
        size_t titleLength = std::strlen(subbook->title);
        // Counts the '/' and keeps a byte for the terminator: at length 500 a 10-byte title fits,
        // an 11-byte one does not.
        if (length + titleLength + 1 >= kSelectionTitlesSize) continue;  // a later, shorter title may fit
        std::memcpy(buffer + length, subbook->title, titleLength);
        length += titleLength;
        buffer[length++] = '/';
        buffer[length] = 0;
    }
    return buffer;
}
