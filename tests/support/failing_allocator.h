// A test program that compiles failing_allocator.cpp has the global operator
// new replaced (plain, array and nothrow forms): every block is counted, and
// the test can make the nth allocation from now fail as a real one does when
// memory runs out (std::bad_alloc, or null for the nothrow forms).
#pragma once
#include <cstdint>
#include <gtest/gtest.h>

namespace failing_allocator {

// The nth allocation from now fails (1: the next one). With `andAfter`, every
// allocation after it fails too, until Disarm.
void FailAt(uint64_t n, bool andAfter = false);
void Disarm();
// Whether the armed failure has happened since FailAt.
bool Failed();
// Blocks allocated and not yet freed.
int64_t LiveBlocks();

// Counts what a loop of failing runs saw.
struct LoopSummary {
    int runs = 0;             // runs in which an allocation failed
    int memoryMessages = 0;   // of them, runs that ended with the memory message
};

// Runs `operation` once with each of its allocations failing in turn: for
// n = 1, 2, ... the nth allocation fails (with `andAfter`, the later ones
// too), until a run needs fewer than n. `operation` calls the code under
// test while the failure is armed and returns; `check(failed)` then looks at
// the outcome without the failure (it may allocate, and must free what the
// run made and put back what it changed), and returns whether the run ended
// with the memory message. Each run must throw nothing out of the code under
// test and end with as many live blocks as it began with. A first run with
// memory to spare settles what the code keeps for the process (caches,
// tables built on first use).
template <typename Operation, typename Check>
LoopSummary ForEachFailingAllocation(Operation operation, Check check, bool andAfter = false) {
    LoopSummary summary;
    operation();
    check(false);
    for (uint64_t n = 1;; ++n) {
        const int64_t before = LiveBlocks();
        FailAt(n, andAfter);
        bool escaped = false;
        try {
            operation();
        } catch (...) {
            escaped = true;
        }
        const bool failed = Failed();
        Disarm();
        EXPECT_FALSE(escaped) << "an exception left the code under test with allocation " << n << " failing";
        const bool reported = check(failed);
        EXPECT_EQ(LiveBlocks(), before) << "blocks leaked with allocation " << n << " failing";
        if (!failed) break;
        ++summary.runs;
        summary.memoryMessages += reported ? 1 : 0;
        if (::testing::Test::HasFailure()) break;  // one failing run tells enough
    }
    return summary;
}

}  // namespace failing_allocator
