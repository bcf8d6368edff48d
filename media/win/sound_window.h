// The sound window "音の再生" (dialog 110): plays one sound mark of an entry
// through the wave device or CD audio, shows the time and progress, and
// closes itself one tick after the end.
#pragma once
#include <windows.h>

struct LinkRecord;

// Opens the window owned by the display pane (so by its frame) and starts
// playing; null, and no window, when the sound cannot be played.
HWND OpenSoundWindow(HINSTANCE instance, HWND pane, const LinkRecord* link);

// Closes every sound window (before the book list they read from goes).
void CloseAllSoundWindows();
