// The multi search dialog, 120 ("複合検索"): one row per condition of a
// multi search of the first selected subbook (label, input, candidate
// chooser, clear); the filled conditions must all be met. The search itself
// is MultiSearch; the inputs are kept per multi search and subbook.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "app/win/app.h"
#include "search/keyword_search.h"

namespace {

// Runs one multi search from the user's input to the shown result. ShowMultiSearch keeps a
// MultiDialog on its stack for the length of the modal dialog; OnInit stores its address in the
// dialog window, and the other handlers get it back from there. OnSearch leaves the hits in the
// record, and ShowMultiSearch shows them once the dialog has closed and the frames are enabled
// again. Row j of the dialog belongs to condition j throughout, through the id helpers.
struct MultiDialog {
    FrameState* frame = nullptr;
    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;  // the multi search's 0xFF entry
    uint32_t commandId = 0;
    HitListPtr found;

    // The dialog has a fixed number of rows, so conditions beyond kMultiConditionLimit get no
    // input and take no part in the search. The entry must be set before this is called.
    int Conditions() const { return int(std::min<size_t>(entry->multiSearch.size(), kMultiConditionLimit)); }
};

int EditId(int j) { return kMultiFirstEditId + j; }
int LabelId(int j) { return IDC_MULTI_LABEL1 + j; }
int KeywordButtonId(int j) { return IDC_MULTI_KEYWORD1 + j; }
int ClearButtonId(int j) { return IDC_MULTI_CLEAR1 + j; }

void OnInit(HWND dialog, MultiDialog* record) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    const std::string name = DialogValueName(record->commandId, record->frame->bookSelection);
    // The texts come back in the order of the edit ids, so texts[j] belongs to EditId(j); the list
    // may be shorter than the number of rows.
    const std::vector<std::string> texts =
        LoadDialogTexts(name, kMultiFirstEditId, kMultiFirstEditId + kMultiConditionLimit - 1, true);
    const int conditions = record->Conditions();
    for (int j = 0; j < kMultiConditionLimit; ++j) {
        HWND edit = ::GetDlgItem(dialog, EditId(j));
        ::SendMessageW(edit, EM_LIMITTEXT, kMultiEditBytes, 0);
        if (j < conditions) {
            const MultiSearchEntry& condition = record->entry->multiSearch[size_t(j)];
            // The label is a fixed-size array that need not end in a zero, so strnlen stops at its
            // size.
            SetWindowTextSjis(::GetDlgItem(dialog, LabelId(j)),
                              std::string(condition.label, strnlen(condition.label, sizeof condition.label)));
            if (size_t(j) < texts.size()) SetWindowTextSjis(edit, texts[size_t(j)]);
            // A condition with a candidate index keeps its chooser and clear buttons. Other rows,
            // and the disabled ones past the last condition, go on to the lines that hide both.
            if (FindConditionIndex(condition, kConditionCandidates)) continue;
        } else {
            ::EnableWindow(edit, FALSE);
        }
        ::ShowWindow(::GetDlgItem(dialog, KeywordButtonId(j)), SW_HIDE);
        ::ShowWindow(::GetDlgItem(dialog, ClearButtonId(j)), SW_HIDE);
    }
    ::SetFocus(::GetDlgItem(dialog, EditId(0)));
}

void OnSearch(HWND dialog, MultiDialog* record) {
    std::vector<std::string> texts;
    for (int j = 0; j < record->Conditions(); ++j) {
        texts.push_back(WindowTextSjis(::GetDlgItem(dialog, EditId(j)), kMultiEditBytes));
    }
    // While this is set, the lookup host answers Busy() with true; it must be cleared before the
    // early return below.
    App().searchBusy = true;
    HitListPtr hits =
        MultiSearch(record->subbook, record->entry, record->commandId, record->frame->bookSelection, texts);
    App().searchBusy = false;
    // Without hits the dialog stays open with its inputs, so the user can change them and try
    // again.
    if (!hits) {
        ShowStringBox(dialog, IDS_NO_MATCHING_ITEMS);
        return;
    }
    record->found = std::move(hits);
    ::EndDialog(dialog, IDOK);
}

void OnChooseCandidate(HWND dialog, MultiDialog* record, int j) {
    if (j >= record->Conditions()) return;
    // Position 0 means there is no candidate list to open; then, as when the chooser returns
    // false, the input keeps its text.
    const uint32_t position = CandidateListPosition(record->entry->multiSearch[size_t(j)]);
    if (position == 0) return;
    std::string chosen;
    if (ChooseCandidate(dialog, record->subbook, position, &chosen)) {
        SetWindowTextSjis(::GetDlgItem(dialog, EditId(j)), chosen);
    }
}

INT_PTR CALLBACK MultiDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<MultiDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<MultiDialog*>(lParam));
        return FALSE;  // the focus is set
    case WM_COMMAND: {
        // The record is null until WM_INITDIALOG has stored it, and controls can send commands
        // before that.
        if (!record) return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            OnSearch(dialog, record);
        } else if (id == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
        } else if (id >= KeywordButtonId(0) && id < KeywordButtonId(kMultiConditionLimit)) {
            // The distance from the first button's id is the row: the third chooser button gives j
            // = 2.
            OnChooseCandidate(dialog, record, id - KeywordButtonId(0));
        } else if (id >= ClearButtonId(0) && id < ClearButtonId(kMultiConditionLimit)) {
            ::SetDlgItemTextW(dialog, EditId(id - ClearButtonId(0)), L"");
        } else {
            return FALSE;
        }
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

// Returns 0 if no dialog was opened and 1 otherwise, also after a cancel or a search without hits.
int ShowMultiSearch(FrameState* frame, uint32_t multiSearchId) {
    if (!frame) return 0;
    MultiDialog record;
    record.frame = frame;
    record.commandId = multiSearchId;
    // A command for a slot the subbook lacks opens nothing.
    if (!FindMultiSearch(frame->bookSelection, multiSearchId, &record.subbook, &record.entry)) return 0;
    // A modal dialog disables just its owner, so the other frames are disabled separately. The
    // matching call must follow before the results are shown.
    DisableAllFrames();
    ::DialogBoxParamW(App().instance, MAKEINTRESOURCEW(IDD_MULTI_SEARCH), frame->hwndFrame, MultiDialogProc,
                      reinterpret_cast<LPARAM>(&record));
    EnableAllFrames();
    // Ownership of the hits moves from the record, which ends with this function, to the list
    // given to ShowResults. After a cancel, found is null.
    if (record.found) ShowResults(OwnedHitList(record.found.release()), frame);
    return 1;
}
