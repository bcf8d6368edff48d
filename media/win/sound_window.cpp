/*
 * Runs a modeless dialog around a SoundPlayer. OpenSoundWindow allocates the state, hands it to
 * the dialog through WM_INITDIALOG, then creates the devices and the player, starts playing and
 * sets the timer. From then on the timer drives the display and the automatic close, while toolbar
 * commands go straight to the player. The state belongs to the window: WM_DESTROY releases the
 * player and WM_NCDESTROY deletes the state, so no handler may touch it after a call that destroys
 * the window.
 */
#include "media/win/sound_window.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "media/sound.h"
#include "media/win/cd_audio.h"
#include "media/win/wave_output.h"
#include "platform/win/cp932.h"
#include "resources/resource.h"
#include "text/text.h"

namespace {

constexpr UINT_PTR kTickTimer = 1;

struct SoundButton {
    int image;
    int command;
};
// Left to right: stop, rewind, pause, play, fast-forward.
constexpr SoundButton kButtons[SOUND_TOOLBAR_IMAGE_COUNT] = {
    {0, IDM_SOUND_STOP}, {1, IDM_SOUND_REWIND}, {2, IDM_SOUND_PAUSE}, {3, IDM_SOUND_PLAY}, {4, IDM_SOUND_FAST_FORWARD},
};

struct SoundWindowState {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    // The devices outlive the player, which stops and closes them.
    std::unique_ptr<WinWaveOutput> wave;
    MciCdAudio cd;
    // Has to stay declared after both devices: members are destroyed in reverse order, so the
    // player goes before what it plays through.
    std::unique_ptr<SoundPlayer> player;
    // Kept between ticks: SoundWindowTick gets its address, so what one tick notes is there for
    // the next.
    bool endFlag = false;
};

// Every open sound window, for closing them all.
std::vector<HWND>& OpenWindows() {
    // Handles are added in WM_INITDIALOG and taken out in WM_DESTROY, so a window that fails to
    // start playing also passes through the list.
    static std::vector<HWND> windows;
    return windows;
}

// Null for messages that arrive before WM_INITDIALOG has stored the pointer and after WM_NCDESTROY
// has cleared it; the dialog procedure leaves those to the default handling.
SoundWindowState* StateOf(HWND window) {
    return reinterpret_cast<SoundWindowState*>(::GetWindowLongPtrW(window, DWLP_USER));
}

void SetUpToolbar(SoundWindowState* s) {
    HWND toolbar = ::GetDlgItem(s->window, IDC_SOUND_TOOLBAR);
    if (!toolbar) return;
    ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
    // With an instance in the first field, the second is read as a bitmap resource id.
    TBADDBITMAP bitmap = {s->instance, IDB_SOUND_TOOLBAR};
    ::SendMessageW(toolbar, TB_ADDBITMAP, SOUND_TOOLBAR_IMAGE_COUNT, reinterpret_cast<LPARAM>(&bitmap));
    TBBUTTON buttons[SOUND_TOOLBAR_IMAGE_COUNT] = {};
    for (int i = 0; i < SOUND_TOOLBAR_IMAGE_COUNT; ++i) {
        buttons[i].iBitmap = kButtons[i].image;
        buttons[i].idCommand = kButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON;
    }
    ::SendMessageW(toolbar, TB_ADDBUTTONS, SOUND_TOOLBAR_IMAGE_COUNT, reinterpret_cast<LPARAM>(buttons));
}

void ShowProgress(SoundWindowState* s, const SoundTickResult& tick) {
    ::SetDlgItemTextW(s->window, IDC_SOUND_TIME, Cp932ToWide(tick.text).c_str());
    ::SendDlgItemMessageW(s->window, IDC_SOUND_PROGRESS, PBM_SETPOS, WPARAM(tick.progress), 0);
}

// Fills in the time before the first tick comes; unlike ShowProgress it leaves the progress bar
// alone.
void ShowPosition(SoundWindowState* s) {
    SoundTime elapsed, total;
    s->player->Position(&elapsed, &total);
    ::SetDlgItemTextW(s->window, IDC_SOUND_TIME, Cp932ToWide(FormatSoundTime(elapsed, total)).c_str());
}

// The player goes exactly once; the window forgets it.
void ReleasePlayer(SoundWindowState* s) {
    if (s->player) ReleaseSoundPlayer(s->player);
}

// Destroying the window frees the state: callers return at once.
void CloseSoundWindow(SoundWindowState* s) {
    ReleasePlayer(s);
    ::KillTimer(s->window, kTickTimer);
    ::DestroyWindow(s->window);
}

void OnTick(SoundWindowState* s) {
    // The window exists before its player and may outlast it for a moment, so ticks and commands
    // without a player are dropped.
    if (!s->player) return;
    const SoundTickResult tick = SoundWindowTick(*s->player, &s->endFlag);
    // Tested before the update, since closing deletes the state and nothing may be shown after it.
    if (tick.close) {
        CloseSoundWindow(s);
        return;
    }
    if (tick.update) ShowProgress(s, tick);
}

void OnCommand(SoundWindowState* s, int command) {
    if (!s->player) return;
    switch (command) {
    case IDM_SOUND_PLAY: s->player->Play(nullptr); return;
    case IDM_SOUND_PAUSE: s->player->Pause(); return;
    case IDM_SOUND_STOP:
        // Stop also ends the window; the state is gone once CloseSoundWindow returns, so this case
        // must leave at once.
        s->player->Stop();
        CloseSoundWindow(s);
        return;
    case IDM_SOUND_FAST_FORWARD: SoundFastForward(*s->player); return;
    case IDM_SOUND_REWIND: SoundRewind(*s->player); return;
    }
}

// The tip of a button is the string whose id is its command; the rewind
// button's number belongs to another text.
void OnToolTip(SoundWindowState* s, NMTTDISPINFOW* info) {
    // For a toolbar button the tip's idFrom is the command id, which doubles as the string id.
    const UINT id = UINT(info->hdr.idFrom);
    info->hinst = s->instance;
    info->lpszText = MAKEINTRESOURCEW(id == IDM_SOUND_REWIND ? IDS_TIP_SOUND_REWIND : id);
}

INT_PTR CALLBACK SoundDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* s = reinterpret_cast<SoundWindowState*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        s->window = window;
        SetUpToolbar(s);
        ::SetForegroundWindow(window);
        s->endFlag = false;
        OpenWindows().push_back(window);
        // The buttons take the focus: no caret in the read-only time.
        ::SetFocus(::GetDlgItem(window, IDC_SOUND_TOOLBAR));
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its own default control.
        return FALSE;
    }
    SoundWindowState* s = StateOf(window);
    if (!s) return FALSE;
    switch (message) {
    case WM_TIMER:
        if (wParam == kTickTimer) OnTick(s);
        return TRUE;
    case WM_COMMAND:
        OnCommand(s, LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOW) {
            OnToolTip(s, reinterpret_cast<NMTTDISPINFOW*>(lParam));
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        s->endFlag = false;
        CloseSoundWindow(s);  // frees s
        return TRUE;
    case WM_DESTROY: {
        // Also when the owning frame goes away with the sound still playing.
        ReleasePlayer(s);
        ::KillTimer(window, kTickTimer);
        std::vector<HWND>& open = OpenWindows();
        open.erase(std::remove(open.begin(), open.end(), window), open.end());
        return TRUE;
    }
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
        // The last message a window gets, so nothing can ask for the state afterwards; the pointer
        // is cleared first all the same, to make StateOf return null.
        delete s;
        return TRUE;
    }
    return FALSE;
}

void InitControls() {
    static bool done = false;
    if (done) return;
    // Has to run before the dialog is created: a dialog whose template names an unregistered
    // control class cannot be created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    done = true;
}

}  // namespace

HWND OpenSoundWindow(HINSTANCE instance, HWND pane, const LinkRecord* link) {
    if (!link || link->linkKind != kLinkSound) return nullptr;
    const SoundSource source = SoundSourceFromLink(*link);
    InitControls();
    std::unique_ptr<SoundWindowState> owned(new (std::nothrow) SoundWindowState());
    if (!owned) return nullptr;
    owned->instance = instance;
    HWND window = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_SOUND), pane, SoundDialogProc,
                                       reinterpret_cast<LPARAM>(owned.get()));
    if (!window) return nullptr;
    // Later failures destroy the window and leave the state to WM_NCDESTROY; deleting it here as
    // well would free it twice.
    SoundWindowState* s = owned.release();  // the window's from now on; freed with it
    // The wave output needs the window's handle, which is why the devices and the player come
    // after the dialog. If this allocation fails the player stays null, and the next test covers
    // both cases.
    s->wave.reset(new (std::nothrow) WinWaveOutput(window));
    if (s->wave) s->player = CreateSoundPlayer(source, s->wave.get(), &s->cd);
    if (!s->player) {
        ::DestroyWindow(window);
        return nullptr;
    }
    if (!s->player->Play(nullptr)) {
        ReleasePlayer(s);
        ::DestroyWindow(window);
        return nullptr;
    }
    ::SendDlgItemMessageW(window, IDC_SOUND_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, kSoundProgressRange));
    ShowPosition(s);
    ::SetTimer(window, kTickTimer, kSoundTimerMs, nullptr);
    ::ShowWindow(window, SW_SHOW);
    return window;
}

void CloseAllSoundWindows() {
    // A copy, because each DestroyWindow runs WM_DESTROY, which erases the handle from the list
    // and would upset a loop over the original.
    const std::vector<HWND> windows = OpenWindows();
    for (HWND window : windows) ::DestroyWindow(window);
}
