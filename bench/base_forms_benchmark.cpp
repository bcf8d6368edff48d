// Cost of one base-form lookup: an irregular hit, the rule road and a miss.
#include <string>

#include <benchmark/benchmark.h>

#include "search/base_forms.h"

namespace {

// Times BaseForms on fixed words and on one long word, with DoNotOptimize keeping each result from
// being dropped as unused. The long word's length comes from the benchmark argument, so its two
// runs show how the cost grows with length.
void BM_BaseForms(benchmark::State& state, const char* word) {
    for (auto _ : state) {
        auto list = BaseForms(word);
        benchmark::DoNotOptimize(list.get());
        FreeBaseForms(list);
    }
}

BENCHMARK_CAPTURE(BM_BaseForms, irregular_mice, "mice");
BENCHMARK_CAPTURE(BM_BaseForms, irregular_better, "better");
BENCHMARK_CAPTURE(BM_BaseForms, rules_running, "running");
BENCHMARK_CAPTURE(BM_BaseForms, rules_went, "went");
BENCHMARK_CAPTURE(BM_BaseForms, miss_fullwidth, "ｒｕｎｎｉｎｇ");

void BM_BaseFormsLongWord(benchmark::State& state) {
    // Arg(100) gives 103 characters: 100 times q, then ing.
    const std::string word = std::string(static_cast<size_t>(state.range(0)), 'q') + "ing";
    for (auto _ : state) {
        auto list = BaseForms(word.c_str());
        benchmark::DoNotOptimize(list.get());
    }
}
BENCHMARK(BM_BaseFormsLongWord)->Arg(100)->Arg(10000);

}  // namespace
