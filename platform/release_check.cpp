/*
 * Counts second releases in one global, which TakeSecondReleases clears as it reads; under
 * AddressSanitizer the first one prints its kind and aborts.
 */
#include "platform/release_check.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAVOLIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested, because a preprocessor without __has_feature could not parse the call.
#define TAVOLIN_SANITIZED 1
#endif
#endif

namespace {

int g_secondReleases = 0;

}  // namespace

void NoteSecondRelease(const char* what) {
    ++g_secondReleases;
#ifdef TAVOLIN_SANITIZED
    std::fprintf(stderr, "second release of a %s\n", what ? what : "record");
    std::abort();
#else
    (void)what;
#endif
}

int TakeSecondReleases() {
    const int count = g_secondReleases;
    g_secondReleases = 0;
    return count;
}
