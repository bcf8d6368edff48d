// The keyword search dialog, 119 ("条件検索"): nine words in a 3 x 3 grid,
// alternatives across a row, rows that must all be met; the words are kept
// per first selected subbook. The search itself is KeywordSearch.
#include <windows.h>

#include <array>

#include "app/win/app.h"
#include "search/keyword_search.h"

namespace {

struct KeywordDialog {
    FrameState* frame = nullptr;
    HitListPtr found;
};

void OnInit(HWND dialog, KeywordDialog* record) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    const std::string name = DialogValueName(kMethodKeyword, record->frame->bookSelection);
    const std::vector<std::string> texts =
        LoadDialogTexts(name, kKeywordFirstEditId, kKeywordFirstEditId + kKeywordEditCount - 1, false);
    for (int i = 0; i < kKeywordEditCount; ++i) {
        HWND edit = ::GetDlgItem(dialog, kKeywordFirstEditId + i);
        ::SendMessageW(edit, EM_LIMITTEXT, kKeywordEditBytes, 0);
        if (size_t(i) < texts.size()) SetWindowTextSjis(edit, texts[size_t(i)]);
    }
    ::SetFocus(::GetDlgItem(dialog, kKeywordFirstEditId));
}

void OnSearch(HWND dialog, KeywordDialog* record) {
    std::array<std::string, kKeywordEditCount> edits;
    for (int i = 0; i < kKeywordEditCount; ++i) {
        edits[size_t(i)] = WindowTextSjis(::GetDlgItem(dialog, kKeywordFirstEditId + i), kKeywordEditBytes);
    }
    App().searchBusy = true;
    HitListPtr hits = KeywordSearch(edits, record->frame->bookSelection, dialog);
    App().searchBusy = false;
    if (!hits) {
        ShowStringBox(dialog, IDS_NO_MATCHING_ITEMS);
        return;
    }
    record->found = std::move(hits);
    ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK KeywordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<KeywordDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<KeywordDialog*>(lParam));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (!record) return FALSE;
        if (LOWORD(wParam) == IDOK) {
            OnSearch(dialog, record);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int ShowKeywordSearch(FrameState* frame) {
    if (!frame || CountSelected(frame->bookSelection) == 0) return 0;
    KeywordDialog record;
    record.frame = frame;
    DisableAllFrames();
    ::DialogBoxParamW(App().instance, MAKEINTRESOURCEW(IDD_KEYWORD_SEARCH), frame->hwndFrame, KeywordDialogProc,
                      reinterpret_cast<LPARAM>(&record));
    EnableAllFrames();
    // Shown once the frames take input again, like the hits of a word search.
    if (record.found) ShowResults(OwnedHitList(record.found.release()), frame);
    return 1;
}
