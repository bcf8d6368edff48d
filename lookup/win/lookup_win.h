// Lookup from other programs on Windows: the hidden window that receives
// hotkey messages, the system-wide hotkey and its dialog, the capture of the
// word selected in the program in front, and the switching of right-button
// lookup in pointerwatch.dll. The shell tells it about its frames through a
// LookupHost, so that this side needs nothing of the frame record.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr wchar_t kHotkeyReceiverClass[] = L"ZUBRI_HOTKEY_RECVWIN_CLS";

// What a lookup needs of the viewer's frames.
class LookupHost {
public:
    struct Frame {
        HWND window;
        uint32_t activation;  // larger = activated later
    };
    virtual ~LookupHost() = default;
    virtual HINSTANCE Instance() = 0;
    virtual int OsKind() = 0;
    // Every frame window, top of the z-order first.
    virtual std::vector<Frame> Frames() = 0;
    // The edit field of a frame's search box, or null.
    virtual HWND SearchEdit(HWND frame) = 0;
    // True while a lookup must not start: a search runs and its message
    // boxes may deliver the hotkey message.
    virtual bool Busy() = 0;
};
// Set once at start-up, before any other call here.
void SetLookupHost(LookupHost* host);

// ---- Hotkey lookup ---------------------------------------------------------------------

// The hidden receiver window, created on first need; null if it cannot be.
HWND HotkeyReceiver();
// Start-up: registers the stored hotkey when there is one that is not empty.
void RegisterStoredHotkey();
// Command IDM_HOTKEY: the modal hotkey dialog.
void ShowHotkeyDialog(HWND owner);
// Copies the selection of the focused window in front through the clipboard,
// puts it into the search box of the target frame and posts it the search
// command. 1 when a search was started, 0 otherwise.
int CaptureWord(HWND receiver);
// The word on the clipboard (at most size - 1 bytes, terminated) into buffer;
// 1, or 0 when there is none.
int ReadClipboardWord(HWND owner, char* buffer, size_t size);
// The frame activated last, or null.
HWND FindTargetFrame();

// ---- Right-button lookup ------------------------------------------------------------------

// Start-up: switches the lookup on or off as the setting says.
void ApplyRButtonSetting();
// Command IDM_RBUTTON_SEARCH: switches it over and stores the new state.
void ToggleRButtonLookup();
// Exit: switches the watch off.
void RButtonOff();
// Attaches (1) or detaches (0) the program to the watch.
void AttachRButtonLookup(int attach);

// ---- Between the lookup's own files ----------------------------------------------------------

struct HotkeyPair;
LookupHost* CurrentLookupHost();
// Registers the pair on the receiver (replacing the last one), or only
// unregisters when the pair is empty. A pair the system refuses is silently
// not active.
void ApplyHotkey(const HotkeyPair& pair);
void UnregisterLookupHotkey();
