// UI tests of working in a shown entry: find in page, copy to the clipboard
// (with a gaiji map), the keys of the pane, the copyright and menu lists, and
// the history window. One case per run: entry_driver.exe VIEWER.exe CASE
// [SAMPLE_BOOK_DIR]. Screenshots go to %TAVOLIN_BUILD%\ui-shots.
#include "tests/app/ui/ui_support.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "book/book.h"
#include "resources/resource.h"
#include "tests/app/ui/pixels.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/text_encoder.h"

using namespace ui;

namespace {

const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";
const std::wstring kSampleEJ = L"Ｔａｖｏｌｉｎ　サンプル英和辞典";
const std::wstring kSampleJE = L"Ｔａｖｏｌｉｎ　サンプル和英辞典";
std::wstring g_sampleBook;

bool StartOn(Viewer& v, const std::vector<std::wstring>& books, const std::wstring& selected) {
    UseBooks(books);
    SetString(L"書籍", selected);
    return v.Start();
}

// ---- Input ------------------------------------------------------------------------------

// Presses the keys in order and lets them go in reverse, as a user types a chord.
void Chord(std::initializer_list<WORD> keys) {
    std::vector<INPUT> input;
    for (WORD key : keys) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        input.push_back(down);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT up = {};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *--it;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(up);
    }
    ::SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
}

// Gives the pane the keyboard: its frame in front and a click beside the text.
bool FocusPane(HWND frame) {
    ::SetForegroundWindow(frame);
    HWND pane = Pane(frame);
    if (!pane) return false;
    RECT r;
    ::GetClientRect(pane, &r);
    // Far right of the first line: past the text, so nothing is selected or followed.
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 4, r.bottom - 4));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 4, r.bottom - 4));
    return WaitUntil([&] { return ::GetForegroundWindow() == frame; });
}

void TypeSearchText(HWND frame, const std::wstring& text) {
    ::SendMessageW(Edit(frame), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// ---- What the pane shows -------------------------------------------------------------------

// Rows of the pane's client area (pixels) that hold found text: white on blue.
struct BlueRows {
    int first = -1, last = -1, count = 0;
};
BlueRows FoundRows(HWND pane) {
    BlueRows rows;
    Image shot = CaptureClient(pane);
    for (int y = 0; y < shot.height; ++y) {
        int blue = 0;
        for (int x = 0; x < shot.width; ++x) blue += shot.At(x, y) == 0x0000FF ? 1 : 0;
        if (blue < 4) continue;
        if (rows.first < 0) rows.first = y;
        rows.last = y;
        ++rows.count;
    }
    return rows;
}

// True when the pane's text moved by `lines` lines between the two shots
// (positive: the text moved up, the view scrolled down): the rows both shots
// show are the same, hold some text, and the shots differ. The scroll bar
// at the right and a margin at the edges are left out.
bool MovedBy(const Image& before, const Image& after, int lines, int lineHeight) {
    if (before.Empty() || after.width != before.width || after.height != before.height) return false;
    constexpr int kMargin = 2;
    const int dy = lines * lineHeight;
    const int width = before.width - ::GetSystemMetrics(SM_CXVSCROLL) - kMargin;
    bool ink = false, changed = false;
    for (int y = kMargin; y < before.height - kMargin; ++y) {
        for (int x = kMargin; x < width; ++x) {
            if (after.At(x, y) != before.At(x, y)) changed = true;
            const int from = y + dy;
            if (from < kMargin || from >= before.height - kMargin) continue;
            if (after.At(x, y) != before.At(x, from)) return false;
            if (after.At(x, y) != 0xFFFFFF) ink = true;
        }
    }
    return ink && changed;
}

// ---- Clipboard -----------------------------------------------------------------------------------

std::wstring ClipboardUnicode() {
    std::wstring text = L"<closed>";
    if (!::OpenClipboard(nullptr)) return text;
    text = L"<none>";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

std::string ClipboardBytes() {
    std::string text = "<closed>";
    if (!::OpenClipboard(nullptr)) return text;
    text = "<none>";
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (auto* chars = static_cast<const char*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

// Runs `copy` and returns the clipboard's Unicode text once the clipboard
// changed. The clipboard is opened only after the change: a test that opens
// it meanwhile could make the viewer's copy find it busy.
std::wstring CopiedBy(const std::function<void()>& copy) {
    const DWORD before = ::GetClipboardSequenceNumber();
    copy();
    if (!WaitUntil([&] { return ::GetClipboardSequenceNumber() != before; })) return L"<unchanged>";
    std::wstring text;
    WaitUntil([&] { return (text = ClipboardUnicode()) != L"<closed>"; });
    return text;
}

void PutOnClipboard(const std::wstring& text) {
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (auto* chars = block ? static_cast<wchar_t*>(::GlobalLock(block)) : nullptr) {
        text.copy(chars, text.size());
        chars[text.size()] = 0;
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_UNICODETEXT, block);
    }
    ::CloseClipboard();
}

std::wstring Cp932(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    int n = ::MultiByteToWideChar(932, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    ::MultiByteToWideChar(932, 0, bytes.data(), int(bytes.size()), wide.data(), n);
    return wide;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

// ---- Cases: find ---------------------------------------------------------------------------------

// しょしき【書式】 has 14 lines; a short pane shows four of them.
void FindInPage() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle + L"/")) return;
    Check(Grayed(v.frame, IDM_FIND_IN_PAGE) && Grayed(v.frame, IDM_CANCEL_FIND), "find grayed without an entry");
    Search(v.frame, L"しょしき");
    Check(WaitEntry(v.frame, L"空行の後の行"), "the entry is shown");
    Check(!Grayed(v.frame, IDM_FIND_IN_PAGE) && !Grayed(v.frame, IDM_CANCEL_FIND), "find enabled with an entry");
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    HWND pane = Pane(v.frame);
    RECT frameRect, paneRect;
    ::GetWindowRect(v.frame, &frameRect);
    ::GetClientRect(pane, &paneRect);
    ::SetWindowPos(v.frame, nullptr, 0, 0, frameRect.right - frameRect.left,
                   frameRect.bottom - frameRect.top - paneRect.bottom + 4 * lineHeight + 2, SWP_NOMOVE | SWP_NOZORDER);
    Check(WaitUntil([&] {
        RECT r;
        ::GetClientRect(Pane(v.frame), &r);
        return r.bottom >= 4 * lineHeight && r.bottom < 5 * lineHeight;
    }), "the pane shows four lines");
    pane = Pane(v.frame);

    // Below the view: the line of the match becomes the bottom line.
    TypeSearchText(v.frame, L"空行");
    Command(v.frame, IDM_FIND_IN_PAGE);
    BlueRows rows;
    Check(WaitUntil([&] {
        rows = FoundRows(pane);
        return rows.count > 0;
    }), "the match is highlighted white on blue");
    Check(rows.first >= 3 * lineHeight && rows.last < 4 * lineHeight + 2,
          "scrolled down: it is on the bottom line (rows " + std::to_string(rows.first) + "-" +
              std::to_string(rows.last) + ")");
    Shot(L"highlight-below");
    // Above the view, typed with Ctrl+F in the pane: the top line.
    TypeSearchText(v.frame, L"書式の見本");
    Check(FocusPane(v.frame), "the pane has the keyboard");
    Chord({VK_CONTROL, 'F'});
    Check(WaitUntil([&] {
        rows = FoundRows(pane);
        return rows.count > 0 && rows.first < lineHeight + 2 && rows.last < lineHeight + 2;
    }), "Ctrl+F scrolled up: the match is highlighted on the top line");
    Shot(L"highlight-above");
    // The reset takes the highlight back.
    Command(v.frame, IDM_CANCEL_FIND);
    Check(WaitUntil([&] { return FoundRows(pane).count == 0; }), "the reset takes the highlight back");

    // Blank, absent and case-differing texts.
    TypeSearchText(v.frame, L"　　");
    Command(v.frame, IDM_FIND_IN_PAGE);
    CheckEq(AnswerBox(), std::wstring(L"検索語を指定してください"), "full-width spaces only: string 40101");
    TypeSearchText(v.frame, L"ITALIC");
    Command(v.frame, IDM_FIND_IN_PAGE);
    CheckEq(AnswerBox(), std::wstring(L"このページには指定の文字列はありません。"), "find is case-sensitive: string 40097");
    Check(v.Running(), "the viewer runs on");
}

// The pane's keys: scrolling, Tab, select-all and copy.
void PaneKeys() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle + L"/")) return;
    Search(v.frame, L"しょしき");
    Check(WaitEntry(v.frame, L"空行の後の行"), "the entry is shown");
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    RECT frameRect, paneRect;
    ::GetWindowRect(v.frame, &frameRect);
    ::GetClientRect(Pane(v.frame), &paneRect);
    ::SetWindowPos(v.frame, nullptr, 0, 0, frameRect.right - frameRect.left,
                   frameRect.bottom - frameRect.top - paneRect.bottom + 4 * lineHeight + 2, SWP_NOMOVE | SWP_NOZORDER);
    HWND pane = Pane(v.frame);
    Check(FocusPane(v.frame), "the pane has the keyboard");
    struct Key { std::initializer_list<WORD> keys; int lines; const char* what; };
    const Key keys[] = {
        {{VK_DOWN}, 1, "Down scrolls a line down"},
        {{VK_SPACE}, 1, "Space scrolls a line down"},
        {{VK_UP}, -1, "Up scrolls a line up"},
        {{VK_NEXT}, 3, "Page Down scrolls a page (four lines less one) down"},
        {{VK_CONTROL, VK_SPACE}, -1, "Ctrl+Space scrolls a line up"},
        {{VK_PRIOR}, -3, "Page Up scrolls a page up"},
    };
    for (const Key& key : keys) {
        ::Sleep(300);
        const Image before = CaptureClient(pane);
        Chord(key.keys);
        Check(WaitUntil([&] { return MovedBy(before, CaptureClient(pane), key.lines, lineHeight); }), key.what);
    }
    Chord({VK_TAB});
    Check(WaitUntil([&] {
                  GUITHREADINFO info = {};
                  info.cbSize = sizeof info;
                  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(v.frame, nullptr), &info) &&
                         info.hwndFocus == Edit(v.frame);
              }),
          "Tab takes the focus to the search box (no list shown)");
    Check(FocusPane(v.frame), "the pane has the keyboard again");
    Chord({VK_CONTROL, 'A'});
    Check(WaitUntil([&] { return !Grayed(v.frame, IDM_COPY); }), "Ctrl+A selects: copy is enabled");
    PutOnClipboard(L"before");
    CheckEq(CopiedBy([] { Chord({VK_CONTROL, 'C'}); }), Entry(v.frame), "Ctrl+C copies the whole entry");
}

// ---- Cases: copy -----------------------------------------------------------------------------

// A copy of the features book with a gaiji map: ① (wide A123) and é
// (narrow A121) are mapped, ㉑ (wide A124) is not.
std::wstring FeaturesWithMap() {
    const std::wstring root = CopyOfFeatures();
    std::ofstream map((root + L"FEATURES.map").c_str(), std::ios::binary);
    map << "# test map\nzA123\tu2460\nhA121\tu00E9\n";
    return root;
}

void CopyWithGaijiMap() {
    Viewer v;
    if (!StartOn(v, {FeaturesWithMap()}, kFeaturesTitle + L"/")) return;
    Search(v.frame, L"まるいち");
    Check(WaitEntry(v.frame, L"まるいち"), "the entry is shown");
    const std::wstring shown = Entry(v.frame);
    Check(Contains(shown, L"①　まるいち\r\n丸で囲んだ数字（全角外字）。①、\u25A1。"),
          "the mapped gaiji is shown as its circled 1, the unmapped one keeps its glyph (" + Utf8(shown) + ")");
    Shot(L"mapped-gaiji");
    Check(Grayed(v.frame, IDM_COPY), "copy grayed without a selection");

    // A drag from まるいち on the first line to で on the second.
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    HWND pane = Pane(v.frame);
    const int x0 = 2 + 2 * charWidth + charWidth / 4, y0 = 2 + lineHeight / 2;
    const int x1 = 2 + charWidth + charWidth * 3 / 4, y1 = 2 + lineHeight + lineHeight / 2;
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    ::PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    Check(WaitUntil([&] { return !Grayed(v.frame, IDM_COPY); }), "a selection enables copy");
    PutOnClipboard(L"before");
    CheckEq(CopiedBy([&] { Command(v.frame, IDM_COPY); }), std::wstring(L"まるいち\r\n丸で"),
            "a selection across lines reaches the clipboard");
    CheckEq(Cp932(ClipboardBytes()), std::wstring(L"まるいち\r\n丸で"), "in Shift JIS too");

    // The whole entry: the mapped gaiji copies as ①, in Shift JIS as its
    // code page 932 form; the unmapped one as □.
    const std::wstring whole = L"①　まるいち\r\n丸で囲んだ数字（全角外字）。①、\u25A1。";
    const std::wstring copied = CopiedBy([&] {
        Command(v.frame, IDM_SELECT_ALL);
        Command(v.frame, IDM_COPY);
    });
    Check(Contains(copied, whole), "select-all and copy: CF_UNICODETEXT (" + Utf8(copied) + ")");
    const std::string bytes = ClipboardBytes();
    Check(bytes.find("\x87\x40\x81\x40\x82\xDC") == 0, "CF_TEXT begins with the circled 1 as 0x8740 (" + Hex(bytes.substr(0, 8)) + ")");
    Check(Contains(Cp932(bytes), whole), "CF_TEXT holds the same text");

    // A narrow mapped gaiji without a Shift JIS form: e-acute in Unicode, 0xDB in Shift JIS.
    Search(v.frame, L"cafe");
    Check(WaitEntry(v.frame, L"A coffee house."), "cafe is shown");
    Check(Contains(Entry(v.frame), L"caf\u00E9"), "with e-acute from the map");
    const std::wstring cafe = CopiedBy([&] {
        Command(v.frame, IDM_SELECT_ALL);
        Command(v.frame, IDM_COPY);
    });
    Check(Contains(cafe, L"caf\u00E9\r\nA coffee house."), "e-acute reaches CF_UNICODETEXT (" + Utf8(cafe) + ")");
    Check(ClipboardBytes().find("caf\xDB\r\nA coffee house.") == 0, "and CF_TEXT holds 0xDB (" + Hex(ClipboardBytes().substr(0, 6)) + ")");

    // A clipboard another program holds open: the copy leaves it as it was.
    PutOnClipboard(L"kept");
    Check(::OpenClipboard(nullptr) != 0, "the test holds the clipboard");
    Command(v.frame, IDM_COPY);
    ::Sleep(700);
    ::CloseClipboard();
    Check(v.Running() && FindBox() == nullptr, "no message, no crash");
    CheckEq(ClipboardUnicode(), std::wstring(L"kept"), "the clipboard is unchanged");
}

// A map with a malformed line: named in a message, the book shown without it.
void BadGaijiMap() {
    const std::wstring root = CopyOfFeatures();
    {
        std::ofstream map((root + L"FEATURES.map").c_str(), std::ios::binary);
        map << "zA123\tu2460\nA121 u00E9\n";
    }
    UseBooks({root});
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    v.Start(false);
    const std::wstring message = AnswerBox(10000);
    Check(Contains(message, L"FEATURES.map の 2 行目が正しくないため、この対応表は使いません。"),
          "the map's path and line are named (" + Utf8(message) + ")");
    WaitUntil([&] {
        v.frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        return v.frame && ::IsWindowVisible(v.frame);
    }, 10000);
    Check(v.frame != nullptr, "the viewer starts");
    if (!v.frame) return;
    ::Sleep(300);
    Search(v.frame, L"まるいち");
    Check(WaitEntry(v.frame, L"まるいち"), "the entry is shown");
    Check(Contains(Entry(v.frame), L"\u25A1　まるいち"), "with the book's own glyphs (" + Utf8(Entry(v.frame)) + ")");
    Shot(L"unmapped");
}

// ---- Cases: copyright and menu ---------------------------------------------------------------

void OpenRow(HWND frame, int row) {
    ::SendMessageW(List(frame), LB_SETCURSEL, WPARAM(row), 0);
    ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK), LPARAM(List(frame)));
}

void FeaturesSections() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle + L"/")) return;
    Check(!Grayed(v.frame, IDM_MENU) && !Grayed(v.frame, IDM_COPYRIGHT), "menu and copyright enabled");
    Command(v.frame, IDM_MENU);
    Check(WaitRows(v.frame, 3), "three menu rows");
    CheckEq(Row(v.frame, 0), std::wstring(L"使い方"), "row 1");
    CheckEq(Row(v.frame, 2), std::wstring(L"図版と音声"), "row 3");
    Check(WaitEntry(v.frame, L"前方一致、後方一致"), "the first row's entry is shown");
    OpenRow(v.frame, 2);
    Check(WaitEntry(v.frame, L"図版の項目"), "row 3 opens its entry");
    Shot(L"menu-list");
    // One book: its copyright notice is shown at once.
    Command(v.frame, IDM_COPYRIGHT);
    Check(WaitEntry(v.frame, L"Copyright notice of the feature sample book."), "the copyright notice");
    Check(List(v.frame) == nullptr || Rows(v.frame) == 0, "one notice: no list");
}

void SampleSections() {
    std::wstring dir = g_sampleBook;
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    Viewer v;
    SetDword(L"複数選択", 0xFFFFFFFF);
    if (!StartOn(v, {dir}, kSampleEJ + L"/")) return;
    Command(v.frame, IDM_MENU);
    // 6 + 6 + 5 + 4 + 5 + 1 references on the lines of the menu.
    Check(WaitRows(v.frame, 27), "one row per reference of the menu");
    const std::wstring first = Row(v.frame, 0), second = Row(v.frame, 1);
    Check(Contains(first, L"果物") && first == second, "rows of one line show the whole line (" + Utf8(first) + ")");
    OpenRow(v.frame, 1);
    Check(WaitEntry(v.frame, L"バナナ"), "the second row opens banana");
    ::SetWindowPos(v.frame, nullptr, 0, 0, 900, 520, SWP_NOMOVE | SWP_NOZORDER);
    Shot(L"menu-list");
    // Both subbooks: one copyright row each, titled by the book.
    Command(v.frame, IDM_BOOK2);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK1) && Checked(v.frame, IDM_BOOK2); }), "both subbooks selected");
    Command(v.frame, IDM_COPYRIGHT);
    Check(WaitRows(v.frame, 2), "two copyright rows");
    CheckEq(Row(v.frame, 1), std::wstring(L"著作権"), "a copyright row");
    OpenRow(v.frame, 1);
    Check(WaitEntry(v.frame, L"和英辞典です"), "the second book's notice");
    Shot(L"copyright-rows");
}

// A book whose menu leads nowhere and whose copyright lies past the end of
// its file, and a second subbook whose menu holds no reference.
const std::wstring kBadTitle = L"壊れた目次（テスト用）";
const std::wstring kNoRefsTitle = L"参照のない目次（テスト用）";

bool WriteBadSectionsBook(const std::string& directory) {
    using bookwriter::TextAddress;
    using bookwriter::TextEncoder;
    bookwriter::BookWriter book;
    bookwriter::SubbookWriter& bad = book.AddSubbook("壊れた目次（テスト用）", "BADMENU");
    TextEncoder body;
    body.BeginEntry(1, "ほんぶん").Text("本文").Newline();
    const uint32_t text = bad.honmon.AppendBlocks(body.bytes());
    bad.AddIndex(kIndexText, text, 1);
    TextEncoder menu;
    menu.Text("行き先なし：").Reference("遠く", TextAddress{60000, 0}).Newline();
    menu.Text("零：").Reference("無", TextAddress{0, 0}).Newline();
    bad.AddIndex(kIndexMenu, bad.honmon.AppendBlocks(menu.bytes()), 1);
    bad.AddIndex(kIndexCopyright, 60000, 1);

    bookwriter::SubbookWriter& plain = book.AddSubbook("参照のない目次（テスト用）", "NOREFS");
    const uint32_t plainText = plain.honmon.AppendBlocks(body.bytes());
    plain.AddIndex(kIndexText, plainText, 1);
    TextEncoder plainMenu;
    plainMenu.Text("この目次には参照がありません").Protection(4, "写せない部分").Text("。").Newline();
    plain.AddIndex(kIndexMenu, plain.honmon.AppendBlocks(plainMenu.bytes()), 1);
    return book.WriteToDirectory(directory);
}

void BadSections() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"tavolin-sections-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    Check(WriteBadSectionsBook(Utf8(root)), "the book is written");
    Viewer v;
    if (!StartOn(v, {root}, kBadTitle + L"/")) return;
    Command(v.frame, IDM_MENU);  // one row, leading past the end of the file
    ::Sleep(500);
    Check(v.Running() && FindBox() == nullptr, "a menu leading past the file: no message, no crash");
    Check(Pane(v.frame) == nullptr, "and no entry");
    Command(v.frame, IDM_COPYRIGHT);
    ::Sleep(500);
    Check(v.Running() && FindBox() == nullptr && Pane(v.frame) == nullptr,
          "a copyright notice past the end of the file: nothing shown");
    Command(v.frame, IDM_BOOK2);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK2); }), "the second subbook");
    Command(v.frame, IDM_MENU);
    Check(WaitEntry(v.frame, L"この目次には参照がありません"), "a menu without references is shown as it is");
    // Its copy-protected part stays off the clipboard, and the copy says so.
    PutOnClipboard(L"before");
    const std::wstring copied = CopiedBy([&] {
        Command(v.frame, IDM_SELECT_ALL);
        Command(v.frame, IDM_COPY);
        CheckEq(AnswerBox(),
                std::wstring(L"指定範囲に保護指定されている部分が含まれています。\nその部分はクリップボードにコピーされませんでした。"),
                "string 18");
    });
    CheckEq(copied, std::wstring(L"この目次には参照がありません。\r\n"), "the rest is copied");
    Check(v.Running(), "the viewer runs on");
}

// ---- Cases: history window -------------------------------------------------------------------

HWND HistoryWindow() { return ::FindWindowW(L"#32770", L"検索履歴"); }
HWND HistoryList() { return ::GetDlgItem(HistoryWindow(), IDC_HISTORY_LIST); }

std::wstring ListText(HWND list, int i) {
    wchar_t buffer[512] = {};
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0);
    if (length < 0 || length >= 512) return L"<none>";
    ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::vector<BYTE> SavedRect() {
    BYTE buffer[64];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"履歴ウインドウ", RRF_RT_REG_BINARY, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    return std::vector<BYTE>(buffer, buffer + size);
}

std::vector<BYTE> BigEndianRect(const RECT& r) {
    std::vector<BYTE> bytes;
    for (LONG v : {r.top, r.bottom, r.left, r.right}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(BYTE(uint32_t(v) >> shift));
    }
    return bytes;
}

// The caption colour of a frame at a point of its title bar.
COLORREF CaptionColour(HWND frame) {
    RECT r;
    ::GetWindowRect(frame, &r);
    HDC screen = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(screen, r.right - 80, r.top + ::GetSystemMetrics(SM_CYFRAME) + 4);
    ::ReleaseDC(nullptr, screen);
    return c;
}

void HistoryWindowCase() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle + L"/")) return;
    Check(Grayed(v.frame, IDM_HISTORY), "history grayed while it is empty");
    Search(v.frame, L"ラーメン");
    Check(WaitTitle(v.frame, L"ラーメン"), "entry 1");
    Search(v.frame, L"apple");
    Check(WaitTitle(v.frame, L"apple"), "entry 2");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3) && WaitTitle(v.frame, L"はし【橋】"), "entry 3 beside its list");
    Check(!Grayed(v.frame, IDM_HISTORY), "history enabled");
    Command(v.frame, IDM_HISTORY);
    Check(WaitUntil([&] { return HistoryWindow() && ::IsWindowVisible(HistoryWindow()); }), "the history window opens");
    HWND list = HistoryList();
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 3, "three entries");
    // The rows keep the hits' headings, the search keys in their display form.
    const std::wstring newest = ListText(list, 0), oldest = ListText(list, 2);
    Check(Contains(newest, L"はし") && Contains(ListText(list, 1), L"apple") &&
              (Contains(oldest, L"ラーメン") || Contains(oldest, L"ﾗｰﾒﾝ")),
          "newest first: " + Utf8(newest) + " / " + Utf8(ListText(list, 1)) + " / " + Utf8(oldest));
    CheckEq(int(::SendMessageW(list, LB_GETCURSEL, 0, 0)), 0, "the first row selected");
    Shot(L"history-window");

    // A row whose entry no frame shows any more: shown again in the frame.
    ::SendMessageW(list, LB_SETCURSEL, 2, 0);
    ::PostMessageW(HistoryWindow(), WM_COMMAND, MAKEWPARAM(IDC_HISTORY_LIST, LBN_DBLCLK), LPARAM(list));
    Check(WaitTitle(v.frame, L"ラーメン"), "a double click shows ラーメン again");
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 3, "no new node for it");
    // The frame shows it now: choosing it again flashes the frame. (The
    // window opens over the frame's caption: it moves aside first.)
    ::SetWindowPos(HistoryWindow(), nullptr, 420, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(HistoryWindow());
    Check(WaitUntil([&] { return ::GetForegroundWindow() == HistoryWindow(); }), "the history window in front");
    ::Sleep(300);
    const COLORREF before = CaptionColour(v.frame);
    ::PostMessageW(HistoryWindow(), WM_COMMAND, IDOK, 0);  // Enter
    int changes = 0;
    COLORREF last = before;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 1500) {
        const COLORREF now = CaptionColour(v.frame);
        if (now != last) ++changes;
        last = now;
        ::Sleep(15);
    }
    Check(changes >= 2, "the frame's caption flashes (" + std::to_string(changes) + " changes)");
    Shot(L"flashed");
    Check(WaitUntil([&] { return ::GetForegroundWindow() == v.frame; }), "then the frame has the focus");
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 3, "still three entries");

    // Following a reference adds a row on top while the window is open.
    Search(v.frame, L"はし");
    Check(WaitTitle(v.frame, L"はし【橋】"), "はし again");
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    const int x = 2 + 12 * charWidth + charWidth / 2, y = 2 + lineHeight + lineHeight / 2;
    ::PostMessageW(Pane(v.frame), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(Pane(v.frame), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Check(WaitTitle(v.frame, L"はし【箸】"), "the reference →箸 is followed");
    Check(WaitUntil([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 4; }), "a fourth row");
    Check(Contains(ListText(list, 0), L"箸") || Contains(ListText(list, 0), L"DummyString"), "on top: " + Utf8(ListText(list, 0)));
    Shot(L"history-window-after-reference");

    // The window's place: moved, closed with its button, written.
    ::SetWindowPos(HistoryWindow(), nullptr, 50, 60, 320, 260, SWP_NOZORDER);
    RECT placed;
    ::GetWindowRect(HistoryWindow(), &placed);
    HWND close = ::GetDlgItem(HistoryWindow(), IDCANCEL);
    ::PostMessageW(HistoryWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(close));
    Check(WaitUntil([&] { return HistoryWindow() == nullptr; }), "閉じる closes the window");
    Check(SavedRect() == BigEndianRect(placed), "its rectangle is saved as 履歴ウインドウ");
    Check(v.Exit() == 0, "the viewer ends");

    // After a restart the window opens where it was.
    Viewer again;
    if (!again.Start()) return;
    Search(again.frame, L"apple");
    Check(WaitTitle(again.frame, L"apple"), "an entry after the restart");
    Command(again.frame, IDM_HISTORY);
    Check(WaitUntil([&] { return HistoryWindow() != nullptr; }), "the window opens again");
    RECT reopened = {};
    WaitUntil([&] {
        ::GetWindowRect(HistoryWindow(), &reopened);
        return reopened.left == placed.left;
    });
    Check(reopened.left == placed.left && reopened.top == placed.top && reopened.right == placed.right &&
              reopened.bottom == placed.bottom,
          "at its saved place");
    CheckEq(int(::SendMessageW(HistoryList(), LB_GETCOUNT, 0, 0)), 1, "listing this run's one entry");

    // A book update empties the history and closes the window.
    Command(again.frame, IDM_UPDATE_BOOKS);
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -");
        return dialog && ::IsWindowVisible(dialog);
    });
    Check(dialog != nullptr, "the drive dialog");
    if (!dialog) return;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND question = nullptr;
    WaitUntil([&] { return (question = FindBox()) != nullptr && ::IsWindowVisible(question); });
    if (!question) return;
    ::PostMessageW(question, WM_COMMAND, IDYES, 0);
    Check(WaitUntil([&] { return HistoryWindow() == nullptr; }), "the book update closes the history window");
    Check(WaitUntil([&] { return Grayed(again.frame, IDM_HISTORY); }), "and the history is empty");
}

// Serial view: a reference followed from a text further down the chain;
// back returns to that text at the line where the reference was.
void SerialReference() {
    SetDword(L"serial_view", 0xFFFFFFFF);
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle + L"/")) return;
    Search(v.frame, L"apple");
    Check(WaitEntry(v.frame, L"An apple a day"), "apple in serial view");
    Check(WaitEntry(v.frame, L"川や谷の上に渡した道"), "with the texts after it (はし【橋】)");
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    // apple takes four lines; はし【橋】 follows, its text 2 pixels further
    // down: →箸 after the 11 characters of its second line.
    const int x = 2 + 12 * charWidth + charWidth / 2, y = 2 + 2 + 5 * lineHeight + lineHeight / 2;
    ::PostMessageW(Pane(v.frame), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(Pane(v.frame), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Check(WaitTitle(v.frame, L"はし【箸】"), "the reference in the following text is followed");
    Command(v.frame, IDM_BACK);
    Check(WaitUntil([&] { return Entry(v.frame).find(L"はし【橋】") == 0; }),
          "back shows the text that held the reference first (" + Utf8(Entry(v.frame).substr(0, 12)) + ")");
    Shot(L"back-in-serial-view");
}

struct NamedCase {
    const wchar_t* name;
    void (*run)();
    bool sample;
};
const NamedCase kCases[] = {
    {L"find", FindInPage, false},
    {L"keys", PaneKeys, false},
    {L"copy", CopyWithGaijiMap, false},
    {L"bad_gaiji_map", BadGaijiMap, false},
    {L"features_sections", FeaturesSections, false},
    {L"sample_sections", SampleSections, true},
    {L"bad_sections", BadSections, false},
    {L"history", HistoryWindowCase, false},
    {L"serial_reference", SerialReference, false},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: entry_driver VIEWER.exe CASE [SAMPLE_BOOK_DIR]\n");
        return 2;
    }
    viewerPath = argv[1];
    caseName = argv[2];
    g_sampleBook = argc > 3 ? argv[3] : L"";
    for (const NamedCase& c : kCases) {
        if (caseName != c.name) continue;
        if (c.sample && ::GetFileAttributesW((g_sampleBook + L"\\CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("%s: skipped, no sample book built\n", Utf8(caseName).c_str());
            return 77;
        }
        if (!c.sample && ::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(caseName).c_str());
            return 77;
        }
        c.run();
        std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
        return failures ? 1 : 0;
    }
    std::printf("unknown case %s\n", Utf8(caseName).c_str());
    return 2;
}
