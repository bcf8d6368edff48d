// The display model of a frame's text pane, computed without a window: the
// chain of texts shown, their layout into lines, the vertical scroll state and
// serial view (reading neighbour texts at both ends, dropping far ones).
//
// The Win32 pane owns one DisplayModel, fills in clientWidth/clientHeight,
// lineHeight and charWidth from its font, installs a DisplayHost that turns
// the model's requests into scroll-bar and window calls, and paints the items
// at (x, y + scrollOffset).
#pragma once
#include <cstdint>

#include "text/text.h"

// Widths of items for layout. The default gives every double-byte character
// charWidth, half of it to small and narrow ones and to single-byte codes,
// and charWidth to the sound and picture placeholders.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int ItemWidth(const DisplayItem& item, int charWidth) const;
};
const TextMeasure& DefaultTextMeasure();

// What the model asks of the window around it. Every call has a no-op default.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    // Save the frame rectangle ("表示ウィンドウ") unless minimised or maximised.
    virtual void SaveWindowRect() {}
    // Scroll bar: range 0..maxPos with position pos; hidden when !visible.
    virtual void SetScrollRange(int maxPos, int pos, bool visible) {}
    virtual void SetScrollPosition(int pos) {}
    // Scroll the pane's contents by dy pixels (positive: contents move down)
    // and invalidate it; dy 0 after the chain changed: redraw the pane.
    virtual void ScrollContents(int dy) {}
    // Remember the scroll position in the history node of the shown hit.
    virtual void RecordScrollPosition(int pos) {}
    // Window handle that owns message boxes (0 in tests).
    virtual void* Owner() { return nullptr; }
};

// Frame flags this model reads and writes.
constexpr uint32_t kFrameSerialView = 0x80;
constexpr uint32_t kFramePreviousText = 0x10;
constexpr uint32_t kFrameFollowingText = 0x20;

struct DisplayModel {
    DecodedText* display = nullptr;  // first text of the chain (owned)
    int32_t textCount = 0;
    int32_t lineHeight = 16;
    int32_t charWidth = 16;
    int32_t contentHeight = 0;
    int32_t scrollOffset = 0;  // -scrollPos * lineHeight
    int32_t scrollMax = 0;     // in lines
    int32_t scrollPos = 0;     // in lines
    uint32_t flags = 0;        // kFrameSerialView, kFramePreviousText, kFrameFollowingText
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    DisplayHost* host = nullptr;         // null: no window
    const TextMeasure* measure = nullptr;  // null: DefaultTextMeasure()
    // Lines break between any two characters (the setting "char_wrap"),
    // instead of keeping words of Latin letters and digits together and
    // closing punctuation off the start of a line.
    bool characterWrap = false;
};

// Puts a freshly read (and prepared) chain into the model, releasing the old
// one; resets the scroll state. text may be null (empty pane).
void SetDisplayText(DisplayModel& model, DecodedText* text);
// Releases the chain.
void ClearDisplay(DisplayModel& model);

// Compacts a freshly read text for display: the captions of media marks are
// formatted (FormatMediaCaptions), indent markers fold into the next item,
// linked items get the link colour, narrow full-width ASCII becomes
// single-byte.
void PrepareForDisplay(DecodedText* text);

// Picture and sound marks keep some words of their caption as they stand,
// escape codes among them. The narrow codes (0x1F04 ... 0x1F05) among those
// words make the items between them narrow (a narrow start whose end the
// reader took makes the full-width ASCII forms right after it narrow), and
// every such escape word is dropped: the caption reads as text. A mark left
// without an item gets its placeholder. Idempotent; tavolin-cli runs it too.
void FormatMediaCaptions(DecodedText* text);

// Lays out one text with its first line at top + 2 for the model's client
// width; stores item positions and the text's height, returns the height.
// A keep-together run that does not fit moves to the next line whole. So
// does a word of narrow Latin letters and digits, unless it is wider than a
// line (it then breaks between characters), and closing punctuation (、。
// ，．・：；？！）」』】〕 and their narrow forms) stays at the end of the line
// before instead of starting one; characterWrap keeps only the first rule.
int LayoutText(DisplayModel& model, DecodedText* text, int top);

// Lays out the chain and sets the scroll range (serial view: reads following
// texts while the chain does not fill the pane).
void UpdateDisplay(DisplayModel& model);

// UpdateDisplay for a new pane size of the same chain: the line that was at
// the top before (its first item) is the top line again, as far as the
// scroll range lets it.
void UpdateDisplayKeepingTop(DisplayModel& model);

// Scrolls by a signed number of lines (negative: towards the top); in serial
// view reads and drops neighbour texts. Returns the number of lines moved.
int ScrollDisplay(DisplayModel& model, int lines);

// Scroll-bar request codes, numbered like the Win32 SB_ codes.
enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
};
// Lines a scroll-bar request moves (thumb: to the 32-bit thumb position).
int ScrollBarLines(const DisplayModel& model, int code, int32_t thumb);
// The pane's scroll-bar handler: ScrollDisplay by ScrollBarLines.
void OnScrollBar(DisplayModel& model, int code, int32_t thumb);
// While a selection is dragged: y above 0 scrolls up a line, below the
// client height down a line.
void AutoScroll(DisplayModel& model, int y);

int HasPreviousText(const DisplayModel& model);
int HasFollowingText(const DisplayModel& model);

// The last text of the chain (null when empty).
DecodedText* LastText(const DisplayModel& model);

// ---- Rows of hit lists ----------------------------------------------------------

// Advance of an item drawn in a row (no wrapping): charWidth for a two-byte
// item of normal size, half of it for all others.
int RowItemAdvance(const DisplayItem& item, int charWidth);
// Width of a row's heading: its decoded items' advances, or without a decoded
// heading half of charWidth per byte of `heading`.
int RowHeadingWidth(const SearchHit& hit, int charWidth);
// Width of a book title drawn after a heading: half of charWidth per byte.
int RowTitleWidth(const char* title, int charWidth);
