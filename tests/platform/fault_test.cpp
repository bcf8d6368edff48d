/*
 * Checks that a BookFault keeps the first fault noted, and that its description names the block
 * where one was given.
 */
#include "platform/fault.h"

#include <gtest/gtest.h>

TEST(BookFault, FirstFaultWinsAndDescriptionNamesKindBlockAndFile) {
    BookFault fault;
    EXPECT_FALSE(fault);
    EXPECT_EQ(NoteFault(&fault, FaultKind::kLoop, "A\\DATA\\HONMON", 12), 0);
    NoteFault(&fault, FaultKind::kTruncated, "other", 3);
    EXPECT_EQ(fault.kind, FaultKind::kLoop);
    EXPECT_EQ(DescribeFault(fault), "index pages form a loop (block 12) in A\\DATA\\HONMON");
    NoteFault(nullptr, FaultKind::kTruncated);  // a caller that does not ask
    // Without this the loop would still be held and the next note dropped.
    fault.Clear();
    NoteFault(&fault, FaultKind::kTruncated, "CATALOGS");
    EXPECT_EQ(DescribeFault(fault), "truncated file in CATALOGS");
}
