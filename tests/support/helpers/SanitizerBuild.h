#pragma once
// Which sanitizer this code is built with, 1 or 0, for GCC (its own macros)
// and clang (__has_feature):
//   QUORVALIN_ADDRESS_SANITIZER  address (and undefined-behaviour) sanitizer
//   QUORVALIN_THREAD_SANITIZER   thread sanitizer
//   QUORVALIN_ANY_SANITIZER      either of them
// Test with #if, never #ifdef: all three are always defined.

#if defined(__SANITIZE_ADDRESS__)
#define QUORVALIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVALIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QUORVALIN_ADDRESS_SANITIZER
#define QUORVALIN_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define QUORVALIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVALIN_THREAD_SANITIZER 1
#endif
#endif
#ifndef QUORVALIN_THREAD_SANITIZER
#define QUORVALIN_THREAD_SANITIZER 0
#endif

#define QUORVALIN_ANY_SANITIZER (QUORVALIN_ADDRESS_SANITIZER || QUORVALIN_THREAD_SANITIZER)
