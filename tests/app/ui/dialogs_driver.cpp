// Black-box UI tests of the viewer's search and settings dialogs: keyword
// search, multi search with its candidate chooser, the search limit, the
// toolbar customiser, the version dialog and help. One case per run:
// dialogs_driver.exe VIEWER.exe CASE [SAMPLE_BOOK_DIR]. Prints one line per
// check and exits with 1 on any failure; screenshots of every dialog go to
// %TAVOLIN_BUILD%\ui-shots.
#undef _WIN32_WINNT
// This picks the Windows 7 level of the API and must come before windows.h, which reads it. The
// undef above drops a value given by the build.
#define _WIN32_WINNT 0x0601
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/app/ui/ui_support.h"

using namespace ui;

namespace {

// Taken from the third argument, without a closing backslash, and empty when that argument is
// absent. wmain fills it before a case runs.
std::wstring g_sampleBook;  // the sample book made by the native build
// The title also ends the names of stored settings, as in "40063:" + title, so it must match the
// book's own title exactly.
const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";

void UseFeatures() { UseBooks({BookDir(L"features")}); }

const std::wstring kSampleJeTitle = L"Ｔａｖｏｌｉｎ　サンプル和英辞典";
const std::wstring kEdictTitle = L"ＥＤＩＣＴ和英辞典";

// ---- Dialogs of the viewer --------------------------------------------------------------

HWND WaitDialog(const std::wstring& title, DWORD timeout = 5000) {
    // Polls for a visible top-level window of the system's dialog class with exactly this title.
    // Title and class are all that is compared, so two dialogs with the same title need a search
    // of their own, as for the nested chooser in MultiSearch.
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", title.c_str());
        return dialog && ::IsWindowVisible(dialog);
    }, timeout);
    // On a timeout the handle may belong to a dialog that exists but was not shown yet. Callers
    // get null for that too.
    return dialog && ::IsWindowVisible(dialog) ? dialog : nullptr;
}

bool WaitGone(HWND window, DWORD timeout = 5000) {
    // A hidden window counts as gone, so a dialog that is hidden rather than destroyed passes as
    // well.
    return WaitUntil([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, timeout);
}

std::wstring ItemText(HWND dialog, int id) { return Text(::GetDlgItem(dialog, id)); }

// Windows carries the text of WM_SETTEXT over to the other process, so a pointer to a local string
// works. The message is sent, not posted: the text is in place before a following Click is
// handled.
void SetItemText(HWND dialog, int id, const std::wstring& text) {
    ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A click on a dialog's button, as the button reports it.
void Click(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// IsWindowVisible looks at the parents too, so a control of a hidden dialog is reported as not
// shown.
bool Shown(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != 0; }
bool EnabledItem(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != 0; }

// Reads a list box of the viewer through messages whose text the system copies between processes.
std::vector<std::wstring> ListLines(HWND list) {
    std::vector<std::wstring> lines;
    const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t line[512] = {};
        if (::SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < 511) {
            ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        }
        // A line too long for the buffer is kept as an empty string, so the positions here still
        // match those in the list box.
        lines.push_back(line);
    }
    return lines;
}

// Whether a window's rectangle lies wholly on the screen: nothing of it is cut off.
bool OnScreen(HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    // Right and bottom lie one pixel outside the window, so equality is allowed: on a screen 1024
    // wide, a right edge of 1024 still fits.
    return r.left >= 0 && r.top >= 0 && r.right <= ::GetSystemMetrics(SM_CXSCREEN) &&
           r.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
}

// Every static text and button of a dialog is wide and high enough for its text in the dialog's font.
bool TextsFit(HWND dialog) {
    bool fit = true;
    HDC dc = ::GetDC(dialog);
    // The dialogs' font, made here: a font handle of the viewer means nothing in this process.
    HFONT font = ::CreateFontW(-::MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                               FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH, L"ＭＳ Ｐゴシック");
    // The old font is kept because it has to be selected back before the new one can be deleted.
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    // The glyphs' height: the font's line height holds spacing the glyphs do not fill.
    const int glyphHeight = ::MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    // Walks the direct children of the dialog and goes on after a misfit, so one run prints all
    // labels that are too small.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        ::GetClassNameW(child, className, 32);
        const std::wstring cls = className;
        if ((cls != L"Static" && cls != L"Button") || !::IsWindowVisible(child)) continue;
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        // Icons and etched lines are Static controls as well, but have no label to measure.
        if (cls == L"Static" && ((style & SS_TYPEMASK) == SS_ICON || (style & SS_TYPEMASK) == SS_ETCHEDHORZ)) continue;
        std::wstring text = Text(child);
        if (text.empty()) continue;
        RECT box = {};
        ::GetClientRect(child, &box);
        // The box's width goes in as the limit for wrapped text, which then grows downwards. Text
        // on a single line grows to the right instead, so need.right shows the overflow.
        RECT need = {0, 0, box.right, 0};
        // Of the static styles, plain left-aligned text is measured with wrapping. Other statics
        // and the buttons must fit on one line.
        const bool wraps = cls == L"Static" && (style & SS_TYPEMASK) == SS_LEFT;
        ::DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
        // A button has to keep 6 pixels of its width free: a text 50 wide needs a box of 56.
        const int margin = cls == L"Button" ? 6 : 0;
        // The last line needs its glyphs' height, not the font's spacing below them.
        const int lines = std::max<int>(1, need.bottom / std::max<int>(1, metrics.tmHeight));
        // Full line height for all lines but the last. At 96 dpi the glyphs are 12 high; with a
        // line height of 15, two lines need 15 + 12 = 27 pixels, not 30.
        const int height = (lines - 1) * metrics.tmHeight + glyphHeight;
        if (need.right + margin > box.right || height > box.bottom) {
            std::printf("  does not fit: \"%s\" needs %ldx%d in %ldx%ld\n", Utf8(text).c_str(), need.right + margin,
                        height, box.right, box.bottom);
            fit = false;
        }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(dialog, dc);
    return fit;
}

// Makes two separate checks, so that a failure tells a badly placed dialog from a label that is
// cut off.
void CheckLooks(HWND dialog, const std::string& name) {
    Check(OnScreen(dialog), name + ": the whole dialog is on the screen");
    Check(TextsFit(dialog), name + ": every label and button holds its text");
}

// ---- Mouse ---------------------------------------------------------------------------------

// One mouse event at a screen point: the position travels with the event, so
// a press or release happens where the pointer is said to be.
void MouseAt(POINT p, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute positions run over 65536 units for the whole screen, and the added half aims at the
    // middle of the pixel. At 1024 pixels wide, x = 100 gives 6432, which maps back to 100.5 and
    // so to pixel 100. Without the half, rounding down could land on the pixel before.
    input.mi.dx = LONG((p.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = LONG((p.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof input);
}

// A drag with the left button from one screen point to another, in steps.
void Drag(POINT from, POINT to) {
    // With this variable set, the window classes under both ends are printed, which shows what a
    // drag would really hit when another window covers the target.
    if (Env(L"TAVOLIN_UI_DEBUG").size()) {
        wchar_t a[64] = {}, b[64] = {};
        ::GetClassNameW(::WindowFromPoint(from), a, 64);
        ::GetClassNameW(::WindowFromPoint(to), b, 64);
        std::printf("  drag %ld,%ld (%s) -> %ld,%ld (%s)\n", from.x, from.y, Utf8(a).c_str(), to.x, to.y,
                    Utf8(b).c_str());
    }
    // The pointer arrives and rests before the button goes down, so the press falls on the window
    // under the starting point.
    MouseAt(from, 0);
    ::Sleep(200);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    ::Sleep(200);
    // Moves in eight steps, so that the target sees a drag and not one jump: from 100 to 180 it
    // passes 110, 120 and so on. Multiplying before dividing makes step 8 land exactly on the end
    // point.
    for (int step = 1; step <= 8; ++step) {
        MouseAt(POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8}, 0);
        ::Sleep(40);
    }
    ::Sleep(150);
    MouseAt(to, MOUSEEVENTF_LEFTUP);
    ::Sleep(400);
}

// ---- Keyword search ---------------------------------------------------------------------------

HWND OpenKeywordDialog(HWND frame) {
    // The menu command may take a while to act, so the dialog is waited for. The result is null
    // when it does not come up within five seconds.
    Command(frame, IDM_SRCH_KEYWORD);
    return WaitDialog(L"条件検索");
}

void KeywordSearch() {
    UseFeatures();
    // The selected book and the other settings are written before Start, so the viewer already
    // finds them when it comes up.
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Check(!Grayed(v.frame, IDM_SRCH_KEYWORD), "the keyword item is enabled for a book with a keyword index");
    HWND dialog = OpenKeywordDialog(v.frame);
    Check(dialog != nullptr, "the keyword dialog opens from its menu item");
    // Without the dialog the remaining steps would have no window to work on, so the case ends
    // here with the failure above counted.
    if (!dialog) return;
    Check(!::IsWindowEnabled(v.frame), "the frame takes no input while the dialog is open");
    // Row 1: 果物; row 2: red or 赤.
    SetItemText(dialog, IDC_KEYWORD_EDIT1, L"果物");
    // The grid has three edits to a row: 1 to 3, 4 to 6 and 7 to 9. Words in one row are
    // alternatives, and the rows must all be met.
    SetItemText(dialog, IDC_KEYWORD_EDIT4, L"red");
    SetItemText(dialog, IDC_KEYWORD_EDIT5, L"赤");
    Shot(L"keyword-grid");
    CheckLooks(dialog, "keyword dialog");
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "the dialog closes when something is found");
    Check(WaitRows(v.frame, 2), "fruit and (red or aka): ringo and apple");
    Check(::IsWindowEnabled(v.frame), "the frame takes input again");
    // The value is a chain of pieces "control id:word/". 1013 is edit 1, 1016 edit 4 and 1017 edit
    // 5; empty edits leave no piece.
    CheckEq(GetString((L"40063:" + kFeaturesTitle).c_str()), std::wstring(L"1013:果物/1016:red/1017:赤/"),
            "the grid is stored for the book");
    Shot(L"keyword-results");

    // Reopened, the grid shows the last words; the AND of a second row narrows.
    dialog = OpenKeywordDialog(v.frame);
    Check(dialog != nullptr, "the dialog opens again");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_KEYWORD_EDIT5), std::wstring(L"赤"), "the last words come back");
    // Emptying this edit leaves 赤 alone in row 2. The rows now ask for 果物, 赤 and fruit together.
    SetItemText(dialog, IDC_KEYWORD_EDIT4, L"");
    SetItemText(dialog, IDC_KEYWORD_EDIT7, L"fruit");  // row 3 with row 2: 赤 and fruit
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "found again");
    // A single hit opens its entry directly, so the test waits for the entry's text and not for a
    // number of rows.
    Check(WaitEntry(v.frame, L"バラ科の落葉高木"), "kudamono, aka and fruit meet in ringo alone, shown at once");

    // A row that matches nothing: string 25, the dialog stays.
    dialog = OpenKeywordDialog(v.frame);
    if (!dialog) return;
    // 果物 and fruit are still in rows 1 and 3 from the last search. Row 2 holds nothing but this
    // word, so the whole search fails.
    SetItemText(dialog, IDC_KEYWORD_EDIT4, L"zzzz");
    SetItemText(dialog, IDC_KEYWORD_EDIT5, L"");
    Click(dialog, IDOK);
    CheckEq(AnswerBox(), std::wstring(L"条件を満たす項目はありませんでした。"), "nothing meets every row: string 25");
    Check(::IsWindow(dialog) && ::IsWindowVisible(dialog), "the dialog stays open");
    Click(dialog, IDCANCEL);
    Check(WaitGone(dialog), "Cancel closes it");
    // The failed words replaced the earlier ones. The multi search behaves differently: there a
    // search without hits leaves its stored value alone.
    CheckEq(GetString((L"40063:" + kFeaturesTitle).c_str()), std::wstring(L"1013:果物/1016:zzzz/1019:fruit/"),
            "the grid is stored also when nothing was found");
}

// Stored grid values that are too long, malformed or aimed at other controls.
void KeywordOddValues() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // The pieces in turn: a word of 1400 bytes in Shift-JIS, an id with no control, two pieces
    // without a colon, a word with a colon inside, a piece without an id, an empty word, and a
    // word of 3000 single bytes.
    std::wstring value = L"1013:" + std::wstring(700, L'あ') + L"/99999:x/abc/1014/1021:end:x/:y/1015:/1016:" +
                         std::wstring(3000, L'z');
    SetString((L"40063:" + kFeaturesTitle).c_str(), value);
    Viewer v;
    if (!v.Start()) return;
    HWND dialog = OpenKeywordDialog(v.frame);
    Check(dialog != nullptr, "the dialog opens with an odd stored value");
    if (!dialog) return;
    // あ takes two bytes in Shift-JIS, so 511 bytes hold 255 of them (510 bytes) and the odd byte
    // stays unused instead of splitting a character. The single-byte word below fills all 511.
    CheckEq(int(ItemText(dialog, IDC_KEYWORD_EDIT1).size()), 255, "a long word is cut to 511 bytes");
    // Id 1021 is eight after 1013, which makes it edit 9.
    CheckEq(ItemText(dialog, IDC_KEYWORD_EDIT9), std::wstring(L"end:x"), "text after the first colon is the word");
    CheckEq(ItemText(dialog, IDC_KEYWORD_EDIT2), std::wstring(L""), "a piece without a colon is left out");
    CheckEq(ItemText(dialog, IDC_KEYWORD_EDIT4), std::wstring(511, L'z'), "a long single-byte word too");
    Click(dialog, IDCANCEL);
    Check(WaitGone(dialog), "closes");
    Check(v.Running(), "the viewer still runs");
}

// ---- Multi search --------------------------------------------------------------------------------

bool UseSampleJe() {
    if (g_sampleBook.empty()) return false;
    // UseBooks is given folders that end in a backslash, and g_sampleBook comes without one.
    UseBooks({g_sampleBook + L"\\"});
    SetString(L"書籍", kSampleJeTitle + L"/");
    return true;
}

HWND OpenChooser(HWND multi, int condition) {
    // Conditions count from 0. This relies on the ids of the five buttons following each other,
    // and the label, edit and clear ids are used in the same way below.
    Click(multi, IDC_MULTI_KEYWORD1 + condition);
    HWND chooser = nullptr;
    WaitUntil([&] {
        chooser = ::FindWindowW(L"#32770", L"ｷｰﾜｰﾄﾞ選択");
        // The chooser must also have an owner window before it is accepted. The search goes by
        // title, so use this while no other chooser is open.
        return chooser && ::IsWindowVisible(chooser) && ::GetWindow(chooser, GW_OWNER) != nullptr;
    });
    return chooser;
}

// Picks line `index` of a chooser and answers OK.
void Choose(HWND chooser, int index) {
    ::SendDlgItemMessageW(chooser, IDC_CANDIDATE_LIST, LB_SETCURSEL, WPARAM(index), 0);
    // Setting the selection by message sends no notification to the dialog, so it is this click
    // that makes the chooser act on the line.
    Click(chooser, IDOK);
}

void MultiSearch() {
    if (!UseSampleJe()) return;
    Viewer v;
    if (!v.Start()) return;
    Check(Checked(v.frame, IDM_BOOK2), "the Japanese-English subbook is selected");
    const ProbeAnswer item = MenuItem(v.frame, IDM_FUKU_SRCH1);
    CheckEq(item.text, std::wstring(L"複合検索(&1)"), "the book's multi search is in the search menu");
    // A state with all bits set means that the item is not in the menu. It has to be ruled out
    // first, because it would also pass for a grayed item.
    Check(item.state != 0xFFFFFFFFu && !(item.state & MF_GRAYED), "and enabled");
    Check(MenuItem(v.frame, IDM_FUKU_SRCH2).state == 0xFFFFFFFFu, "the slots the book lacks are not in the menu");
    // A command for a slot the book lacks opens nothing.
    Command(v.frame, IDM_FUKU_SRCH2);
    // One second instead of the usual five: a pass means that nothing appears, so the whole wait
    // is spent each time.
    Check(WaitDialog(L"複合検索", 1000) == nullptr, "no dialog for a missing slot");
    Command(v.frame, IDM_FUKU_SRCH1);
    HWND dialog = WaitDialog(L"複合検索");
    Check(dialog != nullptr, "the multi search dialog opens from its menu item");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_MULTI_LABEL1), std::wstring(L"品詞"), "label of condition 1");
    CheckEq(ItemText(dialog, IDC_MULTI_LABEL1 + 2), std::wstring(L"読みの始まり"), "label of condition 3");
    Check(Shown(dialog, IDC_MULTI_KEYWORD1) && Shown(dialog, IDC_MULTI_CLEAR1 + 2), "candidate buttons where lists exist");
    // The book defines three conditions, so the rows at offsets 3 and 4 are the unused ones.
    Check(!EnabledItem(dialog, IDC_MULTI_EDIT1 + 3) && !Shown(dialog, IDC_MULTI_KEYWORD1 + 3) &&
              !Shown(dialog, IDC_MULTI_CLEAR1 + 4),
          "rows without a condition: edit disabled, buttons hidden");
    Shot(L"multi-dialog");
    CheckLooks(dialog, "multi search dialog");

    HWND chooser = OpenChooser(dialog, 0);
    Check(chooser != nullptr, "the keyword button opens the candidate chooser");
    if (!chooser) return;
    HWND list = ::GetDlgItem(chooser, IDC_CANDIDATE_LIST);
    Check(ListLines(list) == std::vector<std::wstring>{L"名詞", L"動詞", L"形容詞"}, "the candidates of condition 1");
    CheckEq(int(::SendMessageW(list, LB_GETCURSEL, 0, 0)), 0, "the first line is selected");
    Shot(L"chooser");
    CheckLooks(chooser, "candidate chooser");
    Choose(chooser, 2);
    Check(WaitGone(chooser), "OK closes the chooser");
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1), std::wstring(L"形容詞"), "the chosen word fills condition 1");
    chooser = OpenChooser(dialog, 1);
    if (!chooser) return;
    const std::vector<std::wstring> fields = ListLines(::GetDlgItem(chooser, IDC_CANDIDATE_LIST));
    // Checking the line at index 2 here makes sure that the double click below really picks 自然.
    Check(fields.size() == 6 && fields[2] == L"自然", "the candidates of condition 2");
    // A double click chooses as OK does.
    ::SendDlgItemMessageW(chooser, IDC_CANDIDATE_LIST, LB_SETCURSEL, 2, 0);
    ::PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_CANDIDATE_LIST, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDC_CANDIDATE_LIST)));
    Check(WaitGone(chooser), "a double click chooses");
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1 + 1), std::wstring(L"自然"), "condition 2");
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "found: the dialog closes");
    // The exact number of hits is left open here; two rows are enough to show that a list came up.
    Check(WaitUntil([&] { return Rows(v.frame) >= 2; }), "adjectives of nature: the entries are listed");
    // In this dialog 1018, 1019 and 1020 are the edits of conditions 1 to 3. Condition 3 was empty
    // and has no piece.
    CheckEq(GetString((L"40073:" + kSampleJeTitle).c_str()), std::wstring(L"1018:形容詞/1019:自然/"),
            "the conditions are stored");

    // A candidate line that leads to a further list: a choice there ends both.
    Command(v.frame, IDM_FUKU_SRCH1);
    dialog = WaitDialog(L"複合検索");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1 + 1), std::wstring(L"自然"), "reopened: the stored conditions");
    // Both old conditions have to go, or they would narrow the search for condition 3 further
    // down.
    Click(dialog, IDC_MULTI_CLEAR1);
    Click(dialog, IDC_MULTI_CLEAR1 + 1);
    Check(WaitUntil([&] { return ItemText(dialog, IDC_MULTI_EDIT1).empty() && ItemText(dialog, IDC_MULTI_EDIT1 + 1).empty(); }),
          "the clear button empties its condition");
    chooser = OpenChooser(dialog, 2);
    if (!chooser) return;
    const std::vector<std::wstring> rows = ListLines(::GetDlgItem(chooser, IDC_CANDIDATE_LIST));
    Check(rows.size() == 10 && rows[1] == L"か行", "condition 3 lists the kana rows");
    Choose(chooser, 1);
    HWND nested = nullptr;
    WaitUntil([&] {
        // Both choosers have the same class and title, so a plain lookup could return either one.
        // The loop goes through all matches and leaves out the first chooser by its handle.
        for (HWND w = ::FindWindowW(L"#32770", L"ｷｰﾜｰﾄﾞ選択"); w; w = ::FindWindowExW(nullptr, w, L"#32770", L"ｷｰﾜｰﾄﾞ選択")) {
            if (w != chooser && ::IsWindowVisible(w)) nested = w;
        }
        return nested != nullptr;
    });
    // The first chooser must still exist at this point, since a choice in the second one is
    // expected to close both.
    Check(nested != nullptr && ::IsWindow(chooser), "a line with a reference opens a second chooser over the first");
    if (!nested) return;
    const std::vector<std::wstring> ka = ListLines(::GetDlgItem(nested, IDC_CANDIDATE_LIST));
    Check(ka.size() == 7 && ka[2] == L"く", "the second chooser lists the か row");
    Shot(L"chooser-nested");
    // Index 2 is く, the line checked just above.
    Choose(nested, 2);
    Check(WaitGone(nested) && WaitGone(chooser), "a choice in the second chooser closes both");
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1 + 2), std::wstring(L"く"), "the nested choice fills condition 3");
    // Cancel in a chooser leaves the condition as it was.
    chooser = OpenChooser(dialog, 0);
    if (!chooser) return;
    Click(chooser, IDCANCEL);
    Check(WaitGone(chooser) && ItemText(dialog, IDC_MULTI_EDIT1).empty(), "cancel chooses nothing");
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "only condition 3 filled: found");
    // This search also stores "1020:く/", which the last part of the case relies on.
    Check(WaitUntil([&] { return Rows(v.frame) == 4; }), "the four entries whose reading starts with ku");
    // Nothing meets the conditions: string 25 and the dialog stays.
    Command(v.frame, IDM_FUKU_SRCH1);
    dialog = WaitDialog(L"複合検索");
    if (!dialog) return;
    // The dialog opened with く back in condition 3, so this adds a second condition that no entry
    // meets together with it.
    SetItemText(dialog, IDC_MULTI_EDIT1, L"形容詞");
    Click(dialog, IDOK);
    CheckEq(AnswerBox(), std::wstring(L"条件を満たす項目はありませんでした。"), "adjectives starting with ku: string 25");
    Check(::IsWindowVisible(dialog), "the dialog stays open");
    // 形容詞 is not stored, because the search found nothing. What remains is the value of the last
    // successful search.
    CheckEq(GetString((L"40073:" + kSampleJeTitle).c_str()), std::wstring(L"1020:く/"),
            "a search that finds nothing keeps the stored conditions");
    Click(dialog, IDCANCEL);
    Check(WaitGone(dialog), "close closes it");
}

void MultiOddValues() {
    if (!UseSampleJe()) return;
    // The pieces in turn: a word for row 5, which has no condition, a word of 800 bytes, the same
    // id twice, an id that is not one of the edits, and a piece without a colon.
    SetString((L"40073:" + kSampleJeTitle).c_str(),
              L"1022:x/1019:" + std::wstring(400, L'い') + L"/1018:a/1018:b/1013:label/garbage");
    Viewer v;
    if (!v.Start()) return;
    Command(v.frame, IDM_FUKU_SRCH1);
    HWND dialog = WaitDialog(L"複合検索");
    Check(dialog != nullptr, "the dialog opens with an odd stored value");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1), std::wstring(L"a"), "the first piece of an id wins");
    // い takes two bytes in Shift-JIS, so 255 bytes hold 127 of them (254 bytes). The limit is half
    // that of the keyword dialog.
    CheckEq(int(ItemText(dialog, IDC_MULTI_EDIT1 + 1).size()), 127, "a long word is cut to 255 bytes");
    CheckEq(ItemText(dialog, IDC_MULTI_EDIT1 + 4), std::wstring(L""), "no text in a row without a condition");
    CheckEq(ItemText(dialog, IDC_MULTI_LABEL1), std::wstring(L"品詞"), "labels are not taken from the value");
    Click(dialog, IDCANCEL);
    Check(WaitGone(dialog) && v.Running(), "closes; the viewer runs on");
}

// ---- Search limit ---------------------------------------------------------------------------------

HWND OpenLimitDialog(HWND frame) {
    Command(frame, IDM_SEARCH_LIMIT);
    return WaitDialog(L"検索上限件数の設定");
}

// Presses the arrow key in the spin's edit, which moves the spin one step.
void Spin(HWND dialog, WPARAM key, int times) {
    // The keys go to the edit, not to the spin control itself.
    HWND edit = ::GetDlgItem(dialog, IDC_LIMIT_EDIT);
    for (int i = 0; i < times; ++i) {
        ::PostMessageW(edit, WM_KEYDOWN, key, 1);
        ::PostMessageW(edit, WM_KEYUP, key, 0xC0000001);
    }
    ::Sleep(300);
}

void SearchLimitDialog() {
    UseBooks({BookDir(L"edict-small")});
    SetString(L"書籍", kEdictTitle + L"/");
    // The way of searching is fixed beforehand, so that あ brings far more hits than the limit set
    // later.
    SetDword(L"検索方法", IDM_SRCH_FORWARD);
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"あ");
    // The count has to lie well above 500. Otherwise the later check for exactly 500 rows would
    // not prove that the limit works.
    Check(WaitUntil([&] { return Rows(v.frame) > 600; }), "no limit stored: every hit is listed");
    // Kept for the last check: with the limit back at 0 the same search must list this many again.
    const int all = Rows(v.frame);
    HWND dialog = OpenLimitDialog(v.frame);
    Check(dialog != nullptr, "the limit dialog opens from its menu item");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(L"0"), "an absent value shows 0");
    // Two steps down from 0, which would end at -1000 without the lower bound.
    Spin(dialog, VK_DOWN, 2);
    CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(L"0"), "the spin stops at 0");
    Spin(dialog, VK_UP, 1);
    CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(L"500"), "one step is 500");
    Shot(L"search-limit");
    CheckLooks(dialog, "search limit dialog");
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "set closes the dialog");
    DWORD stored = 0;
    Check(GetDword(L"検索上限値", &stored) && stored == 500, "500 is stored");
    Search(v.frame, L"あ");
    Check(WaitRows(v.frame, 500), "the next search lists 500 hits");
    HWND list = List(v.frame);
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    ::SetForegroundWindow(v.frame);
    ::PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // Row 0 is selected, and the space key is expected to bring the counter to 2/500. Its total
    // must be the limited number of hits, not the full one.
    HWND counter = nullptr;
    Check(WaitUntil([&] {
        counter = ::FindWindowW(L"ZUBRISIN_CLASS", nullptr);
        return counter && Text(counter) == L"2/500";
    }), "the counter counts 500");
    // Up to the top and beyond: the spin stops at 5000; 閉じる changes nothing.
    dialog = OpenLimitDialog(v.frame);
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(L"500"), "reopened: the stored 500");
    // 500 plus twelve steps would be 6500. The top is reached after nine of them, and the other
    // three must change nothing.
    Spin(dialog, VK_UP, 12);
    CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(L"5000"), "the spin stops at 5000");
    Click(dialog, IDCANCEL);
    Check(WaitGone(dialog), "close closes it");
    Check(GetDword(L"検索上限値", &stored) && stored == 500, "close leaves the stored value");
    // Back to no limit.
    dialog = OpenLimitDialog(v.frame);
    if (!dialog) return;
    // One step down from the stored 500 gives 0, which stands for no limit.
    Spin(dialog, VK_DOWN, 1);
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "set to 0");
    Search(v.frame, L"あ");
    Check(WaitRows(v.frame, all), "0: no limit again");
}

void SearchLimitOddValues() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    const struct {
        // Read as a signed number, 0xFFFFFFFB is -5. 1234 is in range but no multiple of 500, and
        // must not be rounded when shown.
        DWORD stored;
        const wchar_t* shown;
        const char* what;
    } cases[] = {{0xFFFFFFFBu, L"5000", "a negative value shows the built-in 5000"},
                 {99999, L"5000", "a value above the range shows 5000"},
                 {1234, L"1234", "a value between the steps as it is"}};
    for (const auto& c : cases) {
        SetDword(L"検索上限値", c.stored);
        Viewer v;
        if (!v.Start()) return;
        HWND dialog = OpenLimitDialog(v.frame);
        Check(dialog != nullptr, std::string(c.what) + ": the dialog opens");
        if (!dialog) return;
        CheckEq(ItemText(dialog, IDC_LIMIT_EDIT), std::wstring(c.shown), c.what);
        Click(dialog, IDOK);
        WaitGone(dialog);
        DWORD stored = 0;
        // OK writes back the number in the edit, so an odd stored value is replaced: 99999 becomes
        // 5000.
        Check(GetDword(L"検索上限値", &stored) && stored == DWORD(std::stoi(c.shown)), "set stores what is shown");
        // This viewer ends before the next round writes its value, so each round tests what is
        // read at a fresh start.
        v.Exit();
    }
}

// ---- Toolbar customiser -------------------------------------------------------------------------------

std::vector<int> ToolbarIds(HWND frame) {
    // Reading a button directly would need a structure in the viewer's memory. TB_COMMANDTOINDEX
    // uses plain numbers, so each known command is asked for its position until one answers i.
    std::vector<int> ids;
    HWND toolbar = Toolbar(frame);
    const int count = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The command of the button at i: asked by position, answered by id.
        int id = -1;
        // These are the 17 commands of the button table. A position that none of them claims stays
        // -1: that is a separator, or a button whose command is not listed here.
        for (int command : {IDM_SEARCH, IDM_MENU, IDM_COPYRIGHT, IDM_CASCADE, IDM_TILE, IDM_RESTORE_ALL,
                            IDM_ICONIZE_ALL, IDM_CLOSE_OTHERS, IDM_COPY, IDM_FIND_IN_PAGE, IDM_BACK, IDM_FORWARD,
                            IDM_HISTORY, IDM_LIST_BUTTON, IDM_PREV_PAGE, IDM_NEXT_PAGE, IDM_RBUTTON_SEARCH}) {
            if (::SendMessageW(toolbar, TB_COMMANDTOINDEX, WPARAM(command), 0) == i) id = command;
        }
        ids.push_back(id);
    }
    return ids;
}

std::string Ids(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

// Builds the stored form, each id as four bytes with the low byte first. 0xFFFFFFFF stands for a
// separator.
std::vector<BYTE> Layout(const std::vector<DWORD>& ids) {
    std::vector<BYTE> bytes;
    for (DWORD id : ids)
        for (int k = 0; k < 4; ++k) bytes.push_back(BYTE(id >> (8 * k)));
    return bytes;
}

std::vector<DWORD> StoredLayout() {
    std::vector<BYTE> bytes = GetBinary(L"toolbars");
    std::vector<DWORD> ids;
    // Reads whole entries and ignores up to three bytes left over at the end. The casts come
    // before the shifts because a byte would otherwise be shifted as a signed int.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        ids.push_back(DWORD(bytes[i]) | DWORD(bytes[i + 1]) << 8 | DWORD(bytes[i + 2]) << 16 | DWORD(bytes[i + 3]) << 24);
    return ids;
}

HWND OpenCustomizer(HWND frame) {
    Command(frame, IDM_CUSTOMIZE_TOOLBAR);
    return WaitDialog(L"ｶｽﾀﾏｲｽﾞ");
}

// The screen point of the picker's row for table entry `entry` (the picker is not scrolled).
POINT PickerRow(HWND dialog, int entry, int rowHeight) {
    // The middle of a row: entry 1 with rows of 20 pixels is at y = 20 + 10 = 30. The point is
    // turned into screen coordinates because the mouse events need those.
    POINT p = {40, entry * rowHeight + rowHeight / 2};
    ::ClientToScreen(::GetDlgItem(dialog, IDC_BUTTON_PICKER), &p);
    return p;
}

// Toolbar geometry from pointer-free messages (a RECT is not carried between
// processes): buttons of one size from the left edge, no separator before `index`.
SIZE ButtonSize(HWND frame) {
    const LRESULT size = ::SendMessageW(Toolbar(frame), TB_GETBUTTONSIZE, 0, 0);
    // The answer packs both measures into one number, the width in the low word and the height in
    // the high word.
    return SIZE{LOWORD(size), HIWORD(size)};
}

POINT ButtonCenter(HWND frame, int index) {
    const SIZE size = ButtonSize(frame);
    // Assumes that all buttons before this one are equally wide: with a width of 23, index 2 is at
    // 46 + 11 = 57. A separator is narrower and would shift the result, and the calls below all
    // use index 0.
    POINT p = {index * size.cx + size.cx / 2, size.cy / 2};
    ::ClientToScreen(Toolbar(frame), &p);
    return p;
}

// A point on the toolbar well right of its few buttons.
POINT PastLastButton(HWND frame) {
    RECT client = {};
    ::GetClientRect(Toolbar(frame), &client);
    // Measured from the right edge of the toolbar, so it holds for any number of buttons as long
    // as they end before that point.
    POINT p = {client.right - 40, ButtonSize(frame).cy / 2};
    ::ClientToScreen(Toolbar(frame), &p);
    return p;
}

void CustomizeToolbar() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    SetBinary(L"toolbars", Layout({IDM_SEARCH, 0xFFFFFFFFu, IDM_COPY}));
    {
        Viewer v;
        if (!v.Start()) return;
        Search(v.frame, L"apple");  // an entry makes the frame tall
        WaitEntry(v.frame, L"A round fruit");
        Check(ToolbarIds(v.frame) == std::vector<int>{IDM_SEARCH, -1, IDM_COPY}, "the stored layout is shown");
        HWND dialog = OpenCustomizer(v.frame);
        Check(dialog != nullptr, "the customiser opens from its menu item");
        if (!dialog) return;
        ::SetWindowPos(dialog, HWND_TOP, 120, 120, 0, 0, SWP_NOSIZE);
        Check(::IsWindowEnabled(v.frame), "the customiser is modeless: the frame takes input");
        // Picker rows are 20 pixels for the small toolbar.
        Drag(PickerRow(dialog, 1, 20), PastLastButton(v.frame));
        // Row 1 of the picker is IDM_MENU, and it lands behind the stored separator and copy
        // button. The wait is needed because the drop is handled in the other process.
        Check(WaitUntil([&] { return ToolbarIds(v.frame) == std::vector<int>{IDM_SEARCH, -1, IDM_COPY, IDM_MENU}; }),
              "a row dropped beyond the last button is appended: " + Ids(ToolbarIds(v.frame)));
        Check(StoredLayout() == std::vector<DWORD>{IDM_SEARCH, 0xFFFFFFFFu, IDM_COPY, IDM_MENU}, "and saved at once");
        // Row 4 is IDM_TILE. The middle of a button still counts as its left half, so the drop
        // goes before the button.
        Drag(PickerRow(dialog, 4, 20), ButtonCenter(v.frame, 0));
        Check(WaitUntil([&] { return ToolbarIds(v.frame) == std::vector<int>{IDM_TILE, IDM_SEARCH, -1, IDM_COPY, IDM_MENU}; }),
              "a row dropped on the first button goes before it: " + Ids(ToolbarIds(v.frame)));
        Drag(PickerRow(dialog, 0, 20), PastLastButton(v.frame));
        // Row 0 is IDM_SEARCH, which the stored layout already has. Three entries plus the two
        // dropped ones make five.
        CheckEq(int(ToolbarIds(v.frame).size()), 5, "a button already on the toolbar is not added twice");
        Drag(PickerRow(dialog, 2, 20), POINT{400, 600});
        CheckEq(int(ToolbarIds(v.frame).size()), 5, "a drop away from the toolbar adds nothing");
        ::PostMessageW(::GetDlgItem(dialog, IDC_BUTTON_PICKER), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 17 * 20 + 5));
        ::PostMessageW(::GetDlgItem(dialog, IDC_BUTTON_PICKER), WM_LBUTTONUP, 0, MAKELPARAM(40, 17 * 20 + 5));
        ::Sleep(300);
        Check(v.Running() && ToolbarIds(v.frame).size() == 5, "a press below the last row of the picker does nothing");
        // Taken after the drags: the screenshot tool holds the display while it runs.
        Shot(L"customize-small");
        CheckLooks(dialog, "customiser");
        // While customising, the toolbar's buttons are dragged along it and off it.
        Drag(ButtonCenter(v.frame, 0), POINT{400, 600});
        Check(WaitUntil([&] { return ToolbarIds(v.frame) == std::vector<int>{IDM_SEARCH, -1, IDM_COPY, IDM_MENU}; }),
              "the first button dragged off the toolbar goes: " + Ids(ToolbarIds(v.frame)));
        Drag(ButtonCenter(v.frame, 0), PastLastButton(v.frame));
        Check(WaitUntil([&] { return ToolbarIds(v.frame) == std::vector<int>{-1, IDM_COPY, IDM_MENU, IDM_SEARCH}; }),
              "a button dragged along the toolbar moves: " + Ids(ToolbarIds(v.frame)));
        POINT separator = ButtonCenter(v.frame, 0);
        // The separator is first now, so the computed centre lies half a button in. Taking that
        // half back and adding 3 leaves a point 3 pixels from the left edge: with a width of 23,
        // 11 - (11 - 3) = 3.
        separator.x -= ButtonSize(v.frame).cx / 2 - 3;  // inside the narrow separator
        Drag(separator, POINT{400, 600});
        Check(WaitUntil([&] { return ToolbarIds(v.frame) == std::vector<int>{IDM_COPY, IDM_MENU, IDM_SEARCH}; }),
              "a separator dragged off goes too: " + Ids(ToolbarIds(v.frame)));
        // close saves the layout.
        dialog = WaitDialog(L"ｶｽﾀﾏｲｽﾞ");
        if (dialog) Click(dialog, IDCANCEL);
        Check(dialog && WaitGone(dialog), "close closes the customiser");
        Check(StoredLayout() == std::vector<DWORD>{IDM_COPY, IDM_MENU, IDM_SEARCH}, "the layout is saved");
        v.Exit();
    }
    // Read after the first viewer has ended, and compared with what the second one shows.
    const std::vector<DWORD> saved = StoredLayout();
    {
        Viewer v;
        if (!v.Start()) return;
        std::vector<int> shown = ToolbarIds(v.frame);
        // The conversion would turn -1 into 0xFFFFFFFF, the stored mark of a separator, so the two
        // lists compare directly.
        Check(std::vector<DWORD>(shown.begin(), shown.end()) == saved, "the customised toolbar survives a restart");
        // The large form: the same layout with 28 x 27 images, and the picker in that size.
        Command(v.frame, IDM_LARGE_TOOLBAR);
        Check(WaitUntil([&] { return ButtonSize(v.frame).cy > 30; }), "the large toolbar has large buttons");
        shown = ToolbarIds(v.frame);
        Check(std::vector<DWORD>(shown.begin(), shown.end()) == saved, "with the saved layout");
        HWND dialog = OpenCustomizer(v.frame);
        if (!dialog) return;
        ::SetWindowPos(dialog, HWND_TOP, 120, 120, 0, 0, SWP_NOSIZE);
        // Entry 2 is at y = 2 * 32 + 16 = 80. With rows of 20 pixels that would be entry 4, so
        // getting IDM_COPYRIGHT proves that the picker uses the large rows.
        Drag(PickerRow(dialog, 2, 32), PastLastButton(v.frame));
        Check(WaitUntil([&] { return ToolbarIds(v.frame).back() == IDM_COPYRIGHT; }),
              "large rows (32 pixels) drop their own button");
        Shot(L"customize-large");
        CheckLooks(dialog, "large customiser");
        Command(v.frame, IDM_CUSTOMIZE_TOOLBAR);
        ::Sleep(300);
        int dialogs = 0;
        // Counts all top-level windows with the customiser's title, since a second dialog would
        // have the same one.
        for (HWND w = ::FindWindowW(L"#32770", L"ｶｽﾀﾏｲｽﾞ"); w; w = ::FindWindowExW(nullptr, w, L"#32770", L"ｶｽﾀﾏｲｽﾞ"))
            ++dialogs;
        CheckEq(dialogs, 1, "opening it again brings the one dialog forward");
        Click(dialog, IDCANCEL);
        WaitGone(dialog);
    }
}

void ToolbarOddValues() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // Unknown and repeated ids within the 2048 bytes that are read, and a cut last entry.
    std::vector<DWORD> ids = {IDM_COPY, 99999, IDM_COPY, 0xFFFFFFFFu, IDM_EXIT, IDM_SEARCH, IDM_COPY};
    while (ids.size() < 500) ids.push_back(IDM_BACK);
    std::vector<BYTE> bytes = Layout(ids);
    // 500 entries are 2000 bytes, and this byte makes 2001, still within the 2048. The cut entry
    // reads as id 0x8A, which is no button and adds nothing.
    bytes.push_back(0x8A);
    SetBinary(L"toolbars", bytes);
    {
        Viewer v;
        if (!v.Start()) return;
        const std::vector<int> shown = ToolbarIds(v.frame);
        // 99999 and IDM_EXIT are not in the button table. The hundreds of IDM_BACK entries shrink
        // to a single button at the end.
        Check(shown == std::vector<int>{IDM_COPY, -1, IDM_SEARCH, IDM_BACK},
              "unknown ids are skipped, repeated ones placed once: " + Ids(shown));
        Search(v.frame, L"apple");
        Check(WaitEntry(v.frame, L"A round fruit"), "the viewer works with that toolbar");
    }
    // A value longer than what is read counts as absent: all buttons in table order.
    ids.assign(700, IDM_BACK);
    // 700 entries are 2800 bytes. Were the first 2048 of them used, the toolbar would show one
    // IDM_BACK button instead of all 17.
    SetBinary(L"toolbars", Layout(ids));
    Viewer v;
    if (!v.Start()) return;
    const std::vector<int> shown = ToolbarIds(v.frame);
    Check(shown.size() == 17 && shown.front() == IDM_SEARCH && shown.back() == IDM_RBUTTON_SEARCH,
          "a layout of 2800 bytes reads as none: " + Ids(shown));
}

// ---- Version dialog ------------------------------------------------------------------------------------

void AboutDialog() {
    UseFeatures();
    Viewer v;
    if (!v.Start()) return;
    // Through the menu with the keyboard: ﾍﾙﾌﾟ(H), ﾊﾞｰｼﾞｮﾝ情報(V).
    ::SetForegroundWindow(v.frame);
    ::Sleep(300);
    // Two events for each of three keys, press and release. They go to whichever window has the
    // focus, so the frame is brought to the front first.
    INPUT keys[6] = {};
    // Pressing and releasing Alt alone activates the menu bar, and then the letters choose the
    // menu and its item.
    const WORD sequence[] = {VK_MENU, 'H', 'V'};
    for (int i = 0; i < 3; ++i) {
        keys[2 * i].type = keys[2 * i + 1].type = INPUT_KEYBOARD;
        keys[2 * i].ki.wVk = keys[2 * i + 1].ki.wVk = sequence[i];
        keys[2 * i + 1].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    ::SendInput(6, keys, sizeof(INPUT));
    HWND dialog = WaitDialog(L"Tavolin");
    Check(dialog != nullptr, "the version dialog opens from the help menu, chosen with the keyboard");
    if (!dialog) return;
    CheckEq(ItemText(dialog, IDC_ABOUT_PRODUCT_VERSION), std::wstring(L"1.0.0"), "ProductVersion");
    CheckEq(ItemText(dialog, IDC_ABOUT_COMMENTS), std::wstring(L"EPWING形式の電子辞書を引くためのビューアです。"), "Comments");
    CheckEq(ItemText(dialog, IDC_ABOUT_LEGAL_COPYRIGHT), std::wstring(L"Copyright (C) 2026 Tavolin の作者"),
            "LegalCopyright");
    CheckEq(ItemText(dialog, IDC_ABOUT_LEGAL_TRADEMARKS), std::wstring(L"記載の製品名は各社の商標または登録商標です。"),
            "LegalTrademarks");
    Shot(L"about");
    CheckLooks(dialog, "version dialog");
    Click(dialog, IDOK);
    Check(WaitGone(dialog), "OK closes it");
}

// ---- Help ------------------------------------------------------------------------------------------------

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

// Drive Z: is the Unix root under Wine.
std::wstring UnixPath(const std::wstring& path) {
    // Z:\home\x.exe becomes /home/x.exe. A path on another drive keeps its letter and gets just
    // its slashes changed.
    std::wstring unix = path.size() > 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':' ? path.substr(2) : path;
    for (wchar_t& c : unix) {
        if (c == L'\\') c = L'/';
    }
    return unix;
}

// Starts the viewer at `program` through the shell, from another folder (so
// that nothing is found by the current folder), with HTML Help's trace
// (Wine's debug channel, which goes to the Unix standard error) in `trace`.
// The viewer runs in this Wine session; the frame tells its process.
bool StartTraced(Viewer& v, const std::wstring& program, const std::wstring& trace) {
    ::DeleteFileW(trace.c_str());
    // The shell is needed to change the folder and to send the standard error to the trace file.
    // Both paths stand in single quotes, so they may contain spaces but no single quote.
    std::wstring command = L"/bin/sh -c \"cd /tmp && WINEDEBUG=+htmlhelp exec wine '" + UnixPath(program) + L"' 2>'" +
                           UnixPath(trace) + L"'\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // These handles stand for the shell, not for the viewer, and may be null for a Unix program,
    // hence the checks.
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    WaitUntil([&] {
        // The shell's process id is of no use here, so the viewer is recognised by the class of
        // its frame window.
        v.frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        return v.frame && ::IsWindowVisible(v.frame);
    }, 15000);
    if (!v.frame) return false;
    DWORD process = 0;
    ::GetWindowThreadProcessId(v.frame, &process);
    v.pi.dwProcessId = process;
    // From here on v refers to the real viewer process, as if it had been started directly. The
    // handle carries the rights to wait for the process, query it and end it.
    v.pi.hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, process);
    return true;
}

std::string ReadFileText(const std::wstring& path) {
    std::string text;
    // The viewer still has the trace open for writing while it is read, so the file must be opened
    // with write sharing. A file that cannot be opened gives an empty string.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    ::CloseHandle(file);
    return text;
}

HWND FindHelpWindow(DWORD process) {
    HWND found = nullptr;
    for (HWND w = ::GetTopWindow(nullptr); w && !found; w = ::GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        wchar_t className[64] = {};
        ::GetClassNameW(w, className, 64);
        // HTML Help shows its window from within the process that asked for it, so the process id
        // tells this window from one that another program opened.
        if (owner == process && std::wstring(className) == L"HH Parent" && ::IsWindowVisible(w)) found = w;
    }
    return found;
}

void Help() {
    UseFeatures();
    ::CreateDirectoryW((Env(L"TAVOLIN_BUILD") + L"\\ui-shots").c_str(), nullptr);
    // The shell creates this file when the viewer starts, so the folder made above has to exist by
    // then.
    const std::wstring trace = Env(L"TAVOLIN_BUILD") + L"\\ui-shots\\help-trace.txt";
    Viewer v;
    Check(StartTraced(v, viewerPath, trace), "the viewer starts from another folder");
    if (!v.frame) return;
    Command(v.frame, IDM_HELP);
    HWND help = nullptr;
    Check(WaitUntil([&] { return (help = FindHelpWindow(v.pi.dwProcessId)) != nullptr; }, 10000),
          "a help window appears");
    HWND tree = nullptr;
    WaitUntil([&] {
        // FindWindowExW looks at direct children and no deeper. The loop repeats the search one
        // level down, in case the tree sits inside a pane.
        tree = help ? ::FindWindowExW(help, nullptr, L"SysTreeView32", nullptr) : nullptr;
        for (HWND child = help ? ::GetWindow(help, GW_CHILD) : nullptr; child && !tree; child = ::GetWindow(child, GW_HWNDNEXT))
            tree = ::FindWindowExW(child, nullptr, L"SysTreeView32", nullptr);
        return tree != nullptr;
    });
    Check(tree != nullptr, "the help window has its contents tree");
    if (tree) {
        // The item handle has a meaning in the viewer's process alone. It is handed back to the
        // tree unread, so it can pass through this process.
        const LRESULT root = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, root);
        CheckEq(int(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)), 9, "the contents: the start page and its eight pages");
    }
    ::Sleep(1000);
    Shot(L"help");
    Check(FindBox() == nullptr, "no error box");
    // Wine's trace of each call quotes the name as HtmlHelpW received it,
    // its backslashes doubled: L"Z:\\dir\\zubri.chm".
    const std::string asked = ReadFileText(trace);
    const std::wstring file = Folder(viewerPath) + L"zubri.chm";
    std::string quoted = "L\"";
    for (char c : Utf8(file)) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    quoted += "\"";
    bool byFullPath = false;
    for (size_t at = asked.find("HtmlHelpW ("); at != std::string::npos; at = asked.find("HtmlHelpW (", at + 1)) {
        // Takes the text from the call to the end of its line. If the last line has no newline,
        // the count becomes huge and substr stops at the end of the text.
        const std::string line = asked.substr(at, asked.find('\n', at) - at);
        // The path and the command must be in the same call: another call with the right path, or
        // a contents request for a different file, does not count.
        if (line.find(quoted) != std::string::npos && line.find("HH_DISPLAY_TOC") != std::string::npos) byFullPath = true;
    }
    Check(byFullPath, "HTML Help was asked for the contents of " + Utf8(file) + " by its full path");
    if (!byFullPath) std::printf("  trace: %s\n", asked.substr(0, 2000).c_str());
    if (help) ::PostMessageW(help, WM_CLOSE, 0, 0);
}

// The program in a folder of its own without zubri.chm: string 19.
void HelpMissing() {
    UseFeatures();
    const std::wstring folder = Env(L"TAVOLIN_BUILD") + L"\\ui-shots\\without-help\\";
    ::CreateDirectoryW((Env(L"TAVOLIN_BUILD") + L"\\ui-shots").c_str(), nullptr);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // The program and its library are copied without the help file, which is the condition under
    // test. FALSE lets the copies replace those of an earlier run.
    for (const wchar_t* name : {L"tavolin.exe", L"wordflex.dll"}) {
        ::CopyFileW((Folder(viewerPath) + name).c_str(), (folder + name).c_str(), FALSE);
    }
    Viewer v;
    // The trace of this run is not read; StartTraced just needs a file to send it to.
    Check(StartTraced(v, folder + L"tavolin.exe", Env(L"TAVOLIN_BUILD") + L"\\ui-shots\\help-missing-trace.txt"),
          "a copy of the viewer starts");
    if (!v.frame) return;
    Command(v.frame, IDM_HELP);
    CheckEq(AnswerBox(), std::wstring(L"ヘルプが開けません。\nメモリが足りないか、ヘルプファイルが存在しません。\n"
                                      L"いくつかのアプリケーションを終了し、ヘルプファイルが存在するか確認してください。"),
            "a missing help file: string 19");
    Check(FindHelpWindow(v.pi.dwProcessId) == nullptr, "no help window");
}

// Ties the name given on the command line to the function it runs.
struct NamedCase {
    const wchar_t* name;
    void (*run)();
    // When set, wmain skips the case unless a sample book with a CATALOGS file was given.
    bool sample;  // needs the sample book
};

const NamedCase kCases[] = {
    {L"keyword_search", KeywordSearch, false},   {L"keyword_odd_values", KeywordOddValues, false},
    {L"multi_search", MultiSearch, true},        {L"multi_odd_values", MultiOddValues, true},
    {L"search_limit_dialog", SearchLimitDialog, false}, {L"search_limit_odd_values", SearchLimitOddValues, false},
    {L"customize_toolbar", CustomizeToolbar, false}, {L"toolbar_odd_values", ToolbarOddValues, false},
    {L"about", AboutDialog, false},              {L"help", Help, false},
    {L"help_missing", HelpMissing, false},
};

}  // namespace

// The exit code is 0 when all checks passed, 1 when some failed, 2 for wrong arguments or an
// unknown case, and 77 for a skipped one.
int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: dialogs_driver VIEWER.exe CASE [SAMPLE_BOOK_DIR]\n");
        return 2;
    }
    viewerPath = argv[1];
    caseName = argv[2];
    g_sampleBook = argc > 3 ? argv[3] : L"";
    // CATALOGS is the file at the root of an EPWING book. The shared books are checked for all
    // cases, including those that use the sample book.
    if (::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(caseName).c_str());
        // Test runners such as Automake's read 77 as skipped, so a machine without the books
        // reports neither a pass nor a failure.
        return 77;
    }
    for (const NamedCase& c : kCases) {
        if (caseName != c.name) continue;
        if (c.sample && (g_sampleBook.empty() ||
                         ::GetFileAttributesW((g_sampleBook + L"\\CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES)) {
            std::printf("%s: skipped, no sample book built\n", Utf8(caseName).c_str());
            return 77;
        }
        c.run();
        std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
        // One case is run and the program ends, so the failure count covers this case alone.
        return failures ? 1 : 0;
    }
    std::printf("unknown case %s\n", Utf8(caseName).c_str());
    return 2;
}
