// pointerwatch.dll as a program meets it: its export table, and loading,
// switching and unloading it over and over without leaving a thread behind.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>

#include <set>

#include <gtest/gtest.h>

namespace {

using Operation = void(__stdcall*)(int);

std::set<DWORD> OwnThreads() {
    std::set<DWORD> threads;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    }
    ::CloseHandle(snapshot);
    return threads;
}

template <typename T>
T Export(HMODULE module, int ordinal) {
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal))))
                  : nullptr;
}

struct Dll {
    HMODULE module = ::LoadLibraryW(L"pointerwatch.dll");
    Operation enable = Export<Operation>(module, 1);
    Operation attach = Export<Operation>(module, 3);
};

TEST(PointerWatchDll, ExportsOrdinalsOneAndThreeOnly) {
    Dll dll;
    ASSERT_NE(dll.module, nullptr) << "pointerwatch.dll beside the test";
    auto* base = reinterpret_cast<const BYTE*>(dll.module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_GE(directory.Size, sizeof(IMAGE_EXPORT_DIRECTORY));
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    EXPECT_EQ(exports->Base, 1u);
    ASSERT_EQ(exports->NumberOfFunctions, 3u);
    EXPECT_EQ(exports->NumberOfNames, 0u) << "known by ordinal only";
    const auto* addresses = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    EXPECT_NE(addresses[0], 0u) << "ordinal 1";
    EXPECT_EQ(addresses[1], 0u) << "ordinal 2 is not there";
    EXPECT_NE(addresses[2], 0u) << "ordinal 3";
    EXPECT_NE(dll.enable, nullptr);
    EXPECT_NE(dll.attach, nullptr);
    EXPECT_EQ(::GetProcAddress(dll.module, MAKEINTRESOURCEA(2)), nullptr);
    ::FreeLibrary(dll.module);
}

// The threads of this process that started in the DLL's image: the watch's.
// (Wine starts threads of its own now and then, on a load among others.)
struct Image {
    uintptr_t start = 0, end = 0;
    explicit Image(HMODULE module) {
        MODULEINFO info = {};
        if (module && ::GetModuleInformation(::GetCurrentProcess(), module, &info, sizeof info)) {
            start = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
            end = start + info.SizeOfImage;
        }
    }
};

size_t WatchThreads(const Image& image) {
    using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query =
        reinterpret_cast<QueryThread>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"),
                                                                                "NtQueryInformationThread")));
    constexpr int kThreadStartAddress = 9;  // ThreadQuerySetWin32StartAddress
    size_t count = 0;
    for (DWORD id : OwnThreads()) {
        HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
        if (!thread) continue;
        void* startAddress = nullptr;
        if (query && query(thread, kThreadStartAddress, &startAddress, sizeof startAddress, nullptr) == 0) {
            const auto at = reinterpret_cast<uintptr_t>(startAddress);
            if (at >= image.start && at < image.end) ++count;
        }
        ::CloseHandle(thread);
    }
    return count;
}

// While enabled and attached the watch has one thread of its own; disabling
// or detaching ends it before the call returns, and unloading then leaves
// neither the thread nor the module.
TEST(PointerWatchDll, SwitchingAndUnloadingLeavesNothingBehind) {
    size_t threadsAfterFirstRound = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Dll dll;
        ASSERT_NE(dll.module, nullptr);
        ASSERT_TRUE(dll.enable && dll.attach);
        const Image image(dll.module);
        ASSERT_NE(image.start, 0u);
        const bool attachFirst = round % 2 == 1;
        (attachFirst ? dll.attach : dll.enable)(1);
        EXPECT_EQ(WatchThreads(image), 0u) << "one of the two is not enough";
        (attachFirst ? dll.enable : dll.attach)(1);
        EXPECT_EQ(WatchThreads(image), 1u) << "one watch thread";
        dll.enable(1);  // again: still one
        dll.attach(1);
        EXPECT_EQ(WatchThreads(image), 1u);
        // Off by either operation, then on and off again.
        (round % 3 == 0 ? dll.attach : dll.enable)(0);
        EXPECT_EQ(WatchThreads(image), 0u) << "the watch thread has ended";
        dll.enable(1);
        dll.attach(1);
        EXPECT_EQ(WatchThreads(image), 1u);
        dll.enable(0);
        dll.attach(0);
        EXPECT_EQ(WatchThreads(image), 0u);
        ::FreeLibrary(dll.module);
        EXPECT_EQ(::GetModuleHandleW(L"pointerwatch.dll"), nullptr) << "unloaded";
        EXPECT_EQ(WatchThreads(image), 0u);
        if (round == 0) threadsAfterFirstRound = OwnThreads().size();
    }
    EXPECT_LE(OwnThreads().size(), threadsAfterFirstRound) << "no thread is left per round";
}

// A program that frees the DLL while it watches does not pull the code from
// under the watch thread: the DLL stays until the watch is switched off.
TEST(PointerWatchDll, FreedWhileWatchingStaysUntilSwitchedOff) {
    Dll dll;
    ASSERT_TRUE(dll.module && dll.enable && dll.attach);
    const Image image(dll.module);
    dll.enable(1);
    dll.attach(1);
    ::FreeLibrary(dll.module);
    EXPECT_NE(::GetModuleHandleW(L"pointerwatch.dll"), nullptr) << "kept by its watch thread";
    EXPECT_EQ(WatchThreads(image), 1u);
    Dll again;  // the same module, still switched on
    ASSERT_TRUE(again.module && again.enable);
    EXPECT_EQ(again.module, dll.module);
    again.enable(0);
    EXPECT_EQ(WatchThreads(image), 0u);
    ::FreeLibrary(again.module);
    // The thread drops its reference as its very last act.
    for (int i = 0; i < 100 && ::GetModuleHandleW(L"pointerwatch.dll"); ++i) ::Sleep(10);
    EXPECT_EQ(::GetModuleHandleW(L"pointerwatch.dll"), nullptr);
}

}  // namespace
