// The replaced global allocation functions of failing_allocator.h. The
// aligned forms are left to the library: nothing of the program uses them,
// and their default pair neither counts nor fails.
#include "tests/support/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<uint64_t> g_countdown{0};  // 0: disarmed; 1: the next allocation fails
std::atomic<bool> g_failed{false};
std::atomic<bool> g_andAfter{false};

// Whether this allocation is to fail.
bool FailNow() {
    if (g_failed.load(std::memory_order_relaxed)) return g_andAfter.load(std::memory_order_relaxed);
    uint64_t left = g_countdown.load(std::memory_order_relaxed);
    if (left == 0) return false;
    g_countdown.store(left - 1, std::memory_order_relaxed);
    if (left != 1) return false;
    g_failed.store(true, std::memory_order_relaxed);
    return true;
}

void* Allocate(size_t size) noexcept {
    if (FailNow()) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) g_live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void Free(void* p) noexcept {
    if (!p) return;
    g_live.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace failing_allocator {

void FailAt(uint64_t n, bool andAfter) {
    g_failed.store(false);
    g_andAfter.store(andAfter);
    g_countdown.store(n);
}

void Disarm() {
    g_countdown.store(0);
    g_failed.store(false);
    g_andAfter.store(false);
}

bool Failed() { return g_failed.load(); }

int64_t LiveBlocks() { return g_live.load(); }

}  // namespace failing_allocator

void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
