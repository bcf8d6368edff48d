// Extending a mouse selection over long texts (a drag through serial view):
// the cost of one pointer move with the selection growing from the anchor.
#include <benchmark/benchmark.h>

#include "app/display_selection.h"
#include "text/display_model.h"

namespace {

// A text of `count` kanji laid out in a pane 640 pixels wide.
struct LongText {
    DecodedText text;
    DisplayModel model;
    explicit LongText(int count) {
        text.items.resize(size_t(count));
        for (DisplayItem& item : text.items) {
            item.code[0] = 0x88;  // 亜
            item.code[1] = 0x9F;
        }
        text.itemCount = count;
        model.display = &text;
        model.clientWidth = 640;
        model.clientHeight = 480;
        LayoutText(model, &text, 0);
    }
};

void ExtendLongSelection(benchmark::State& state) {
    LongText long_text(int(state.range(0)));
    DisplayModel& model = long_text.model;
    DisplayItem *anchor = nullptr, *start = nullptr, *end = nullptr;
    SelectionRefs selection{anchor, start, end};
    BeginSelection(model, selection, 3, 3, nullptr);
    const int lines = long_text.text.height / model.lineHeight;
    int line = 0;
    for (auto _ : state) {
        // The pointer moves a line down each time, back to the top at the end.
        line = (line + 1) % lines;
        ExtendSelection(model, selection, 300, 2 + line * model.lineHeight + model.lineHeight / 2, nullptr);
        benchmark::DoNotOptimize(selection.end);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(ExtendLongSelection)->Arg(4000)->Arg(32000);

}  // namespace

BENCHMARK_MAIN();
