/*
 * Keeps one process-wide tree of remembered hits and decides from it how long hit lists live. A
 * node and its hit point at each other, and the mark set on the hit is what later stops
 * FreeHitList from deleting the list around it. Tree links are plain pointers, while ownership
 * sits in a separate vector, so nodes go away only together, in ClearHistory. That function has to
 * unmark hits before freeing lists, and free lists before dropping nodes.
 */
#include "history/history.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "text/text.h"

namespace {

struct HistoryStore {
    HistoryNode* root = nullptr;
    std::vector<std::unique_ptr<HistoryNode>> nodes;  // owns every node
    HistoryObserver observer = nullptr;
};

HistoryStore& Store() {
    static HistoryStore store;
    return store;
}

// Widening to signed 64 bits before subtracting keeps a small negative distance from wrapping.
// Positions 1 and 3 give -2 and match; 1 and 4 give -3 and do not.
bool SamePlace(const SearchHit& a, const SearchHit& b) {
    if (a.subbook != b.subbook) return false;
    int64_t d = int64_t(a.textPosition) - int64_t(b.textPosition);
    return d >= -2 && d <= 2;
}

HistoryNode* LastOfChain(HistoryNode* node) {
    while (node && node->next) node = node->next;
    return node;
}

void DeleteList(HitList* hits) {
    for (SearchHit& hit : hits->hits) {
        ReleaseDecodedText(hit.decoded);
        hit.decoded = nullptr;
    }
    std::unique_ptr<HitList> owned(hits);
}

}  // namespace

void SetHistoryObserver(HistoryObserver observer) { Store().observer = observer; }

HistoryNode* HistoryRoot() { return Store().root; }
int HistoryIsEmpty() { return Store().root == nullptr; }

HistoryNode* AddHistoryNode(void* window, HistoryNode* parent, HitList* results, SearchHit* hit) {
    if (!hit) return nullptr;
    HistoryStore& store = Store();
    auto owned = std::unique_ptr<HistoryNode>(new (std::nothrow) HistoryNode());
    if (!owned) return nullptr;
    HistoryNode* node = owned.get();
    // Ownership is settled before the hit or the tree is touched, so a failed allocation leaves
    // both as they were.
    try {
        store.nodes.push_back(std::move(owned));
    } catch (...) {
        return nullptr;  // out of memory: the entry is shown but not remembered
    }
    node->window = window;
    node->results = results;
    node->hit = hit;
    hit->history = node;
    hit->flags |= kHitRemembered;

    // The first node becomes the root even if a parent was passed, and its back link stays null.
    if (!store.root) {
        store.root = node;
    } else if (parent) {
        node->back = parent;
        if (!parent->children) {
            parent->children = node;
        } else {
            // Siblings in a branch all point back to the parent, not to each other. If C and then
            // D are reached from B, C's next is D, but back from D leads to B.
            LastOfChain(parent->children)->next = node;
        }
    } else {
        HistoryNode* last = LastOfChain(store.root);
        last->next = node;
        node->back = last;
    }
    // The node is fully linked by now, but HistoryNodeOfText hands over an owned hit only after
    // this call returns.
    if (store.observer) store.observer(node);
    return node;
}

// A node keeps the first list it is given; a later one is not taken over.
void AdoptSingleHitList(HistoryNode* node, HitList* list) {
    if (node && !node->ownedList) node->ownedList = list;
}

HistoryNode* HistoryNodeOfText(void* window, DecodedText* text) {
    SearchHit* hit = text ? text->source : nullptr;
    if (!hit) return nullptr;
    if (auto* node = static_cast<HistoryNode*>(hit->history)) return node;
    HistoryNode* node = AddHistoryNode(window, nullptr, nullptr, hit);
    // Moving the pointer leaves the hit at the same address, so the node's hit link stays valid.
    if (node && text->ownedSource.get() == hit) node->ownedHit = std::move(text->ownedSource);
    return node;
}

HistoryNode* FindHistoryByHit(const SearchHit* hit) {
    if (!hit) return nullptr;
    HistoryNode* found = nullptr;
    ForEachHistoryNode(Store().root, [&](HistoryNode* node) {
        // The walk cannot stop early, so the test on found is what keeps the first match.
        if (!found && node->hit == hit) found = node;
    });
    return found;
}

HistoryNode* FindHistoryByPosition(const SearchHit* hit) {
    if (!hit) return nullptr;
    HistoryNode* found = nullptr;
    ForEachHistoryNode(Store().root, [&](HistoryNode* node) {
        if (!found && node->hit && SamePlace(*node->hit, *hit)) found = node;
    });
    return found;
}

HistoryNode* FindHistoryByList(const HitList* hits) {
    // Refusing an empty list here, with the equal-size test below, makes front() and back() valid
    // on both lists. Hits between the two ends are not compared.
    if (!hits || hits->size() == 0) return nullptr;
    HistoryNode* found = nullptr;
    ForEachHistoryNode(Store().root, [&](HistoryNode* node) {
        if (found || !node->results) return;
        const HitList& old = *node->results;
        if (old.size() != hits->size()) return;
        if (SamePlace(old.hits.front(), hits->hits.front()) &&
            SamePlace(old.hits.back(), hits->hits.back())) {
            found = node;
        }
    });
    return found;
}

void ForgetHistoryWindow(void* window) {
    if (!window) return;
    ForEachHistoryNode(Store().root, [&](HistoryNode* node) {
        if (node->window == window) node->window = nullptr;
    });
}

int HitListRemembered(const HitList* hits) {
    if (!hits) return 0;
    for (const SearchHit& hit : hits->hits) {
        if (hit.flags & kHitRemembered) return 1;
    }
    return 0;
}

void FreeHitList(HitList* hits) {
    if (!hits) return;
    // This runs even when the list survives: with only the second of three hits remembered, the
    // first and third still lose their decoded headings.
    for (SearchHit& hit : hits->hits) {
        // A row's own text cannot be read again: it stays while the list does.
        if (hit.decoded && !(hit.flags & (kHitRemembered | kHitOwnText))) {
            ReleaseDecodedText(hit.decoded);
            hit.decoded = nullptr;
        }
    }
    if (HitListRemembered(hits)) return;  // the history still needs it
    DeleteList(hits);
}

void ClearHistory() {
    HistoryStore& store = Store();
    // Unmark every remembered hit first, then free each list once: several
    // nodes may share one list.
    std::vector<HitList*> lists;
    std::set<HitList*> seen;
    ForEachHistoryNode(store.root, [&](HistoryNode* node) {
        if (node->hit) {
            // A mark left standing would make FreeHitList below keep the list.
            node->hit->flags &= uint8_t(~kHitRemembered);
            node->hit->history = nullptr;
        }
        for (HitList* list : {node->results, node->ownedList}) {
            if (list && seen.insert(list).second) lists.push_back(list);
        }
    });
    for (HitList* list : lists) FreeHitList(list);
    for (const std::unique_ptr<HistoryNode>& node : store.nodes) {
        // These hits belong to no list, so the loop above did not reach their texts. They must be
        // released before clear() destroys the hits.
        if (node->ownedHit) ReleaseDecodedText(std::exchange(node->ownedHit->decoded, nullptr));
    }
    store.root = nullptr;
    store.nodes.clear();
}
