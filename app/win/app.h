// The viewer shell: process-wide state, the frame record and the operations
// the shell's files call on each other.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_availability.h"
#include "history/history.h"
#include "resources/resource.h"
#include "search/search.h"
#include "text/display_model.h"
#include "text/text.h"

// ---- Process-wide state ------------------------------------------------------

struct AppState {
    HINSTANCE instance = nullptr;
    int osKind = 0;         // 0 other, 1 Windows 95, 2 Windows 98, 3 NT 3.x, 4 NT 4.0
    std::string title;      // string 1, Shift JIS
    int searchLimit = kDefaultSearchLimit;
    int disableDepth = 0;   // nesting of DisableAllFrames
    bool searchBusy = false;  // a search is running (modal loops may deliver commands)
    bool pickedFromList = false;  // the search box's drop-down list was closed on a pick
};
AppState& App();

// Determines OsKind from the operating-system version record.
int DetectOsKind();

// ---- Frame record ---------------------------------------------------------------

constexpr wchar_t kFrameClass[] = L"ZODIZER_AZIVU";
constexpr wchar_t kDisplayClass[] = L"ZUBRIDP_CLASS";

// Frame flags (FrameState::flags); the display model keeps 0x10, 0x20, 0x80.
constexpr uint32_t kFrameMultiBook = 0x01;
constexpr uint32_t kFrameCustomizing = 0x02;
constexpr uint32_t kFrameListShown = 0x04;
constexpr uint32_t kFrameLargeToolbar = 0x40;
constexpr uint32_t kFrameAlwaysTop = 0x100;

struct FrameState;

// The display model's requests, turned into window calls on the pane.
class PaneHost : public DisplayHost {
public:
    FrameState* frame = nullptr;
    void SaveWindowRect() override;
    void SetScrollRange(int maxPos, int pos, bool visible) override;
    void SetScrollPosition(int pos) override;
    void ScrollContents(int dy) override;
    void RecordScrollPosition(int pos) override;
    void* Owner() override;
};

struct FrameState {
    HWND hwndFrame = nullptr;
    HWND hwndRule = nullptr;
    HWND hwndSearchBox = nullptr;
    HWND hwndToolbar = nullptr;
    HWND hwndResultList = nullptr;
    HWND hwndDisplay = nullptr;
    HWND hwndLastFocus = nullptr;
    HWND hwndStream = nullptr;
    int clientHeight = 0;
    int clientWidth = 0;
    int divideType = 0;   // 0 list left of the entry, 1 list above it
    int splitPos = 0;
    HitList* results = nullptr;
    int listHeadingWidth = 0;
    int listTitleWidth = 0;
    // display, textCount, lineHeight, charWidth, contentHeight, scrollOffset,
    // scrollMax, scrollPos and the flags 0x10, 0x20, 0x80.
    DisplayModel model;
    PaneHost host;
    uint32_t searchMethod = 0;
    BookSelection bookSelection = 0;
    DisplayItem* selAnchor = nullptr;
    DisplayItem* selStart = nullptr;
    DisplayItem* selEnd = nullptr;
    DWORD activatedAt = 0;
    uint32_t flags = 0;
    bool updatingDisplay = false;  // inside UpdateDisplay (scroll bar changes resize the pane)
    int flashTicks = 0;            // ticks of the caption flash (history shows this frame's entry)
    CommandAvailability commands;  // what the menu, system menu and toolbar show now
};

inline int ToolbarHeight(const FrameState* f) { return (f->flags & kFrameLargeToolbar) ? 38 : 26; }
inline int ContentTop(const FrameState* f) { return ToolbarHeight(f) + 2; }
inline bool SerialView(const FrameState* f) { return (f->model.flags & kFrameSerialView) != 0; }

FrameState* FrameOf(HWND hwnd);  // the record attached to a frame or one of its children
SearchHit* ShownHit(FrameState* frame);  // hit of the first shown text, or null

// ---- Text at the Win32 boundary ---------------------------------------------------

std::wstring Wide(const std::string& sjis);
std::string Sjis(const std::wstring& wide);
std::string LoadSjisString(UINT id);
void SetWindowTextSjis(HWND hwnd, const std::string& text);
std::string WindowTextSjis(HWND hwnd, size_t maxBytes);
// Message box with the product title and the information icon.
void ShowMessageSjis(HWND owner, const std::string& text, UINT extraFlags = 0);
void ShowStringBox(HWND owner, UINT id, UINT extraFlags = 0);

// ---- Frames (frame.cpp) ----------------------------------------------------------

int RegisterFrameClasses(HINSTANCE instance);
// The frame takes `display` over and shares `hits` (see ReleaseFrameList)
// only when it succeeds; on failure the caller keeps both.
HWND CreateFrame(HINSTANCE instance, HitList* hits, DecodedText* display);
int ShowInFrame(FrameState* frame, HitList* hits, DecodedText* display);
void ClearFrame(FrameState* frame);
// The frame lets go of its hit list: freed (as far as the history allows)
// unless another frame shows it too.
void ReleaseFrameList(FrameState* frame);
void LayoutFrame(FrameState* frame);
// lineHeight and charWidth from the display font (DisplayBaseFont).
void MeasureDisplayFont(FrameState* frame);
// Erases and redraws the focus outline around the frame's list or pane.
void InvalidateFocusOutline(FrameState* frame, HWND child);
void SaveWindowRect(HWND hwnd, const char* name);
// At the end of the run: the frame's place (unless minimised or maximised)
// under "表示ウィンドウ", with the remembered size when the frame is empty.
void SaveLastFramePlace(FrameState* frame);
// A rectangle saved by SaveWindowRect; false when absent, without size or
// wholly off the screens.
bool ReadWindowRect(const char* name, RECT* rect);
// Line height and full-width advance of a font in a window's device context.
void FontMetricsOf(HWND hwnd, HGDIOBJ font, int32_t* lineHeight, int32_t* charWidth);
void SetListTitle(FrameState* frame, HitList* hits);
void SetEntryTitle(FrameState* frame, DecodedText* display);
void ReleaseShownEntry(FrameState* frame);  // unlink from history, release, destroy the pane
void ChangeDivideType(FrameState* frame);
void ToggleResultList(FrameState* frame);
void ResizeToEmptyFrame(FrameState* frame);
void BringFrameForward(FrameState* frame);
LRESULT CALLBACK FrameWindowProc(HWND, UINT, WPARAM, LPARAM);
// Every top-level frame, top of the z-order first.
template <typename F>
void ForEachFrame(F&& visit) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, kFrameClass, nullptr); w;) {
        HWND next = ::FindWindowExW(nullptr, w, kFrameClass, nullptr);
        visit(w);
        w = next;
    }
}
int FrameCount();
bool AnotherFrameShows(FrameState* frame, HitList* hits);

// ---- Display font (display_font.cpp) -----------------------------------------------

// The stored font of the entry panes and lists, at start-up (before the first frame).
void LoadDisplayFont();
// The system font dialog; a font chosen is stored and every frame takes it.
void ChooseDisplayFont(FrameState* frame);

// ---- Display pane (display_pane.cpp) -----------------------------------------------

void LoadPaneCursors(HINSTANCE instance);
HWND CreateDisplayPane(FrameState* frame, int x, int y, int width, int height);
LRESULT CALLBACK DisplayPaneProc(HWND, UINT, WPARAM, LPARAM);
void RelayoutDisplay(FrameState* frame);  // UpdateDisplay with the pane's size
void SelectAllText(FrameState* frame);
// The shown text as the pane draws it (mapped gaiji as their replacements).
std::wstring DisplayPlainText(FrameState* frame);
void FindInPage(FrameState* frame);    // the search box's text, highlighted
void CancelFind(FrameState* frame);    // the highlights taken back
void CopySelection(FrameState* frame);  // to the clipboard as CF_TEXT and CF_UNICODETEXT

// ---- Result list (result_list.cpp) --------------------------------------------------

HWND CreateResultList(FrameState* frame, int x, int y, int width, int height);
int SelectedHitIndex(FrameState* frame);
// Decodes a row's heading once (unless the hit shows its own heading text).
void EnsureRowHeading(SearchHit& hit);
// Owner-draw of a row of the frame's list (WM_DRAWITEM).
void DrawResultListRow(const DRAWITEMSTRUCT* drawItem, FrameState* frame);

// ---- Dispatcher (dispatch.cpp) ---------------------------------------------------------

void DispatchCommand(FrameState* frame, WPARAM wParam, LPARAM lParam);
LRESULT OnResultListKey(FrameState* frame, WPARAM wParam);

// ---- Menus (menus.cpp) -------------------------------------------------------------------

// Computes the frame's command states and applies them to its menu bar,
// system menu and toolbar.
void RefreshMenus(FrameState* frame);
// Applies states to a toolbar (a new or customised one).
void ApplyToToolbar(HWND toolbar, const CommandAvailability& availability);

// ---- Toolbar (toolbar.cpp) ---------------------------------------------------------------

HWND CreateToolbar(FrameState* frame);
void SaveToolbarLayout(HWND toolbar);
int RestoreToolbarLayout(HWND toolbar, const char* valueName);
LRESULT OnToolbarNotify(FrameState* frame, NMHDR* header);
void ToggleLargeToolbar(FrameState* frame);
int ToolbarRightEdge(FrameState* frame);
// The toolbar's buttons left to right: command ids, kToolbarSeparator for a separator.
std::vector<int> ToolbarCommands(HWND toolbar);
// Inserts the button of table entry `index` at `position`; 1 on success.
int InsertToolbarButton(HWND toolbar, int index, int position);

// ---- Toolbar customiser (customize_dialog.cpp, button_picker.cpp) ------------------------

void OpenToolbarCustomizer(FrameState* frame);
HWND CustomizerWindow();  // the open customiser, or null (for the message loop)
// The frame's toolbar changed (its picker greys other rows) or was replaced
// by one of the other size (the picker takes that size's images).
void OnCustomizerToolbarChanged(FrameState* frame);
void OnCustomizerToolbarReplaced(FrameState* frame);
// Buttons of the toolbar dragged along it move, dropped off it go
// (toolbar_drag.cpp); on while the customiser is open.
void StartToolbarDrag(HWND toolbar);
void StopToolbarDrag();

// ---- Search and settings dialogs (one file each) ------------------------------------------

// Dialog 119 for the frame's first selected subbook; its hits are shown in
// the frame. 0 when no subbook is selected.
int ShowKeywordSearch(FrameState* frame);
// Dialog 120 for the multi search with that command id in the first selected
// subbook; 0 without a dialog when there is no such subbook or slot.
int ShowMultiSearch(FrameState* frame, uint32_t multiSearchId);
// Dialog 121 on the candidate list at `position`; lines that lead to a
// further list open another chooser. 1 and the chosen line's text, or 0.
int ChooseCandidate(HWND owner, Subbook* subbook, uint32_t position, std::string* chosen);
void ShowSearchLimitDialog(FrameState* frame);
void ShowAboutDialog(FrameState* frame);
// The help file zubri.chm beside the program, at its contents; string 19
// when it or the HTML Help library is missing.
void ShowHelp();

// ---- Search bar (search_bar.cpp) -----------------------------------------------------------

HWND CreateSearchBox(FrameState* frame);
HWND SearchEdit(FrameState* frame);
void FillSearchBoxList(FrameState* frame);
void InstallKeyFilter(FrameState* frame);
void RemoveKeyFilter(FrameState* frame);  // only when it is this frame's
void LoadKeywordHistory();
void SaveKeywordHistory();
void BuildBooksMenu(FrameState* frame);
void InitSearchMethod(FrameState* frame);
int HandleBookCommand(FrameState* frame, uint32_t id);
int HandleMethodCommand(FrameState* frame, uint32_t id);
// Selects the subbook a stream jumped into: added to the selection, never
// taken off it (with one book at a time it becomes the selection).
void SelectJumpTarget(FrameState* frame, Subbook* subbook);
// Whether the subbook plays in the stream window.
bool IsStreamSubbook(const Subbook* subbook);
void SaveSelection(FrameState* frame);
void ShowCounter(FrameState* frame);
bool IsPlainMethod(uint32_t id);

// ---- Search flow (search_flow.cpp) ----------------------------------------------------------

void RunSearch(FrameState* frame, int interactive);
OwnedHitList SearchAndReport(const std::string& word, FrameState* frame, int interactive);
// SearchAndReport with all frames disabled around it; they are enabled once,
// whether the search found hits or enabled them itself to report none.
OwnedHitList SearchWithFramesDisabled(const std::string& word, FrameState* frame, int interactive);
// Shows the hits (none: nothing) here or in a new frame; the frame and the
// history take the list over. Of several hits, the one whose heading is the
// searched word (BestMatchIndex) is shown first and selected, else the first.
void ShowResults(OwnedHitList hits, FrameState* frame, const std::string& word = std::string());
void ShowSelectedHit(FrameState* frame);
void GoBack(FrameState* frame);
void GoForward(FrameState* frame);
void ShowPreviousPage(FrameState* frame);
void ShowNextPage(FrameState* frame);
void ShowHistoryNode(HistoryNode* node, HWND after, HitList* results);
// Copyright notices (IDM_COPYRIGHT) or menus (IDM_MENU) of the selected books.
void ShowBookSection(FrameState* frame, uint32_t command);
void FollowReference(FrameState* frame, DecodedText* text, LinkRecord* link);
// Command 40093: the position the frame's stream window handed over.
void ShowStreamJump(FrameState* frame);
void DisableAllFrames();
void EnableAllFrames();
void CascadeFrames();
void TileFrames();
void ShowAllFrames(bool restore);
void CloseOtherFrames(FrameState* frame);
bool NewWindowMode();
DecodedTextPtr ReadEntryForDisplay(SearchHit* hit);  // read, prepare, load gaiji

// ---- History window (history_window.cpp) ----------------------------------------------------

// Opens the window (measuring its rows with the frame's font), or brings it forward.
void OpenHistoryWindow(FrameState* frame);
// Destroys it when open; its rectangle is saved as it goes.
void CloseHistoryWindow();
// The display font changed: the open history window measures it again.
void HistoryWindowFontChanged(FrameState* frame);
// The window's keyboard handling for a message of the loop; true when it took it.
bool HistoryWindowMessage(MSG* message);

// ---- Start-up and shut-down (main.cpp) ---------------------------------------------------------

int UpdateBooks(FrameState* frame);
void LoadAllSubbooks();
void ExitProgram(FrameState* frame);
void OnFrameDestroyed(FrameState* frame);

// ---- Lookup from other programs (lookup_host.cpp) ------------------------------------------------

void InstallLookupHost();
