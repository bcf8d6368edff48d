// The hit-list operations checked against a simple model of what they keep:
// concatenation, intersection, union, sorting and the search limit applied
// one after another to a running result and lists from the input, whose
// few text positions and subbooks make shared and repeated entries common.
// Every record carries its own number (in its heading), so that the model
// can tell which records an operation kept, in what order, and that none
// was copied or lost.
//
// Input: steps of an operation byte, a record count byte and two bytes per
// record (text position, subbook).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "fuzz/fuzz_input.h"
#include "platform/report.h"
#include "search/search.h"

namespace {

constexpr size_t kMaxRecords = 48;
constexpr size_t kMaxSteps = 24;
constexpr int kSubbooks = 3;

struct Record {
    uint32_t number;
    uint32_t position;
    int subbook;  // 0..kSubbooks-1, or kSubbooks for none
};
using Model = std::vector<Record>;
using Entry = std::pair<uint32_t, int>;

Subbook g_subbooks[kSubbooks];

Subbook* SubbookOf(int i) { return i < kSubbooks ? &g_subbooks[i] : nullptr; }
Entry EntryOf(const Record& r) { return {r.position, r.subbook}; }
// The order the operations keep lists in: text position, then subbook id
// (a record without subbook first).
bool Before(const Record& a, const Record& b) {
    if (a.position != b.position) return a.position < b.position;
    const uint32_t ia = a.subbook < kSubbooks ? g_subbooks[a.subbook].subbookId : 0;
    const uint32_t ib = b.subbook < kSubbooks ? g_subbooks[b.subbook].subbookId : 0;
    return ia < ib;
}

void Fail() { __builtin_trap(); }

HitListPtr MakeList(const Model& model) {
    auto list = std::make_unique<HitList>();
    for (const Record& r : model) {
        SearchHit hit;
        hit.heading = std::to_string(r.number);
        hit.textPosition = r.position;
        hit.subbook = SubbookOf(r.subbook);
        list->hits.push_back(std::move(hit));
    }
    return FinishHitList(std::move(list));
}

// The records of a list as the model sees them; checks the list's own
// bookkeeping (count in the first record, the last-record flag).
Model Observe(const HitListPtr& list) {
    Model model;
    if (!list) return model;
    if (list->hits.empty()) Fail();  // no list stands for no hits
    for (size_t i = 0; i < list->size(); ++i) {
        const SearchHit& hit = (*list)[i];
        if (hit.count != (i == 0 ? list->size() : 0)) Fail();
        if (bool(hit.flags & kHitLast) != (i + 1 == list->size())) Fail();
        if (hit.decoded) Fail();
        int subbook = kSubbooks;
        for (int k = 0; k < kSubbooks; ++k)
            if (hit.subbook == &g_subbooks[k]) subbook = k;
        model.push_back(Record{uint32_t(std::stoul(hit.heading)), hit.textPosition, subbook});
    }
    return model;
}

std::vector<uint32_t> Numbers(const Model& m) {
    std::vector<uint32_t> out;
    for (const Record& r : m) out.push_back(r.number);
    return out;
}
std::set<Entry> Entries(const Model& m) {
    std::set<Entry> out;
    for (const Record& r : m) out.insert(EntryOf(r));
    return out;
}
bool Sorted(const Model& m) { return std::is_sorted(m.begin(), m.end(), Before); }
bool HasRepeatedEntries(const Model& m) { return Entries(m).size() != m.size(); }
bool Within(const Model& part, const Model& whole) {
    std::set<uint32_t> numbers;
    for (const Record& r : whole) numbers.insert(r.number);
    for (const Record& r : part)
        if (!numbers.count(r.number)) return false;
    return true;
}
Model SortedModel(Model m) {
    std::stable_sort(m.begin(), m.end(), Before);
    return m;
}

void CheckConcat(const Model& a, const Model& b, const Model& out) {
    Model expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    if (Numbers(out) != Numbers(expected)) Fail();
}

void CheckIntersect(const Model& a, const Model& b, const Model& out) {
    const Model& l = a.size() < b.size() ? b : a;
    std::set<Entry> both;
    const std::set<Entry> inB = Entries(b);
    for (const Entry& e : Entries(a))
        if (inB.count(e)) both.insert(e);
    // Each shared entry once, as the longer list's record, in order.
    if (Entries(out) != both || HasRepeatedEntries(out) || !Within(out, l) || !Sorted(out)) Fail();
}

void CheckUnite(const Model& a, const Model& b, const Model& out) {
    const bool aShorter = a.size() < b.size();
    const Model& s = aShorter ? a : b;
    const Model& l = aShorter ? b : a;
    std::set<Entry> all = Entries(a);
    for (const Entry& e : Entries(b)) all.insert(e);
    if (Entries(out) != all) Fail();
    // The shorter list's records missing from the longer one, then the whole
    // longer list, each part in order; nothing twice.
    if (out.size() < l.size()) Fail();
    const Model head(out.begin(), out.end() - std::ptrdiff_t(l.size()));
    const Model tail(out.end() - std::ptrdiff_t(l.size()), out.end());
    // (With an empty shorter list the longer one is taken as it is.)
    const Model longer = s.empty() ? l : SortedModel(l);
    if (Numbers(tail) != Numbers(longer) || !Within(head, s) || !Sorted(head)) Fail();
    const std::set<Entry> inL = Entries(l);
    for (const Record& r : head)
        if (inL.count(EntryOf(r))) Fail();
    if (!HasRepeatedEntries(a) && !HasRepeatedEntries(b) && HasRepeatedEntries(out)) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int k = 0; k < kSubbooks; ++k) g_subbooks[k].subbookId = kFirstSubbookId + uint32_t(k);
    RecordingReporter reporter;
    FuzzInput input(data, size);
    uint32_t next = 0;
    Model result;
    HitListPtr running;
    for (size_t step = 0; step < kMaxSteps && !input.Empty(); ++step) {
        const uint8_t operation = input.Byte();
        const size_t count = input.Byte() % (kMaxRecords + 1);
        Model other;
        for (size_t i = 0; i < count && !input.Empty(); ++i) {
            const uint8_t p = input.Byte();
            // Few positions, some with the top bit set: the order is unsigned.
            const uint32_t position = (p & 0x80) ? 0xFFFFFF00u | p : uint32_t(p % 16);
            other.push_back(Record{next++, position, input.Byte() % (kSubbooks + 1)});
        }
        HitListPtr list = MakeList(other);
        Model out;
        switch (operation % 6) {
        case 0:
            running = ConcatHits(std::move(running), std::move(list));
            out = Observe(running);
            CheckConcat(result, other, out);
            break;
        case 1:
            running = ConcatHits(std::move(list), std::move(running));
            out = Observe(running);
            CheckConcat(other, result, out);
            break;
        case 2:
            running = IntersectHits(std::move(running), std::move(list));
            out = Observe(running);
            CheckIntersect(result, other, out);
            break;
        case 3:
            running = UniteHits(std::move(running), std::move(list));
            out = Observe(running);
            CheckUnite(result, other, out);
            break;
        case 4:
            if (running) SortHits(*running);
            running = FinishHitList(std::move(running));
            out = Observe(running);
            if (Numbers(out) != Numbers([&] {
                    Model m = result;
                    std::stable_sort(m.begin(), m.end(),
                                     [](const Record& x, const Record& y) { return x.position < y.position; });
                    return m;
                }()))
                Fail();
            break;
        default: {
            const size_t limit = count % 8;
            running = ApplySearchLimit(std::move(running), int(limit));
            out = Observe(running);
            Model expected = result;
            if (limit != 0 && expected.size() > limit) expected.resize(limit);
            if (Numbers(out) != Numbers(expected)) Fail();
            break;
        }
        }
        result = std::move(out);
    }
    return 0;
}
