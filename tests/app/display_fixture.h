// Laid-out texts for the display tests, made from Shift JIS: two-byte
// characters 16 pixels wide, single bytes 8, "\n" a newline item that starts
// the next line.
#pragma once
#include <memory>
#include <string>

#include "app/display_selection.h"
#include "text/display_model.h"

constexpr int kLine = 16;
constexpr int kWide = 16;

inline bool Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

inline std::unique_ptr<DecodedText> MakeText(const std::string& sjis) {
    auto text = std::make_unique<DecodedText>();
    int x = 2, y = 2;
    for (size_t i = 0; i < sjis.size(); ++i) {
        DisplayItem item;
        unsigned char c = static_cast<unsigned char>(sjis[i]);
        item.x = x;
        item.y = y;
        if (Lead(c) && i + 1 < sjis.size()) {
            item.code[0] = c;
            item.code[1] = static_cast<unsigned char>(sjis[++i]);
            item.width = kWide;
        } else {
            item.code[0] = c;
            item.width = c == '\n' ? 0 : kWide / 2;
        }
        text->items.push_back(item);
        if (c == '\n') {
            x = 2;
            y += kLine;
        } else {
            x += item.width;
        }
    }
    text->itemCount = int(text->items.size());
    return text;
}

struct Fixture {
    std::unique_ptr<DecodedText> text;
    DisplayModel model;
    DisplayItem* anchor = nullptr;
    DisplayItem* start = nullptr;
    DisplayItem* end = nullptr;
    explicit Fixture(const std::string& sjis) : text(MakeText(sjis)) {
        model.display = text.get();
        model.lineHeight = kLine;
        model.charWidth = kWide;
    }
    SelectionRefs refs() { return {anchor, start, end}; }
    std::string Selected() { return SelectedText(model, refs()); }
    // Centre of item i's line, x inside its left or right half.
    int X(int i, bool right = false) {
        const DisplayItem& item = text->items[size_t(i)];
        return item.x + (right ? item.width * 3 / 4 : item.width / 4);
    }
    int Y(int i) { return text->items[size_t(i)].y + kLine / 2; }
};
