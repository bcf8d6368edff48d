// The candidate chooser, dialog 121 ("ｷｰﾜｰﾄﾞ選択"): the lines of a
// condition's candidate list. A line that leads to a further list opens
// another chooser on it; a choice there ends this one too.
#include <windows.h>

#include "app/win/app.h"
#include "text/candidate_list.h"

namespace {

struct ChooserDialog {
    Subbook* subbook = nullptr;
    std::vector<CandidateLine> lines;
    std::string chosen;
};

void OnInit(HWND dialog, ChooserDialog* record) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    HWND list = ::GetDlgItem(dialog, IDC_CANDIDATE_LIST);
    for (const CandidateLine& line : record->lines) {
        const std::wstring text = Wide(CandidateDisplayText(line));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    ::SetFocus(list);
}

void OnChoose(HWND dialog, ChooserDialog* record) {
    const int index = int(::SendDlgItemMessageW(dialog, IDC_CANDIDATE_LIST, LB_GETCURSEL, 0, 0));
    if (index < 0 || size_t(index) >= record->lines.size()) {
        if (record->lines.empty()) ::EndDialog(dialog, IDCANCEL);  // nothing to choose from
        return;
    }
    const CandidateLine& line = record->lines[size_t(index)];
    if (line.target == 0) {
        record->chosen = CandidateDisplayText(line);
        ::EndDialog(dialog, IDOK);
        return;
    }
    if (ChooseCandidate(dialog, record->subbook, line.target, &record->chosen)) ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ChooserDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<ChooserDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<ChooserDialog*>(lParam));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (!record) return FALSE;
        if (LOWORD(wParam) == IDOK ||
            (LOWORD(wParam) == IDC_CANDIDATE_LIST && HIWORD(wParam) == LBN_DBLCLK)) {
            OnChoose(dialog, record);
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

int ChooseCandidate(HWND owner, Subbook* subbook, uint32_t position, std::string* chosen) {
    ChooserDialog record;
    record.subbook = subbook;
    // A list that cannot be read (a position past the text file) shows no lines.
    record.lines = ReadCandidateList(subbook, position);
    const INT_PTR result = ::DialogBoxParamW(App().instance, MAKEINTRESOURCEW(IDD_KEYWORD_SELECT), owner,
                                             ChooserDialogProc, reinterpret_cast<LPARAM>(&record));
    if (result != IDOK) return 0;
    if (chosen) *chosen = record.chosen;
    return 1;
}
