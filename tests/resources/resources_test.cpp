// Loads the program's resources through the Win32 API and compares them with
// the texts the user must see. Expected texts are wide literals (UTF-16).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/report.h"
#include "resources/resource.h"

namespace {

// A null name gives the executable itself, so the tests read the resources linked into their own
// program.
HINSTANCE Self() { return GetModuleHandleW(nullptr); }

// With a buffer size of 0, LoadStringW copies nothing and stores a pointer to the text inside the
// resource. That text has no terminating null, so the string must be built from the returned
// length. An absent id gives "<missing>", which no expected text equals.
std::wstring LoadText(UINT id) {
    const wchar_t* text = nullptr;
    int length = LoadStringW(Self(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return L"<missing>";
    return std::wstring(text, static_cast<size_t>(length));
}

// Serves both the string table and the menu commands.
struct IdText {
    UINT id;
    const wchar_t* text;
};

TEST(Resources, StringTableHoldsEveryMessageAndTip) {
    const IdText strings[] = {
        {IDS_TITLE, L"Tavolin"},
        {IDS_NO_MEMORY, L"メモリが確保できません。いくつかのアプリケーションを終了して再実行してください。"},
        {IDS_TIP_SEARCH, L"検索の実行"},
        {IDS_TIP_MENU, L"メニュー検索"},
        {IDS_TIP_COPYRIGHT, L"著作権表示"},
        {IDS_TIP_CASCADE, L"表示ウインドウを重ねて整頓"},
        {IDS_TIP_TILE, L"表示ウインドウを並べて整頓"},
        {IDS_TIP_RESTORE_ALL, L"アイコン化表示ウインドウを全て表示"},
        {IDS_TIP_ICONIZE_ALL, L"表示ウインドウを全てアイコン化"},
        {IDS_TIP_CLOSE_OTHERS, L"他の表示ウィンドウを全て閉じる"},
        {IDS_TIP_COPY, L"コピー(Ctrl+C)"},
        {IDS_TIP_FIND_IN_PAGE, L"ﾍﾟｰｼﾞ内検索(Ctrl+F)"},
        {IDS_TIP_BACK, L"戻る"},
        {IDS_TIP_FORWARD, L"進む"},
        {IDS_TIP_SEARCH_BOX, L"検索文字列"},
        {IDS_TIP_LIST, L"検索結果リストの表示"},
        {IDS_TIP_HISTORY, L"検索履歴の表示"},
        {IDS_COPY_PROTECTED, L"指定範囲に保護指定されている部分が含まれています。\nその部分はクリップボードにコピーされませんでした。"},
        {IDS_HELP_FAILED, L"ヘルプが開けません。\nメモリが足りないか、ヘルプファイルが存在しません。\nいくつかのアプリケーションを終了し、ヘルプファイルが存在するか確認してください。"},
        {IDS_SELECT_BOOK, L"書籍を選択してください。"},
        {IDS_UPDATE_BOOKS_CONFIRM, L"書籍を更新すると、全てウィンドウを閉じますが、よろしいですか？"},
        {IDS_NO_BOOKS_EXIT, L"EPWINGのCD-ROMを認識できませんでした。終了しますので、CD-ROMドライブを確認の上、もう一度起動してください。"},
        {IDS_NOT_FOUND, L"はありませんでした。"},
        {IDS_NO_MATCHING_ITEMS, L"条件を満たす項目はありませんでした。"},
        {IDS_NO_BOOKS_OPEN_DIALOG, L"EPWINGのCD-ROMを認識できませんでした。ドライブ設定ダイアログを開きます。"},
        {IDS_TIP_SOUND_PLAY, L"再生"},
        {IDS_TIP_SOUND_PAUSE, L"一時停止"},
        {IDS_TIP_SOUND_STOP, L"停止"},
        {IDS_TIP_SOUND_FAST_FORWARD, L"早送り"},
        {IDS_TIP_PICT_ZOOM_MODE, L"ズーム"},
        {IDS_TIP_PICT_ZOOM_200, L"2倍"},
        {IDS_TIP_PICT_ZOOM_100, L"標準"},
        {IDS_FIND_NOT_FOUND, L"このページには指定の文字列はありません。"},
        {IDS_READ_FAILED, L"データが読めませんでした。"},
        {IDS_TIP_PREV_PAGE, L"前のページ"},
        {IDS_TIP_NEXT_PAGE, L"次のページ"},
        {IDS_NO_SEARCH_WORD, L"検索語を指定してください"},
        {IDS_PREV_PAGE_FAILED, L"前ページの検索に失敗しました。"},
        {IDS_TIP_RBUTTON, L"右マウスボタン検索"},
        {IDS_SYSMENU_RBUTTON, L"右ﾏｳｽﾎﾞﾀﾝ検索(&M)"},
    };
    // Compares whole strings, line breaks and half-width kana included, and goes on after a
    // mismatch so that one run lists every wrong id.
    for (const IdText& s : strings) EXPECT_EQ(LoadText(s.id), s.text) << "string " << s.id;
    // The narrow form the program uses is Shift JIS under code page 932.
    if (GetACP() == 932) {
        // LoadStringA converts to the system code page, so these bytes hold only under 932: two
        // characters of two bytes each, then the null.
        char narrow[64] = {};
        ASSERT_GT(LoadStringA(Self(), IDS_TIP_BACK, narrow, sizeof narrow), 0);
        EXPECT_STREQ(narrow, "\x96\xdf\x82\xe9");  // 戻る
    }
}

// Programs without the string table (the native build, tavolin-cli) show the
// core's messages from a built-in copy: it must say what the table says.
TEST(Resources, CoreMessagesHaveTheirStringTableTexts) {
    // Each id is looked up twice, once in the built-in copy and once in the table, so a change to
    // a text on one side only fails here.
    for (int id : {kStrNoMemory, kStrSelectBook, kStrNoBooksExit, kStrNotFoundSuffix, kStrNoBooksDialog,
                   kStrCannotRead, kStrPreviousPageFailed, kStrGaijiMapBadLine, kStrGaijiMapTooLarge}) {
        const char* builtIn = BuiltInReportString(id);
        ASSERT_NE(builtIn, nullptr) << "string " << id;
        wchar_t wide[512] = {};
        // The code page is given outright, so this works whatever the system's own is. With -1 the
        // terminating null is converted too, and a result of 0 means failure, for example a text
        // too long for the buffer.
        ASSERT_GT(MultiByteToWideChar(932, 0, builtIn, -1, wide, 512), 0) << "string " << id;
        EXPECT_EQ(LoadText(UINT(id)), std::wstring(wide)) << "string " << id;
    }
}

// The flags decide what item means: a position in this very menu with MF_BYPOSITION, or a command
// id with MF_BYCOMMAND, which is also searched for in the pop-ups below it.
std::wstring MenuText(HMENU menu, UINT item, UINT flags) {
    wchar_t buffer[128] = {};
    int length = GetMenuStringW(menu, item, buffer, 128, flags);
    return length < 0 ? L"<missing>" : std::wstring(buffer, static_cast<size_t>(length));
}

TEST(Resources, FrameMenuHasSixPopupsAndEveryCommand) {
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(IDR_MAIN_MENU));
    ASSERT_NE(menu, nullptr);
    const wchar_t* popups[] = {L"ｳｨﾝﾄﾞｳ(&W)", L"編集(&E)", L"検索(&S)", L"書籍(&B)", L"設定(&R)", L"ﾍﾙﾌﾟ(&H)"};
    // Stops the test on another count, since the loops below reach the pop-ups by position.
    ASSERT_EQ(GetMenuItemCount(menu), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(MenuText(menu, i, MF_BYPOSITION), popups[i]);
        EXPECT_NE(GetSubMenu(menu, i), nullptr);
    }
    // These constants are used to fetch pop-ups by position, so they must follow the order of the
    // list above: index 2 is the search menu and index 3 the books menu. Moving a pop-up means
    // changing them too.
    EXPECT_EQ(MENU_POS_SEARCH, 2);
    EXPECT_EQ(MENU_POS_BOOKS, 3);

    // Texts are compared exactly, including the padding before a shortcut, tabs and the trailing
    // space of the find command.
    const IdText items[] = {
        {IDM_EXIT, L"終了(&X)"},
        {IDM_CLOSE_OTHERS, L"他を全て閉じる(&A)"},
        {IDM_FIND_IN_PAGE, L"ﾍﾟｰｼﾞ内検索(&F) "},
        {IDM_COPY, L"コピー(&C)　       Ctl+C"},
        {IDM_BACK, L"前に戻る(&B)\tCtrl+B"},
        {IDM_FORWARD, L"次に進む(&F)"},
        {IDM_CHANGE_DIVIDE, L"分割方法の変更(&D)"},
        {IDM_SHOW_LIST, L"検索結果ﾘｽﾄの表示(&S)"},
        {IDM_CUSTOMIZE_TOOLBAR, L"機能ﾎﾞﾀﾝのｶｽﾀﾏｲｽﾞ(&T)"},
        {IDM_SRCH_EXACT, L"完全一致(&K)"},
        {IDM_NEW_WINDOW, L"新規ｳｨﾝﾄﾞｳに表示(&N)"},
        {IDM_SRCH_NORMAL, L"通常検索(&N)"},
        {IDM_HISTORY, L"検索履歴の表示(&H)"},
        {IDM_SRCH_CROSS, L"クロス検索(&C)"},
        {IDM_SRCH_KEYWORD, L"条件検索(&J)"},
        {IDM_SRCH_BACKWARD, L"後方一致(&B)"},
        {IDM_MULTI_BOOK, L"複数選択可能(&P)"},
        {IDM_HELP, L"ﾄﾋﾟｯｸの検索(&H)"},
        {IDM_ABOUT, L"ﾊﾞｰｼﾞｮﾝ情報(&V)"},
        {IDM_MENU, L"ﾒﾆｭｰ検索(&M)"},
        {IDM_SRCH_FORWARD, L"前方一致(&Z)"},
        {IDM_SEARCH, L"検索の実行(&S)"},
        {IDM_UPDATE_BOOKS, L"書籍の更新(&D)"},
        {IDM_COPYRIGHT, L"著作権表示(&T)"},
        {IDM_ICONIZE_ALL, L"全てｱｲｺﾝ化(&I)"},
        {IDM_RESTORE_ALL, L"全て表示(&S)"},
        {IDM_CASCADE, L"重ねて整頓(&K)"},
        {IDM_TILE, L"並べて整頓(&T)"},
        {IDM_HOTKEY, L"ホットキーの設定(&H)"},
        {IDM_SEARCH_LIMIT, L"検索上限件数の設定(&L)"},
        {IDM_PREV_PAGE, L"前のﾍﾟｰｼﾞを表示(&U)"},
        {IDM_NEXT_PAGE, L"次のﾍﾟｰｼﾞを表示(&V)"},
        {IDM_CANCEL_FIND, L"ﾍﾟｰｼﾞ内検索の取消(&W)"},
        {IDM_SELECT_ALL, L"すべて選択(&A)  Ctl+A"},
        {IDM_LARGE_TOOLBAR, L"大きいツールバー(&L)"},
        {IDM_SERIAL_VIEW, L"連続表示(&V)"},
        {IDM_RBUTTON_SEARCH, L"右ﾏｳｽﾎﾞﾀﾝ検索(&M)"},
        {IDM_ALWAYS_TOP, L"常に最前面(&S)"},
    };
    // The search starts at the menu bar and goes down into the pop-ups, so this proves that a
    // command exists but not where it sits; the count further down settles that.
    for (const IdText& item : items) EXPECT_EQ(MenuText(menu, item.id, MF_BYCOMMAND), item.text) << "command " << item.id;

    // The eight multi-search slots sit directly before the menu item of the
    // search pop-up, so they can be replaced in place.
    HMENU search = GetSubMenu(menu, MENU_POS_SEARCH);
    // Listed in menu order, as the check below compares them one position at a time.
    const UINT slots[] = {IDM_FUKU_SRCH1, IDM_FUKU_SRCH2, IDM_FUKU_SRCH3, IDM_FUKU_SRCH4,
                          IDM_FUKU_SRCH5, IDM_FUKU_SRCH6, IDM_FUKU_SRCH7, IDM_FUKU_SRCH8};
    int menuPos = -1;
    for (int i = 0; i < GetMenuItemCount(search); ++i)
        if (GetMenuItemID(search, i) == IDM_MENU) menuPos = i;
    // Catches two cases at once: -1 when the menu item is not there, and a position with fewer
    // than eight items before it. If it sat at 12, the slots would have to fill positions 4 to 11.
    ASSERT_GE(menuPos, 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(GetMenuItemID(search, menuPos - 8 + k), slots[k]);

    // Every command sits in exactly one pop-up.
    std::map<UINT, int> seen;
    // Counts the ids found directly in each pop-up. Separators and nested pop-ups are counted
    // under ids of their own and do not disturb the result.
    for (int p = 0; p < 6; ++p) {
        HMENU sub = GetSubMenu(menu, p);
        for (int i = 0; i < GetMenuItemCount(sub); ++i) ++seen[GetMenuItemID(sub, i)];
    }
    // Indexing the map gives 0 for an id that was never met, so a command that is absent fails
    // just as one that appears twice does.
    for (const IdText& item : items) EXPECT_EQ(seen[item.id], 1) << "command " << item.id;
    // The books pop-up holds only its two fixed items and a separator: the
    // books are added per frame.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, MENU_POS_BOOKS)), 3);
    // A menu that belongs to no window is not freed by the system while the program runs. Its
    // pop-ups go with it, so the handles from GetSubMenu are not destroyed separately.
    DestroyMenu(menu);
}

TEST(Resources, PictureMenuHasItsItems) {
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(IDR_PICTURE_MENU));
    ASSERT_NE(menu, nullptr);
    // The two pop-ups are checked by position and the commands below by id, since a pop-up title
    // has no command id to ask for.
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"編集(&E)");
    EXPECT_EQ(MenuText(menu, 1, MF_BYPOSITION), L"ズーム(&Z)");
    EXPECT_EQ(MenuText(menu, IDM_PICT_COPY, MF_BYCOMMAND), L"コピー(&C)           Ctrl+C");
    EXPECT_EQ(MenuText(menu, IDM_PICT_SELECT_ALL, MF_BYCOMMAND), L"すべて選択(&A)    Ctrl+A");
    EXPECT_EQ(MenuText(menu, IDM_PICT_ZOOM_IN, MF_BYCOMMAND), L"ズームイン(&I)          Ctrl+I");
    EXPECT_EQ(MenuText(menu, IDM_PICT_ZOOM_OUT, MF_BYCOMMAND), L"ズームアウト(&O)　　　Ctrl+O");
    // Beyond the zoom steps: 1:1 and fit to the window.
    EXPECT_EQ(MenuText(menu, IDM_PICT_ZOOM_100, MF_BYCOMMAND), L"等倍(&N)");
    EXPECT_EQ(MenuText(menu, IDM_PICT_ZOOM_FIT, MF_BYCOMMAND), L"ウィンドウに合わせる(&W)");
    DestroyMenu(menu);
}

// Accepts the initial focus and leaves the rest to the dialog manager. It fills in nothing, so the
// texts read later come from the template itself.
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Gives the picker's class a window procedure, so that the customize dialog can be created without
// the program's own control.
LRESULT CALLBACK PickerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

// Works for controls as well as dialogs because they belong to this process; for a control of
// another process the call would not fetch the text. At most 511 characters are returned.
std::wstring WindowText(HWND window) {
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

// Gives the name under which the class was registered, whose case may differ from the one in the
// template or in the table.
std::wstring ClassOf(HWND window) {
    wchar_t buffer[64] = {};
    GetClassNameW(window, buffer, 64);
    return buffer;
}

// What one control must be. A control with both pointers null would only be checked for being
// there.
struct ControlCheck {
    int id;
    const wchar_t* text;       // null: not checked
    const wchar_t* className;  // null: not checked
};

// Names the dialog's title and the controls to look for; controls that are not listed are not
// noticed by the test.
struct DialogCheck {
    UINT id;
    const wchar_t* caption;
    std::vector<ControlCheck> controls;
};

TEST(Resources, EveryDialogOpensWithItsControlsAndTexts) {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    // Registers the progress bar, toolbar, spin and hot key classes. Without them the dialogs that
    // use these controls could not be created.
    ASSERT_TRUE(InitCommonControlsEx(&init));
    WNDCLASSW picker{};
    picker.lpfnWndProc = PickerProc;
    picker.hInstance = Self();
    picker.lpszClassName = L"ZUBRI_BLIST_WCLS";
    // Also needed before the first dialog is created: the customize template names this class, and
    // an unknown class makes the whole dialog fail and not just the one control.
    ASSERT_NE(RegisterClassW(&picker), 0);

    // Where controls come in numbered rows, the entries pick samples: first and fifth for the
    // multi-search buttons, where + 4 counts on the ids of a row being consecutive. Renumbering
    // such ids with gaps would break these entries.
    const DialogCheck dialogs[] = {
        {IDD_CUSTOMIZE, L"ｶｽﾀﾏｲｽﾞ",
         {{IDCANCEL, L"閉じる", nullptr},
          {IDC_BUTTON_PICKER, nullptr, L"ZUBRI_BLIST_WCLS"},
          {IDC_CUSTOMIZE_TEXT, L"項目をﾄﾞﾗｯｸﾞしﾂｰﾙﾊﾞｰを変更できます。\n\nﾎﾞﾀﾝの説明がｸﾞﾚｰ表示されているものは既にﾎﾞﾀﾝが配置されています。(複数配置はできません)", nullptr}}},
        {IDD_SOUND, L"音の再生",
         {{IDC_SOUND_PROGRESS, nullptr, PROGRESS_CLASSW},
          {IDC_SOUND_TIME, nullptr, L"Edit"},
          {IDC_SOUND_TOOLBAR, nullptr, TOOLBARCLASSNAMEW}}},
        {IDD_HISTORY, L"検索履歴", {{IDCANCEL, L"閉じる", nullptr}, {IDC_HISTORY_LIST, nullptr, L"ListBox"}}},
        {IDD_KEYWORD_SEARCH, L"条件検索",
         {{IDOK, L"検索", nullptr}, {IDCANCEL, L"ｷｬﾝｾﾙ", nullptr},
          {IDC_KEYWORD_EDIT1, nullptr, L"Edit"}, {IDC_KEYWORD_EDIT5, nullptr, L"Edit"},
          {IDC_KEYWORD_EDIT9, nullptr, L"Edit"}}},
        {IDD_MULTI_SEARCH, L"複合検索",
         {{IDOK, L"検索", nullptr}, {IDCANCEL, L"閉じる", nullptr},
          {IDC_MULTI_LABEL1 + 4, nullptr, L"Static"}, {IDC_MULTI_EDIT1 + 4, nullptr, L"Edit"},
          {IDC_MULTI_KEYWORD1, L"ｷｰﾜｰﾄﾞ", nullptr}, {IDC_MULTI_KEYWORD1 + 4, L"ｷｰﾜｰﾄﾞ", nullptr},
          {IDC_MULTI_CLEAR1, L"取消", nullptr}, {IDC_MULTI_CLEAR1 + 4, L"取消", nullptr}}},
        {IDD_KEYWORD_SELECT, L"ｷｰﾜｰﾄﾞ選択",
         {{IDOK, L"OK", nullptr}, {IDCANCEL, L"ｷｬﾝｾﾙ", nullptr}, {IDC_CANDIDATE_LIST, nullptr, L"ListBox"}}},
        {IDD_SEARCH_LIMIT, L"検索上限件数の設定",
         {{IDOK, L"設定", nullptr}, {IDCANCEL, L"閉じる", nullptr},
          {IDC_LIMIT_EDIT, nullptr, L"Edit"}, {IDC_LIMIT_SPIN, nullptr, UPDOWN_CLASSW}}},
        {IDD_ABOUT, L"Tavolin",
         {{IDOK, L"OK", nullptr},
          {IDC_ABOUT_COMMENTS, L"Comments", nullptr},
          {IDC_ABOUT_PRODUCT_VERSION, L"ProductVersion", nullptr},
          {IDC_ABOUT_LEGAL_COPYRIGHT, L"LegalCopyright", nullptr},
          {IDC_ABOUT_LEGAL_TRADEMARKS, L"LegalTrademarks", nullptr},
          {IDC_ABOUT_LINE, nullptr, L"Static"}}},
        {IDD_HOTKEY, L"検索ﾎｯﾄｷｰの設定",
         {{IDOK, L"設定", nullptr}, {IDCANCEL, L"閉じる", nullptr}, {IDC_HOTKEY, nullptr, HOTKEY_CLASSW}}},
        {IDD_DRIVES, L"CD-ROMドライブ設定 - Tavolin -",
         {{IDC_DRIVE_LIST, nullptr, L"ListBox"},
          {IDC_DRIVE_AUTO_SEARCH, L"自動ドライブサーチ", nullptr},
          {IDC_DRIVE_SHOW_AT_START, L"起動時にこのﾀﾞｲｱﾛｸﾞを表示", nullptr},
          {IDC_DRIVE_LOAD_PATHS, L"下記のパスをロード(Catalogsを指定)", nullptr},
          {IDC_DRIVE_BROWSE, L"参照", nullptr},
          {IDC_DRIVE_DELETE, L"削除", nullptr},
          {IDOK, L"OK", nullptr},
          {IDCANCEL, L"閉じる", nullptr}}},
    };
    for (const DialogCheck& d : dialogs) {
        // Created modeless and without an owner, so the call returns at once and no message loop
        // is needed.
        HWND dialog = CreateDialogParamW(Self(), MAKEINTRESOURCEW(d.id), nullptr, QuietDialog, 0);
        // Null means that the template is absent or that one of its controls could not be made.
        // The test stops here, because everything below needs the window.
        ASSERT_NE(dialog, nullptr) << "dialog " << d.id;
        EXPECT_EQ(WindowText(dialog), d.caption) << "dialog " << d.id;
        for (const ControlCheck& c : d.controls) {
            HWND control = GetDlgItem(dialog, c.id);
            // Tells an absent control from one with a wrong text, and keeps the checks below from
            // asking a null window.
            ASSERT_NE(control, nullptr) << "dialog " << d.id << " control " << c.id;
            if (c.text) {
                EXPECT_EQ(WindowText(control), c.text) << "dialog " << d.id << " control " << c.id;
            }
            if (c.className) {
                // Window class names do not depend on case, so "EDIT" and "Edit" must count as the
                // same class.
                EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), c.className), 0)
                    << "dialog " << d.id << " control " << c.id << " is " << ClassOf(control).size();
            }
        }
        // A modeless dialog stays until it is destroyed; its controls go with it.
        DestroyWindow(dialog);
    }
}

// Expected size in pixels of a whole strip, not of a single image.
struct BitmapSize {
    UINT id;
    LONG width, height;
};

TEST(Resources, BitmapsHaveTheirStripSizes) {
    // A strip's width is the image width times the image count, 16 or 28 pixels each for the main
    // toolbar. Adding an image to a strip therefore means raising its count constant as well, or
    // the widths no longer agree.
    const BitmapSize bitmaps[] = {
        {IDB_TOOLBAR_SMALL, 16 * TOOLBAR_IMAGE_COUNT, 15},
        {IDB_TOOLBAR_LARGE, 28 * TOOLBAR_IMAGE_COUNT, 27},
        {IDB_SOUND_TOOLBAR, 16 * SOUND_TOOLBAR_IMAGE_COUNT, 15},
        {IDB_PICTURE_TOOLBAR, 16 * PICTURE_TOOLBAR_IMAGE_COUNT, 15},
        {IDB_PICTURE_MARK, 16, 16},
        {IDB_SOUND_MARK, 16, 16},
    };
    for (const BitmapSize& b : bitmaps) {
        HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(b.id));
        ASSERT_NE(bitmap, nullptr) << "bitmap " << b.id;
        BITMAP info{};
        // Fills in the dimensions of the loaded bitmap; 0 means that the handle was not accepted.
        ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, b.width) << "bitmap " << b.id;
        EXPECT_EQ(info.bmHeight, b.height) << "bitmap " << b.id;
        // LoadBitmapW hands over a bitmap that the caller owns, so it is released in each round.
        DeleteObject(bitmap);
    }
    // The toolbar maps the background grey to the button face: the strip
    // must be a palette image holding that grey.
    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(IDB_TOOLBAR_SMALL), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    // A bitmap resource starts right at the info header, without the file header of a .bmp file.
    // The memory belongs to the module and is not freed here.
    auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(Self(), found)));
    ASSERT_NE(header, nullptr);
    // Above 8 bits a pixel holds its colour itself and there is no palette for the search below to
    // rely on.
    EXPECT_LE(header->biBitCount, 8);
    // The palette follows the header, whose own biSize gives the distance; sizeof would be wrong
    // for a longer header.
    auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    // One entry with all three parts at exactly 192 is enough; a near grey such as 192, 192, 191
    // does not count.
    bool hasFace = false;
    for (int i = 0; i < 256; ++i)
        hasFace |= colours[i].rgbRed == 192 && colours[i].rgbGreen == 192 && colours[i].rgbBlue == 192;
    EXPECT_TRUE(hasFace);
}

// Icons and cursors are released differently: LoadImageW without LR_SHARED gives icons the caller
// must destroy, while LoadCursorW gives shared cursors that must be left alone.
TEST(Resources, IconsAndCursorsLoad) {
    for (UINT id : {IDI_TAVOLIN, IDI_SMALL, IDI_STREAM, IDI_PICTURE}) {
        // Asks for the large and the small size. A size the icon lacks is scaled from another, so
        // this shows that the icon loads and not that both sizes are stored.
        HICON big = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32, 0));
        HICON small = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_NE(big, nullptr) << "icon " << id;
        EXPECT_NE(small, nullptr) << "icon " << id;
        if (big) DestroyIcon(big);
        if (small) DestroyIcon(small);
    }
    for (UINT id : {IDCUR_SPLIT_STACKED, IDCUR_DRAG_SELECTION, IDCUR_DRAG_BUTTON, IDCUR_SPLIT_SIDE, IDCUR_LINK}) {
        HCURSOR cursor = LoadCursorW(Self(), MAKEINTRESOURCEW(id));
        ASSERT_NE(cursor, nullptr) << "cursor " << id;
        // Besides the hot spot, GetIconInfo makes copies of the cursor's bitmaps, which the caller
        // has to delete.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // False marks a cursor; true would mean an icon.
        EXPECT_FALSE(info.fIcon);
        if (id == IDCUR_SPLIT_STACKED || id == IDCUR_SPLIT_SIDE) {
            // Counted from 0, so 15 is the sixteenth pixel. With another hot spot the splitter
            // would seem to sit beside the pointer while it is dragged.
            EXPECT_EQ(info.xHotspot, 15u);  // splitters take the point at their centre
            EXPECT_EQ(info.yHotspot, 15u);
        }
        if (info.hbmMask) DeleteObject(info.hbmMask);
        // A monochrome cursor has only a mask, so the colour bitmap may be null.
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

// Reads one text from the version block. The key in the path is the language 0411 followed by the
// code page 04B0, both in hexadecimal. The value found points into the block, so it is copied into
// the returned string. An absent entry gives "<missing>" and can be told from an empty one.
std::wstring VersionEntry(const std::vector<BYTE>& block, const wchar_t* name) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return L"<missing>";
    return value;
}

TEST(Resources, VersionBlockIsJapaneseUnicodeWithTheShownEntries) {
    wchar_t path[MAX_PATH] = {};
    // The version calls take a file and not a module handle, so the test looks at its own
    // executable on disk.
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    // A size of 0 means that the file has no version information, or that it could not be read.
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: one language and code page pair is two words, 4 bytes, and both
    // words are read below.
    ASSERT_GE(length, 4u);
    // The same two numbers form the key in VersionEntry. If the block's language changes, both
    // places must change together, or every entry reads as missing.
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 0x04B0);

    EXPECT_EQ(VersionEntry(block, L"ProductName"), L"Tavolin");
    // The version dialog shows these four; each must have a value.
    for (const wchar_t* name : {L"Comments", L"ProductVersion", L"LegalCopyright", L"LegalTrademarks"}) {
        std::wstring value = VersionEntry(block, name);
        // The loop names no entry in its message; the value printed for the mismatch is always
        // "<missing>".
        EXPECT_NE(value, L"<missing>") << "entry";
        EXPECT_FALSE(value.empty());
    }
}

}  // namespace
