// The cap on the number of hits handed to the result list.
#include <new>

#include "platform/report.h"
#include "search/search.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

int ClampSearchLimit(int limit) { return limit < 0 ? 0 : (limit > kSearchLimitMax ? kSearchLimitMax : limit); }

int LoadSearchLimit() {
    const int32_t stored = int32_t(RegReadDword(kSettingSearchLimit));
    return stored >= 0 ? stored : kDefaultSearchLimit;
}

HitListPtr ApplySearchLimit(HitListPtr hits, int limit, void* owner) {
    if (limit < 0) limit = LoadSearchLimit();
    if (!hits || limit == 0 || hits->size() <= size_t(limit)) return hits;
    try {
        auto kept = std::make_unique<HitList>();
        kept->hits.reserve(size_t(limit));
        for (int i = 0; i < limit; ++i) kept->hits.push_back(std::move(hits->hits[size_t(i)]));
        return FinishHitList(std::move(kept));  // the dropped records go with the old list
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        return nullptr;
    }
}
