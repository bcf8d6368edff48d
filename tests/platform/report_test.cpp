/*
 * Checks that a RecordingReporter receives the reports made while it lives, with ids and texts
 * kept in separate lists, and that the default reporter is back once it is destroyed.
 */
#include "platform/report.h"

#include <gtest/gtest.h>

namespace {

TEST(Reporting, RecordingReporterCollectsAndRestoresTheDefault) {
    {
        RecordingReporter outer;
        ReportString(kStrCannotRead);
        ReportText("書籍情報が不正です。");
        ReportString(kStrNoMemory);
        EXPECT_EQ(outer.ids, (std::vector<int>{kStrCannotRead, kStrNoMemory}));
        ASSERT_EQ(outer.texts.size(), 1u);
        // Texts are Shift JIS, as inside the whole program.
        EXPECT_EQ(outer.texts[0].substr(0, 2), "\x8F\x91");
        EXPECT_EQ(&CurrentReporter(), &outer);
    }
    EXPECT_EQ(&CurrentReporter(), &DefaultReporter());
}

}  // namespace
