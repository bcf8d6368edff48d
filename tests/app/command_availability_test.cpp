// The menu rules as tables of frame facts and the states they must give.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/command_availability.h"

namespace {

// Builds small frame states by hand, runs them through CommandRules and compares the resulting
// command states, search method and multi-search items with what is expected. Book describes one
// slot, OneBook and TwoBooks put such slots in a frame and select them, and the table tests
// collect Case rows that ExpectStates checks one by one. Later tests also pass facts to
// ComputeCommandAvailability, which must keep the rules' answer for built commands and gray the
// others, and check FactsOfSubbook, which derives a BookFacts from a Subbook. No window or menu is
// created, and each test makes its own data.
BookFacts Book(uint32_t id, std::initializer_list<uint8_t> indexes, bool table = true) {
    BookFacts book;
    book.subbookId = id;
    book.indexTable = table;
    for (uint8_t index : indexes) book.indexes.set(index);
    return book;
}

// One book with the common word indexes, selected.
FrameFacts OneBook(std::initializer_list<uint8_t> indexes = {kIndexWordMixed}, bool table = true) {
    FrameFacts facts;
    facts.books = {Book(IDM_BOOK1, indexes, table)};
    facts.selection = SelectSubbook(0, IDM_BOOK1);
    return facts;
}

// Selects both books by adding one to the selection after the other. The ids are read from
// facts.books, since first and second have been moved from by then.
FrameFacts TwoBooks(BookFacts first, BookFacts second) {
    FrameFacts facts;
    facts.multiBook = true;
    facts.books = {std::move(first), std::move(second)};
    facts.selection = SelectSubbook(SelectSubbook(0, facts.books[0].subbookId), facts.books[1].subbookId);
    return facts;
}

// kNoCheck is the default in Expect, so a row such as {IDM_SEARCH, true} tests the enabled state
// alone; a row must name kChecked or kUnchecked to have its mark compared.
enum Check { kUnchecked = 0, kChecked = 1, kNoCheck = 2 };
struct Expect {
    uint32_t id;
    bool enabled;
    Check check = kNoCheck;
};

// One row of a table: the facts go in, and the listed states and the search method must come out.
// A method of 0 means that no search method is left, and it is compared in every row, even where
// expect says nothing about the search items.
struct Case {
    std::string what;
    FrameFacts facts;
    std::vector<Expect> expect;  // by the rules alone
    uint32_t method = 0;
};

// Checks only the commands a case lists. A command without any state ends this function through
// ASSERT_TRUE, which skips the rest of that case, its method included, but lets the calling loop
// go on to the next one.
void ExpectStates(const CommandAvailability& got, const Case& c) {
    for (const Expect& e : c.expect) {
        ASSERT_TRUE(got.Has(e.id)) << c.what << ": command " << e.id << " has a state";
        EXPECT_EQ(got.Enabled(e.id), e.enabled) << c.what << ": command " << e.id << " enabled";
        if (e.check != kNoCheck) {
            EXPECT_EQ(got.Checked(e.id), e.check == kChecked) << c.what << ": command " << e.id << " checked";
        }
    }
    EXPECT_EQ(got.searchMethod, c.method) << c.what << ": method";
}

TEST(CommandRules, FollowTheFrameAndItsSelectedBook) {
    std::vector<Case> cases;
    {
        Case c{"an empty frame with one word-index book", OneBook(), {}, IDM_SRCH_NORMAL};
        c.expect = {{IDM_SEARCH, true},           {IDM_SRCH_NORMAL, true, kChecked}, {IDM_SRCH_EXACT, true, kUnchecked},
                    {IDM_SRCH_FORWARD, true},     {IDM_SRCH_BACKWARD, false},        {IDM_SRCH_CROSS, false},
                    {IDM_SRCH_KEYWORD, false},    {IDM_SHOW_LIST, false, kUnchecked}, {IDM_LIST_BUTTON, false},
                    {IDM_SELECT_ALL, false},      {IDM_COPY, false},                  {IDM_BACK, false},
                    {IDM_FORWARD, false},         {IDM_HISTORY, false},               {IDM_PREV_PAGE, false},
                    {IDM_NEXT_PAGE, false},       {IDM_EXIT, true},                   {IDM_CASCADE, true},
                    {IDM_BOOK1, true, kChecked},  {IDM_MENU, false},                  {IDM_COPYRIGHT, true}};
        cases.push_back(c);
    }
    {
        Case c{"list, entry, selection and history", OneBook(), {}, IDM_SRCH_NORMAL};
        c.facts.showsResults = c.facts.showsEntry = c.facts.listShown = c.facts.hasSelection = true;
        // Only the way back is open, so IDM_BACK is enabled and IDM_FORWARD is not. The history
        // list depends on historyEmpty instead, which is why that is set separately.
        c.facts.historyBack = true;
        c.facts.historyEmpty = false;
        c.expect = {{IDM_SHOW_LIST, true, kChecked}, {IDM_LIST_BUTTON, true, kChecked}, {IDM_SELECT_ALL, true},
                    {IDM_FIND_IN_PAGE, true},        {IDM_CANCEL_FIND, true},           {IDM_COPY, true},
                    {IDM_BACK, true},                {IDM_FORWARD, false},              {IDM_HISTORY, true}};
        cases.push_back(c);
    }
    {
        Case c{"a list hidden beside its entry", OneBook(), {}, IDM_SRCH_NORMAL};
        // listShown stays unset: the two list items are enabled because results and an entry are
        // both there, and their mark alone tells that the list is hidden.
        c.facts.showsResults = c.facts.showsEntry = true;
        c.expect = {{IDM_SHOW_LIST, true, kUnchecked}, {IDM_LIST_BUTTON, true, kUnchecked}};
        cases.push_back(c);
    }
    {
        Case c{"a list without an entry", OneBook(), {}, IDM_SRCH_NORMAL};
        // Enabled and checked are independent here: the mark still follows listShown, but without
        // an entry beside the list the item is grayed, giving false with kChecked.
        c.facts.showsResults = c.facts.listShown = true;
        c.facts.historyBack = c.facts.historyForward = true;  // without a shown entry they lead nowhere
        c.expect = {{IDM_SHOW_LIST, false, kChecked}, {IDM_SELECT_ALL, false}, {IDM_BACK, false},
                    {IDM_FORWARD, false}};
        cases.push_back(c);
    }
    {
        Case c{"pages, then serial view", OneBook(), {}, IDM_SRCH_NORMAL};
        c.facts.showsEntry = c.facts.previousText = c.facts.followingText = true;
        c.expect = {{IDM_PREV_PAGE, true}, {IDM_NEXT_PAGE, true}, {IDM_SERIAL_VIEW, true, kUnchecked}};
        cases.push_back(c);
        // push_back stored a copy, so c can be changed into the next case. Both page facts are
        // still true, which leaves serialView as the only reason for the grayed page items.
        c.what = "serial view grays both pages";
        c.facts.serialView = true;
        c.expect = {{IDM_PREV_PAGE, false}, {IDM_NEXT_PAGE, false}, {IDM_SERIAL_VIEW, true, kChecked}};
        cases.push_back(c);
    }
    {
        Case c{"the toggles show the settings", OneBook(), {}, IDM_SRCH_NORMAL};
        // multiBook is left out on purpose of the row of settings: IDM_MULTI_BOOK must be enabled
        // but unchecked, which shows that a toggle's mark comes from its own fact.
        c.facts.largeToolbar = c.facts.alwaysTop = c.facts.newWindowMode = c.facts.rbuttonSearch = true;
        c.expect = {{IDM_LARGE_TOOLBAR, true, kChecked}, {IDM_ALWAYS_TOP, true, kChecked},
                    {IDM_NEW_WINDOW, true, kChecked},    {IDM_RBUTTON_SEARCH, true, kChecked},
                    {IDM_MULTI_BOOK, true, kUnchecked}};
        cases.push_back(c);
    }
    {
        Case c{"no book selected", OneBook(), {}, IDM_SRCH_FORWARD};
        // The book stays in the frame and only its selection goes, so IDM_BOOK1 can still be
        // picked while every search item is grayed. Forward search keeps its mark though it is
        // disabled.
        c.facts.selection = 0;
        c.facts.searchMethod = IDM_SRCH_FORWARD;  // kept: nothing to fall back on
        c.expect = {{IDM_SEARCH, false},          {IDM_SRCH_NORMAL, false}, {IDM_SRCH_EXACT, false},
                    {IDM_SRCH_FORWARD, false, kChecked}, {IDM_SRCH_BACKWARD, false}, {IDM_SRCH_CROSS, false},
                    {IDM_SRCH_KEYWORD, false},    {IDM_MENU, false},        {IDM_COPYRIGHT, false},
                    {IDM_BOOK1, true, kUnchecked}};
        cases.push_back(c);
    }
    {
        // None of these is the mixed word index used by the other cases, so normal, forward and
        // backward search must also accept the kana and alpha kinds. Cross search is both stored
        // and available, hence no fallback.
        Case c{"a book with every method", OneBook({kIndexWholeKana, kIndexWordKana, kIndexBackwardAlpha, kIndexCross,
                                                   kIndexKeyword, kIndexMenu}),
               {}, IDM_SRCH_CROSS};
        c.facts.searchMethod = IDM_SRCH_CROSS;
        c.expect = {{IDM_SRCH_NORMAL, true, kUnchecked}, {IDM_SRCH_FORWARD, true},  {IDM_SRCH_BACKWARD, true},
                    {IDM_SRCH_CROSS, true, kChecked},    {IDM_SRCH_KEYWORD, true},  {IDM_MENU, true},
                    {IDM_COPYRIGHT, true}};
        cases.push_back(c);
    }
    {
        Case c{"a method the book lacks falls back to normal search", OneBook(), {}, IDM_SRCH_NORMAL};
        c.facts.searchMethod = IDM_SRCH_CROSS;
        c.expect = {{IDM_SRCH_CROSS, false, kUnchecked}, {IDM_SRCH_NORMAL, true, kChecked}};
        cases.push_back(c);
    }
    {
        // With exact search stored and no word index, neither exact nor normal search is possible
        // and the method ends as 0. Backward search is enabled but is not chosen in their place.
        Case c{"a book without word indexes leaves exact search on none", OneBook({kIndexBackwardKana}), {}, 0};
        c.facts.searchMethod = IDM_SRCH_EXACT;
        c.expect = {{IDM_SRCH_NORMAL, false, kUnchecked}, {IDM_SRCH_EXACT, false, kUnchecked},
                    {IDM_SRCH_BACKWARD, true, kUnchecked}};
        cases.push_back(c);
        // The forward rule comes after the normal one: its fallback is
        // normal search even where normal search is grayed.
        c.what = "forward search on a backward-only book";
        // The book is unchanged, so only the stored method makes the difference: exact search
        // ended as 0, forward search ends as IDM_SRCH_NORMAL, and the normal item is checked and
        // grayed at once.
        c.facts.searchMethod = IDM_SRCH_FORWARD;
        c.method = IDM_SRCH_NORMAL;
        c.expect = {{IDM_SRCH_NORMAL, false, kChecked}, {IDM_SRCH_FORWARD, false, kUnchecked}};
        cases.push_back(c);
    }
    {
        Case c{"a menu under the second menu index", OneBook({kIndexWordMixed, kIndexMenu2}), {}, IDM_SRCH_NORMAL};
        c.expect = {{IDM_MENU, true}, {IDM_COPYRIGHT, true}};
        cases.push_back(c);
    }
    {
        Case c{"a book without an index table", OneBook({}, false), {}, 0};
        c.expect = {{IDM_SEARCH, false}, {IDM_MENU, false}, {IDM_COPYRIGHT, false}, {IDM_SRCH_NORMAL, false}};
        cases.push_back(c);
    }
    {
        // A stream's item opens the stream window: always there, never checked.
        Case c{"a dictionary and a stream", OneBook(), {}, IDM_SRCH_NORMAL};
        BookFacts stream = Book(IDM_BOOK2, {}, false);
        stream.stream = true;
        c.facts.books.push_back(stream);
        c.expect = {{IDM_BOOK1, true, kChecked}, {IDM_BOOK2, true, kUnchecked}, {IDM_SEARCH, true}};
        cases.push_back(c);
        c.what = "a stream's bit in the selection checks nothing";
        c.facts.multiBook = true;
        // Adds the second bit to the first. With multiBook on, an ordinary book in that slot would
        // now be checked, so the missing mark can only come from the stream flag.
        c.facts.selection = SelectSubbook(c.facts.selection, IDM_BOOK2);
        c.expect = {{IDM_BOOK1, true, kChecked}, {IDM_BOOK2, true, kUnchecked}};
        cases.push_back(c);
    }
    {
        Case c{"a selected slot without a book", OneBook(), {}, 0};
        // Starts from 0 and so drops IDM_BOOK1 from the selection. The only selected slot matches
        // no entry of books, and the search items are grayed although the selection itself is not
        // empty.
        c.facts.selection = SelectSubbook(0, IDM_BOOK5);
        c.expect = {{IDM_SEARCH, false}, {IDM_SRCH_NORMAL, false}, {IDM_BOOK1, true, kUnchecked}};
        cases.push_back(c);
    }
    {
        Case c{"the settings dialogs and help need no book", OneBook(), {}, IDM_SRCH_NORMAL};
        c.facts.selection = 0;
        // Replaces the method given above. Without a selected book the stored method passes
        // through: it is not set here and gives 0, whereas the earlier case stored forward search
        // and kept it.
        c.method = 0;
        c.expect = {{IDM_SEARCH_LIMIT, true}, {IDM_CUSTOMIZE_TOOLBAR, true}, {IDM_ABOUT, true},
                    {IDM_HELP, true},         {IDM_SRCH_KEYWORD, false},     {IDM_HOTKEY, true},
                    {IDM_DISPLAY_FONT, true}};
        cases.push_back(c);
    }
    {
        Case c{"a keyword index offers the keyword dialog without making it the method",
               OneBook({kIndexWordMixed, kIndexKeyword}), {}, IDM_SRCH_NORMAL};
        c.expect = {{IDM_SRCH_KEYWORD, true, kUnchecked}, {IDM_SRCH_NORMAL, true, kChecked}};
        cases.push_back(c);
    }
    // Each case starts from an empty previous state, so the order of the rows does not matter. The
    // trace adds the case's name to failures that do not print it themselves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectStates(CommandRules(c.facts, CommandAvailability{}), c);
    }
}

TEST(CommandRules, SeveralBooksGrayCrossAndKeywordAndPoolTheirIndexes) {
    std::vector<Case> cases;
    {
        Case c{"three books and a stored cross search", {}, {}, IDM_SRCH_NORMAL};
        // No single book can do everything: the second brings the word index and the third the
        // backward one, and the enabled items are the union of them. Cross and keyword search are
        // grayed although the first book has both indexes.
        c.facts = TwoBooks(Book(IDM_BOOK1, {kIndexCross, kIndexKeyword}), Book(IDM_BOOK2, {kIndexWordKana}));
        c.facts.books.push_back(Book(IDM_BOOK3, {kIndexBackwardMixed}));
        c.facts.selection = SelectSubbook(c.facts.selection, IDM_BOOK3);
        c.facts.searchMethod = IDM_SRCH_CROSS;
        c.expect = {{IDM_SRCH_CROSS, false, kUnchecked}, {IDM_SRCH_KEYWORD, false}, {IDM_SRCH_NORMAL, true, kChecked},
                    {IDM_SRCH_FORWARD, true},           {IDM_SRCH_BACKWARD, true}, {IDM_SEARCH, true},
                    {IDM_BOOK1, true, kChecked},        {IDM_BOOK2, true, kChecked}, {IDM_BOOK3, true, kChecked},
                    {IDM_MULTI_BOOK, true, kChecked}};
        cases.push_back(c);
    }
    {
        Case c{"the search item follows any book with a table", {}, {}, IDM_SRCH_NORMAL};
        c.facts = TwoBooks(Book(IDM_BOOK1, {}, false), Book(IDM_BOOK2, {kIndexWordMixed}));
        c.expect = {{IDM_SEARCH, true}, {IDM_SRCH_BACKWARD, false}};
        cases.push_back(c);
        c.what = "and is grayed when no book has one";
        // Builds the frame anew with no table in either book. The copy pushed before keeps its own
        // facts, so the two cases differ in the second book's table and indexes.
        c.facts = TwoBooks(Book(IDM_BOOK1, {}, false), Book(IDM_BOOK2, {}, false));
        c.method = 0;
        c.expect = {{IDM_SEARCH, false}, {IDM_SRCH_NORMAL, false}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectStates(CommandRules(c.facts, CommandAvailability{}), c);
        // ExpectStates does not look at multiSearchItems, so the list is checked here with a
        // second call.
        EXPECT_TRUE(CommandRules(c.facts, CommandAvailability{}).multiSearchItems.empty());
    }
}

TEST(CommandRules, SeveralBooksKeepWhatTheMenuAndCopyrightItemsShowed) {
    FrameFacts facts = TwoBooks(Book(IDM_BOOK1, {kIndexWordMixed}), Book(IDM_BOOK2, {kIndexWordMixed}));
    CommandAvailability previous;
    // The two earlier states are opposites, so a rule that simply enabled or grayed both items
    // could not pass. With several books selected, each must come back as it was.
    previous.commands[IDM_MENU].enabled = true;
    previous.commands[IDM_COPYRIGHT].enabled = false;
    CommandAvailability kept = CommandRules(facts, previous);
    EXPECT_TRUE(kept.Enabled(IDM_MENU));
    EXPECT_TRUE(kept.Has(IDM_COPYRIGHT));
    EXPECT_FALSE(kept.Enabled(IDM_COPYRIGHT));
    // Nothing shown before: the items are left as they are.
    CommandAvailability fresh = CommandRules(facts, CommandAvailability{});
    EXPECT_FALSE(fresh.Has(IDM_MENU));
    EXPECT_FALSE(fresh.Has(IDM_COPYRIGHT));
}

TEST(CommandRules, BookItemsCheckTheSelectionAndLeaveStreamsUnchecked) {
    FrameFacts facts = TwoBooks(Book(IDM_BOOK1, {}), Book(IDM_BOOK3, {}));
    BookFacts stream = Book(IDM_BOOK2, {});
    stream.stream = true;
    // The stream goes in after TwoBooks has made the selection, so the order is book 1, stream,
    // book 3 and only the first and last are selected.
    facts.books.insert(facts.books.begin() + 1, stream);
    facts.multiBook = false;  // one book at a time: only the lowest selected one is checked
    CommandAvailability got = CommandRules(facts, CommandAvailability{});
    EXPECT_TRUE(got.Checked(IDM_BOOK1));
    EXPECT_FALSE(got.Checked(IDM_BOOK3));
    EXPECT_TRUE(got.Enabled(IDM_BOOK3));
    EXPECT_TRUE(got.Enabled(IDM_BOOK2) && !got.Checked(IDM_BOOK2));
    EXPECT_TRUE(ComputeCommandAvailability(facts, CommandAvailability{}).Enabled(IDM_BOOK2));
    EXPECT_FALSE(got.Checked(IDM_MULTI_BOOK));
    // The selection has not changed since the first call; switching multiBook on is enough to
    // bring back the mark of the third book.
    facts.multiBook = true;
    got = CommandRules(facts, CommandAvailability{});
    EXPECT_TRUE(got.Checked(IDM_BOOK1) && got.Checked(IDM_BOOK3));
    EXPECT_FALSE(got.Has(IDM_BOOK4));  // no item without a book
}

TEST(CommandRules, MultiSearchItemsComeFromTheOneSelectedBook) {
    FrameFacts facts = OneBook({kIndexWordMixed, kIndexMultiSearch});
    // Both parts are needed for the items to appear: the ids listed here and the multi-search
    // index in the book's set.
    facts.books[0].multiSearchIds = {IDM_FUKU_SRCH1, IDM_FUKU_SRCH2};
    CommandAvailability got = CommandRules(facts, CommandAvailability{});
    EXPECT_EQ(got.multiSearchItems, (std::vector<uint32_t>{IDM_FUKU_SRCH1, IDM_FUKU_SRCH2}));
    EXPECT_TRUE(got.Enabled(IDM_FUKU_SRCH2));
    // Slots without the multi-search index, or with several books, give no items.
    facts.books[0].indexes.reset(kIndexMultiSearch);
    // The ids are still listed, so the empty result comes from the missing index alone. It is set
    // again below so that the last check depends on the second book only.
    EXPECT_TRUE(CommandRules(facts, CommandAvailability{}).multiSearchItems.empty());
    facts.books[0].indexes.set(kIndexMultiSearch);
    facts.books.push_back(Book(IDM_BOOK2, {kIndexWordMixed}));
    // multiBook stays false in this frame; adding and selecting a second book already empties the
    // list.
    facts.selection = SelectSubbook(facts.selection, IDM_BOOK2);
    EXPECT_TRUE(CommandRules(facts, CommandAvailability{}).multiSearchItems.empty());
}

TEST(CommandAvailability, CommandsNotBuiltStayGrayedWhateverTheRulesSay) {
    // Turns on as many facts as possible, because a grayed command proves something only if the
    // rules had a reason to enable it.
    FrameFacts facts = OneBook({kIndexWordMixed, kIndexKeyword, kIndexMenu, kIndexMultiSearch});
    facts.books[0].multiSearchIds = {IDM_FUKU_SRCH1};
    facts.showsResults = facts.showsEntry = facts.hasSelection = true;
    facts.historyEmpty = false;
    facts.rbuttonSearch = true;
    const CommandAvailability rules = CommandRules(facts, CommandAvailability{});
    const CommandAvailability got = ComputeCommandAvailability(facts, CommandAvailability{});
    for (uint32_t id : kCommandsNotBuilt) {
        EXPECT_FALSE(got.Enabled(id)) << "command " << id;
        EXPECT_FALSE(IsCommandBuilt(id)) << "command " << id;
    }
    EXPECT_TRUE(rules.Enabled(IDM_COPY) && rules.Enabled(IDM_MENU) && rules.Enabled(IDM_SRCH_KEYWORD));
    EXPECT_TRUE(got.Checked(IDM_RBUTTON_SEARCH));
    EXPECT_EQ(got.multiSearchItems, rules.multiSearchItems);
    // Everything else is as the rules say.
    for (const auto& [id, state] : rules.commands) {
        // Compares whole states, not just the enabled flag. at() throws if the full computation
        // dropped a command that the rules had given a state, and the test then fails instead of
        // adding an empty entry.
        if (IsCommandBuilt(id)) {
            EXPECT_EQ(got.commands.at(id), state) << "command " << id;
        }
    }
    EXPECT_TRUE(IsCommandBuilt(IDM_SEARCH) && IsCommandBuilt(IDM_BACK) && IsCommandBuilt(IDM_SELECT_ALL));
    EXPECT_TRUE(IsCommandBuilt(IDM_FROM_STREAM));  // the stream window hands its jumps over
    // The find, copy, section and history commands are built and follow their rules.
    for (uint32_t id : {IDM_FIND_IN_PAGE, IDM_CANCEL_FIND, IDM_COPY, IDM_MENU, IDM_COPYRIGHT, IDM_HISTORY}) {
        EXPECT_TRUE(IsCommandBuilt(id)) << "command " << id;
        EXPECT_TRUE(got.Enabled(id)) << "command " << id;
    }
    // The search and settings dialogs are built: their items follow the rules.
    for (uint32_t id : {IDM_SRCH_KEYWORD, IDM_FUKU_SRCH1, IDM_SEARCH_LIMIT, IDM_CUSTOMIZE_TOOLBAR, IDM_ABOUT, IDM_HELP}) {
        EXPECT_TRUE(IsCommandBuilt(id)) << "command " << id;
        EXPECT_TRUE(got.Enabled(id)) << "command " << id;
    }
    for (uint32_t id : kMultiSearchCommandIds) EXPECT_TRUE(IsCommandBuilt(id)) << "command " << id;
}

TEST(CommandAvailability, LookupFromOtherProgramsIsAlwaysOffered) {
    FrameFacts facts;  // an empty frame without books
    CommandAvailability got = ComputeCommandAvailability(facts, CommandAvailability{});
    EXPECT_TRUE(got.Enabled(IDM_HOTKEY));
    EXPECT_TRUE(got.Enabled(IDM_RBUTTON_SEARCH));
    EXPECT_TRUE(got.commands.at(IDM_RBUTTON_SEARCH).checkable);
    EXPECT_FALSE(got.Checked(IDM_RBUTTON_SEARCH));
    facts.rbuttonSearch = true;
    // Passes the earlier result in as the previous state, where the item was unchecked; the new
    // mark must come from the changed setting and not from that state.
    got = ComputeCommandAvailability(facts, got);
    EXPECT_TRUE(got.Enabled(IDM_RBUTTON_SEARCH) && got.Checked(IDM_RBUTTON_SEARCH));
}

TEST(CommandAvailability, SubbookFactsComeFromItsIndexTableAndCatalogue) {
    CatalogEntry catalog;
    IndexTable table;
    // The multi-search index appears twice, as entries 2 and 3, so that two slots can each point
    // to an entry of their own. The table must be complete before the slots below take addresses
    // in it, since a later push_back could move the entries.
    for (uint8_t id : {kIndexText, kIndexWordMixed, kIndexMultiSearch, kIndexMultiSearch}) {
        IndexEntry entry;
        entry.indexId = id;
        table.entries.push_back(entry);
    }
    Subbook subbook;
    subbook.subbookId = IDM_BOOK2;
    subbook.catalog = &catalog;
    subbook.indexTable = &table;
    subbook.multiSearches[0] = {IDM_FUKU_SRCH1, &table.entries[2]};
    // Only slots with a table entry pass their id on, so three filled slots yield two ids, the
    // first and third, in slot order.
    subbook.multiSearches[1] = {IDM_FUKU_SRCH2, nullptr};  // a slot without its table entry
    subbook.multiSearches[2] = {IDM_FUKU_SRCH3, &table.entries[3]};
    BookFacts facts = FactsOfSubbook(subbook);
    EXPECT_EQ(facts.subbookId, IDM_BOOK2);
    EXPECT_TRUE(facts.indexTable);
    EXPECT_FALSE(facts.stream);
    EXPECT_TRUE(facts.indexes.test(kIndexWordMixed) && facts.indexes.test(kIndexMultiSearch));
    EXPECT_FALSE(facts.indexes.test(kIndexCross));
    EXPECT_EQ(facts.multiSearchIds, (std::vector<uint32_t>{IDM_FUKU_SRCH1, IDM_FUKU_SRCH3}));
    // The subbook points to this catalogue entry, so the change reaches it directly. With the
    // table pointer cleared too, the new facts must have no table and no indexes left from the
    // earlier call.
    catalog.mediaKind = kStreamMediaKind;
    subbook.indexTable = nullptr;
    facts = FactsOfSubbook(subbook);
    EXPECT_TRUE(facts.stream);
    EXPECT_FALSE(facts.indexTable);
    EXPECT_TRUE(facts.indexes.none());
}

}  // namespace
