// Numeric ids of the viewer's resources: commands, menus, dialogs and their
// controls, strings, icons, cursors and bitmaps. Shared by tavolin.rc and the
// C++ code; keep it plain #defines so the resource compiler can read it.
#ifndef TAVOLIN_RESOURCES_RESOURCE_H
#define TAVOLIN_RESOURCES_RESOURCE_H

// ---------------------------------------------------------------------------
// Menus
#define IDR_MAIN_MENU 102     // frame menu: six pop-ups
#define IDR_PICTURE_MENU 123  // picture window menu
#define IDR_FRAME_KEYS 140    // frame shortcuts the menu shows (accelerators)
#define IDR_PICTURE_KEYS 141  // picture window shortcuts its menu shows

// Pop-up positions in the frame menu.
#define MENU_POS_WINDOW 0
#define MENU_POS_EDIT 1
#define MENU_POS_SEARCH 2
#define MENU_POS_BOOKS 3
#define MENU_POS_SETTINGS 4
#define MENU_POS_HELP 5

// Position of the extra item in every frame's system menu.
#define SYSMENU_POS_RBUTTON 5

// ---------------------------------------------------------------------------
// Frame commands (menu items, toolbar buttons, messages between windows)
#define IDM_EXIT 119
#define IDM_CLOSE_OTHERS 122
#define IDM_FIND_IN_PAGE 40003
#define IDM_COPY 40011
#define IDM_BACK 40012
#define IDM_FORWARD 40013
#define IDM_CHANGE_DIVIDE 40019
#define IDM_LIST_BUTTON 40020  // toolbar only; posts IDM_SHOW_LIST
#define IDM_SHOW_LIST 40022
#define IDM_CUSTOMIZE_TOOLBAR 40023

#define IDM_BOOK1 40024
#define IDM_BOOK2 40025
#define IDM_BOOK3 40026
#define IDM_BOOK4 40027
#define IDM_BOOK5 40028
#define IDM_BOOK6 40029
#define IDM_BOOK7 40030
#define IDM_BOOK8 40031
#define IDM_BOOK9 40032
#define IDM_BOOK10 40033
#define IDM_BOOK11 40034
#define IDM_BOOK12 40035
#define IDM_BOOK13 40036
#define IDM_BOOK14 40037
#define IDM_BOOK15 40038
#define IDM_BOOK16 40039
#define IDM_BOOK17 40040
#define IDM_BOOK18 40041
#define IDM_BOOK19 40042
#define IDM_BOOK20 40043
#define IDM_BOOK21 40044
#define IDM_BOOK22 40045
#define IDM_BOOK23 40046
#define IDM_BOOK24 40047
#define IDM_BOOK25 40048
#define IDM_BOOK26 40049
#define IDM_BOOK27 40050
#define IDM_BOOK28 40051
#define IDM_BOOK29 40052
#define IDM_BOOK30 40053
#define IDM_BOOK31 40054
#define IDM_BOOK32 40055

#define IDM_SRCH_EXACT 40056
#define IDM_NEW_WINDOW 40057      // the menu item; also the stored "new window" value
#define IDM_NEW_WINDOW_ALT 40058  // handled like IDM_NEW_WINDOW
#define IDM_SRCH_NORMAL 40059
#define IDM_HISTORY 40060
#define IDM_SRCH_CROSS 40061
#define IDM_SRCH_KEYWORD 40063
#define IDM_SRCH_BACKWARD 40064
#define IDM_MULTI_BOOK 40067
#define IDM_HELP 40070
#define IDM_ABOUT 40071

#define IDM_FUKU_SRCH1 40073
#define IDM_FUKU_SRCH2 40081
#define IDM_FUKU_SRCH3 40084
#define IDM_FUKU_SRCH4 40085
#define IDM_FUKU_SRCH5 40087
#define IDM_FUKU_SRCH6 40088
#define IDM_FUKU_SRCH7 40089
#define IDM_FUKU_SRCH8 40090

#define IDM_MENU 40074
#define IDM_SRCH_FORWARD 40075
#define IDM_SEARCH 40076
#define IDM_UPDATE_BOOKS 40077
#define IDM_COPYRIGHT 40078
#define IDM_ICONIZE_ALL 40079
#define IDM_RESTORE_ALL 40080
#define IDM_CASCADE 40082
#define IDM_TILE 40083
#define IDM_HOTKEY 40086
#define IDM_SEARCH_LIMIT 40092
#define IDM_FROM_STREAM 40093        // frame <- stream window: a heap SearchHit
#define IDM_STREAM_SET_OFFSET 40094  // frame -> stream window: a text position
#define IDM_PREV_PAGE 40095
#define IDM_NEXT_PAGE 40096
#define IDM_CANCEL_FIND 40097
#define IDM_COUNTER_SET 40098   // to the counter popup: its text
#define IDM_COUNTER_SHOW 40099  // to the counter popup: its position
#define IDM_SELECT_ALL 40102
#define IDM_LARGE_TOOLBAR 40119
#define IDM_SERIAL_VIEW 40126
#define IDM_RBUTTON_SEARCH 40127
#define IDM_ALWAYS_TOP 40130
#define IDM_DISPLAY_FONT 40140  // font of the entry pane and the result list

// Sound window toolbar commands.
#define IDM_SOUND_PLAY 40069
#define IDM_SOUND_PAUSE 40070
#define IDM_SOUND_STOP 40071
#define IDM_SOUND_FAST_FORWARD 40075
#define IDM_SOUND_REWIND 40076

// Picture window commands (menu 123 and its toolbar).
#define IDM_PICT_ZOOM_MODE 40080
#define IDM_PICT_ZOOM_200 40092
#define IDM_PICT_ZOOM_100 40093
#define IDM_PICT_SELECT_MODE 40094
#define IDM_PICT_FIT_WINDOW 40095
#define IDM_PICT_COPY 40096
#define IDM_PICT_SELECT_ALL 40097
#define IDM_PICT_ZOOM_IN 40098
#define IDM_PICT_ZOOM_OUT 40099
#define IDM_PICT_ZOOM_FIT 40120  // zoom so that the whole picture fits the window

// ---------------------------------------------------------------------------
// Icons
#define IDI_TAVOLIN 101   // program and frame class icon
#define IDI_PICTURE 121   // picture window class icon
#define IDI_SMALL 152     // small frame icon; history window icon
#define IDI_STREAM 153    // stream window class icon

// Cursors
#define IDCUR_SPLIT_STACKED 105   // splitter between stacked panes (up/down)
#define IDCUR_DRAG_SELECTION 106  // dragging a selection in the display
#define IDCUR_DRAG_BUTTON 109     // dragging a button out of the customiser
#define IDCUR_SPLIT_SIDE 117      // splitter between side-by-side panes (left/right)
#define IDCUR_LINK 118            // pointer over a link

// Bitmaps
#define IDB_TOOLBAR_SMALL 103     // 17 images, 16 x 15
#define IDB_SOUND_TOOLBAR 117     // 5 images, 16 x 15: stop, rewind, pause, play, fast-forward
#define IDB_PICTURE_MARK 119      // 16 x 16 picture mark in entries
#define IDB_SOUND_MARK 121        // 16 x 16 sound mark in entries
#define IDB_PICTURE_TOOLBAR 122   // 6 images, 16 x 15: select, zoom mode, 200 %, 100 %, fit, copy
#define IDB_TOOLBAR_LARGE 131     // 17 images, 28 x 27

#define TOOLBAR_IMAGE_COUNT 17
#define SOUND_TOOLBAR_IMAGE_COUNT 5
#define PICTURE_TOOLBAR_IMAGE_COUNT 6

// ---------------------------------------------------------------------------
// Dialogs and their controls
#define IDD_CUSTOMIZE 108  // toolbar customiser, modeless
#define IDC_BUTTON_PICKER 1006  // class "ZUBRI_BLIST_WCLS"
#define IDC_CUSTOMIZE_TEXT 1007

#define IDD_SOUND 110
#define IDC_SOUND_TOOLBAR 1000
#define IDC_SOUND_PROGRESS 1012
#define IDC_SOUND_TIME 1018

#define IDD_HISTORY 112
#define IDC_HISTORY_LIST 1011

#define IDD_KEYWORD_SEARCH 119
#define IDC_KEYWORD_EDIT1 1013  // row 1: 1013-1015, row 2: 1016-1018, row 3: 1019-1021
#define IDC_KEYWORD_EDIT2 1014
#define IDC_KEYWORD_EDIT3 1015
#define IDC_KEYWORD_EDIT4 1016
#define IDC_KEYWORD_EDIT5 1017
#define IDC_KEYWORD_EDIT6 1018
#define IDC_KEYWORD_EDIT7 1019
#define IDC_KEYWORD_EDIT8 1020
#define IDC_KEYWORD_EDIT9 1021
#define KEYWORD_EDIT_COUNT 9

#define IDD_MULTI_SEARCH 120
#define IDC_MULTI_LABEL1 1013   // label of condition j: 1013 + j
#define IDC_MULTI_EDIT1 1018    // edit of condition j: 1018 + j
#define IDC_MULTI_KEYWORD1 1028 // "ｷｰﾜｰﾄﾞ" button of condition j: 1028 + j
#define IDC_MULTI_CLEAR1 1033   // "取消" button of condition j: 1033 + j
#define MULTI_CONDITION_COUNT 5

#define IDD_KEYWORD_SELECT 121
#define IDC_CANDIDATE_LIST 1027

#define IDD_SEARCH_LIMIT 122
#define IDC_LIMIT_SPIN 1029
#define IDC_LIMIT_EDIT 1030

#define IDD_ABOUT 136
#define IDC_ABOUT_COMMENTS 400
#define IDC_ABOUT_PRODUCT_VERSION 401
#define IDC_ABOUT_LEGAL_COPYRIGHT 403
#define IDC_ABOUT_LEGAL_TRADEMARKS 404
#define IDC_ABOUT_FIRST_FIELD 400
#define IDC_ABOUT_LAST_FIELD 404
#define IDC_ABOUT_LINE 501

#define IDD_HOTKEY 137
#define IDC_HOTKEY 1016

#define IDD_DRIVES 139
#define IDC_DRIVE_AUTO_SEARCH 1001
#define IDC_DRIVE_SHOW_AT_START 1002
#define IDC_DRIVE_LOAD_PATHS 1003
#define IDC_DRIVE_LIST 1027
#define IDC_DRIVE_DELETE 1032
#define IDC_DRIVE_BROWSE 3

// Child windows of a frame. Non-zero and outside the command numbers, so a
// control notification is never taken for a book or menu command.
#define IDC_FRAME_RULE 1101
#define IDC_SEARCH_BOX 1102
#define IDC_RESULT_LIST 1103
#define IDC_DISPLAY_PANE 1104
// The frame's toolbar uses its bitmap id (IDB_TOOLBAR_SMALL or
// IDB_TOOLBAR_LARGE) as control id; the picture window's toolbar uses 122.
#define IDC_PICTURE_TOOLBAR 122

// ---------------------------------------------------------------------------
// String table
#define IDS_TITLE 1
#define IDS_NO_MEMORY 2
#define IDS_TIP_SEARCH 3
#define IDS_TIP_MENU 4
#define IDS_TIP_COPYRIGHT 5
#define IDS_TIP_CASCADE 6
#define IDS_TIP_TILE 7
#define IDS_TIP_RESTORE_ALL 8
#define IDS_TIP_ICONIZE_ALL 9
#define IDS_TIP_CLOSE_OTHERS 10
#define IDS_TIP_COPY 11
#define IDS_TIP_FIND_IN_PAGE 12
#define IDS_TIP_BACK 13
#define IDS_TIP_FORWARD 14
#define IDS_TIP_SEARCH_BOX 15
#define IDS_TIP_LIST 16
#define IDS_TIP_HISTORY 17
#define IDS_COPY_PROTECTED 18
#define IDS_HELP_FAILED 19
#define IDS_SELECT_BOOK 21
#define IDS_UPDATE_BOOKS_CONFIRM 22
#define IDS_NO_BOOKS_EXIT 23
#define IDS_NOT_FOUND 24
#define IDS_NO_MATCHING_ITEMS 25
#define IDS_NO_BOOKS_OPEN_DIALOG 26
#define IDS_TIP_SOUND_PLAY 40069
#define IDS_TIP_SOUND_PAUSE 40070
#define IDS_TIP_SOUND_STOP 40071
#define IDS_TIP_SOUND_FAST_FORWARD 40075
#define IDS_TIP_PICT_ZOOM_MODE 40080
#define IDS_TIP_PICT_ZOOM_200 40092
#define IDS_TIP_PICT_ZOOM_100 40093
#define IDS_FIND_NOT_FOUND 40097
#define IDS_READ_FAILED 40098
#define IDS_TIP_PREV_PAGE 40099
#define IDS_TIP_NEXT_PAGE 40100
#define IDS_NO_SEARCH_WORD 40101
#define IDS_PREV_PAGE_FAILED 40106
#define IDS_TIP_RBUTTON 40109

// Texts the program needs that have no number of their own.
#define IDS_SYSMENU_RBUTTON 41000      // system-menu item "右ﾏｳｽﾎﾞﾀﾝ検索(&M)"
#define IDS_TIP_SOUND_REWIND 41001
#define IDS_TIP_PICT_SELECT_MODE 41002
#define IDS_TIP_PICT_FIT_WINDOW 41003
#define IDS_TIP_PICT_COPY 41004
#define IDS_PICTURE_JPEG 41005        // a JPEG picture cannot be shown
#define IDS_GAIJI_MAP_BAD_LINE 41010   // a book's gaiji map has a malformed line
#define IDS_GAIJI_MAP_TOO_LARGE 41011  // a book's gaiji map is too large to read

#endif
