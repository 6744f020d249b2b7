#pragma once
// ARENA_UNDER_ASAN is defined when the tests are built with AddressSanitizer
// (gcc says so one way, clang another): its allocator stands in for glibc's and
// the system's GL libraries are not built for it.
#if defined(__SANITIZE_ADDRESS__)
#define ARENA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_UNDER_ASAN 1
#endif
#endif
