// Entry point: single instance, book discovery, the first frame, the message
// loop, and both roads of shut-down; the book update while running.
#include <windows.h>

#include "app/keyword_history.h"
#include "app/win/app.h"
#include "book/book.h"
#include "book/win/drive_dialog.h"
#include "lookup/lookup.h"
#include "lookup/win/lookup_win.h"
#include "media/win/picture_window.h"
#include "media/win/sound_window.h"
#include "media/win/stream_window.h"
#include "settings/setting_names.h"
#include "settings/settings.h"
#include "text/text.h"

AppState& App() {
    static AppState state;
    return state;
}

int DetectOsKind() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return info.dwMinorVersion == 0 ? 1 : 2;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (info.dwMajorVersion == 3) return 3;
        if (info.dwMajorVersion == 4) return 4;
    }
    return 0;
}

void LoadAllSubbooks() {
    for (Subbook* subbook = FirstSubbook(); subbook; subbook = subbook->next) {
        LoadIndexTable(subbook);  // a subbook whose information cannot be read stays listed
        LoadGaijiFonts(subbook);
        LoadGaijiMap(subbook);
    }
}

namespace {

// Start-up steps 4 and 5: the drive dialog when asked for, discovery with one
// retry after the dialog. False when no book was found.
bool FindBooks() {
    if (RegReadDword(kSettingShowDriveDialog) != 0) ShowDriveDialog(nullptr);
    if (DiscoverBooks()) return true;
    ShowStringBox(nullptr, IDS_NO_BOOKS_OPEN_DIALOG);
    ShowDriveDialog(nullptr);
    if (DiscoverBooks()) return true;
    ShowStringBox(nullptr, IDS_NO_BOOKS_EXIT);
    return false;
}

// The top-level window of a class that a window is part of (itself or a
// child of it), or null: the windows a frame owns (dialogs, the history
// window) are not part of it.
HWND TopLevelOfClass(HWND hwnd, const wchar_t* className) {
    HWND root = hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
    wchar_t name[32] = {};
    if (!root || !::GetClassNameW(root, name, 32) || lstrcmpW(name, className) != 0) return nullptr;
    return root;
}

// The shortcuts the menus of frames and picture windows show.
struct Shortcuts {
    HACCEL frame = nullptr;
    HACCEL picture = nullptr;
    bool Translate(MSG& message) const {
        if (message.message != WM_KEYDOWN) return false;
        if (HWND w = TopLevelOfClass(message.hwnd, kFrameClass)) {
            return frame && ::TranslateAcceleratorW(w, frame, &message);
        }
        if (HWND w = TopLevelOfClass(message.hwnd, kPictureWindowClass)) {
            return picture && ::TranslateAcceleratorW(w, picture, &message);
        }
        return false;
    }
};

void DestroyWindowsOfClass(const wchar_t* className, HWND keep) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, className, nullptr); w;) {
        HWND next = ::FindWindowExW(nullptr, w, className, nullptr);
        if (w != keep) ::DestroyWindow(w);
        w = next;
    }
}

}  // namespace

void ExitProgram(FrameState* frame) {
    SaveKeywordHistory();
    CloseHistoryWindow();  // its place is kept for the next start
    // Whatever it shows, the frame opens here next time.
    if (frame) SaveLastFramePlace(frame);
    RButtonOff();
    ::PostQuitMessage(0);
}

void OnFrameDestroyed(FrameState* frame) {
    if (!frame) return;
    bool others = false;
    ForEachFrame([&](HWND w) {
        if (w != frame->hwndFrame) others = true;
    });
    RemoveKeyFilter(frame);
    if (!others) {
        SaveLastFramePlace(frame);
        ReleaseShownEntry(frame);
        ForgetHistoryWindow(frame->hwndFrame);
        SaveKeywordHistory();
        CloseHistoryWindow();
        RButtonOff();
        AttachRButtonLookup(0);
        ::PostQuitMessage(0);
    } else {
        // The entry first: its text points into the hit list.
        ReleaseShownEntry(frame);
        ReleaseFrameList(frame);
        ForgetHistoryWindow(frame->hwndFrame);
    }
}

int UpdateBooks(FrameState* frame) {
    std::wstring question = Wide(LoadSjisString(IDS_UPDATE_BOOKS_CONFIRM));
    if (::MessageBoxW(frame->hwndFrame, question.c_str(), Wide(App().title).c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 1;
    }
    // Everything that may hold a subbook goes before the book list does.
    DestroyWindowsOfClass(kFrameClass, frame->hwndFrame);
    DestroyWindowsOfClass(kPictureWindowClass, nullptr);
    DestroyWindowsOfClass(kStreamWindowClass, nullptr);
    frame->hwndStream = nullptr;
    CloseAllSoundWindows();

    ClearFrame(frame);
    frame->flags &= ~kFrameListShown;
    ResizeToEmptyFrame(frame);
    CloseHistoryWindow();  // it lists the nodes the history frees now
    ClearHistory();

    FreeBookList();
    if (!DiscoverBooks()) {
        ShowStringBox(frame->hwndFrame, IDS_NO_BOOKS_EXIT);
        return 0;
    }
    LoadAllSubbooks();
    BuildBooksMenu(frame);
    InitSearchMethod(frame);
    RefreshMenus(frame);
    SetWindowTextSjis(frame->hwndFrame, App().title);
    return 1;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    AppState& app = App();
    app.osKind = DetectOsKind();
    app.instance = instance;

    if (HWND running = ::FindWindowW(kFrameClass, nullptr)) {
        ::ShowWindow(running, ::IsIconic(running) ? SW_RESTORE : SW_SHOW);
        ::SetForegroundWindow(running);
        return 0;
    }

    app.title = LoadSjisString(IDS_TITLE);
    if (app.title.empty()) app.title = "Tavolin";

    if (!FindBooks()) return 0;
    LoadAllSubbooks();
    LoadKeywordHistory();
    InstallLookupHost();
    RegisterStoredHotkey();
    app.searchLimit = LoadSearchLimit();

    LoadDisplayFont();
    HWND first = CreateFrame(instance, nullptr, nullptr);
    if (!first) return 0;
    RefreshMenus(FrameOf(first));
    ApplyRButtonSetting();
    AttachRButtonLookup(1);
    // Windows 95 and 98 need the watch switched off and on again once the
    // message loop runs; each posting toggles it.
    if (RearmRButtonAtStart(app.osKind)) {
        ::PostMessageW(first, WM_COMMAND, IDM_RBUTTON_SEARCH, 0);
        ::PostMessageW(first, WM_COMMAND, IDM_RBUTTON_SEARCH, 0);
    }

    // The shortcuts the menus show, wherever the focus is in the window.
    const Shortcuts shortcuts = {::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_FRAME_KEYS)),
                                 ::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_PICTURE_KEYS))};
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The modeless dialogs (history window, toolbar customiser) take their keys first.
        if (HistoryWindowMessage(&message)) continue;
        if (HWND customizer = CustomizerWindow(); customizer && ::IsDialogMessageW(customizer, &message)) continue;
        if (shortcuts.Translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return int(message.wParam);
}
