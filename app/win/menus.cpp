// The frame's menu bar, system menu and toolbar buttons as the command
// availability says: the facts of the frame go in, the computed states are
// applied here and nowhere else.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

#include "app/command_availability.h"
#include "app/win/app.h"
#include "book/book.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

// Turns the state of a frame into enabled, greyed and checked commands. RefreshMenus drives it:
// FactsOf collects plain facts from the frame, the registry, the history and the book list,
// ComputeCommandAvailability makes command states of them, and the two Apply functions push these
// to the menu bar, the system menu and the toolbar. The result stays in frame->commands and is
// handed to the next computation as its previous value.
FrameFacts FactsOf(FrameState* frame) {
    FrameFacts facts;
    facts.showsResults = frame->results != nullptr;
    facts.showsEntry = frame->model.display != nullptr;
    facts.listShown = (frame->flags & kFrameListShown) != 0;
    facts.hasSelection = frame->selStart != nullptr;
    facts.previousText = (frame->model.flags & kFramePreviousText) != 0;
    facts.followingText = (frame->model.flags & kFrameFollowingText) != 0;
    facts.serialView = SerialView(frame);
    facts.largeToolbar = (frame->flags & kFrameLargeToolbar) != 0;
    facts.alwaysTop = (frame->flags & kFrameAlwaysTop) != 0;
    facts.multiBook = (frame->flags & kFrameMultiBook) != 0;
    facts.newWindowMode = NewWindowMode();
    facts.rbuttonSearch = RegReadDword(kSettingRbuttonSearch) != 0;
    SearchHit* shown = ShownHit(frame);
    // With no hit shown the node is null, and both neighbour lookups below are called with that
    // null.
    auto* node = shown ? static_cast<HistoryNode*>(shown->history) : nullptr;
    facts.historyBack = HistoryPredecessor(node) != nullptr;
    facts.historyForward = HistorySuccessor(node) != nullptr;
    facts.historyEmpty = HistoryIsEmpty() != 0;
    facts.searchMethod = frame->searchMethod;
    facts.selection = frame->bookSelection;
    for (Subbook* subbook = FirstSubbook(); subbook; subbook = subbook->next) {
        if (subbook->subbookId) facts.books.push_back(FactsOfSubbook(*subbook));
    }
    return facts;
}

// The texts of the eight multi-search slots of the menu resource: the n-th
// item inserted for a book is labelled like the n-th slot.
const std::array<std::wstring, kMultiSearchSlots>& MultiSearchLabels() {
    // Filled once, by the first call, from a fresh copy of the menu resource, because the frame's
    // own slots are deleted by ReplaceMultiSearchItems. App().instance must be set by then; if the
    // menu cannot be loaded, the labels stay empty.
    static const std::array<std::wstring, kMultiSearchSlots> labels = [] {
        std::array<std::wstring, kMultiSearchSlots> texts;
        HMENU resource = ::LoadMenuW(App().instance, MAKEINTRESOURCEW(IDR_MAIN_MENU));
        for (int n = 0; resource && n < kMultiSearchSlots; ++n) {
            wchar_t text[64] = {};
            ::GetMenuStringW(resource, kMultiSearchCommandIds[n], text, 64, MF_BYCOMMAND);
            texts[size_t(n)] = text;
        }
        if (resource) ::DestroyMenu(resource);
        return texts;
    }();
    return labels;
}

// Must run before ApplyToMenu, since items inserted here start out enabled. Inserting each one
// before IDM_MENU keeps them in list order. The label goes by position, not by id: if the list
// holds the third and fifth slot's ids, they appear under the first and second labels.
void ReplaceMultiSearchItems(HMENU menu, const CommandAvailability& availability) {
    for (uint32_t slot : kMultiSearchCommandIds) ::DeleteMenu(menu, slot, MF_BYCOMMAND);
    const auto& labels = MultiSearchLabels();
    for (size_t n = 0; n < availability.multiSearchItems.size() && n < labels.size(); ++n) {
        ::InsertMenuW(menu, IDM_MENU, MF_BYCOMMAND | MF_STRING, availability.multiSearchItems[n], labels[n].c_str());
    }
}

void ApplyToMenu(HMENU menu, const CommandAvailability& availability) {
    if (!menu) return;
    for (const auto& [id, state] : availability.commands) {
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
        if (state.checkable) ::CheckMenuItem(menu, id, MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

}  // namespace

void ApplyToToolbar(HWND toolbar, const CommandAvailability& availability) {
    if (!toolbar) return;
    for (const auto& [id, state] : availability.commands) {
        ::SendMessageW(toolbar, TB_ENABLEBUTTON, id, MAKELPARAM(state.enabled, 0));
        if (state.checkable) ::SendMessageW(toolbar, TB_CHECKBUTTON, id, MAKELPARAM(state.checked, 0));
    }
}

void RefreshMenus(FrameState* frame) {
    if (!frame || !frame->hwndFrame) return;
    HMENU menu = ::GetMenu(frame->hwndFrame);
    // A frame without a menu bar gets no refresh at all, the toolbar included.
    if (!menu) return;
    frame->commands = ComputeCommandAvailability(FactsOf(frame), frame->commands);
    // The computation also returns a search method, and the frame takes it over so that its next
    // search agrees with the menu marks.
    frame->searchMethod = frame->commands.searchMethod;
    ReplaceMultiSearchItems(menu, frame->commands);
    ApplyToMenu(menu, frame->commands);
    // FALSE asks for this window's own copy of the system menu, which may be changed; TRUE would
    // reset it to the default.
    ApplyToMenu(::GetSystemMenu(frame->hwndFrame, FALSE), frame->commands);
    ApplyToToolbar(frame->hwndToolbar, frame->commands);
    ::DrawMenuBar(frame->hwndFrame);
}
