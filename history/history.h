// The search history: a tree whose top level is the sequence of entries opened
// from searches and whose branches are the entries reached through references.
// It remembers which frame shows an entry, where the entry came from, and
// decides when a hit list may be freed (FreeHitList).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "search/search.h"

struct DecodedText;

struct HistoryNode {
    void* window = nullptr;         // frame that shows (or last showed) the entry
    uint16_t scrollLine = 0;        // scroll line to restore
    HitList* results = nullptr;     // list the entry was chosen from, or null
    SearchHit* hit = nullptr;       // the hit shown
    HistoryNode* children = nullptr;  // first node reached by a reference
    HistoryNode* next = nullptr;    // next node of the same chain
    HistoryNode* back = nullptr;    // top level: previous node; branch: the node it came from
    // A one-hit list shown without a result list: no node lists it as
    // `results`, so the node keeps it and frees it with the history.
    HitList* ownedList = nullptr;
    // A hit no list holds (the own hit of a neighbour text of serial view),
    // freed with the history.
    std::unique_ptr<SearchHit> ownedHit;
};

// Called after a node was added (the history window lists it); null: none.
using HistoryObserver = void (*)(HistoryNode* node);
void SetHistoryObserver(HistoryObserver observer);

// The first top-level node, null when the history is empty.
HistoryNode* HistoryRoot();
int HistoryIsEmpty();

// Remembers `hit` (shown in `window`) under `parent` (null: at the end of the
// top level). `results` is the list it was chosen from, or null. The hit gets
// its history link and kHitRemembered. Returns the node (null when no memory).
HistoryNode* AddHistoryNode(void* window, HistoryNode* parent, HitList* results, SearchHit* hit);

// Hands a one-hit list shown without a result list to the node of its hit.
void AdoptSingleHitList(HistoryNode* node, HitList* list);

// The node of a shown text's hit, added at the end of the top level when the
// hit has none (null without a hit or memory). A text that owns its hit (a
// neighbour text of serial view) hands it to the new node, so that the hit
// outlives the text and goes with the history.
HistoryNode* HistoryNodeOfText(void* window, DecodedText* text);

// The node whose hit is this very record.
HistoryNode* FindHistoryByHit(const SearchHit* hit);
// The first node (tree order) whose hit has the same subbook and a text
// position within 2 of this one's.
HistoryNode* FindHistoryByPosition(const SearchHit* hit);
// The first node with a result list of the same size whose first and last
// hits match the list's first and last hits as above.
HistoryNode* FindHistoryByList(const HitList* hits);

// Predecessor for "back": the previous top-level node, or the node a branch
// node was reached from. Successor for "forward": the next node of the chain.
inline HistoryNode* HistoryPredecessor(const HistoryNode* node) { return node ? node->back : nullptr; }
inline HistoryNode* HistorySuccessor(const HistoryNode* node) { return node ? node->next : nullptr; }

// Forgets a frame: every node that names it gets no window.
void ForgetHistoryWindow(void* window);

// Releases the decoded headings of the list's unremembered hits (not a
// row's own text, kHitOwnText); frees the whole list, with every decoded
// text, when none of its hits is remembered. Null does nothing.
void FreeHitList(HitList* hits);
// True when some hit of the list is remembered (the list outlives FreeHitList).
int HitListRemembered(const HitList* hits);

// A hit list handed from one owner to the next: given up with FreeHitList,
// so the list lives on while the history remembers one of its hits.
struct HitListFreer {
    void operator()(HitList* hits) const { FreeHitList(hits); }
};
using OwnedHitList = std::unique_ptr<HitList, HitListFreer>;

// Empties the history: every remembered list is freed.
void ClearHistory();

// Visits every node in tree order (a node, its branch, then its next).
// Iterative, so that long reference chains cannot exhaust the stack.
template <typename F>
void ForEachHistoryNode(HistoryNode* node, F&& visit) {
    std::vector<HistoryNode*> pending;  // next nodes still to visit
    while (node || !pending.empty()) {
        if (!node) {
            node = pending.back();
            pending.pop_back();
        }
        visit(node);
        if (node->next) pending.push_back(node->next);
        node = node->children;
    }
}
