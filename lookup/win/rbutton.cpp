// Right-button lookup: the setting and the two operations of pointerwatch.dll.
// The watch notifies the receiver window, which must exist whenever the
// lookup is on.
#include "lookup/lookup.h"
#include "lookup/win/lookup_win.h"
#include "pointerwatch/pointerwatch.h"

void ApplyRButtonSetting() {
    if (RButtonLookupOn()) {
        HotkeyReceiver();
        PointerWatchEnable(1);
    } else {
        PointerWatchEnable(0);
    }
}

void ToggleRButtonLookup() {
    if (ToggleRButtonSetting()) {
        HotkeyReceiver();
        PointerWatchEnable(1);
    } else {
        PointerWatchEnable(0);
    }
}

void RButtonOff() { PointerWatchEnable(0); }

void AttachRButtonLookup(int attach) { PointerWatchAttach(attach ? 1 : 0); }
