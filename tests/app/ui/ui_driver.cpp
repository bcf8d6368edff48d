// Black-box UI tests of tavolin.exe: starts the viewer with prepared
// settings, works it from outside (window classes, the search box, posted
// commands, message boxes) and checks what a user would see. One case per
// run: ui_driver.exe VIEWER.exe CASE. Prints one line per check and exits
// with 1 on any failure. Screenshots go to %TAVOLIN_BUILD%\ui-shots.
// The driver itself may use newer APIs than the viewer.
#include "tests/app/ui/ui_support.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/symbol_keys_book.h"

using namespace ui;

namespace {

// A dialog of the viewer other than `besides` (null: any), e.g. one a dialog
// or a command opens.
HWND WaitOtherDialog(DWORD process, HWND besides);

// ---- Settings ------------------------------------------------------------------------

bool GetDword(const wchar_t* name, DWORD* value) {
    // RRF_RT_REG_DWORD lets only a 4-byte number through, so a value of another type fails like an
    // absent one. Callers test the result before they use the number.
    DWORD size = sizeof *value;
    return ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, value, &size) ==
           ERROR_SUCCESS;
}

// The marker <absent> keeps a missing value apart from a stored empty string. A value of another
// type or one too long for the buffer gives the marker as well.
std::wstring GetString(const wchar_t* name) {
    wchar_t buffer[2048] = {};
    // The size is in bytes, not characters: 2048 wide characters are 4096 bytes, the terminator
    // included.
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return L"<absent>";
    }
    return buffer;
}

// An absent value, one of another type and one over 4096 bytes come back empty, so RegistryAtExit
// checks the size before it indexes the bytes.
std::vector<BYTE> GetBinary(const wchar_t* name) {
    BYTE buffer[4096];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_BINARY, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return {};
    }
    // RegGetValueW has set size to the bytes it copied, so the vector is as long as the stored
    // value, not as the buffer.
    return std::vector<BYTE>(buffer, buffer + size);
}

// ---- Windows of the viewer -------------------------------------------------------------

HWND Combo(HWND frame) { return Child(frame, L"ComboBox"); }
HWND Toolbar(HWND frame) { return Child(frame, L"ToolbarWindow32"); }

// The 書籍 setting holds the titles of the selected books with a slash after each, so the cases add
// one to these when they write or compare it.
const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";
const std::wstring kExtraTitle = L"第二副本（検索の重複用）";

// ---- Cases ---------------------------------------------------------------------------------

void FirstStartWithoutBooks() {
    // With the drive scan off and no book directory given, discovery comes up empty whatever
    // drives the machine has.
    SetDword(L"no_drive_srch", 1);
    Viewer v;
    // No frame can come up yet, as the viewer stops at a message box; the result of the start is
    // therefore not tested.
    v.Start(false);
    // The box holds the viewer up, so it has to be answered before the dialog can be waited for.
    CheckEq(AnswerBox(), std::wstring(L"EPWINGのCD-ROMを認識できませんでした。ドライブ設定ダイアログを開きます。"),
            "string 26 first");
    HWND dialog = nullptr;
    // The lambda stores the handle on each try, so it stays null when no such window came up, and
    // the check below reports that.
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -");
        return dialog && ::IsWindowVisible(dialog);
    });
    Check(dialog != nullptr, "then the drive dialog");
    if (dialog) {
        // The setting is the negative of the check box: no_drive_srch 1 has to show as unchecked.
        Check(::IsDlgButtonChecked(dialog, IDC_DRIVE_AUTO_SEARCH) == BST_UNCHECKED, "drive scan shown as off");
        Shot(L"drive-dialog");
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    // Cancelling adds no book, so a second discovery fails too; this time the message announces
    // the end instead of the dialog.
    CheckEq(AnswerBox(),
            std::wstring(L"EPWINGのCD-ROMを認識できませんでした。終了しますので、CD-ROMドライブを確認の上、もう一度"
                         L"起動してください。"),
            "string 23 after the second try");
    // The exit is awaited before the frames are counted, so that no frame can still be on its way.
    CheckEq(int(v.WaitExit()), 0, "exit code");
    Check(Frames().empty(), "no frame was opened");
}

// The first viewer has to be up before the second starts, and the frames are counted once the
// second has ended. A frame it had made the first instance open would then be counted too.
void SingleInstance() {
    UseFeatures();
    Viewer first;
    if (!first.Start()) return;
    Viewer second;
    second.Start(false);
    CheckEq(int(second.WaitExit()), 0, "the second start ends with 0");
    CheckEq(int(Frames().size()), 1, "one frame in all");
    Check(first.Running(), "the first instance still runs");
}

void OneHit() {
    UseFeatures();
    // Selecting the book by title keeps the second book of the same directory out of the hits.
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Shot(L"empty");
    RECT r;
    ::GetWindowRect(v.frame, &r);
    // An empty frame needs no room for an entry, hence the height limit of 120. The next size
    // check expects 460 once an entry is there.
    Check(r.left == 0 && r.top == 0 && r.right == 400 && r.bottom < 120,
          "without a saved rectangle: at (0, 0), 400 wide, only the search bar");
    Search(v.frame, L"ラーメン");
    Check(WaitEntry(v.frame, L"中華風のめん料理"), "the entry is shown");
    ::GetWindowRect(v.frame, &r);
    // WaitEntry came first because the frame grows with the entry; measured earlier it could still
    // be the bare search bar.
    CheckEq(int(r.bottom - r.top), 460, "the first entry grows the frame to 460 pixels");
    // A null handle means that no list window exists, which is more than a hidden or empty one.
    Check(List(v.frame) == nullptr, "no result list for a single hit");
    CheckEq(Text(v.frame), std::wstring(L"ラーメン " + kFeaturesTitle), "frame title: heading and book");
    Shot(L"entry");
    Search(v.frame, L"たかはし");
    Check(WaitEntry(v.frame, L"異体字"), "an entry with a wide gaiji");
    // The check above reads text; how the gaiji itself is drawn is left to the picture.
    Shot(L"gaiji");
}

// One long session: the list, its selection and the counter popup carry over from step to step, so
// a step moved elsewhere starts from other rows.
void ManyHits() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "three rows for hashi");
    CheckEq(Row(v.frame, 0), std::wstring(L"はし【橋】"), "first row");
    CheckEq(Row(v.frame, 2), std::wstring(L"はし【端】"), "last row");
    Check(WaitEntry(v.frame, L"はし"), "the first hit's entry is shown beside the list");
    // LB_GETCURSEL counts from 0, as Row does, while the counter popup below counts from 1.
    CheckEq(int(::SendMessageW(List(v.frame), LB_GETCURSEL, 0, 0)), 0, "row 0 selected");
    Check(Contains(Text(v.frame), L"はし【橋】"), "title names the shown entry");
    Shot(L"list-and-entry");
    // Another row in place: same frame, new entry.
    ::SendMessageW(List(v.frame), LB_SETCURSEL, 2, 0);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK), LPARAM(List(v.frame)));
    // LB_SETCURSEL sends the parent no notification, so the double click is posted to the frame by
    // hand with the list's id and handle.
    Check(WaitTitle(v.frame, L"はし【端】"), "double click shows row 2");
    CheckEq(int(Frames().size()), 1, "still one frame");
    // List keys: Space moves down a row, Enter shows it.
    HWND list = List(v.frame);
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    ::SetForegroundWindow(v.frame);
    ::PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // Space is posted to the list itself, which was put on row 0 before, so row 1 proves one step.
    Check(WaitUntil([&] { return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }), "Space selects the next row");
    HWND counter = nullptr;
    // The counter is a top-level window of its own class, not a child of the frame, so FindWindowW
    // looks it up. The handle is used again further down.
    Check(WaitUntil([&] {
        counter = ::FindWindowW(L"ZUBRISIN_CLASS", nullptr);
        return counter && ::IsWindowVisible(counter);
    }), "Space shows the counter popup");
    CheckEq(Text(counter), std::wstring(L"2/3"), "the counter tells row 2 of 3");
    ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    // Row 1 is はし【箸】, the row Space moved to. The title has named row 2 until now, so it cannot
    // match by accident.
    Check(WaitTitle(v.frame, L"はし【箸】"), "Enter shows the selected row");
    // Space on the last row stays there and still tells the position.
    ::SendMessageW(list, LB_SETCURSEL, 2, 0);
    ::PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // There is no row 3 to go to. The counter read 2/3 before, so the change to 3/3 shows that
    // Space was handled.
    Check(WaitUntil([&] { return Text(counter) == L"3/3"; }), "Space on the last row shows 3/3");
    CheckEq(int(::SendMessageW(list, LB_GETCURSEL, 0, 0)), 2, "the selection stays on the last row");
    // The one-pixel outline beside the list and the pane comes and goes with their focus.
    auto outlined = [&](HWND w) {
        // The outline lies outside the window, in the column just left of it. Halfway down that
        // column one pixel is read from the screen, so the frame must be in view and uncovered.
        RECT r;
        ::GetWindowRect(w, &r);
        HDC dc = ::GetDC(nullptr);
        // Off the screen GetPixel answers CLR_INVALID, which is not black and so counts as no
        // outline.
        const COLORREF c = ::GetPixel(dc, r.left - 1, (r.top + r.bottom) / 2);
        ::ReleaseDC(nullptr, dc);
        return c == RGB(0, 0, 0);
    };
    HWND pane = Pane(v.frame);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The two posted mouse messages are a click at (5, 5) of the list, which has to give it the
    // focus.
    Check(WaitUntil([&] { return outlined(list); }), "the focused list is outlined");
    ::PostMessageW(list, WM_KEYDOWN, VK_TAB, 0);  // to the search box
    Check(WaitUntil([&] { return !outlined(list); }), "the list's outline goes with the focus");
    ::PostMessageW(Edit(v.frame), WM_KEYDOWN, VK_TAB, 0);  // on to the pane
    // Both conditions sit in one wait, because the order in which the two outlines are redrawn
    // does not matter.
    Check(WaitUntil([&] { return outlined(pane) && !outlined(list); }), "the focused pane is outlined");
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Check(WaitUntil([&] { return outlined(list) && !outlined(pane); }), "the pane's outline goes with the focus");
    // Ctrl+Space, typed into the focused list, moves the selection one row up.
    ::SendMessageW(list, LB_SETCURSEL, 2, 0);
    // Ctrl has to be really down when Space arrives. A posted WM_KEYDOWN does not change the key
    // state, so these keys go through SendInput, to whichever window has the focus.
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    // The order is Ctrl down, Space down, Space up, Ctrl up. Letting go of Ctrl last keeps it down
    // for the whole Space stroke, and no key stays pressed for later steps.
    keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = keys[2].ki.wVk = VK_SPACE;
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(4, keys, sizeof(INPUT));
    // One row up from row 2 is row 1, which the counter tells as 2/3.
    Check(WaitUntil([&] { return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == 1 && Text(counter) == L"2/3"; }),
          "Ctrl+Space selects the row above and tells 2/3");
    // Splitter drag between the side-by-side panes.
    RECT listRect, paneRect;
    ::GetWindowRect(list, &listRect);
    ::GetWindowRect(Pane(v.frame), &paneRect);
    // The middle of the gap between list and pane, say x 203 between 200 and 206. Window
    // rectangles are in screen coordinates while mouse messages need client ones, hence the
    // conversion.
    POINT gap = {(listRect.right + paneRect.left) / 2, (paneRect.top + paneRect.bottom) / 2};
    ::ScreenToClient(v.frame, &gap);
    ::PostMessageW(v.frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
    ::PostMessageW(v.frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x + 60, gap.y));
    ::PostMessageW(v.frame, WM_LBUTTONUP, 0, MAKELPARAM(gap.x + 60, gap.y));
    // The rectangle was read before the drag was posted, so this is still the old width.
    const LONG widthBefore = listRect.right - listRect.left;
    // The mouse moved 60 pixels; asking for 50 leaves 10 pixels of slack.
    Check(WaitUntil([&] {
        RECT r;
        ::GetWindowRect(List(v.frame), &r);
        return r.right - r.left >= widthBefore + 50;
    }), "dragging the splitter widens the list");
    // Stacked panes.
    Command(v.frame, IDM_CHANGE_DIVIDE);
    // Side by side the pane's top lies above the list's bottom; stacked it is at or below it.
    Check(WaitUntil([&] {
        RECT l, p;
        ::GetWindowRect(List(v.frame), &l);
        ::GetWindowRect(Pane(v.frame), &p);
        return p.top >= l.bottom;
    }), "change of divide type puts the list above the entry");
    Shot(L"stacked");
    DWORD divide = 0;
    // The viewer is still running here: the setting is written with the change, not at the exit.
    Check(GetDword(L"divide_type", &divide) && divide == 1, "divide_type saved");
}

// Reads the screen, not a window, so it sees what lies on top at that place. Off the screen
// GetPixel gives CLR_INVALID, which differs from white too.
COLORREF ScreenPixel(int x, int y) {
    HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

// A splitter drag whose capture is lost (a window switch) or that sees a
// move without the button ends there: the line goes, the split stays.
void SplitterDragEnds() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3) && WaitEntry(v.frame, L"はし"), "list and entry");
    ::Sleep(300);
    HWND list = List(v.frame);
    RECT listRect, paneRect;
    ::GetWindowRect(list, &listRect);
    ::GetWindowRect(Pane(v.frame), &paneRect);
    // The reference for both halves of the case: a broken-off drag has to leave this width, the
    // last drag has to exceed it.
    const LONG widthBefore = listRect.right - listRect.left;
    // Still in screen coordinates here, since the place of the line is derived from it and read
    // from the screen. After that gap is turned into client coordinates for the mouse messages.
    POINT gap = {(listRect.right + paneRect.left) / 2, (paneRect.top + paneRect.bottom) / 2};
    // The line is drawn 60 pixels into the entry's white background.
    const POINT line = {gap.x + 60, paneRect.bottom - 5};
    ::ScreenToClient(v.frame, &gap);
    // The place is white while no line is there, so another colour counts as the line.
    auto lineDrawn = [&] { return ScreenPixel(line.x, line.y) != RGB(255, 255, 255); };
    // Looks the list up again and measures it as it is now, while listRect keeps the state before
    // the drags.
    auto listWidth = [&] {
        RECT r;
        ::GetWindowRect(List(v.frame), &r);
        return r.right - r.left;
    };
    // Without this check a spot that is not white to begin with would pass for a drawn line later
    // on.
    Check(!lineDrawn(), "no line before the drag");
    // Two ways out of a drag. WM_CANCELMODE tells a window to give up its mouse capture; the other
    // is a mouse move whose wParam lacks MK_LBUTTON, as if the button had been let go elsewhere.
    struct Ending {
        const char* what;
        std::function<void()> end;
    } endings[] = {
        {"a lost capture", [&] { ::PostMessageW(v.frame, WM_CANCELMODE, 0, 0); }},
        {"a move without the button", [&] { ::PostMessageW(v.frame, WM_MOUSEMOVE, 0, MAKELPARAM(gap.x + 70, gap.y)); }},
    };
    // Both passes grip the same point, which works as long as the pass before has left the
    // splitter in place.
    for (const Ending& e : endings) {
        ::PostMessageW(v.frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
        ::PostMessageW(v.frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x + 60, gap.y));
        // The line has to be seen first, or its absence afterwards would prove nothing.
        Check(WaitUntil(lineDrawn), std::string("the drag draws its line before ") + e.what);
        e.end();
        Check(WaitUntil([&] { return !lineDrawn(); }), std::string("the line goes after ") + e.what);
        ::PostMessageW(v.frame, WM_LBUTTONUP, 0, MAKELPARAM(gap.x + 60, gap.y));
        ::Sleep(300);
        // The button-up arrives after the drag has ended, so it must not be taken for its end.
        // Nothing visible follows, hence the fixed pause before the width is compared.
        CheckEq(listWidth(), widthBefore, std::string("a later button-up moves nothing after ") + e.what);
    }
    Shot(L"after");
    // A drag that ends with its button-up still moves the splitter.
    ::PostMessageW(v.frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
    ::PostMessageW(v.frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x + 60, gap.y));
    ::PostMessageW(v.frame, WM_LBUTTONUP, 0, MAKELPARAM(gap.x + 60, gap.y));
    // Same grip and same 60 pixels as the broken-off drags, so it is the button-up in time that
    // makes the difference.
    Check(WaitUntil([&] { return listWidth() >= widthBefore + 50; }), "a whole drag widens the list");
}

// Walks through the book selection as one chain of states: both books, book 1, multiple selection
// off and on again, both books, book 1, then book 2 alone. A command counts on the state the one
// before it left.
void MultipleBooks() {
    UseFeatures();
    // On is stored as 0xFFFFFFFF, the form that the checks of large_toolbar and always_top expect
    // as well.
    SetDword(L"複数選択", 0xFFFFFFFF);
    SetString(L"書籍", kFeaturesTitle + L"/" + kExtraTitle + L"/");
    // Cross search is stored on purpose although two books are selected; the viewer has to fall
    // back, as checked below.
    SetDword(L"検索方法", IDM_SRCH_CROSS);
    Viewer v;
    if (!v.Start()) return;
    Check(Checked(v.frame, IDM_MULTI_BOOK), "multiple selection checked");
    Check(Checked(v.frame, IDM_BOOK1) && Checked(v.frame, IDM_BOOK2), "both books checked");
    Check(Grayed(v.frame, IDM_SRCH_CROSS) && Grayed(v.frame, IDM_SRCH_KEYWORD), "cross and keyword grayed");
    Check(Checked(v.frame, IDM_SRCH_NORMAL) && !Checked(v.frame, IDM_SRCH_CROSS),
          "a stored cross search falls back to normal search over several books");
    Check(!Grayed(v.frame, IDM_SRCH_FORWARD) && !Grayed(v.frame, IDM_SRCH_BACKWARD) && !Grayed(v.frame, IDM_SEARCH),
          "forward, backward and search stay enabled when the books have their indexes");
    Search(v.frame, L"りんご");
    // りんご is found once in each book, so two rows show that both were searched.
    Check(WaitRows(v.frame, 2), "one row per book");
    Shot(L"two-books");
    // Deselecting a book keeps the other; the last one cannot be deselected.
    Command(v.frame, IDM_BOOK2);
    Check(WaitUntil([&] { return !Checked(v.frame, IDM_BOOK2); }), "book 2 deselected");
    Command(v.frame, IDM_BOOK1);
    ::Sleep(300);
    // No change is expected, so a fixed pause stands in for a wait.
    Check(Checked(v.frame, IDM_BOOK1), "the last selected book stays");
    // The title of book 2 has gone, and the refused command has not removed the last one.
    CheckEq(GetString(L"書籍"), kFeaturesTitle + L"/", "book titles written on change");
    // Multiple selection off with one book.
    Command(v.frame, IDM_MULTI_BOOK);
    Check(WaitUntil([&] { return !Checked(v.frame, IDM_MULTI_BOOK); }), "multiple selection off");
    // Off again after two books: only the lower slot stays checked.
    Command(v.frame, IDM_MULTI_BOOK);
    Command(v.frame, IDM_BOOK2);
    // Waited for, because the next command is about going from two books to one.
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK2); }), "book 2 added again");
    Command(v.frame, IDM_MULTI_BOOK);
    Check(WaitUntil([&] { return !Checked(v.frame, IDM_MULTI_BOOK); }) && Checked(v.frame, IDM_BOOK1) &&
              !Checked(v.frame, IDM_BOOK2),
          "switching multiple selection off keeps only the first book");
    // With one book at a time, choosing another book searches the word in it.
    Command(v.frame, IDM_BOOK2);
    // The word is still りんご from the search above; nothing new is typed. The title now has to name
    // the other book.
    Check(WaitTitle(v.frame, kExtraTitle), "the word is searched again in the chosen book");
    Check(Checked(v.frame, IDM_BOOK2) && !Checked(v.frame, IDM_BOOK1), "the chosen book alone is checked");
}

void Methods() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Check(Checked(v.frame, IDM_SRCH_NORMAL), "normal search by default");
    Check(Grayed(v.frame, IDM_SRCH_CROSS), "no cross index: grayed");
    ::SendMessageW(Edit(v.frame), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"はし"));
    // A command for a book slot that holds no book neither selects nor searches.
    Command(v.frame, IDM_BOOK32);
    // The word はし is already in the box, so a search started by the command would leave rows or an
    // entry behind.
    Check(Checked(v.frame, IDM_BOOK1) && Rows(v.frame) == 0 && !Pane(v.frame),
          "an empty book slot leaves the selection and searches nothing");
    // Expected hits of はし for each method. Neighbouring rows of the table differ in their count
    // (4, 3, 4, 3), so WaitRows cannot be satisfied by the list of the method before.
    struct Case { UINT method; int rows; const wchar_t* name; };
    const Case cases[] = {{IDM_SRCH_FORWARD, 4, L"forward"}, {IDM_SRCH_EXACT, 3, L"exact"},
                          {IDM_SRCH_BACKWARD, 4, L"backward"}, {IDM_SRCH_NORMAL, 3, L"normal"}};
    for (const Case& c : cases) {
        // A method change re-runs the search when one book is selected.
        Command(v.frame, c.method);
        Check(WaitRows(v.frame, c.rows), Utf8(std::wstring(c.name)) + " search: rows");
        Check(Checked(v.frame, c.method), Utf8(std::wstring(c.name)) + " checked");
        DWORD stored = 0;
        // The setting holds the id of the menu command itself, so it can be compared with
        // c.method.
        Check(GetDword(L"検索方法", &stored) && stored == c.method, "method written");
    }
    Command(v.frame, IDM_SRCH_BACKWARD);
    // The loop ended on normal search with 3 rows; 4 rows show that backward search is on before
    // the next word goes in.
    Check(WaitRows(v.frame, 4), "backward again");
    Search(v.frame, L"ーメン");
    // The tail of the word is enough here: ーメン ends ラーメン.
    Check(WaitTitle(v.frame, L"ラーメン"), "backward search finds the word's end");
    Search(v.frame, L"zzzzqqqq");
    CheckEq(AnswerBox(), std::wstring(kFeaturesTitle + L"に、「zzzzqqqq」はありませんでした。"), "not-found message");
    Search(v.frame, L"abcdefghijklmnopqrst");
    // Twenty letters go in; the message shows the first sixteen, a to p, and then " ...".
    CheckEq(AnswerBox(), std::wstring(kFeaturesTitle + L"に、「abcdefghijklmnop ...」はありませんでした。"),
            "a long word is cut in the message");
    // One full-width and one ordinary space: both count as blank, so the message asks for a word
    // instead of reporting no hit.
    Search(v.frame, L"　 ");
    CheckEq(AnswerBox(), std::wstring(L"検索語を指定してください"), "blank word");
}

void NewWindowMode() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Command(v.frame, IDM_NEW_WINDOW);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_NEW_WINDOW); }), "new-window mode checked");
    DWORD mode = 0;
    // The setting stores the number 40057 for new-window mode; other cases write it themselves to
    // start in this mode.
    Check(GetDword(L"ウインドウ生成タイプ", &mode) && mode == 40057, "mode stored as 40057");
    Search(v.frame, L"はし");  // the empty first frame shows the list itself
    Check(WaitRows(v.frame, 3), "list in the first frame");
    // A frame with content gives its size to the frames created after it.
    ::SetWindowPos(v.frame, nullptr, 0, 0, 520, 410, SWP_NOMOVE | SWP_NOZORDER);
    // Row 0 is shown by the search itself, so rows 1 and 2 are opened. Row 1 has to bring the
    // number of frames to two and row 2 to three, hence row + 1.
    for (int row = 1; row <= 2; ++row) {
        ::SendMessageW(List(v.frame), LB_SETCURSEL, WPARAM(row), 0);
        ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK), LPARAM(List(v.frame)));
        Check(WaitUntil([&] { return int(Frames().size()) == row + 1; }), "each double click opens a frame");
    }
    // The first frame has row 2 selected last; the new ones rows 1 and 2.
    int selected[3] = {0, 0, 0};
    // The counters start over on each try, otherwise frames seen in several tries would add up.
    // The result is not used, because the check below tests the counts again and prints them.
    WaitUntil([&] {
        selected[0] = selected[1] = selected[2] = 0;
        for (HWND f : Frames()) {
            // A frame without the three rows, or without a selection, gives -1 and is not counted.
            LRESULT row = Rows(f) == 3 ? ::SendMessageW(List(f), LB_GETCURSEL, 0, 0) : -1;
            if (row >= 0 && row < 3) ++selected[row];
        }
        return selected[1] == 1 && selected[2] == 2;
    });
    for (HWND f : Frames()) {
        RECT r;
        ::GetWindowRect(f, &r);
        // 520 x 410 was set on the first frame before the double clicks; the frames opened since
        // have to copy it.
        Check(r.right - r.left == 520 && r.bottom - r.top == 410, "every frame has the remembered size");
    }
    Check(selected[1] == 1 && selected[2] == 2,
          "each new frame shows the list with its own row selected (rows 0/1/2 selected in " +
              std::to_string(selected[0]) + "/" + std::to_string(selected[1]) + "/" + std::to_string(selected[2]) +
              " frames)");
    Shot(L"frames");
    // A maximised frame gives its size to the next frame, which opens normal.
    ::ShowWindow(v.frame, SW_MAXIMIZE);
    Check(WaitUntil([&] { return ::IsZoomed(v.frame) != 0; }), "the first frame is maximised");
    // Measured while the frame is maximised, for the comparison with the frame opened next.
    RECT big;
    ::GetWindowRect(v.frame, &big);
    Search(v.frame, L"ラーメン");
    HWND opened = nullptr;
    // The first frame has content, so in this mode the search opens another. It is known by its
    // title, as the other frames show はし.
    Check(WaitUntil([&] {
        for (HWND f : Frames()) {
            if (Contains(Text(f), L"ラーメン")) opened = f;
        }
        return opened != nullptr;
    }), "a single hit opens a frame of its own");
    if (opened) {
        RECT r;
        ::GetWindowRect(opened, &r);
        // The size is taken over, the maximised state is not.
        Check(!::IsZoomed(opened), "the new frame is not maximised");
        CheckEq(int(r.right - r.left), int(big.right - big.left), "the new frame as wide as the maximised one");
        CheckEq(int(r.bottom - r.top), int(big.bottom - big.top), "and as high");
    }
    ::ShowWindow(v.frame, SW_RESTORE);
    Command(v.frame, IDM_CLOSE_OTHERS);
    Check(WaitUntil([&] { return Frames().size() == 1; }), "close others leaves one frame");
    // The command was given to this frame, so this one stays, with the three rows of its list.
    Check(v.Running() && Rows(v.frame) == 3, "the remaining frame keeps its list");
}

void BackForward() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    // With no entry shown yet the history has nothing in either direction.
    Check(Grayed(v.frame, IDM_BACK) && Grayed(v.frame, IDM_FORWARD), "back and forward grayed at first");
    Search(v.frame, L"ラーメン");
    Check(WaitTitle(v.frame, L"ラーメン"), "first entry");
    Search(v.frame, L"apple");
    Check(WaitTitle(v.frame, L"apple"), "second entry");
    Check(!Grayed(v.frame, IDM_BACK) && Grayed(v.frame, IDM_FORWARD), "back enabled, forward grayed");
    Command(v.frame, IDM_BACK);
    Check(WaitTitle(v.frame, L"ラーメン"), "back shows the first entry");
    Check(Grayed(v.frame, IDM_BACK) && !Grayed(v.frame, IDM_FORWARD), "then forward is enabled");
    Command(v.frame, IDM_FORWARD);
    Check(WaitTitle(v.frame, L"apple"), "forward shows the second entry");
    // The same search again re-uses the remembered entry.
    // The same search again shows the remembered entry: no second node.
    Search(v.frame, L"ラーメン");
    Check(WaitTitle(v.frame, L"ラーメン"), "searching again shows it");
    // The history was ラーメン, apple. Had the search added a third node, back would be enabled and
    // forward grayed; the opposite shows that the old node is used.
    Check(Grayed(v.frame, IDM_BACK) && !Grayed(v.frame, IDM_FORWARD), "it is the first node again");
}

// Back to an entry another frame shows flashes that frame; closed while it
// flashes, it leaves the viewer working.
void FlashingFrameCloses() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // Started in new-window mode so that the second search opens a second frame.
    SetDword(L"ウインドウ生成タイプ", 40057);
    Viewer v;
    if (!v.Start()) return;
    HWND first = v.frame;
    Search(first, L"ラーメン");
    Check(WaitTitle(first, L"ラーメン"), "the first frame shows an entry");
    Search(first, L"apple");
    HWND second = nullptr;
    // The second frame is found by its title; the first is left out of the search, so that it
    // cannot be taken for the new one.
    Check(WaitUntil([&] {
        for (HWND f : Frames()) {
            if (f != first && Contains(Text(f), L"apple")) second = f;
        }
        return second != nullptr;
    }), "a second frame shows the next entry");
    // The rest of the case needs both frames.
    if (!second) return;
    ::RedrawWindow(first, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Command(second, IDM_BACK);  // shown in the first frame already: it flashes
    ::Sleep(250);
    ::PostMessageW(first, WM_CLOSE, 0, 0);
    // The close message was posted 250 ms after the command, to arrive while the flash is under
    // way.
    Check(WaitUntil([&] { return Frames().size() == 1; }), "the flashing frame closes");
    ::Sleep(1200);  // past the end of the flash
    // The flash was meant for a frame that no longer exists, and its end must not bring the viewer
    // down.
    Check(v.Running(), "the viewer runs on");
    // Written while the viewer runs. The search below has to fill the remaining frame, so the mode
    // has to be read again before it.
    SetDword(L"ウインドウ生成タイプ", 0);
    Search(second, L"はし");
    Check(WaitRows(second, 3), "and the other frame searches");
}

void Pages() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"apple");
    Check(WaitTitle(v.frame, L"apple"), "apple shown");
    Check(!Grayed(v.frame, IDM_NEXT_PAGE), "next page enabled");
    // Kept for two uses: to tell that the page has changed, and to recognise the way back.
    const std::wstring before = Entry(v.frame);
    Command(v.frame, IDM_NEXT_PAGE);
    std::wstring next;  // read once: the pane is briefly rebuilt while the page is shown
    Check(WaitUntil([&] {
        next = Entry(v.frame);
        return !next.empty() && next != before;
    }), "next page shows another text");
    Shot(L"next-page");
    Check(!Grayed(v.frame, IDM_PREV_PAGE), "previous page enabled");
    Command(v.frame, IDM_PREV_PAGE);
    Check(WaitUntil([&] { return Entry(v.frame) == before; }), "previous page returns to apple");
    // The previous page is the remembered apple node; forward leads to the next page.
    Command(v.frame, IDM_FORWARD);
    // Forward shows the same text as the next page did, so paging adds to the history instead of
    // replacing the entry shown.
    Check(WaitUntil([&] { return Entry(v.frame) == next; }), "pages are in the history");
}

// A private copy of the features book, so that a test may take its files away.
// The previous page of a book whose text file went away: no message, nothing new.
void PagesWithoutTheTextFile() {
    const std::wstring root = CopyOfFeatures();
    UseBooks({root});
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"apple");
    Check(WaitTitle(v.frame, L"apple"), "apple shown");
    const std::wstring before = Entry(v.frame);
    Command(v.frame, IDM_NEXT_PAGE);
    std::wstring next;
    Check(WaitUntil([&] {
        next = Entry(v.frame);
        return !next.empty() && next != before;
    }), "next page shown");
    // The path is joined without a separator, so root has to end in a backslash.
    const std::wstring text = root + L"FEATURES\\DATA\\HONMON", away = text + L".away";
    // Windows renames a file only if nobody holds it open without delete sharing, so the check
    // also fails when the viewer keeps such a hold on it.
    Check(::MoveFileW(text.c_str(), away.c_str()) != 0, "the text file is taken away");
    Command(v.frame, IDM_PREV_PAGE);
    ::Sleep(1500);
    // That no box comes can only be seen by giving it time, here the 1.5 seconds before.
    HWND box = FindBox();
    Check(box == nullptr, "no message for a text file that cannot be opened");
    // A box that did come is answered all the same, so that the rest of the case can go on.
    if (box) AnswerBox();
    CheckEq(Entry(v.frame), next, "the entry stays");
    ::MoveFileW(away.c_str(), text.c_str());
    // The same command that just did nothing works once the file is back, so the failed try has
    // not used up the page.
    Command(v.frame, IDM_PREV_PAGE);
    Check(WaitUntil([&] { return Entry(v.frame) == before; }), "with the file back the previous page works");
}

void SerialView() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    SetDword(L"serial_view", 0xFFFFFFFF);
    Viewer v;
    if (!v.Start()) return;
    Check(Checked(v.frame, IDM_SERIAL_VIEW), "serial view checked");
    Check(Grayed(v.frame, IDM_NEXT_PAGE), "pages grayed in serial view");
    Search(v.frame, L"りんご");
    Check(WaitEntry(v.frame, L"りんご"), "entry shown");
    const std::wstring first = Entry(v.frame);
    Check(Contains(first, L"apple"), "the pane already runs on into the following entries");
    HWND pane = Pane(v.frame);
    // Scroll as a user would, with the pane repainted in between: a text
    // drawn in the last paint is never dropped.
    auto scroll = [&](int code, const std::function<bool()>& until) {
        // At most 400 steps, with the goal tested before each, so a goal already reached costs no
        // scroll. SendMessageTimeoutW gives up after 3 seconds instead of hanging together with
        // the viewer.
        for (int i = 0; i < 400 && !until(); ++i) {
            ::SendMessageTimeoutW(pane, WM_VSCROLL, code, 0, SMTO_ABORTIFHUNG, 3000, nullptr);
            ::RedrawWindow(pane, nullptr, nullptr, RDW_UPDATENOW);
            ::Sleep(5);
        }
        // The loop may have ended on its count, so the goal itself decides once more.
        return until();
    };
    // With position 0 rfind can match nowhere but at the start, which makes it a test for the
    // beginning of the text.
    auto startsWithFirst = [&] { return Entry(v.frame).rfind(L"りんご", 0) == 0; };
    // Entry gives the text the pane holds at the moment, so once the first texts are dropped it
    // begins with another one.
    Check(scroll(SB_LINEDOWN, [&] { return !startsWithFirst(); }), "scrolling far drops the first texts");
    Check(Contains(Entry(v.frame), L"ピアノ"), "and reads further entries");
    Shot(L"scrolled");
    // The dropped texts have to come back while the pane is scrolled up, here a page at a time.
    Check(scroll(SB_PAGEUP, startsWithFirst), "scrolling back reads them again");
    Command(v.frame, IDM_SERIAL_VIEW);
    DWORD stored = 1;
    // The value has to be there and be 0; a missing one does not pass.
    Check(WaitUntil([&] { return GetDword(L"serial_view", &stored) && stored == 0; }), "serial_view written as 0");
}

void CascadeTile() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // New-window mode, so that the searches leave several frames to arrange.
    SetDword(L"ウインドウ生成タイプ", 40057);
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"ラーメン");
    Check(WaitTitle(v.frame, L"ラーメン"), "first frame shows an entry");
    Search(v.frame, L"apple");
    // The first search filled the empty first frame; the second is the one that opens another.
    Check(WaitUntil([&] { return Frames().size() == 2; }), "new-window mode: a second frame");
    Search(v.frame, L"はし");
    Check(WaitUntil([&] { return Frames().size() == 3; }), "a third frame with a list");
    Command(v.frame, IDM_CASCADE);
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The frames may move one after the other, so the whole arrangement is read anew on each try
    // until it fits.
    Check(WaitUntil([&] {
        std::vector<RECT> rects;
        for (HWND f : Frames()) {
            RECT r;
            ::GetWindowRect(f, &r);
            rects.push_back(r);
        }
        bool ok = rects.size() == 3;
        for (const RECT& r : rects) ok = ok && r.right - r.left == 500 && r.bottom - r.top == 300;
        // The frames step by 20 pixels from the work area's corner.
        int minX = 1 << 30;
        for (const RECT& r : rects) minX = std::min<int>(minX, r.left);
        // The leftmost frame stands one step of 20 pixels inside the work area, not at its corner.
        return ok && minX == work.left + 20;
    }), "cascade: 500 x 300 frames 20 pixels apart");
    Shot(L"cascade");
    Command(v.frame, IDM_TILE);
    // Three frames have room at the size the cascade gave them, so tiling must keep 500 x 300.
    Check(WaitUntil([&] {
        for (HWND f : Frames()) {
            RECT r;
            ::GetWindowRect(f, &r);
            if (r.right - r.left != 500 || r.bottom - r.top != 300) return false;
        }
        return true;
    }), "tile: three frames fit at 500 x 300");
    Shot(L"tile");
    Command(v.frame, IDM_ICONIZE_ALL);
    Check(WaitUntil([&] {
        for (HWND f : Frames()) {
            if (!::IsIconic(f)) return false;
        }
        return true;
    }), "iconize all");
    Command(v.frame, IDM_RESTORE_ALL);
    // A single frame that is still minimised makes the try fail.
    Check(WaitUntil([&] {
        for (HWND f : Frames()) {
            if (::IsIconic(f)) return false;
        }
        return true;
    }), "restore all");
}

void SearchLimit() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // はし has three hits in this book, so a limit of 2 has to cut one.
    SetDword(L"検索上限値", 2);
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 2), "the list is cut to the limit");
    HWND counter = nullptr;
    ::SendMessageW(List(v.frame), LB_SETCURSEL, 1, 0);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_SELCHANGE), LPARAM(List(v.frame)));
    // The selection was set by a message, which notifies nobody; the posted LBN_SELCHANGE makes
    // the frame react. The counter counts the cut list: 2/2, not 2/3.
    Check(WaitUntil([&] {
        counter = ::FindWindowW(L"ZUBRISIN_CLASS", nullptr);
        return counter && ::IsWindowVisible(counter) && Text(counter) == L"2/2";
    }), "the counter shows 2/2");
    Shot(L"counter");
}

void KeywordHistoryAcrossRestart() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    {
        // The first viewer lives in this block, because the second start must not meet a running
        // one.
        Viewer v;
        if (!v.Start()) return;
        // Four searches with three different words: apple comes twice, and zzzz finds nothing.
        for (const wchar_t* word : {L"apple", L"ラーメン", L"apple", L"zzzz"}) {
            Search(v.frame, word);
            // word is a pointer, so it is made a string for the comparison to go by content.
            if (std::wstring(word) == L"zzzz") {
                // The not-found message has to be closed before the viewer takes further commands.
                AnswerBox();
            } else {
                // Waiting for the title keeps the searches one after the other, so the order of
                // the history is certain.
                WaitTitle(v.frame, word);
            }
        }
        CheckEq(int(v.Exit()), 0, "exit code of the first run");
    }
    // After apple, ラーメン, apple, zzzz the older apple is gone and the later one counts; the
    // fruitless zzzz is kept as well.
    CheckEq(GetString(L"keys"), std::wstring(L"zzzz/apple/ラーメン"), "keys: newest first, no duplicates");
    Viewer v;
    if (!v.Start()) return;
    HWND combo = Combo(v.frame);
    CheckEq(int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)), 3, "the drop-down list holds the three words");
    wchar_t first[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    CheckEq(std::wstring(first), std::wstring(L"zzzz"), "newest word first");
    // Picking a word from the drop-down list searches it.
    ::SendMessageW(combo, CB_SETCURSEL, 2, 0);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_BOX, CBN_CLOSEUP), LPARAM(combo));
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_BOX, CBN_SELCHANGE), LPARAM(combo));
    // Index 2 is ラーメン, the oldest word. CB_SETCURSEL notifies nobody, so the closing of the list
    // and the change of selection are posted by hand, the closing first.
    Check(WaitTitle(v.frame, L"ラーメン"), "a picked word is searched");
    // A picked word that finds nothing says nothing, and leaves the frame usable.
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_BOX, CBN_CLOSEUP), LPARAM(combo));
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_BOX, CBN_SELCHANGE), LPARAM(combo));
    // The word picked at index 0 was zzzz, which has no hit. No box is answered in between, so a
    // message would show up in the checks below.
    Search(v.frame, L"apple");
    Check(WaitTitle(v.frame, L"apple"), "the next search after a fruitless pick");
    // Asked only after the next search has shown its entry, which gives a message from the pick
    // time to come up.
    Check(FindBox() == nullptr, "no message for a picked word that finds nothing");
    Check(::IsWindowEnabled(v.frame) != 0, "the frame takes input again after both searches");
    // The list is refilled, newest first, each time it is about to open.
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_BOX, CBN_DROPDOWN), LPARAM(combo));
    // Apple was at index 1 when the viewer started and has to be at the top now. There are still
    // three words, so it was moved and not added again.
    Check(WaitUntil([&] {
        wchar_t newest[64] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(newest));
        return std::wstring(newest) == L"apple" && ::SendMessageW(combo, CB_GETCOUNT, 0, 0) == 3;
    }), "the drop-down list is refilled with the newest word first");
    // Closing the last frame ends the program and saves the words.
    ::PostMessageW(v.frame, WM_CLOSE, 0, 0);
    CheckEq(int(v.WaitExit()), 0, "closing the last frame ends with 0");
    // Picked words count like typed ones: zzzz/apple/ラーメン became ラーメン/zzzz/apple by the first
    // pick, zzzz/ラーメン/apple by the second and apple/zzzz/ラーメン by the search.
    CheckEq(GetString(L"keys"), std::wstring(L"apple/zzzz/ラーメン"), "keys saved on close");
}

void RegistryAtExit() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    // A method other than the default, so that the stored value can be told from it.
    Command(v.frame, IDM_SRCH_FORWARD);
    Search(v.frame, L"はし");
    // Four rows are the count of forward search; normal search gives three.
    Check(WaitRows(v.frame, 4), "forward hashi: four rows");
    Check(WaitEntry(v.frame, L"はし"), "entry beside the list");
    ::SetWindowPos(v.frame, nullptr, 33, 44, 620, 480, SWP_NOZORDER);
    ::Sleep(300);
    // The registry is read after the viewer has ended, because the rectangle and the words are
    // checked as the exit leaves them.
    CheckEq(int(v.Exit()), 0, "exit code");
    std::vector<BYTE> rect = GetBinary(L"表示ウィンドウ");
    CheckEq(int(rect.size()), 16, "window rectangle is 16 bytes");
    // The size is tested first, because be reads up to index 15.
    if (rect.size() == 16) {
        // The numbers are stored with the high byte first: 0, 0, 2, 12 is 2 * 256 + 12 = 524, the
        // bottom edge 44 + 480.
        auto be = [&](int i) { return int(rect[i] << 24 | rect[i + 1] << 16 | rect[i + 2] << 8 | rect[i + 3]); };
        // The order is top, bottom, left, right, unlike that of a RECT.
        CheckEq(be(0), 44, "top");
        CheckEq(be(4), 44 + 480, "bottom");
        CheckEq(be(8), 33, "left");
        CheckEq(be(12), 33 + 620, "right");
    }
    CheckEq(GetString(L"keys"), std::wstring(L"はし"), "keys");
    CheckEq(GetString(L"書籍"), kFeaturesTitle + L"/", "books");
    DWORD method = 0;
    Check(GetDword(L"検索方法", &method) && method == IDM_SRCH_FORWARD, "method is forward");

    // The next start opens the first frame where the last one was.
    Viewer again;
    // The first viewer has ended above, so this start is not a second instance.
    if (!again.Start()) return;
    RECT r;
    ::GetWindowRect(again.frame, &r);
    Check(r.left == 33 && r.top == 44 && r.right - r.left == 620, "the first frame opens at the saved place");
}

// The last frame opens where it was closed next time, closed empty or with
// one entry, by its close box or by 終了.
void LastFrameComesBack() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // The four runs cover both states with both ways to close. Each has a place of its own, so a
    // place left over from an earlier run would be noticed.
    struct Run {
        const char* how;
        bool entry;     // shows an entry when it is closed
        bool closeBox;  // closed by its close box, else by 終了
        int x, y;
    } runs[] = {
        {"empty, close box", false, true, 50, 60},
        {"one entry, exit", true, false, 120, 80},
        {"empty, exit", false, false, 70, 30},
        {"one entry, close box", true, true, 30, 90},
    };
    // The first run starts without a saved place, so it has to open at the corner of the screen.
    POINT expected = {0, 0};
    for (const Run& run : runs) {
        Viewer v;
        if (!v.Start()) return;
        RECT r;
        ::GetWindowRect(v.frame, &r);
        // The width stays 400 in each run, since SetWindowPos below moves the frame without sizing
        // it (SWP_NOSIZE).
        Check(r.left == expected.x && r.top == expected.y && r.right - r.left == 400,
              std::string("before \"") + run.how + "\": the frame opens at the last place (" + std::to_string(r.left) +
                  ", " + std::to_string(r.top) + ")");
        if (run.entry) {
            Search(v.frame, L"ラーメン");
            Check(WaitEntry(v.frame, L"中華風のめん料理"), "an entry");
            ::GetWindowRect(v.frame, &r);
            // The height has to be 460 also when the run before closed an empty frame, as it did
            // before both runs with an entry.
            CheckEq(int(r.bottom - r.top), 460, "the entry has the remembered height");
        }
        ::SetWindowPos(v.frame, nullptr, run.x, run.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::Sleep(200);
        // SC_CLOSE is what a click on the close box sends to the frame; 終了 is an ordinary menu
        // command.
        if (run.closeBox) {
            ::PostMessageW(v.frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            Command(v.frame, IDM_EXIT);
        }
        CheckEq(int(v.WaitExit()), 0, std::string(run.how) + ": the viewer ends");
        // The next pass has to find its frame here.
        expected = {run.x, run.y};
    }
    // The loop tests a place at the start of the following run, so the fourth one needs one more
    // start.
    Viewer v;
    if (!v.Start()) return;
    RECT r;
    ::GetWindowRect(v.frame, &r);
    Check(r.left == expected.x && r.top == expected.y, "the last place of the last run");
}

void MenusAndToolbar() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    // MenuItem answers with text and state together. Other cases read a state of 0xFFFFFFFF as an
    // item that does not exist.
    ProbeAnswer search = MenuItem(v.frame, IDM_SEARCH);
    CheckEq(std::wstring(search.text), std::wstring(L"検索の実行(&S)"), "menu text of the search item");
    Check(!(search.state & MF_GRAYED), "search enabled");
    // The books are numbered in the menu, with the digit as the access key.
    CheckEq(std::wstring(MenuItem(v.frame, IDM_BOOK1).text), L"&1." + kFeaturesTitle, "book item label");
    CheckEq(std::wstring(MenuItem(v.frame, IDM_UPDATE_BOOKS).text), std::wstring(L"書籍の更新(&D)"),
            "the books menu keeps its own items");
    CheckEq(std::wstring(MenuItem(v.frame, IDM_MULTI_BOOK).text), std::wstring(L"複数選択可能(&P)"),
            "and the multiple selection item");
    // The third argument asks for the system menu instead of the frame's own menu.
    CheckEq(std::wstring(MenuItem(v.frame, IDM_RBUTTON_SEARCH, true).text), std::wstring(L"右ﾏｳｽﾎﾞﾀﾝ検索(&M)"),
            "system menu item");
    // The frame has shown nothing yet, so these commands have nothing to act on.
    for (UINT empty : {IDM_HISTORY, IDM_FIND_IN_PAGE, IDM_CANCEL_FIND, IDM_COPY}) {
        Check(Grayed(v.frame, empty), "grayed in an empty frame: " + std::to_string(empty));
    }
    Check(!Grayed(v.frame, IDM_MENU) && !Grayed(v.frame, IDM_COPYRIGHT), "menu and copyright of a book with both");
    for (UINT dialog : {IDM_SRCH_KEYWORD, IDM_SEARCH_LIMIT, IDM_CUSTOMIZE_TOOLBAR, IDM_ABOUT, IDM_HELP}) {
        Check(!Grayed(v.frame, dialog), "its dialog exists: enabled: " + std::to_string(dialog));
    }
    Check(Grayed(v.frame, IDM_SHOW_LIST) && Grayed(v.frame, IDM_SELECT_ALL), "list and select-all need content");
    HWND toolbar = Toolbar(v.frame);
    // No toolbars value is written in this case, unlike in OddSettings, so the built-in layout
    // counts.
    CheckEq(int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)), 17, "17 toolbar buttons without a saved layout");
    Check(::SendMessageW(toolbar, TB_ISBUTTONENABLED, IDM_SEARCH, 0) != 0, "search button enabled");
    Check(::SendMessageW(toolbar, TB_ISBUTTONENABLED, IDM_LIST_BUTTON, 0) == 0, "list button disabled");
    Search(v.frame, L"はし");
    WaitRows(v.frame, 3);
    // The button follows the list, so its checked state is also the sign that the search has
    // settled before the menu is read.
    Check(WaitUntil([&] { return ::SendMessageW(toolbar, TB_ISBUTTONCHECKED, IDM_LIST_BUTTON, 0) != 0; }),
          "list button checked with list and entry");
    Check(!Grayed(v.frame, IDM_SHOW_LIST) && Checked(v.frame, IDM_SHOW_LIST) && !Grayed(v.frame, IDM_SELECT_ALL),
          "with list and entry: the list item enabled and checked, select-all enabled");
    Command(v.frame, IDM_LIST_BUTTON);
    // Button and menu item work on the same list: one hides it here, the other brings it back
    // below.
    Check(WaitUntil([&] { return !::IsWindowVisible(List(v.frame)); }), "the list button hides the list");
    Check(!Checked(v.frame, IDM_SHOW_LIST) && !::SendMessageW(toolbar, TB_ISBUTTONCHECKED, IDM_LIST_BUTTON, 0),
          "a hidden list unchecks the item and the button");
    Shot(L"list-hidden");
    Command(v.frame, IDM_SHOW_LIST);
    Check(WaitUntil([&] { return ::IsWindowVisible(List(v.frame)) != 0; }), "and shows it again");
    Command(v.frame, IDM_LARGE_TOOLBAR);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_LARGE_TOOLBAR); }), "large toolbar checked");
    // The check mark may come before the new layout, so the height is read until it fits.
    Check(WaitUntil([&] {
        RECT r;
        ::GetWindowRect(Toolbar(v.frame), &r);
        return r.bottom - r.top == 38;
    }), "the large toolbar is 38 pixels high");
    DWORD large = 0;
    // On is stored as 0xFFFFFFFF here too, not as 1.
    Check(GetDword(L"large_toolbar", &large) && large == 0xFFFFFFFF, "large_toolbar written");
    Shot(L"large-toolbar");
    Check(!Grayed(v.frame, IDM_HOTKEY), "the hotkey dialog is enabled");
    // The command stands in two menus, and the two have to agree.
    Check(!Grayed(v.frame, IDM_RBUTTON_SEARCH) && !(MenuItem(v.frame, IDM_RBUTTON_SEARCH, true).state & MF_GRAYED),
          "right-button lookup enabled in the menu and the system menu");
    Command(v.frame, IDM_ALWAYS_TOP);
    DWORD top = 0;
    Check(WaitUntil([&] { return GetDword(L"always_top", &top) && top == 0xFFFFFFFF; }), "always_top written");
    // (Wine keeps topmost in its z-order only, not in WS_EX_TOPMOST: not checked here.)
    Check(Checked(v.frame, IDM_ALWAYS_TOP), "always on top checked");
}

void TypingInTheSearchBox() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    ::SetForegroundWindow(v.frame);
    HWND edit = Edit(v.frame);
    // GetFocus knows the caller's own thread only, so the viewer's focus comes from
    // GetGUIThreadInfo, which fails unless cbSize is set.
    Check(WaitUntil([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(v.frame, nullptr), &info);
        return info.hwndFocus == edit;
    }), "the search box has the focus");
    // SendInput feeds the keys in like a real keyboard, so they go to the window with the focus;
    // that is why the focus was waited for.
    std::vector<INPUT> keys;
    // Each letter is a key down and a key up; without the up the key would stay pressed.
    for (wchar_t c : std::wstring(L"apple")) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        // The low byte of VkKeyScanW is the key code, the high byte the shift state. Small letters
        // need no shift, so the low byte is enough: a gives 0x41.
        down.ki.wVk = WORD(::VkKeyScanW(c) & 0xFF);
        INPUT up = down;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(down);
        keys.push_back(up);
    }
    // One structure serves twice, since push_back stores a copy: first the press, then the
    // release.
    INPUT enter = {};
    enter.type = INPUT_KEYBOARD;
    enter.ki.wVk = VK_RETURN;
    keys.push_back(enter);
    enter.ki.dwFlags = KEYEVENTF_KEYUP;
    keys.push_back(enter);
    ::SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
    Check(WaitTitle(v.frame, L"apple"), "typing apple and Enter shows the entry");
    CheckEq(Text(edit), std::wstring(L"apple"), "Enter adds no line break to the word");
    // Tab in the search box moves to the entry. (Activating a frame puts the
    // focus into its search box.)
    ::ShowWindow(v.frame, SW_MINIMIZE);
    ::ShowWindow(v.frame, SW_RESTORE);
    ::SetForegroundWindow(v.frame);
    // The wait is used as a condition: a focus that came back says nothing, a missing one is
    // reported as a failed check.
    WaitUntil([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(v.frame, nullptr), &info);
        return info.hwndFocus == edit;
    }) ? void() : Check(false, "the search box got the focus back");
    INPUT tab[2] = {};
    tab[0].type = tab[1].type = INPUT_KEYBOARD;
    tab[0].ki.wVk = tab[1].ki.wVk = VK_TAB;
    tab[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, tab, sizeof(INPUT));
    Check(WaitUntil([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(v.frame, nullptr), &info);
        // The entry pane is the first stop after the search box; where a list is shown, it comes
        // after the pane.
        return info.hwndFocus == Pane(v.frame);
    }), "Tab moves the focus to the entry pane");
}

// The window with the keyboard focus in the viewer's thread.
HWND FocusOf(HWND frame) {
    // cbSize has to be filled in before the call. The rest starts at zero, so the answer is null
    // when no window of the thread has the focus.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &info);
    return info.hwndFocus;
}

// Makes the frame the foreground window with the focus in its search box
// (activating a frame puts the focus there).
bool FocusSearchBox(HWND frame) {
    ::SetForegroundWindow(frame);
    // The first try gets 1.5 seconds. When the frame is in front already, with the focus elsewhere
    // in it, SetForegroundWindow activates nothing, so minimising and restoring force a new
    // activation.
    if (WaitUntil([&] { return FocusOf(frame) == Edit(frame); }, 1500)) return true;
    ::ShowWindow(frame, SW_MINIMIZE);
    ::ShowWindow(frame, SW_RESTORE);
    ::SetForegroundWindow(frame);
    return WaitUntil([&] { return FocusOf(frame) == Edit(frame); });
}

// Enter and Tab in a frame's search box after another frame closed, by each
// road a frame closes: its close box, 他を全て閉じる, a book update.
void KeysAfterAnotherFrameCloses() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    // The frame that stays through the three rounds and whose keys are tested after each closing.
    HWND remaining = v.frame;
    Search(remaining, L"ラーメン");
    Check(WaitTitle(remaining, L"ラーメン"), "the first frame shows an entry");
    // A second frame, opened in new-window mode.
    auto openAnother = [&]() -> HWND {
        // New-window mode is on just for this one search, and the running viewer has to pick it up
        // from the registry. It is off again before the return, so that the search by Enter fills
        // the remaining frame.
        SetDword(L"ウインドウ生成タイプ", 40057);
        const size_t before = Frames().size();
        Search(remaining, L"apple");
        HWND other = nullptr;
        // Both conditions count: a frame with the new entry, and exactly one frame more than
        // before.
        WaitUntil([&] {
            for (HWND f : Frames()) {
                if (f != remaining && Contains(Text(f), L"apple")) other = f;
            }
            return other != nullptr && Frames().size() == before + 1;
        });
        SetDword(L"ウインドウ生成タイプ", 0);
        return other;
    };
    // The same round after each road; the name of the road goes into the messages, so a failure
    // tells how the other frame was closed.
    auto keysWork = [&](const std::string& road) {
        Check(FocusSearchBox(remaining), road + ": the search box has the focus");
        ::SendMessageW(Edit(remaining), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"はし"));
        PressKey(VK_RETURN);
        // The remaining frame has no list when the round begins, so three rows come from this
        // Enter.
        Check(WaitRows(remaining, 3), road + ": Enter in the search box searches");
        Check(FocusSearchBox(remaining), road + ": the search box has the focus again");
        PressKey(VK_TAB);
        Check(WaitUntil([&] { return FocusOf(remaining) == Pane(remaining); }), road + ": Tab moves to the entry");
        Command(remaining, IDM_BACK);  // the entry again, without its list
        // With the list gone the frame is ready for the three-row check of the next round.
        WaitUntil([&] { return Rows(remaining) == 0; });
    };

    HWND other = openAnother();
    Check(other != nullptr, "a second frame");
    // The remaining frame gets the focus before the other one closes, so the closing frame is not
    // the one being worked in.
    FocusSearchBox(remaining);
    ::PostMessageW(other, WM_SYSCOMMAND, SC_CLOSE, 0);
    Check(WaitUntil([&] { return Frames().size() == 1; }), "the close box closes the other frame");
    keysWork("close box");

    other = openAnother();
    FocusSearchBox(remaining);
    // Given to the remaining frame, since the others are the frames besides the one that gets the
    // command.
    Command(remaining, IDM_CLOSE_OTHERS);
    Check(WaitUntil([&] { return Frames().size() == 1; }), "close others closes the other frame");
    keysWork("close others");

    other = openAnother();
    FocusSearchBox(remaining);
    // The update first needs the dialog and then a question answered before it closes frames.
    Command(remaining, IDM_UPDATE_BOOKS);
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -");
        return dialog && ::IsWindowVisible(dialog);
    });
    Check(dialog != nullptr, "the drive dialog opens");
    if (!dialog) return;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND question = nullptr;
    // FindBox may find the box before it is shown, so its visibility is awaited too.
    WaitUntil([&] { return (question = FindBox()) != nullptr && ::IsWindowVisible(question); });
    if (question) ::PostMessageW(question, WM_COMMAND, IDYES, 0);
    // The title goes back to the bare program name when the frame is emptied. Together with the
    // single frame left, that tells the update is through.
    Check(WaitUntil([&] { return Frames().size() == 1 && Text(remaining) == L"Tavolin"; }),
          "the book update closes the other frame");
    keysWork("book update");
}

// Share of the pixels of a window's client rectangle (left, top, width,
// height) that are black.
double BlackShare(HWND w, int left, int top, int width, int height) {
    // Client (0, 0) as a place on the screen. The pixels are read there, so the window must not be
    // covered.
    POINT origin = {0, 0};
    ::ClientToScreen(w, &origin);
    HDC dc = ::GetDC(nullptr);
    int black = 0, all = 0;
    // Every second pixel both ways is enough for a share: 20 x 10 takes 10 * 5 = 50 samples
    // instead of 200.
    for (int y = top; y < top + height; y += 2) {
        for (int x = left; x < left + width; x += 2) {
            black += ::GetPixel(dc, origin.x + x, origin.y + y) == RGB(0, 0, 0) ? 1 : 0;
            ++all;
        }
    }
    ::ReleaseDC(nullptr, dc);
    // An empty rectangle takes no sample and gives 0 rather than a division by zero.
    return all ? double(black) / all : 0;
}

// Every shortcut the frame menu shows works: Ctrl+B (back) wherever the
// focus is in the frame, Ctrl+A and Ctrl+C from the list as from the entry.
void MenuShortcuts() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Check(Contains(MenuItem(v.frame, IDM_BACK).text, L"Ctrl+B"), "the back item shows Ctrl+B");
    Search(v.frame, L"ラーメン");
    Check(WaitTitle(v.frame, L"ラーメン"), "first entry");
    Search(v.frame, L"はし");
    // The order builds the history: ラーメン comes before はし, so that Ctrl+B has an entry to go back
    // to.
    Check(WaitRows(v.frame, 3) && WaitTitle(v.frame, L"はし【橋】"), "then a list and its first entry");
    HWND frame = v.frame;
    struct Place {
        const char* name;
        int tabs;  // from the search box: 1 the entry, 2 the list
    } places[] = {{"the search box", 0}, {"the entry", 1}, {"the list", 2}};
    // A pass ends where it began, on the list with はし【橋】, because forward undoes Ctrl+B.
    for (const Place& place : places) {
        Check(FocusSearchBox(frame), std::string("focus for ") + place.name);
        // One Tab at a time, with a wait for the focus to move, so that a key does not go to the
        // window the focus is just leaving.
        for (int i = 0; i < place.tabs; ++i) {
            HWND before = FocusOf(frame);
            PressKey(VK_TAB);
            WaitUntil([&] { return FocusOf(frame) != before; });
        }
        // Looked up in each pass, since going back and forward may have replaced the pane and the
        // list.
        HWND expected = place.tabs == 0 ? Edit(frame) : place.tabs == 1 ? Pane(frame) : List(frame);
        Check(FocusOf(frame) == expected, std::string("the focus is in ") + place.name);
        PressKey('B', VK_CONTROL);
        Check(WaitTitle(frame, L"ラーメン"), std::string("Ctrl+B in ") + place.name + " goes back");
        Command(frame, IDM_FORWARD);
        Check(WaitTitle(frame, L"はし【橋】") && WaitRows(frame, 3), "forward again");
    }
    // Ctrl+A from the list selects the whole entry, as from the entry.
    HWND pane = Pane(frame);
    RECT client;
    ::GetClientRect(pane, &client);
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    // The test takes a selection to be drawn on black, so that more than half of the first two
    // character cells is black. Ordinary text has to stay below that.
    auto selected = [&] { return BlackShare(pane, 2, 2, 2 * charWidth, lineHeight) > 0.5; };
    // Tested first, so that the black seen later comes from Ctrl+A.
    Check(!selected(), "nothing selected at first");
    FocusSearchBox(frame);
    PressKey(VK_TAB);
    WaitUntil([&] { return FocusOf(frame) == Pane(frame); });
    PressKey(VK_TAB);
    // Two Tabs lead from the search box over the pane to the list. The key has to be pressed in
    // the list while its effect is measured in the pane.
    Check(WaitUntil([&] { return FocusOf(frame) == List(frame); }), "the list has the focus");
    PressKey('A', VK_CONTROL);
    Check(WaitUntil(selected), "Ctrl+A in the list selects the entry");
    Shot(L"all-selected");
}

void FollowReferenceAndBack() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"橋");
    Check(WaitEntry(v.frame, L"川や谷の上に渡した道。→箸"), "entry with two references");
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    // Second line: 川や谷の上に渡した道。 (11 characters), then →箸.
    const int x = 2 + 12 * charWidth + charWidth / 2, y = 2 + lineHeight + lineHeight / 2;
    HWND pane = Pane(v.frame);
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Check(WaitTitle(v.frame, L"はし【箸】"), "a click on the reference shows its entry");
    Shot(L"followed");
    Check(!Grayed(v.frame, IDM_BACK), "back is enabled after following");
    Command(v.frame, IDM_BACK);
    Check(WaitTitle(v.frame, L"はし【橋】"), "back returns to the entry that held the reference");
    // A click on plain text follows nothing.
    ::PostMessageW(Pane(v.frame), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 + charWidth / 2, y));
    ::Sleep(300);
    // This click went to the first character of the same line, which belongs to no reference. As
    // no change is expected, a fixed pause comes before the title is read.
    Check(Contains(Text(v.frame), L"はし【橋】"), "a click beside a reference changes nothing");
}

void UpdateBooksWhileRunning() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "a list before the update");
    Command(v.frame, IDM_UPDATE_BOOKS);
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -");
        return dialog && ::IsWindowVisible(dialog);
    });
    Check(dialog != nullptr, "the drive dialog opens");
    // Without the dialog nothing below can work, so the case stops with the failed check counted.
    if (!dialog) return;
    HWND list = ::GetDlgItem(dialog, IDC_DRIVE_LIST);
    // The dialog starts from the one directory that UseFeatures has set up.
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 1, "one listed directory");
    // Add the second book by hand, as the browse button would.
    std::wstring line = BookDir(L"edict-small") + L"Catalogs";
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // OK is not the end: a question comes before the frames are closed, and the case has to answer
    // it.
    HWND question = nullptr;
    WaitUntil([&] { return (question = FindBox()) != nullptr && ::IsWindowVisible(question); });
    Check(question != nullptr, "the update asks first");
    if (!question) return;
    CheckEq(BoxText(question), std::wstring(L"書籍を更新すると、全てウィンドウを閉じますが、よろしいですか？"),
            "string 22");
    ::PostMessageW(question, WM_COMMAND, IDYES, 0);
    // The frame itself stays through the update under the same handle; its list window is gone,
    // not just empty.
    Check(WaitUntil([&] { return List(v.frame) == nullptr && Text(v.frame) == L"Tavolin"; }),
          "the frame is emptied and titled again");
    // The list shows a directory with Catalogs behind it, while the setting holds the directories
    // alone, joined by a comma.
    CheckEq(GetString(L"test_drives"), BookDir(L"features") + L"," + BookDir(L"edict-small"),
            "OK saved the directories");
    // The features directory fills the first two slots of the menu, so the added book has to be in
    // the third.
    ProbeAnswer third = MenuItem(v.frame, IDM_BOOK3);
    Check(third.state != 0xFFFFFFFFu, "the books menu holds the new book");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "searching works on the new book list");
    Shot(L"after-update");
}

void SelectWordAndSearch() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"ラーメン");
    Check(WaitEntry(v.frame, L"中華風のめん料理"), "entry shown");
    // In 中華風のめん料理 the 料 is cell 6. With characters 16 wide, x is 2 + 96 + 4 = 102, a quarter into
    // that cell; y is the middle of the second line.
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    // Second line 中華風のめん料理: a click on 料 selects the kanji run 料理.
    const int x = 2 + 6 * charWidth + charWidth / 4, y = 2 + lineHeight + lineHeight / 2;
    HWND pane = Pane(v.frame);
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    // The emptied box is the sign, visible from outside, that the click has selected something.
    Check(WaitUntil([&] { return Text(Edit(v.frame)).empty(); }), "a new selection empties the search box");
    Shot(L"word-selected");
    ::PostMessageW(pane, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    // 料理 is no key of this book, so a message comes instead of an entry. It quotes the word and so
    // proves what was searched.
    CheckEq(AnswerBox(), kFeaturesTitle + L"に、「料理」はありませんでした。", "a double click searches the word");
    CheckEq(Text(Edit(v.frame)), std::wstring(L"料理"), "the word went into the search box");
    // With the search box empty, a search takes the selection.
    ::SendMessageW(Edit(v.frame), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // The selection has to outlast the search and the message box, as it is used a second time
    // here.
    Command(v.frame, IDM_SEARCH);
    CheckEq(AnswerBox(), kFeaturesTitle + L"に、「料理」はありませんでした。", "an empty search box searches the selection");
    Command(v.frame, IDM_SELECT_ALL);
    ::Sleep(200);
    // The result is left to the screenshot; MenuShortcuts tests a full selection by its pixels.
    Shot(L"all-selected");
}

// Picture and sound captions read as text, their Latin letters and digits
// narrow.
void MediaCaptions() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"ずはん");
    // The expected text has ordinary digits and letters, so a caption given in full-width ones
    // would not match.
    Check(WaitEntry(v.frame, L"8ビットBMP（パレット付き）"), "picture captions as text: " + Utf8(Entry(v.frame)));
    Check(Contains(Entry(v.frame), L"24ビットBMP") && Contains(Entry(v.frame), L"JPEG"), "every picture caption");
    Shot(L"pictures");
    Search(v.frame, L"おと");
    Check(WaitEntry(v.frame, L"16ビット・モノラル・22050Hz"), "sound captions as text: " + Utf8(Entry(v.frame)));
    Shot(L"sounds");
}

// Reading a long English entry: words are kept whole (or, with "char_wrap",
// broken anywhere), and a narrower or wider frame keeps the top line.
void ReadingLongEntries() {
    // No title is written to 書籍 here, so the case relies on the book the viewer selects without
    // one.
    UseBooks({BookDir(L"gcide-small")});
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"abandon");
    Check(WaitEntry(v.frame, L"To cast or drive out"), "a long entry");
    Shot(L"words");
    HWND pane = Pane(v.frame);
    Command(v.frame, IDM_SHOW_LIST);  // the entry alone, as wide as the frame
    // The position is counted in lines, so it changes with the wrapping even when the same text
    // stays on top.
    auto scrollPos = [&] { return PaneScrollPosition(v.frame); };
    // SendMessageW returns after the pane has handled the message, so no wait is needed before the
    // position is read.
    for (int i = 0; i < 12; ++i) ::SendMessageW(pane, WM_VSCROLL, SB_LINEDOWN, 0);
    CheckEq(scrollPos(), 12, "scrolled twelve lines down");
    // Read for the height, which the loop keeps while it changes the width.
    RECT r;
    ::GetWindowRect(v.frame, &r);
    int last = 12;
    // Narrower twice, then wide, then back to 400, the width at which the twelve lines were
    // counted.
    for (int width : {300, 250, 520, 400}) {
        ::SetWindowPos(v.frame, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        ::Sleep(300);
        const int now = scrollPos();
        // Narrow lines wrap more, so the same text moves to a higher line number: at 300 it has to
        // be above 12, at 250 no lower than at 300. At 520 the number has to fall, and at 400 it
        // is back at 12, which the check after the loop demands exactly.
        Check(width < 400 ? now > last || (last > 12 && now >= last) : now < last || now == 12,
              "width " + std::to_string(width) + ": the top line's text stays on top (line " + std::to_string(now) +
                  " after " + std::to_string(last) + ")");
        if (width == 250) Shot(L"narrow");
        last = now;
    }
    CheckEq(scrollPos(), 12, "back at the first width: the same top line");
    // The viewer has to be gone before the second start, which is to come up with char_wrap set.
    CheckEq(int(v.Exit()), 0, "the viewer ends");
    // The lines broken between any two characters, with the setting.
    SetDword(L"char_wrap", 1);
    Viewer again;
    if (!again.Start()) return;
    Search(again.frame, L"abandon");
    Check(WaitEntry(again.frame, L"To cast or drive out"), "the entry with char_wrap");
    // The text is found with either setting; where the lines are broken is for the screenshot to
    // show.
    Shot(L"characters");
}

// 設定 → 表示フォント: the system font dialog sets the face and size of the
// entry and the list, and the next start keeps them.
void DisplayFontFromTheDialog() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    const std::wstring face = L"IPAゴシック";
    // Kept outside the block, because the row height after the restart is compared with it too.
    int rowBefore = 0;
    {
        // This viewer lives in its own block, so that it is gone before the second start.
        Viewer v;
        if (!v.Start()) return;
        Check(!Grayed(v.frame, IDM_DISPLAY_FONT), "the font item is enabled");
        CheckEq(std::wstring(MenuItem(v.frame, IDM_DISPLAY_FONT).text), std::wstring(L"表示フォント(&F)..."),
                "its text");
        Search(v.frame, L"はし");
        Check(WaitRows(v.frame, 3) && WaitEntry(v.frame, L"川や谷"), "list and entry");
        rowBefore = int(::SendMessageW(List(v.frame), LB_GETITEMHEIGHT, 0, 0));
        Shot(L"before");
        Command(v.frame, IDM_DISPLAY_FONT);
        // No other dialog of the viewer is open, so null is passed and a visible one will do.
        HWND dialog = WaitOtherDialog(v.Process(), nullptr);
        Check(dialog != nullptr, "the font dialog opens");
        if (!dialog) return;
        HWND faces = ::GetDlgItem(dialog, 0x470), sizes = ::GetDlgItem(dialog, 0x472);  // cmb1, cmb3

        // With -1 CB_SELECTSTRING searches from the top for an item that begins with the face. It
        // sends no notification, so the dialog is told of the new face, and then of the typed
        // size, by separate messages.
        const LRESULT found = ::SendMessageW(faces, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(face.c_str()));
        Check(found != CB_ERR, "the face is offered");
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), LPARAM(faces));
        ::SendMessageW(sizes, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x472, CBN_EDITCHANGE), LPARAM(sizes));
        Shot(L"dialog");
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        Check(WaitUntil([&] { return !::IsWindow(dialog); }), "OK closes the dialog");
        // The new row height may come after the dialog has closed, so it is waited for.
        Check(WaitUntil([&] { return ::SendMessageW(List(v.frame), LB_GETITEMHEIGHT, 0, 0) > rowBefore + 5; }),
              "the list's rows grow with the font");
        CheckEq(GetString(L"display_font"), face, "the face is stored");
        DWORD height = 0;
        const bool stored = GetDword(L"display_font_height", &height);
        // 20 points are 20 * 96 / 72 = 26.7 pixels at 96 dots per inch; 24 to 30 leaves some room
        // on both sides.
        Check(stored && height >= 24 && height <= 30, "and its height in pixels (" + std::to_string(height) + ")");
        Check(WaitEntry(v.frame, L"川や谷"), "the entry is still shown");
        Shot(L"after");
    }
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "after a restart");
    // Compared with the rows from before the change, so a start with the old font would fail.
    Check(::SendMessageW(List(v.frame), LB_GETITEMHEIGHT, 0, 0) > rowBefore + 5, "the stored font is used again");
    Shot(L"restarted");
    Search(v.frame, L"たかはし");
    Check(WaitEntry(v.frame, L"異体字"), "an entry with gaiji in the large font");
    Shot(L"gaiji");
}

// The hit whose heading is the typed word is shown first and selected; the
// list keeps its order.
void BestMatchFirst() {
    UseBooks({BookDir(L"gcide-small")});
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"ab");
    Check(WaitRows(v.frame, 2), "two hits for ab");
    // The order matters here: Ab- comes before Ab, so showing the heading that was typed means
    // passing over row 0.
    CheckEq(Row(v.frame, 0), std::wstring(L"Ab-"), "the list keeps its order");
    Check(WaitTitle(v.frame, L"Ab ＧＣＩＤＥ"), "the entry of Ab is shown: " + Utf8(Text(v.frame)));
    CheckEq(int(::SendMessageW(List(v.frame), LB_GETCURSEL, 0, 0)), 1, "and its row selected");
    Shot(L"ab");
    Search(v.frame, L"ABANDON");
    Check(WaitTitle(v.frame, L"Abandon"), "letter case does not count");
    // Among equal headings none is a better match than the first, so row 0 stays selected.
    CheckEq(int(::SendMessageW(List(v.frame), LB_GETCURSEL, 0, 0)), 0, "the first of equal headings");
}

// A selection dragged onto the search box is searched; dropped elsewhere,
// nothing happens.
void DropSelectionOnSearchBox() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"ラーメン");
    Check(WaitEntry(v.frame, L"中華風のめん料理"), "entry shown");
    ::SetForegroundWindow(v.frame);
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    const int x = 2 + 6 * charWidth + charWidth / 4, y = 2 + lineHeight + lineHeight / 2;  // on 料 of 料理
    HWND pane = Pane(v.frame);
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    // The click made the selection. The next press on the same point has to take hold of it
    // instead of selecting anew.
    Check(WaitUntil([&] { return Text(Edit(v.frame)).empty(); }), "the word is selected");
    // Dropped inside the entry: nothing is searched.
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 3 * lineHeight));
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(x, y + 3 * lineHeight));
    ::Sleep(500);
    // Half a second is given to a search that must not come. The box has to be as empty as the
    // selection left it.
    Check(FindBox() == nullptr && Text(Edit(v.frame)).empty(), "a drop inside the entry searches nothing");
    // Dropped on the search box's edit field: the word is searched.
    RECT edit;
    ::GetWindowRect(Edit(v.frame), &edit);
    // The middle of the edit field, turned into coordinates of the pane, which gets the mouse
    // messages during the drag. Above the pane y is negative: MAKELPARAM packs -30 as 0xFFE2,
    // which has to be read back as a signed number.
    POINT drop = {(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2};
    ::ScreenToClient(pane, &drop);
    ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
    // Taken between the move and the release, so it shows the drag under way.
    Shot(L"dragging");
    ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    // The word has no hit, as in SelectWordAndSearch, and again the message proves which word was
    // searched.
    CheckEq(AnswerBox(), kFeaturesTitle + L"に、「料理」はありませんでした。", "a drop on the search box searches the word");
    CheckEq(Text(Edit(v.frame)), std::wstring(L"料理"), "the word went into the search box");
}

// The bundled sample book (made by the native build): its directory is the
// third argument; without it the case is skipped (exit code 77).
std::wstring g_sampleBook;
// The titles are in full-width letters with a full-width space; they are written to 書籍 and so have
// to be spelled as the book spells them.
const std::wstring kSampleEJ = L"Ｔａｖｏｌｉｎ　サンプル英和辞典";
const std::wstring kSampleJE = L"Ｔａｖｏｌｉｎ　サンプル和英辞典";

void SampleBook() {
    std::wstring dir = g_sampleBook;
    // The argument may come with or without a closing backslash; the book directories are passed
    // on with one.
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    UseBooks({dir});
    SetString(L"書籍", kSampleEJ + L"/");
    Viewer v;
    if (!v.Start()) return;
    // A state of 0xFFFFFFFF stands for a missing item, so another value means that the slot is
    // filled.
    Check(MenuItem(v.frame, IDM_BOOK2).state != 0xFFFFFFFFu, "both subbooks in the books menu");
    Check(MenuItem(v.frame, IDM_FUKU_SRCH1).state == 0xFFFFFFFFu, "no multi-search item for a book without one");
    Search(v.frame, L"apple");
    Check(WaitEntry(v.frame, L"バラ科の果樹"), "apple: the entry with gaiji, a picture mark and references");
    Shot(L"apple");
    // This subbook has a cross index: the method is offered and finds entries.
    Check(!Grayed(v.frame, IDM_SRCH_CROSS), "cross search enabled");
    Command(v.frame, IDM_SRCH_CROSS);
    Search(v.frame, L"果物");
    // A lower limit rather than an exact count, so more fruits in the book do no harm.
    Check(WaitUntil([&] { return Rows(v.frame) >= 4; }), "cross search lists the fruits");
    // The heading may be stored in full-width letters and shown narrow.
    std::wstring first = Row(v.frame, 0);
    for (wchar_t& c : first) {
        // The full-width forms from ！ to ～ follow the order of ASCII at a fixed distance: ａ is
        // U+FF41, minus U+FF01 plus 0x21 gives 0x61, a. Other characters are left as they are.
        if (c >= L'！' && c <= L'～') c = wchar_t(c - L'！' + L'!');
    }
    CheckEq(first, std::wstring(L"apple"), "first fruit");
    Command(v.frame, IDM_SRCH_FORWARD);
    Command(v.frame, IDM_BOOK2);
    Search(v.frame, L"じしょ");
    Check(WaitUntil([&] { return Rows(v.frame) >= 2; }), "forward search in the second subbook lists several entries");
    // The multi-search items go with the chosen subbook: the first had none, so this one must have
    // come with the switch.
    ProbeAnswer multi = MenuItem(v.frame, IDM_FUKU_SRCH1);
    CheckEq(std::wstring(multi.text), std::wstring(L"複合検索(&1)"), "the second subbook's multi search in the menu");
    Check(multi.state != 0xFFFFFFFFu && !(multi.state & MF_GRAYED), "enabled");
    Check(MenuItem(v.frame, IDM_FUKU_SRCH2).state == 0xFFFFFFFFu, "one item for its one multi search");
    Shot(L"list");
    // Multiple selection goes on first; otherwise choosing book 1 would replace book 2 instead of
    // joining it.
    Command(v.frame, IDM_MULTI_BOOK);
    Command(v.frame, IDM_BOOK1);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK1) && Checked(v.frame, IDM_BOOK2); }), "both subbooks selected");
    Search(v.frame, L"a");
    Check(WaitUntil([&] { return Rows(v.frame) >= 2; }), "a search over both subbooks");
    Shot(L"two-books");
}

// Looked up by class and exact title, since message boxes and the file dialog share the class
// #32770.
HWND WaitDriveDialog() {
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -");
        return dialog && ::IsWindowVisible(dialog);
    });
    return dialog;
}

void DriveDialogAtStart() {
    UseFeatures();
    // Makes the viewer open the dialog before it looks for books, so there is no frame to wait for
    // at first.
    SetDword(L"selbookdlg_show", 1);
    Viewer v;
    v.Start(false);
    HWND dialog = WaitDriveDialog();
    Check(dialog != nullptr, "the drive dialog comes before discovery");
    // The frame's class must not be found yet; the same lookup has to succeed once the dialog is
    // closed.
    Check(::FindWindowW(L"ZODIZER_AZIVU", nullptr) == nullptr, "no frame yet");
    if (!dialog) return;
    HWND list = ::GetDlgItem(dialog, IDC_DRIVE_LIST);
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 1, "the listed directory");
    wchar_t line[512] = {};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    // The dialog puts the name of the catalog file behind the directory; the setting holds the
    // directory alone, as the last check of this case shows.
    CheckEq(std::wstring(line), BookDir(L"features") + L"Catalogs", "shown as directory + Catalogs");
    Check(::IsDlgButtonChecked(dialog, IDC_DRIVE_SHOW_AT_START) == BST_CHECKED, "show-at-start checked");
    Check(::IsDlgButtonChecked(dialog, IDC_DRIVE_LOAD_PATHS) == BST_CHECKED, "load-paths checked");
    // A check box takes effect at once; list edits only with OK.
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVE_SHOW_AT_START, BN_CLICKED),
                   LPARAM(::GetDlgItem(dialog, IDC_DRIVE_SHOW_AT_START)));
    // Starts at 1, the value written above, so a 0 has to come from the registry.
    DWORD show = 1;
    // No wait is needed: SendMessageW returns after the dialog has handled the click.
    Check(GetDword(L"selbookdlg_show", &show) && show == 0, "unchecking writes 0 at once");
    ::SendMessageW(list, LB_SETCARETINDEX, 0, 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVE_DELETE, BN_CLICKED),
                   LPARAM(::GetDlgItem(dialog, IDC_DRIVE_DELETE)));
    // The deletion shows in the list at once, but the cancel that follows has to drop it.
    CheckEq(int(::SendMessageW(list, LB_GETCOUNT, 0, 0)), 0, "delete removes the line");
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    HWND frame = nullptr;
    // The assignment inside the lambda keeps the frame for use after the wait.
    Check(WaitUntil([&] { return (frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr)) != nullptr; }),
          "closing the dialog goes on with discovery");
    CheckEq(GetString(L"test_drives"), BookDir(L"features"), "the list edit was not saved");
    // The start did not wait for a frame, so the one found here is handed to the Viewer.
    v.frame = frame;
}

// Takes a visible dialog of the process other than the given one, which is told apart by its
// handle, not its title. When several fit, the last one listed is returned.
HWND WaitOtherDialog(DWORD process, HWND besides) {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND w : WindowsOf(L"#32770", process)) {
            if (w != besides && ::IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
    });
    return found;
}

// A first start without any settings: the scan finds nothing, the drive
// dialog opens, 参照 picks a book's CATALOGS (upper case, as on a disc) on
// the hard disk, and OK loads it.
void FirstStartAddingABook() {
    Viewer v;
    v.Start(false);
    CheckEq(AnswerBox(), std::wstring(L"EPWINGのCD-ROMを認識できませんでした。ドライブ設定ダイアログを開きます。"),
            "no book found at first");
    HWND dialog = WaitDriveDialog();
    Check(dialog != nullptr, "the drive dialog opens");
    if (!dialog) return;
    // Nothing has switched this option on yet; picking a book below has to do it.
    Check(::IsDlgButtonChecked(dialog, IDC_DRIVE_LOAD_PATHS) == BST_UNCHECKED, "the list is not loaded yet");
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVE_BROWSE, BN_CLICKED),
                   LPARAM(::GetDlgItem(dialog, IDC_DRIVE_BROWSE)));
    // The drive dialog is still open and of the same class, so it is passed as the one to leave
    // out.
    HWND open = WaitOtherDialog(v.Process(), dialog);
    Check(open != nullptr, "the browse button opens the file dialog");
    if (!open) return;
    const std::wstring catalogs = BookDir(L"features") + L"CATALOGS";
    HWND name = ::GetDlgItem(open, 0x47C);  // cmb13: the file name box
    if (!name) name = ::GetDlgItem(open, 0x480);  // edt1 of the older dialog
    Check(name != nullptr, "the file dialog has a file name box");
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(catalogs.c_str()));
    ::PostMessageW(open, WM_COMMAND, IDOK, 0);
    HWND list = ::GetDlgItem(dialog, IDC_DRIVE_LIST);
    // The file dialog closes in its own time, so the new line in the list is the sign to go on.
    Check(WaitUntil([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }), "the picked file is listed");
    wchar_t line[512] = {};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    Check(Contains(line, L"CATALOGS"), "listed as the disc spells it: " + Utf8(line));
    Check(::IsDlgButtonChecked(dialog, IDC_DRIVE_LOAD_PATHS) == BST_CHECKED, "picking a book switches the list on");
    Shot(L"picked");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND frame = nullptr;
    // Up to ten seconds, since the book has to be loaded before the frame opens.
    Check(WaitUntil([&] {
        frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        return frame && ::IsWindowVisible(frame);
    }, 10000), "OK loads the book and the first frame opens");
    if (!frame) {
        // When no frame came, a message box may tell why, so its text goes into the output.
        if (FindBox()) std::printf("box: %s\n", Utf8(AnswerBox()).c_str());
        return;
    }
    v.frame = frame;
    CheckEq(GetString(L"test_drives"), BookDir(L"features"), "the directory is saved without the file name");
    DWORD any = 0;
    Check(GetDword(L"hd_ok", &any) && any == 1, "a directory on the hard disk loads from any drive (hd_ok 1)");
    Search(v.frame, L"ラーメン");
    Check(WaitEntry(v.frame, L"中華風のめん料理"), "the book's entry is shown");
    Shot(L"entry");
}

void SetBinary(const wchar_t* name, const std::vector<BYTE>& bytes) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

void OddSettings() {
    UseFeatures();
    // The titles are split at the slashes, and the first one fits no book.
    SetString(L"書籍", L"no such book/" + kFeaturesTitle + L"/");
    SetBinary(L"表示ウィンドウ", {1, 2, 3, 4});                       // too short
    // Search (40076), an unknown id, a separator, back (40012), and one byte
    // of a further entry.
    SetBinary(L"toolbars", {0x8C, 0x9C, 0, 0, 0x39, 0x05, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x4C, 0x9C, 0, 0, 0x8C});
    // Three words of 300, 2 and 3000 characters between the slashes; the count checked below
    // leaves room for ok alone.
    SetString(L"keys", std::wstring(300, L'x') + L"/ok/" + std::wstring(3000, L'y'));
    SetDword(L"検索方法", IDM_SRCH_KEYWORD);  // must not open a dialog at start
    SetDword(L"divide_type", 7);
    SetDword(L"検索上限値", 0xFFFFFFFF);      // negative: the built-in limit
    Viewer v;
    if (!v.Start()) return;
    ::Sleep(300);
    // A dialog opened because of a bad setting would come up soon after the frame, hence the pause
    // before looking.
    Check(FindBox() == nullptr && ::FindWindowW(L"#32770", nullptr) == nullptr, "no dialog or message at start");
    Check(Checked(v.frame, IDM_SRCH_NORMAL), "a stored keyword method falls back to normal search");
    Check(Checked(v.frame, IDM_BOOK1), "an unknown title is skipped, the known one selected");
    RECT r;
    ::GetWindowRect(v.frame, &r);
    // Four bytes are too few for four numbers of four bytes each, so the frame has to open as if
    // nothing were saved.
    Check(r.left == 0 && r.top == 0 && r.right == 400, "a short rectangle counts as absent");
    // The layout is a row of 32-bit ids, low byte first: 8C 9C 00 00 is 0x9C8C = 40076. Without
    // the unknown id, search, the separator and back remain.
    HWND toolbar = Toolbar(v.frame);
    // The partial last entry reads as 0x0000008C: not a command, skipped.
    CheckEq(int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)), 3, "only the known buttons and the separator");
    // Counted from 0: search is 0, the separator 1 and back 2.
    Check(::SendMessageW(toolbar, TB_COMMANDTOINDEX, IDM_BACK, 0) == 2, "back after the separator");
    HWND combo = Combo(v.frame);
    CheckEq(int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)), 1, "over-long stored words are dropped");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "searching works");
    // The value 1 is what the viewer stores for stacked panes; 7 has to lead to the same layout.
    Check(WaitUntil([&] {
        RECT l, p;
        ::GetWindowRect(List(v.frame), &l);
        ::GetWindowRect(Pane(v.frame), &p);
        return p.top >= l.bottom;
    }), "divide_type 7 reads as stacked");
}

// Windows 98 brings frames forward by minimising and restoring them.
void Windows98() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
    // Wine looks up this version for the program when it starts, so it is written before the
    // viewer runs. The size of the array counts the terminator, as REG_SZ wants.
    const wchar_t version[] = L"win98";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\tavolin.exe", L"Version", REG_SZ, version,
                      sizeof version);
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"zzzz");
    CheckEq(AnswerBox(), kFeaturesTitle + L"に、「zzzz」はありませんでした。", "the not-found message");
    // The detour through the minimised state has to be over once the message has been answered.
    Check(!::IsIconic(v.frame), "the frame is restored after the message");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3) && WaitEntry(v.frame, L"川や谷"), "list and entry");
    Check(!::IsIconic(v.frame), "and not left minimised");
}

// The features book as ebzip left it at level 5 (scripts/compressed-books.sh):
// every file NAME.ebz, found and shown as the plain book is.
std::wstring CompressedFeatures() {
    // An unset variable comes back as an empty path; wmain skips the case when it finds no
    // CATALOGS under the result.
    std::wstring dir = Env(L"TAVOLIN_BOOK_COPIES");
    if (dir.empty()) return dir;
    if (dir.back() != L'\\') dir += L'\\';
    return dir + L"level5\\features\\";
}

void CompressedBook() {
    UseBooks({CompressedFeatures()});
    // The same title as for the plain book, so it has to come out of the compressed files
    // unchanged.
    SetString(L"書籍", kFeaturesTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    Search(v.frame, L"たかはし");
    Check(WaitEntry(v.frame, L"異体字"), "the entry with a wide gaiji, from HONMON.ebz and GAI16F.ebz");
    Check(Contains(Text(v.frame), kFeaturesTitle), "the frame title names the book");
    Shot(L"gaiji");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "three rows for hashi");
    Check(WaitEntry(v.frame, L"はし"), "and the first entry beside them");
    Shot(L"list-and-entry");
}

// Keys with symbols and small Greek, in a crafted book that stores them as
// written and one that stores standard keys, and in the full EDICT when the
// test set-up built it.
std::wstring Wide(const std::string& sjis) {
    // The first call measures, the second fills. Code page 932 takes one or two bytes a character,
    // so the length cannot be taken from the bytes. Empty input measures 0 and gives an empty
    // string.
    const int n = ::MultiByteToWideChar(932, 0, sjis.c_str(), int(sjis.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(932, 0, sjis.c_str(), int(sjis.size()), wide.data(), n);
    return wide;
}

void SymbolKeys() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so the directory name is put straight after it.
    const std::string crafted = std::string(temp) + "symbolkeys\\";
    Check(symbolkeys::Book().WriteToDirectory(crafted), "the crafted book is written");
    std::vector<std::wstring> books = {Wide(crafted)};
    // From here on an empty edict means that the full dictionary is not there, whether the
    // variable is unset or the directory has no CATALOGS.
    std::wstring edict = EnvPath(L"TAVOLIN_FULL_BOOKS");
    if (!edict.empty()) {
        if (edict.back() != L'\\') edict += L'\\';
        edict += L"edict\\";
        if (::GetFileAttributesW((edict + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) edict.clear();
    }
    // The order fixes the menu slots used below: the crafted book fills the first two, EDICT takes
    // the third.
    if (!edict.empty()) books.push_back(edict);
    UseBooks(books);
    const std::wstring typedTitle = Wide(symbolkeys::kTypedTitle), standardTitle = Wide(symbolkeys::kStandardTitle);
    SetString(L"書籍", typedTitle + L"/");
    Viewer v;
    if (!v.Start()) return;
    // Keys stored as written: the entry of the key typed, alone.
    Search(v.frame, L"α線");
    Check(WaitEntry(v.frame, L"アルファせん【α線】"), "alpha ray: its own entry");
    Check(List(v.frame) == nullptr, "alpha ray: one hit");
    Shot(L"alpha-ray");
    Search(v.frame, L"一〇〇");
    Check(WaitEntry(v.frame, L"ひゃく【一〇〇】"), "one hundred: hyaku, not ichi");
    Check(List(v.frame) == nullptr, "one hundred: one hit");
    Shot(L"hundred");
    Search(v.frame, L"α");
    // α also begins α線, yet that entry must not turn up with it.
    Check(WaitEntry(v.frame, L"アルファ【α】") && List(v.frame) == nullptr, "small alpha: its own entry only");
    // Standard keys: the same words found through them.
    Command(v.frame, IDM_BOOK2);
    // The check mark tells that the switch has been made before the next word goes in.
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK2); }), "the subbook with standard keys");
    Search(v.frame, L"α線");
    Check(WaitEntry(v.frame, L"アルファせん【α線】"), "alpha ray through the standard key");
    Search(v.frame, L"一〇〇");
    Check(WaitRows(v.frame, 2), "one hundred through the standard key (ichi): both entries");
    Shot(L"standard-keys");
    // Leaving here is no failure: the checks made so far count, and the output says what was left
    // out.
    if (edict.empty()) {
        std::printf("the full EDICT is not built (TAVOLIN_FULL_BOOKS): its searches are left out\n");
        return;
    }
    Command(v.frame, IDM_BOOK3);
    Check(WaitUntil([&] { return Checked(v.frame, IDM_BOOK3); }), "the full EDICT");
    Search(v.frame, L"α線");
    Check(WaitEntry(v.frame, L"alpha ray"), "EDICT alpha ray: its entry");
    Check(Contains(Entry(v.frame), L"アルファせん【α線】"), "EDICT alpha ray: its heading");
    Shot(L"edict-alpha-ray");
    Search(v.frame, L"一〇〇");
    Check(WaitEntry(v.frame, L"hundred"), "EDICT one hundred: its entry");
    Check(Contains(Entry(v.frame), L"ひゃく【一〇〇】"), "EDICT one hundred: its heading");
    Shot(L"edict-hundred");
}

// A case is a function without arguments that reports through the shared count of failed checks,
// so name and pointer are enough.
struct NamedCase {
    const wchar_t* name;
    void (*run)();
};
// The names are what the command line takes. A case that is not entered in this table cannot be
// run.
const NamedCase kCases[] = {
    {L"no_books", FirstStartWithoutBooks},
    {L"single_instance", SingleInstance},
    {L"one_hit", OneHit},
    {L"many_hits", ManyHits},
    {L"splitter", SplitterDragEnds},
    {L"multiple_books", MultipleBooks},
    {L"methods", Methods},
    {L"new_window", NewWindowMode},
    {L"back_forward", BackForward},
    {L"flash_close", FlashingFrameCloses},
    {L"pages", Pages},
    {L"page_without_text", PagesWithoutTheTextFile},
    {L"serial_view", SerialView},
    {L"cascade_tile", CascadeTile},
    {L"search_limit", SearchLimit},
    {L"keyword_history", KeywordHistoryAcrossRestart},
    {L"registry_at_exit", RegistryAtExit},
    {L"last_place", LastFrameComesBack},
    {L"menus", MenusAndToolbar},
    {L"typing", TypingInTheSearchBox},
    {L"reference", FollowReferenceAndBack},
    {L"shortcuts", MenuShortcuts},
    {L"key_filter", KeysAfterAnotherFrameCloses},
    {L"update_books", UpdateBooksWhileRunning},
    {L"selection", SelectWordAndSearch},
    {L"drop", DropSelectionOnSearchBox},
    {L"captions", MediaCaptions},
    {L"best_match", BestMatchFirst},
    {L"font", DisplayFontFromTheDialog},
    {L"reading", ReadingLongEntries},
    {L"drive_dialog", DriveDialogAtStart},
    {L"first_start", FirstStartAddingABook},
    {L"odd_settings", OddSettings},
    {L"windows98", Windows98},
    {L"sample_book", SampleBook},
    {L"compressed_book", CompressedBook},
    {L"symbol_keys", SymbolKeys},
};

}  // namespace

// Exit codes: 0 when the checks passed, 1 when one failed, 2 for wrong usage or an unknown case,
// 77 for a case skipped because its books are missing.
int wmain(int argc, wchar_t** argv) {
    // argv[0] is the driver itself, so viewer and case make three.
    if (argc < 3) {
        std::printf("usage: ui_driver VIEWER.exe CASE\n");
        return 2;
    }
    // Both are set before anything else, since the name decides on the skips below and a case
    // starts the viewer given here.
    viewerPath = argv[1];
    caseName = argv[2];
    // Every case but the first start without books works on the shared test books.
    if (caseName != L"no_books" && caseName != L"sample_book" &&
        ::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(caseName).c_str());
        return 77;
    }
    // This case needs the compressed copies in addition to the shared books tested above.
    if (caseName == L"compressed_book" &&
        ::GetFileAttributesW((CompressedFeatures() + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("compressed_book: skipped, no compressed copies (TAVOLIN_BOOK_COPIES)\n");
        return 77;
    }
    if (caseName == L"sample_book") {
        // The book directory is an optional third argument; without it the string is empty and the
        // case is skipped.
        g_sampleBook = argc > 3 ? argv[3] : L"";
        if (g_sampleBook.empty() || ::GetFileAttributesW((g_sampleBook + L"\\CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("sample_book: skipped, no sample book built\n");
            return 77;
        }
    }
    for (const NamedCase& c : kCases) {
        if (caseName == c.name) {
            c.run();
            std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
            // The program ends with the one matching case, so the exit code speaks for that case
            // alone.
            return failures ? 1 : 0;
        }
    }
    std::printf("unknown case %s\n", Utf8(caseName).c_str());
    return 2;
}
