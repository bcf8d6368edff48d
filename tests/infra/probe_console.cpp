// A console program for checking the unit-test runner:
//   probe_console exit N | crash | hang | args ARGS... | env
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A missing or unknown mode, or exit without a number, ends with code 2.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "exit") == 0 && argc > 2) return std::atoi(argv[2]);
    if (std::strcmp(mode, "crash") == 0) {
        // volatile keeps the compiler from dropping the write through the null pointer, so the
        // fault really happens.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (std::strcmp(mode, "hang") == 0) {
        for (;;) Sleep(1000);
    }
    if (std::strcmp(mode, "args") == 0) {
        for (int i = 2; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
        return 0;
    }
    if (std::strcmp(mode, "env") == 0) {
        // An unset variable prints as an empty value, since %s must not be given a null pointer.
        const char* shared = std::getenv("TAVOLIN_SHARED");
        std::printf("acp=%u\nshared=%s\n", GetACP(), shared ? shared : "");
        return 0;
    }
    return 2;
}
