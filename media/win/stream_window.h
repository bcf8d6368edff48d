// The stream window (class "ZUBRA-STREAMWND" with its view
// "ZUBRA-STREAMVIEW"): plays a stream subbook, at most one at a time. It is
// bound to the frame that opened it; a script's jump into another book is
// handed to that frame with command 40093 and taken with TakeStreamJump.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

struct SearchHit;
struct Subbook;

constexpr wchar_t kStreamWindowClass[] = L"ZUBRA-STREAMWND";
constexpr wchar_t kStreamViewClass[] = L"ZUBRA-STREAMVIEW";

// Plays the stream subbook in the stream window, bound to `boundFrame`: a
// new window, or the open one with its stream replaced. Null when the
// stream file cannot be opened (a new window is then not shown; an open one
// stays, still).
HWND OpenStreamWindow(HINSTANCE instance, HWND boundFrame, const Subbook* subbook);
// The stream window when it is open and bound to `frame`, else null.
HWND StreamWindowOf(HWND frame);
// The hit the stream window handed to `frame` with command 40093, once; null
// when there is none for that frame. The command itself carries nothing, so
// a command sent by anyone else finds nothing to take.
std::unique_ptr<SearchHit> TakeStreamJump(HWND frame);
