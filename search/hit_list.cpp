// Hit list operations.
#include <algorithm>

#include "search/search.h"

namespace {

// A hit without a subbook ranks as id 0.
uint32_t SubbookOrder(const SearchHit& hit) { return hit.subbook ? hit.subbook->subbookId : 0; }

// Records are the same entry when text position and subbook agree; lists of
// one subbook compare by text position alone.
bool Before(const SearchHit& a, const SearchHit& b) {
    if (a.textPosition != b.textPosition) return a.textPosition < b.textPosition;
    return SubbookOrder(a) < SubbookOrder(b);
}
bool SameEntry(const SearchHit& a, const SearchHit& b) {
    return a.textPosition == b.textPosition && a.subbook == b.subbook;
}

// FindIn does a binary search with Before, so a list must pass through here first.
void SortForLookup(HitList& list) {
    std::stable_sort(list.hits.begin(), list.hits.end(), Before);
}

// The record of the sorted list l that is the same entry as `hit`, or null.
SearchHit* FindIn(HitList& l, const SearchHit& hit) {
    auto it = std::lower_bound(l.hits.begin(), l.hits.end(), hit, Before);
    // The order uses subbook ids while SameEntry compares subbook pointers, so the first record
    // found need not be the match; the scan goes on through the records at this text position.
    for (; it != l.hits.end() && it->textPosition == hit.textPosition; ++it)
        if (SameEntry(*it, hit)) return &*it;
    return nullptr;
}

}  // namespace

// Turns an empty list into null and sets the marks of a finished one: the first record holds the
// total, the others 0, and only the last has kHitLast.
HitListPtr FinishHitList(HitListPtr list) {
    if (!list || list->hits.empty()) return nullptr;
    // Joined lists bring their old marks along. Joining 2 and 3 hits must leave a single count of
    // 5 and one last flag.
    for (SearchHit& hit : list->hits) {
        hit.count = 0;
        hit.flags = uint8_t(hit.flags & ~kHitLast);
    }
    list->hits.front().count = uint32_t(list->hits.size());
    list->hits.back().flags |= kHitLast;
    return list;
}

// Orders by text position alone; ties keep their order. Count and flags move with their records
// and are not renewed here.
void SortHits(HitList& list) {
    std::stable_sort(list.hits.begin(), list.hits.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.textPosition < b.textPosition; });
}

// Keeps all of a before all of b, duplicates included.
HitListPtr ConcatHits(HitListPtr a, HitListPtr b) {
    if (!a || a->hits.empty()) return FinishHitList(std::move(b));
    if (!b || b->hits.empty()) return FinishHitList(std::move(a));
    auto out = std::make_unique<HitList>();
    out->hits.reserve(a->size() + b->size());
    for (SearchHit& hit : a->hits) out->hits.push_back(std::move(hit));
    for (SearchHit& hit : b->hits) out->hits.push_back(std::move(hit));
    return FinishHitList(std::move(out));
}

// Sorts both inputs in place. The surviving records come from the longer list, or from a when the
// sizes are equal.
HitListPtr IntersectHits(HitListPtr a, HitListPtr b) {
    if (!a || !b || a->hits.empty() || b->hits.empty()) return nullptr;
    SortForLookup(*a);
    SortForLookup(*b);
    HitList& s = a->size() < b->size() ? *a : *b;
    HitList& l = &s == a.get() ? *b : *a;
    auto out = std::make_unique<HitList>();
    std::vector<bool> taken(l.size(), false);  // a record is moved out once
    for (const SearchHit& hit : s.hits) {
        SearchHit* match = FindIn(l, hit);
        // A repeated entry in s finds the same record of l again, hence the check.
        if (!match || taken[size_t(match - l.hits.data())]) continue;
        taken[size_t(match - l.hits.data())] = true;
        out->hits.push_back(std::move(*match));
    }
    return FinishHitList(std::move(out));
}

// Puts entries found only in the shorter list first, then the whole longer list, so the result is
// not sorted overall: positions 20, 50 and 10, 20, 30 in one subbook give 50, 10, 20, 30.
HitListPtr UniteHits(HitListPtr a, HitListPtr b) {
    if (!a || a->hits.empty()) return FinishHitList(std::move(b));
    if (!b || b->hits.empty()) return FinishHitList(std::move(a));
    SortForLookup(*a);
    SortForLookup(*b);
    const bool aShorter = a->size() < b->size();
    HitListPtr& s = aShorter ? a : b;
    HitListPtr& l = aShorter ? b : a;
    auto out = std::make_unique<HitList>();
    out->hits.reserve(s->size() + l->size());
    for (SearchHit& hit : s->hits)
        if (!FindIn(*l, hit)) out->hits.push_back(std::move(hit));
    // The longer list already holds everything, so it is handed back itself.
    if (out->hits.empty()) return FinishHitList(std::move(l));
    for (SearchHit& hit : l->hits) out->hits.push_back(std::move(hit));
    return FinishHitList(std::move(out));
}
