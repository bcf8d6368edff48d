// Which commands of a frame are enabled and checked, computed without a
// window from the frame's facts. The Win32 side fills FrameFacts, calls
// ComputeCommandAvailability and applies the result to the menu bar, the
// system menu and the toolbar; nothing else decides what is grayed.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "book/book.h"
#include "resources/resource.h"

// What the menus need to know of one subbook of the books menu.
struct BookFacts {
    uint32_t subbookId = 0;
    bool stream = false;                   // a stream subbook
    bool indexTable = false;               // its index table was read
    std::bitset<256> indexes;              // index ids present in the table
    std::vector<uint32_t> multiSearchIds;  // command ids of its multi searches, in order
};
BookFacts FactsOfSubbook(const Subbook& subbook);

// The state of one frame as far as the commands depend on it.
struct FrameFacts {
    bool showsResults = false;   // a hit list belongs to the frame
    bool showsEntry = false;     // the display pane shows an entry
    bool listShown = false;      // the list is shown beside the entry
    bool hasSelection = false;   // part of the entry is selected
    bool previousText = false;   // the entry has a previous page
    bool followingText = false;  // ... and a next page
    bool serialView = false;
    bool largeToolbar = false;
    bool alwaysTop = false;
    bool multiBook = false;      // several books may be selected
    bool newWindowMode = false;
    bool rbuttonSearch = false;  // right-button lookup switched on
    bool historyBack = false;    // the shown entry's history node has a predecessor
    bool historyForward = false; // ... a successor
    bool historyEmpty = true;
    uint32_t searchMethod = 0;   // command id of the frame's method, 0 none
    BookSelection selection = 0;
    std::vector<BookFacts> books;  // every subbook with a menu item, menu order
};

struct CommandState {
    bool enabled = true;
    bool checkable = false;  // a toggle: its check mark is set or cleared
    bool checked = false;

    bool operator==(const CommandState&) const = default;
};

struct CommandAvailability {
    // Commands not listed keep whatever state their item has.
    std::map<uint32_t, CommandState> commands;
    // The multi-search items of the search menu, in order: they replace the
    // eight slots before IDM_MENU.
    std::vector<uint32_t> multiSearchItems;
    // The frame's search method after the fallbacks of the method rules.
    uint32_t searchMethod = 0;

    bool Has(uint32_t id) const { return commands.count(id) != 0; }
    bool Enabled(uint32_t id) const;  // false for a command not listed
    bool Checked(uint32_t id) const;
};

// Commands whose windows and dialogs are not part of the program yet: their
// items stay grayed and the dispatcher ignores them. Each later window takes
// its commands off this list; none is left.
inline constexpr std::array<uint32_t, 0> kCommandsNotBuilt{};

bool IsCommandBuilt(uint32_t id);

// The menu rules alone, as if every command were built. `previous` is what
// the frame's items show now: the rules that keep a state take it from there.
CommandAvailability CommandRules(const FrameFacts& facts, const CommandAvailability& previous);
// The rules with the commands of kCommandsNotBuilt grayed.
CommandAvailability ComputeCommandAvailability(const FrameFacts& facts, const CommandAvailability& previous);
