#pragma once
// The processes that a child of this process leaves behind when it ends
// before them (a shell killed before the program it runs, a program started
// detached) are adopted by init, where their end cannot be waited for. While an
// AdoptedProcesses exists they are adopted by this process instead, so that a
// test can wait for them to end like for a child of its own.
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testing_support {

class AdoptedProcesses {
 public:
  AdoptedProcesses() {
    if (prctl(PR_GET_CHILD_SUBREAPER, &m_before, 0L, 0L, 0L) != 0 || prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) != 0)
      throw std::runtime_error(std::string("cannot adopt the processes a child leaves: ") + std::strerror(errno));
  }
  // As it was before, so that one may live inside another.
  ~AdoptedProcesses() { prctl(PR_SET_CHILD_SUBREAPER, static_cast<long>(m_before), 0L, 0L, 0L); }
  AdoptedProcesses(const AdoptedProcesses&) = delete;
  AdoptedProcesses& operator=(const AdoptedProcesses&) = delete;

  // Reaps every child of this process, adopted or not, until none is left:
  // "" then. Otherwise what was still there at the deadline, which only a
  // process that never ends reaches, and how each of those reaped had ended.
  std::string waitForEveryChild(std::chrono::seconds deadline = std::chrono::seconds(120)) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::string reaped;
    for (;;) {
      siginfo_t info;
      info.si_pid = 0;
      if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG) != 0) {
        if (errno == ECHILD) return "";
        if (errno == EINTR) continue;
        return std::string("waitid failed: ") + std::strerror(errno) + reaped;
      }
      if (info.si_pid != 0) {
        reaped += "; reaped process " + std::to_string(info.si_pid) +
                  (info.si_code == CLD_EXITED ? ", exit status " : ", signal ") + std::to_string(info.si_status);
        continue;
      }
      if (std::chrono::steady_clock::now() > until)
        return "a child of this process had not ended after " + std::to_string(deadline.count()) + " s" + reaped;
      const timespec pause = {0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }

 private:
  int m_before = 0;
};

}  // namespace testing_support
