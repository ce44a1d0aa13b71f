#pragma once
// Support for death tests of code that ends the process with a message.
//
//   EXPECT_EXIT({ testing_support::stdoutToStderr(); LeakCheckPause pause; ...; },
//               testing::ExitedWithCode(1), "^m_type error\n$");
//
// stdoutToStderr lets the death test's pattern see what the code writes to
// standard output. Objects alive when such code calls exit are not leaks;
// allocations made while a LeakCheckPause exists are left out of the leak check
// of sanitizer builds.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "SanitizerBuild.h"
#include "support/Fatal.h"

#if QUORVALIN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

inline void stdoutToStderr() {
  std::cout.flush();
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

class LeakCheckPause {
 public:
#if QUORVALIN_ADDRESS_SANITIZER
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  LeakCheckPause() {}
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Runs `check` on another thread while this one has claimed the run's end;
// once the check waits for that end, ends the run with "ended elsewhere" on
// standard error. A check that claims the end before it writes adds nothing to
// that; one that returns instead of waiting for it ends the run with "the
// check did not wait for the end".
namespace ended_elsewhere {
inline std::atomic<bool> checkWaits{false};
inline std::atomic<bool> checkReturned{false};
inline void noteTheCheckWaits() { checkWaits.store(true); }
}  // namespace ended_elsewhere

template <class Check>
[[noreturn]] void endElsewhereWhile(Check check) {
  Fatal::ThreadsRunning running;
  Fatal::claim();
  Fatal::waitHookForTests = ended_elsewhere::noteTheCheckWaits;
  std::thread checking([&check] {
    check();
    ended_elsewhere::checkReturned.store(true);
  });
  // Only a check that neither waits nor returns takes this long.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ended_elsewhere::checkWaits.load()) {
    if (ended_elsewhere::checkReturned.load() || std::chrono::steady_clock::now() > until)
      Fatal::report(std::cerr, "the check did not wait for the end");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Fatal::report(std::cerr, "ended elsewhere");
}

}  // namespace testing_support
