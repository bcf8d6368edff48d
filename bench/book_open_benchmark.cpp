// Costs of the paths every lookup takes natively: opening a subbook's text
// file through the case-insensitive path resolution, and discovery with the
// index tables of the prebuilt books.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "book/book.h"
#include "platform/report.h"
#include "settings/settings.h"

namespace {

std::string Prebuilt(const char* name) {
    const char* shared = std::getenv("TAVOLIN_SHARED");
    std::string dir = shared && *shared ? shared : TAVOLIN_SHARED_DEFAULT;
    if (dir.back() != '/') dir += '/';
    return dir + "books/prebuilt/" + name + "/";
}

void DiscoverPrebuilt(MemorySettings& settings) {
    SetSettingsBackend(&settings);
    RegWriteDword("test_mode", 1);
    RegWriteDword("hd_ok", 1);
    RegWriteDword("no_drive_srch", 1);
    std::string list = Prebuilt("features") + "," + Prebuilt("edict-small") + "," + Prebuilt("gcide-small");
    RegWriteString("test_drives", list.c_str());
}

void BM_OpenTextFileNoCase(benchmark::State& state) {
    MemorySettings settings;
    DiscoverPrebuilt(settings);
    if (!DiscoverBooks()) {
        state.SkipWithError("prebuilt books not found");
        return;
    }
    const Subbook* subbook = FirstSubbook();  // FEATURES: asked as data\honmon, stored as DATA/HONMON
    for (auto _ : state) {
        BookFile file = OpenTextFile(subbook);
        benchmark::DoNotOptimize(file.Size());
    }
    FreeBookList();
    SetSettingsBackend(nullptr);
}
BENCHMARK(BM_OpenTextFileNoCase);

void BM_DiscoverAndLoadIndexTables(benchmark::State& state) {
    MemorySettings settings;
    DiscoverPrebuilt(settings);
    RecordingReporter reports;
    for (auto _ : state) {
        if (!DiscoverBooks()) {
            state.SkipWithError("prebuilt books not found");
            break;
        }
        for (Subbook* s = FirstSubbook(); s; s = s->next) LoadIndexTable(s);
    }
    FreeBookList();
    SetSettingsBackend(nullptr);
}
BENCHMARK(BM_DiscoverAndLoadIndexTables);

}  // namespace
