/*
 * Turns the history tree into what a list window needs: row texts, row order and column widths,
 * without any window calls. The order and the widths each come from one ForEachHistoryNode walk.
 * Nothing is remembered between calls, so the caller has to carry the earlier columns into
 * ColumnsOnOpen.
 */
#include "app/history_list.h"

#include <algorithm>

#include "text/display_model.h"

namespace {
constexpr char kNoHeading[] = "DummyString";
}  // namespace

// The pointer may lead into the hit's own heading, so it holds only while that heading stays
// unchanged and alive.
const char* HistoryRowText(const HistoryNode& node) {
    return node.hit && !node.hit->heading.empty() ? node.hit->heading.c_str() : kNoHeading;
}

std::vector<HistoryNode*> HistoryListOrder(HistoryNode* root) {
    std::vector<HistoryNode*> order;
    ForEachHistoryNode(root, [&](HistoryNode* node) { order.push_back(node); });
    std::reverse(order.begin(), order.end());
    return order;
}

HistoryWidths MeasureHistory(HistoryNode* root, int charWidth) {
    HistoryWidths widths;
    ForEachHistoryNode(root, [&](HistoryNode* node) {
        // A node without a hit widens no column, though it is still listed, under kNoHeading.
        if (!node->hit) return;
        widths.heading = std::max(widths.heading, RowHeadingWidth(*node->hit, charWidth));
        if (node->hit->subbook) {
            widths.title = std::max(widths.title, RowTitleWidth(node->hit->subbook->title, charWidth));
        }
    });
    return widths;
}

HistoryColumns ColumnsOnOpen(const HistoryColumns& before, const HistoryWidths& measured) {
    HistoryColumns columns;
    columns.headingWidth = std::max(before.headingWidth, measured.heading);
    columns.titleWidth = std::max(before.titleWidth, measured.title);
    return columns;
}

HistoryColumns ColumnsAfterAdd(const HistoryWidths& measured) {
    HistoryColumns columns;
    // The gap is part of the width here and TitleX() adds it again: a measured heading of 100
    // gives a column of 120 and titles at 140.
    columns.headingWidth = measured.heading + HistoryColumns::kTitleGap;
    columns.titleWidth = measured.title;
    return columns;
}
