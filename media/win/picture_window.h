// The picture window (class "ZUBRA-PICTWND"): a top-level frame with a menu,
// a toolbar and a scrolling view of one picture. Every click on a picture
// mark opens one more; they have no owner and live until closed.
#pragma once
#include <windows.h>

struct LinkRecord;

constexpr wchar_t kPictureWindowClass[] = L"ZUBRA-PICTWND";

// Loads the picture of the link and opens its window; null when the picture
// cannot be loaded (a JPEG is told to the user, everything else is silent).
// `parent` is the display pane holding the link; the window is not attached to it.
HWND OpenPictureWindow(HINSTANCE instance, HWND parent, const LinkRecord* link);
