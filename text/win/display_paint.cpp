// Drawing laid-out display items: the stock OEM fixed font for plain items,
// created fonts for formatted ones, the book's gaiji glyphs, the sound and
// picture marks, and the owner-drawn rows of the result list.
#include "text/win/display_paint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "book/book.h"
#include "book/gaiji_map.h"
#include "book/win/gaiji_draw.h"
#include "platform/win/cp932.h"
#include "platform/win/gdi.h"
#include "resources/resource.h"
#include "text/text.h"

namespace {

constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kSelectedBack = RGB(0, 0, 0);

constexpr wchar_t kTemplateFace[] = L"ＭＳ ゴシック";

struct ChosenFont {
    HFONT font = nullptr;  // null: the stock font
    std::wstring face = kTemplateFace;
};
// The static lives for the whole program and is built on the first call. Every ItemFonts reads it
// through this reference, so a change made by SetDisplayFont reaches all painters from their next
// paint on.
ChosenFont& Chosen() {
    static ChosenFont chosen;
    return chosen;
}

// kFormatDecorated alone is enough to count as formatted. DrawMappedGaiji relies on this: it sets
// that bit to get a font with the template face even when the item is neither italic nor
// emphasised.
bool IsFormatted(uint32_t charFormat) {
    return (charFormat & (kFormatSizeMask | kFormatItalic | kFormatDecorated | kFormatEmphasis)) != 0;
}

// The font of the items being drawn: the stock font, or one created from
// the template when an item's format asks for more.
class ItemFonts {
public:
    // Members are initialised in the order they are declared, so stock_ must stay above selected_,
    // which takes it as its argument.
    explicit ItemFonts(HDC dc) : dc_(dc), stock_(DisplayBaseFont()), selected_(dc, stock_) {
        // The base font is already selected at this point, so these metrics are its own. Select
        // derives the size of every created font from them.
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(dc, &metrics);
        height_ = metrics.tmHeight;
        averageWidth_ = metrics.tmAveCharWidth;
    }
    void Select(uint32_t charFormat) {
        // Only the low 16 bits without the gaiji bit count as the format, so items that differ
        // elsewhere share one font.
        const uint32_t format = charFormat & 0xFFFF & ~kFormatGaiji;
        // Runs of items with the same format keep the selected font, which avoids creating one per
        // character.
        if (haveFormat_ && format == format_) return;
        haveFormat_ = true;
        format_ = format;
        if (!IsFormatted(format)) {
            selected_.Select(stock_);
            return;
        }
        // With a base font 16 high and 8 wide on average, a narrow item gets 16 by 4 and a
        // subscript or superscript 8 by 4. CreateFontW reads a positive height as the cell height,
        // which is also what tmHeight measures.
        int height = height_, width = averageWidth_;
        const uint32_t size = format & kFormatSizeMask;
        if (size == kSizeNarrow) width /= 2;
        if (size == kSizeSubscript || size == kSizeSuperscript) {
            height /= 2;
            width /= 2;
        }
        ScopedFont font(::CreateFontW(height, width, 0, 0, FW_NORMAL, (format & kFormatItalic) ? TRUE : FALSE,
                                      (format & kFormatEmphasis) ? TRUE : FALSE, FALSE, SHIFTJIS_CHARSET,
                                      OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, FIXED_PITCH | FF_MODERN,
                                      Chosen().face.c_str()));
        // This must come before the move below: it takes the previous created font out of the DC,
        // and a font must not be deleted while it is selected. When CreateFontW fails, the base
        // font is used instead.
        selected_.Select(font ? static_cast<HGDIOBJ>(font.get()) : stock_);
        created_ = std::move(font);  // the font it replaces is no longer selected
    }

private:
    HDC dc_;
    HFONT stock_;
    ScopedFont created_;        // destroyed after selected_ put the original font back
    SelectedObject selected_;
    int height_ = 16, averageWidth_ = 8;
    uint32_t format_ = 0;
    bool haveFormat_ = false;
};

// Draws at (x, y) with the font and colours the caller has already put into the DC.
void DrawCharacter(HDC dc, int x, int y, const DisplayItem& item) {
    char bytes[2] = {char(item.code[0]), char(item.code[1])};
    wchar_t wide[2] = {};
    // The code is Shift JIS: bytes 0x82 0xA0 become the single character U+3042. For a single-byte
    // item the second byte is not read, and a failed conversion returns 0 and draws nothing.
    int n = ::MultiByteToWideChar(932, 0, bytes, item.IsSingleByte() ? 1 : 2, wide, 2);
    if (n > 0) ::TextOutW(dc, x, y, wide, n);
}

constexpr int kMarkSize = 16;  // the mark bitmaps' width and height

void DrawMark(HDC dc, HINSTANCE marks, int x, int y, int width, int height, UINT bitmapId) {
    ScopedBitmap bitmap(::LoadBitmapW(marks, MAKEINTRESOURCEW(bitmapId)));
    if (!bitmap) return;
    MemoryDc memory(dc);
    if (!memory) return;
    // Declared last so that it is undone first: the bitmap leaves the memory DC before either of
    // them is released.
    SelectedObject selected(memory.get(), bitmap.get());
    // A device that cannot stretch gets the mark at its own 16 by 16 size, whatever width and
    // height were asked for.
    if (::GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT) {
        ::StretchBlt(dc, x, y, width, height, memory.get(), 0, 0, kMarkSize, kMarkSize, SRCCOPY);
    } else {
        ::BitBlt(dc, x, y, kMarkSize, kMarkSize, memory.get(), 0, 0, SRCCOPY);
    }
}

// Returns null when the text, its source hit or the hit's subbook is missing; DrawItem accepts a
// null book and then passes no gaiji fonts on.
const Subbook* BookOf(const DecodedText* text) {
    const SearchHit* hit = text ? text->source : nullptr;
    return hit ? hit->subbook : nullptr;
}

// An external character the book's gaiji map replaces: its replacement in
// the template font, cut at the item's cell and filled behind in the
// background colour.
bool DrawMappedGaiji(HDC dc, ItemFonts& fonts, const DisplayItem& item, const Subbook* book, int x, int y,
                     int lineHeight, int cellWidth) {
    // Any size bit selects the narrow map, so subscripts and superscripts look up the same
    // replacements as narrow items.
    const bool narrow = (item.attributes.charFormat & kFormatSizeMask) != 0;
    const std::string* mapped = MappedGaiji(book, narrow, item.Code());
    // False makes DrawItem fall back to the glyph from the book's own gaiji fonts.
    if (!mapped) return false;
    const std::wstring text = Utf8ToWide(*mapped);
    if (text.empty()) return false;
    // Normal size: a narrow cell holds a character that is narrow itself.
    fonts.Select((item.attributes.charFormat & (kFormatItalic | kFormatEmphasis)) | kFormatDecorated);
    // Right and bottom edges are exclusive: a cell 8 wide at x = 40 fills pixels 40 to 47 and
    // leaves the next item's cell untouched.
    RECT cell = {x, y, x + cellWidth, y + lineHeight};
    ::ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, text.c_str(), UINT(text.size()), nullptr);
    return true;
}

// One item in its cell at (x, y), cellWidth wide, in the colours already set.
void DrawItem(HDC dc, ItemFonts& fonts, HINSTANCE marks, const DisplayItem& item, const Subbook* book, int x,
              int y, int lineHeight, int charWidth, int cellWidth, bool selected) {
    const uint32_t size = item.attributes.charFormat & kFormatSizeMask;
    // Gaiji are handled before the font is selected, since a mapped one chooses its own font and
    // an unmapped one is drawn as a glyph.
    if (item.IsGaiji()) {
        if (DrawMappedGaiji(dc, fonts, item, book, x, y, lineHeight, cellWidth)) return;
        DrawGaiji(dc, x, y, book ? book->gaijiFonts.get() : nullptr, item.code, lineHeight, size != 0, cellWidth);
        return;
    }
    fonts.Select(item.attributes.charFormat);
    // Subscripts sit on the lower half of the line.
    const int textY = size == kSizeSubscript ? y + lineHeight / 2 : y;
    if (!item.IsSingleByte()) {
        // A half-size character paints only half the line height, so the rest of its selected cell
        // has to be filled first. With charWidth 16 and lineHeight 16 the fill is 8 by 16 while
        // the glyph covers 8 by 8. The black brush has to match kSelectedBack.
        if (selected && (size == kSizeSubscript || size == kSizeSuperscript)) {
            RECT r = {x, y, x + charWidth / 2, y + lineHeight};
            ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
        DrawCharacter(dc, x, textY, item);
        return;
    }
    // Markers and placeholders share the single-byte code space with ordinary characters, so they
    // must be sorted out here before anything is drawn as text.
    switch (item.code[0]) {
    case kItemEndOfText:
    case kItemNewline:
    case kItemTab:  // a layout marker, not a character
        return;
    case kItemSoundPlaceholder:
        DrawMark(dc, marks, x, y, charWidth, lineHeight, IDB_SOUND_MARK);
        return;
    case kItemPicturePlaceholder:
        DrawMark(dc, marks, x, y, charWidth, lineHeight, IDB_PICTURE_MARK);
        return;
    default:
        DrawCharacter(dc, x, textY, item);
    }
}

int DrawTextItems(HDC dc, ItemFonts& fonts, const PaneView& view, DecodedText* text, int bottom) {
    // Cleared first and set again only when an item reaches the drawing step, so a text lying
    // wholly outside the pane ends up without the flag.
    text->viewFlags &= uint8_t(~kViewDrawn);
    const DisplayModel& model = *view.model;
    const Subbook* book = BookOf(text);
    int last = 0;
    for (const DisplayItem& item : text->items) {
        // Item positions are relative to the content: y = 320 with a scroll offset of -300 lands
        // at 20 in the pane.
        const int y = item.y + model.scrollOffset;
        // With a line height of 16, an item at -17 is skipped and one at -16 still goes through.
        if (y + model.lineHeight < 0) continue;
        // Nothing after the first item below the bottom is looked at, which depends on the items
        // running from top to bottom.
        if (y > bottom) return -1;
        text->viewFlags |= kViewDrawn;
        const bool selected = (item.itemFlags & kItemSelected) != 0;
        ::SetBkColor(dc, selected ? kSelectedBack : COLORREF(item.attributes.backColour));
        ::SetTextColor(dc, selected ? kSelectedText : COLORREF(item.attributes.textColour));
        DrawItem(dc, fonts, view.marks, item, book, item.x, y, model.lineHeight, model.charWidth, item.width,
                 selected);
        last = y;
    }
    return last;
}

// The row of one hit: filled, its heading from the left edge + 2, the book
// title at titleX (none when negative), the focus rectangle.
void DrawHitRow(HDC dc, const RECT& row, const SearchHit& hit, bool selected, bool focus, int titleX,
                const RowMetrics& metrics) {
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    {
        // The inner scope deletes the brush as soon as the row is filled. Filling the whole row
        // first also clears what an earlier, wider drawing left behind.
        ScopedBrush fill(::CreateSolidBrush(selected ? highlight : RGB(255, 255, 255)));
        ::FillRect(dc, &row, fill.get());
    }
    ItemFonts fonts(dc);
    ::SetBkMode(dc, OPAQUE);
    int x = row.left + 2;
    // Decoded items take precedence over the plain heading; with neither, the row shows only its
    // fill and perhaps the title.
    if (hit.decoded) {
        for (const DisplayItem& item : hit.decoded->items) {
            ::SetBkColor(dc, selected ? highlight : COLORREF(item.attributes.backColour));
            ::SetTextColor(dc, selected ? RGB(255, 255, 255) : COLORREF(item.attributes.textColour));
            const int advance = RowItemAdvance(item, metrics.charWidth);
            // Passed as not selected even in a highlighted row: the fill above already covers the
            // full line height, and DrawItem's black patch would show against the highlight
            // colour.
            DrawItem(dc, fonts, metrics.marks, item, hit.subbook, x, row.top, metrics.lineHeight, metrics.charWidth,
                     advance, false);
            x += advance;
        }
    } else if (!hit.heading.empty()) {
        ::SetBkColor(dc, selected ? highlight : RGB(255, 255, 255));
        ::SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        fonts.Select(0);
        std::wstring text = Cp932ToWide(hit.heading);
        ::TextOutW(dc, x, row.top, text.c_str(), int(text.size()));
    }
    if (titleX >= 0 && hit.subbook) {
        // The last heading item may have left an italic or half-size font selected, so the title
        // has to go back to the base font.
        fonts.Select(0);
        ::SetBkColor(dc, selected ? highlight : RGB(255, 255, 255));
        ::SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        std::wstring text = Cp932ToWide(hit.subbook->title);
        ::TextOutW(dc, row.left + titleX, row.top, text.c_str(), int(text.size()));
    }
    // DrawFocusRect works by XOR, so a second call on the same pixels would erase it. It comes
    // last, on a freshly filled row.
    if (focus) ::DrawFocusRect(dc, &row);
}

}  // namespace

// The face counts only together with a font; a null font, or a null or empty face, brings back the
// template face.
void SetDisplayFont(HFONT font, const wchar_t* face) {
    Chosen().font = font;
    Chosen().face = font && face && face[0] ? face : kTemplateFace;
}

// Callers must not delete the result: it is either a stock object or the font that the shell keeps
// alive.
HFONT DisplayBaseFont() {
    return Chosen().font ? Chosen().font : static_cast<HFONT>(::GetStockObject(OEM_FIXED_FONT));
}

void PaintDisplay(HDC dc, const PaneView& view, int bottom) {
    if (!view.model || !view.model->display) return;
    // One ItemFonts serves all the texts of this paint, so a font can carry over from one text to
    // the next.
    ItemFonts fonts(dc);
    ::SetBkMode(dc, OPAQUE);
    if (!(view.model->flags & kFrameSerialView)) {
        DrawTextItems(dc, fonts, view, view.model->display, bottom);
        return;
    }
    for (DecodedText* text = view.model->display; text; text = text->next) {
        if (DrawTextItems(dc, fonts, view, text, bottom + 3) < 0) {
            // Drawing stops here, so the texts further down the chain must lose the flag an
            // earlier paint may have left on them.
            for (DecodedText* rest = text->next; rest; rest = rest->next) rest->viewFlags &= uint8_t(~kViewDrawn);
            break;
        }
    }
}

void DrawResultRow(const DRAWITEMSTRUCT* drawItem, const ResultRowView& view) {
    // An empty list box asks for item (UINT)-1, which the cast turns into a negative number.
    if (!drawItem || int(drawItem->itemID) < 0 || !view.hits || !view.headingWidth || !view.titleWidth) return;
    if (!(drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
    HitList& hits = *view.hits;
    if (drawItem->itemID >= hits.size()) return;
    SearchHit& hit = hits[drawItem->itemID];
    const bool severalBooks = view.severalBooks;
    int& headingWidth = *view.headingWidth;
    int& titleWidth = *view.titleWidth;
    // Kept to notice that the title column moves. An old width of 0 means no row has set the
    // column yet, so there is nothing to redraw.
    const int oldHeadingWidth = headingWidth;
    headingWidth = std::max(headingWidth, RowHeadingWidth(hit, view.charWidth));
    // The title column moved right: rows drawn before must follow it.
    if (severalBooks && headingWidth > oldHeadingWidth && oldHeadingWidth > 0) {
        ::InvalidateRect(drawItem->hwndItem, nullptr, FALSE);
    }
    // The extent sent below ends where the widest title ends: with a heading width of 150 and a
    // title width of 90, titles start at 170 and the extent is 260.
    if (severalBooks) titleWidth = std::max(titleWidth, RowTitleWidth(hit.subbook ? hit.subbook->title : "", view.charWidth));
    ::SendMessageW(drawItem->hwndItem, LB_SETHORIZONTALEXTENT,
                   WPARAM(titleWidth + headingWidth + (severalBooks ? 20 : 0)), 0);
    const RowMetrics metrics{view.lineHeight, view.charWidth, view.marks};
    // Without several books titleX is -1, which tells DrawHitRow to leave the title out.
    DrawHitRow(drawItem->hDC, drawItem->rcItem, hit, (drawItem->itemState & ODS_SELECTED) != 0,
               (drawItem->itemState & ODS_FOCUS) != 0, severalBooks ? headingWidth + 20 : -1, metrics);
}

// Unlike DrawResultRow, this takes the title column from the caller, so drawing a row neither
// widens anything nor invalidates the list.
void DrawHistoryRow(const DRAWITEMSTRUCT* drawItem, const SearchHit& hit, int titleX, const RowMetrics& metrics) {
    if (!drawItem || int(drawItem->itemID) < 0) return;
    if (!(drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
    DrawHitRow(drawItem->hDC, drawItem->rcItem, hit, (drawItem->itemState & ODS_SELECTED) != 0,
               (drawItem->itemState & ODS_FOCUS) != 0, titleX, metrics);
}
