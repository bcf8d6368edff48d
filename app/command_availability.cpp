// The menu rules: one table of conditions per command, read from the
// frame's facts.
#include "app/command_availability.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Indexes behind the search methods.
constexpr uint8_t kWordIndexes[] = {kIndexWholeMixed, kIndexWholeKana, kIndexWholeAlpha, kIndexWholeKanji,
                                    kIndexWordMixed,  kIndexWordKana,  kIndexWordAlpha};
constexpr uint8_t kForwardIndexes[] = {kIndexWordMixed, kIndexWordKana, kIndexWordAlpha};
constexpr uint8_t kBackwardIndexes[] = {kIndexBackwardMixed, kIndexBackwardKana, kIndexBackwardAlpha};

constexpr uint32_t kMethodItems[] = {IDM_SRCH_NORMAL,   IDM_SRCH_EXACT,   IDM_SRCH_FORWARD,
                                     IDM_SRCH_BACKWARD, IDM_SRCH_KEYWORD, IDM_SRCH_CROSS};

// Commands that need nothing but a running frame.
constexpr uint32_t kAlwaysEnabled[] = {
    IDM_EXIT, IDM_CLOSE_OTHERS, IDM_CHANGE_DIVIDE, IDM_UPDATE_BOOKS, IDM_ICONIZE_ALL, IDM_RESTORE_ALL,
    IDM_CASCADE, IDM_TILE, IDM_SEARCH_LIMIT, IDM_HOTKEY, IDM_CUSTOMIZE_TOOLBAR, IDM_ABOUT, IDM_HELP,
    IDM_DISPLAY_FONT,
};

template <size_t N>
bool HasAny(const BookFacts& book, const uint8_t (&ids)[N]) {
    return std::any_of(std::begin(ids), std::end(ids), [&](uint8_t id) { return book.indexes.test(id); });
}

// Returns a reference into facts.books or to one static empty record, so facts must outlive any
// pointer a caller keeps.
const BookFacts& BookOf(const FrameFacts& facts, uint32_t id) {
    static const BookFacts none;
    for (const BookFacts& book : facts.books) {
        if (book.subbookId == id) return book;
    }
    return none;  // a selected slot without a book: no indexes, no table
}

// One pointer per selected slot, in NthSelectedId order. A slot without a book still counts, and
// MethodRules picks its branch by the size of this list.
std::vector<const BookFacts*> SelectedBooks(const FrameFacts& facts) {
    std::vector<const BookFacts*> books;
    for (int n = 0; n < CountSelected(facts.selection); ++n) {
        books.push_back(&BookOf(facts, NthSelectedId(facts.selection, n)));
    }
    return books;
}

template <size_t N>
bool AnyHas(const std::vector<const BookFacts*>& books, const uint8_t (&ids)[N]) {
    return std::any_of(books.begin(), books.end(), [&](const BookFacts* book) { return HasAny(*book, ids); });
}

// Writes straight into the CommandAvailability it was given, so each rule sees the search method
// as the earlier rules left it. The order of the gate calls therefore matters.
class Rules {
public:
    explicit Rules(CommandAvailability& out) : out_(out) {}
    void Enable(uint32_t id, bool on) { out_.commands[id].enabled = on; }
    // Sets all three fields, whereas Enable leaves the check fields as they are.
    void Toggle(uint32_t id, bool on, bool checked) {
        CommandState& state = out_.commands[id];
        state.enabled = on;
        state.checkable = true;
        state.checked = checked;
    }
    // Copies the earlier state whole. A command that was not listed before is taken out, since a
    // fresh entry would start as enabled instead of leaving the item alone.
    void Keep(uint32_t id, const CommandAvailability& previous) {
        if (auto found = previous.commands.find(id); found != previous.commands.end()) {
            out_.commands[id] = found->second;
        } else {
            out_.commands.erase(id);
        }
    }
    // Normal and exact search come and go together; a method they lose
    // becomes none, and a frame without one gets normal search.
    void GateNormal(bool on) {
        Enable(IDM_SRCH_NORMAL, on);
        Enable(IDM_SRCH_EXACT, on);
        uint32_t& method = out_.searchMethod;
        // Only a frame without a method is given one; a forward or keyword search chosen earlier
        // stays.
        if (on && method == 0) method = IDM_SRCH_NORMAL;
        if (!on && (method == IDM_SRCH_NORMAL || method == IDM_SRCH_EXACT)) method = 0;
    }
    // Another method that is grayed falls back to normal search.
    void Gate(uint32_t id, bool on) {
        Enable(id, on);
        // Graying a method the frame does not use leaves its method alone. A frame set to cross
        // search whose book has no kIndexCross changes to IDM_SRCH_NORMAL.
        if (!on && out_.searchMethod == id) out_.searchMethod = IDM_SRCH_NORMAL;
    }

private:
    CommandAvailability& out_;
};

// Sets the search commands by the number of selected books: none grays them, one goes by that
// book's own indexes, and several go by whether at least one of the books has a fitting index.
void MethodRules(const FrameFacts& facts, const CommandAvailability& previous, CommandAvailability& out,
                 Rules& rules) {
    const std::vector<const BookFacts*> selected = SelectedBooks(facts);
    // The frame's method is not changed here, so the loop at the end still checks its item
    // although it is grayed.
    if (selected.empty()) {
        for (uint32_t id : kMethodItems) rules.Enable(id, false);
        for (uint32_t id : {IDM_SEARCH, IDM_MENU, IDM_COPYRIGHT}) rules.Enable(id, false);
    } else if (selected.size() == 1) {
        const BookFacts& book = *selected.front();
        rules.GateNormal(HasAny(book, kWordIndexes));
        rules.Gate(IDM_SRCH_FORWARD, HasAny(book, kForwardIndexes));
        rules.Gate(IDM_SRCH_BACKWARD, HasAny(book, kBackwardIndexes));
        rules.Gate(IDM_SRCH_CROSS, book.indexes.test(kIndexCross));
        rules.Gate(IDM_SRCH_KEYWORD, book.indexes.test(kIndexKeyword));
        // The only place that fills multiSearchItems: with no book, several books or no such index
        // it stays empty.
        if (book.indexes.test(kIndexMultiSearch)) {
            out.multiSearchItems = book.multiSearchIds;
            for (uint32_t id : book.multiSearchIds) rules.Enable(id, true);
        }
        rules.Enable(IDM_SEARCH, book.indexTable);
        // Either menu index locates the menu the command shows.
        rules.Enable(IDM_MENU, book.indexTable && (book.indexes.test(kIndexMenu) || book.indexes.test(kIndexMenu2)));
        rules.Enable(IDM_COPYRIGHT, book.indexTable);
    } else {
        // Keyword and cross search work on a single book. They are gated before GateNormal so that
        // a method falling back to normal search here is still cleared to 0 when none of the books
        // has a word index.
        rules.Gate(IDM_SRCH_KEYWORD, false);
        rules.Gate(IDM_SRCH_CROSS, false);
        rules.GateNormal(AnyHas(selected, kWordIndexes));
        rules.Gate(IDM_SRCH_FORWARD, AnyHas(selected, kForwardIndexes));
        rules.Gate(IDM_SRCH_BACKWARD, AnyHas(selected, kBackwardIndexes));
        // The search item follows the books rather than keeping what the
        // last single book left: a book without an index table grays it, and
        // adding a searchable book must enable it again.
        rules.Enable(IDM_SEARCH, std::any_of(selected.begin(), selected.end(),
                                             [](const BookFacts* book) { return book->indexTable; }));
        rules.Keep(IDM_MENU, previous);
        rules.Keep(IDM_COPYRIGHT, previous);
    }
    // Runs after the gates so that the check mark follows a fallback. Each branch above has
    // already set enabled for all six methods, so operator[] adds no default entry here.
    for (uint32_t id : kMethodItems) {
        CommandState& state = out.commands[id];
        state.checkable = true;
        state.checked = id == out.searchMethod;
    }
}

}  // namespace

bool CommandAvailability::Enabled(uint32_t id) const {
    auto found = commands.find(id);
    return found != commands.end() && found->second.enabled;
}

// An entry that is not a toggle counts as unchecked, whatever its checked field holds.
bool CommandAvailability::Checked(uint32_t id) const {
    auto found = commands.find(id);
    return found != commands.end() && found->second.checkable && found->second.checked;
}

BookFacts FactsOfSubbook(const Subbook& subbook) {
    BookFacts facts;
    facts.subbookId = subbook.subbookId;
    facts.stream = subbook.catalog && subbook.catalog->mediaKind == kStreamMediaKind;
    facts.indexTable = subbook.indexTable != nullptr;
    // Without a table the index set stays empty, which grays every search method when this is the
    // only selected book.
    if (subbook.indexTable) {
        for (const IndexEntry& entry : subbook.indexTable->entries) facts.indexes.set(entry.indexId);
    }
    for (const MultiSearchSlot& slot : subbook.multiSearches) {
        // A slot needs both a command id and an entry to be listed; those that qualify keep their
        // slot order.
        if (slot.commandId && slot.entry) facts.multiSearchIds.push_back(slot.commandId);
    }
    return facts;
}

bool IsCommandBuilt(uint32_t id) {
    return std::find(std::begin(kCommandsNotBuilt), std::end(kCommandsNotBuilt), id) == std::end(kCommandsNotBuilt);
}

CommandAvailability CommandRules(const FrameFacts& facts, const CommandAvailability& previous) {
    CommandAvailability out;
    // Copied before any rule runs, because the gates read this field and change it in place.
    out.searchMethod = facts.searchMethod;
    Rules rules(out);
    for (uint32_t id : kAlwaysEnabled) rules.Enable(id, true);

    // Switching the list needs both a hit list and an entry. The check mark follows listShown even
    // while the two items are grayed.
    const bool both = facts.showsResults && facts.showsEntry;
    rules.Toggle(IDM_SHOW_LIST, both, facts.listShown);
    rules.Toggle(IDM_LIST_BUTTON, both, facts.listShown);
    rules.Toggle(IDM_RBUTTON_SEARCH, true, facts.rbuttonSearch);
    rules.Toggle(IDM_SERIAL_VIEW, true, facts.serialView);
    rules.Toggle(IDM_LARGE_TOOLBAR, true, facts.largeToolbar);
    rules.Toggle(IDM_NEW_WINDOW, true, facts.newWindowMode);
    rules.Toggle(IDM_ALWAYS_TOP, true, facts.alwaysTop);
    rules.Toggle(IDM_MULTI_BOOK, true, facts.multiBook);

    rules.Enable(IDM_COPY, facts.hasSelection);
    rules.Enable(IDM_SELECT_ALL, facts.showsEntry);
    rules.Enable(IDM_FIND_IN_PAGE, facts.showsEntry);
    rules.Enable(IDM_CANCEL_FIND, facts.showsEntry);
    rules.Enable(IDM_BACK, facts.showsEntry && facts.historyBack);
    rules.Enable(IDM_FORWARD, facts.showsEntry && facts.historyForward);
    rules.Enable(IDM_HISTORY, !facts.historyEmpty);
    // Serial view grays both page commands even when the entry has neighbours.
    rules.Enable(IDM_PREV_PAGE, facts.previousText && !facts.serialView);
    rules.Enable(IDM_NEXT_PAGE, facts.followingText && !facts.serialView);

    // Book items: with one book at a time only the lowest selected one is checked.
    const BookSelection checkedBooks =
        facts.multiBook || !facts.selection ? facts.selection : (facts.selection & (~facts.selection + 1));
    // The mask above keeps the lowest set bit: a selection of 6 (binary 110) leaves 2 (binary
    // 010), so only one book item gets a check mark.
    for (const BookFacts& book : facts.books) {
        // Without this test a record with no id would list a command 0 in the result.
        if (!book.subbookId) continue;
        // A stream's item opens the stream window; it is never selected.
        rules.Toggle(book.subbookId, true, !book.stream && IsSubbookSelected(checkedBooks, book.subbookId) != 0);
    }
    MethodRules(facts, previous, out, rules);
    return out;
}

CommandAvailability ComputeCommandAvailability(const FrameFacts& facts, const CommandAvailability& previous) {
    CommandAvailability out = CommandRules(facts, previous);
    // Clears enabled alone, so a check mark set by the rules survives, and lists a command that no
    // rule mentioned. While the array is empty the result is that of CommandRules.
    for (uint32_t id : kCommandsNotBuilt) out.commands[id].enabled = false;
    return out;
}
