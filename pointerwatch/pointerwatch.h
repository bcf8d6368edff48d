// pointerwatch.dll: watches the mouse on the whole desktop for right-button
// lookup. While it is both enabled and attached, a right-button click without
// a move over a window of another program is kept from that program (no
// context menu), the word under the pointer is made the selection by a double
// click, and a hotkey message goes to this program's window of class
// "ZUBRI_HOTKEY_RECVWIN_CLS". Exported by ordinal only.
#pragma once

extern "C" {
// Ordinal 1: 1 enables right-button lookup, 0 disables it.
void __stdcall PointerWatchEnable(int enable);
// Ordinal 3: 1 attaches the calling program, 0 detaches it. Disabling or
// detaching ends the watch (its hook and its thread) before returning.
void __stdcall PointerWatchAttach(int attach);
}
