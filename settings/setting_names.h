// The names of the stored settings, exactly as they are stored: the one
// place that spells them. Shift JIS like every literal of the program.
#pragma once

// Books and drives.
inline constexpr char kSettingShowDriveDialog[] = "selbookdlg_show";  // DWORD 0/1
inline constexpr char kSettingNoDriveSearch[] = "no_drive_srch";      // DWORD 0/1
inline constexpr char kSettingTestMode[] = "test_mode";               // DWORD 0/1: load kSettingTestDrives
inline constexpr char kSettingTestDrives[] = "test_drives";           // SZ, comma-separated directories
inline constexpr char kSettingHardDiskOk[] = "hd_ok";                 // DWORD 0/1: listed directories on any drive
inline constexpr char kSettingSelectedBooks[] = "書籍";               // SZ, titles each followed by '/'
inline constexpr char kSettingMultiBook[] = "複数選択";               // DWORD 0/0xFFFFFFFF

// Searching.
inline constexpr char kSettingSearchMethod[] = "検索方法";  // DWORD, command id of a plain method
inline constexpr char kSettingSearchLimit[] = "検索上限値";  // DWORD, 0 no limit
inline constexpr char kSettingKeywords[] = "keys";          // SZ, the search words joined by '/'
inline constexpr char kSettingRbuttonSearch[] = "mouse_rbutton_srh";  // DWORD 0/1
inline constexpr char kSettingHotkey[] = "hotkey";                    // BINARY, 8 bytes

// Frames and their look.
inline constexpr char kSettingNewWindow[] = "ウインドウ生成タイプ";  // DWORD, IDM_NEW_WINDOW or 0
inline constexpr char kSettingSerialView[] = "serial_view";         // DWORD 0/0xFFFFFFFF
inline constexpr char kSettingCharacterWrap[] = "char_wrap";        // DWORD, non-zero: lines break anywhere
inline constexpr char kSettingDisplayFont[] = "display_font";       // SZ, face of the entry and list font
inline constexpr char kSettingDisplayFontHeight[] = "display_font_height";  // DWORD, its character height in pixels
inline constexpr char kSettingLargeToolbar[] = "large_toolbar";     // DWORD 0/0xFFFFFFFF
inline constexpr char kSettingAlwaysTop[] = "always_top";           // DWORD 0/0xFFFFFFFF
inline constexpr char kSettingDivideType[] = "divide_type";         // DWORD 0/1
inline constexpr char kSettingFrameRect[] = "表示ウィンドウ";       // BINARY, 16 bytes big-endian
inline constexpr char kSettingHistoryRect[] = "履歴ウインドウ";     // BINARY, 16 bytes big-endian
inline constexpr char kSettingToolbarLayout[] = "toolbars";         // BINARY, command ids
inline constexpr char kSettingToolbarReset[] = "orgtoolbars";       // BINARY, never written
