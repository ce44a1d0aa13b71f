// The process runner's hold on a run's output until a file of the run's
// appears: it signals a run that has created its file, lets go of a run that
// ends without it, and fails, without hanging and with nothing of the run
// left, a run that does not create it in time.
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::ChildSetup;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::filesIn;
using testing_support::runProcess;

ChildSetup heldUntil(const char* file, bool ownProcessGroup) {
  ChildSetup setup;
  setup.signal = SIGTERM;
  setup.signalWhenFileStarts = file;
  setup.ownProcessGroup = ownProcessGroup;
  return setup;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// The processes, alive or not yet reaped, whose working folder is `folder`:
// every process a stand-in starts works there. A zombie has no working
// folder, so a noted pid is also looked up by itself.
std::vector<std::string> processesIn(const std::string& folder) {
  const std::string wanted = canonical(folder);
  std::vector<std::string> found;
  for (const std::string& pid : filesIn("/proc")) {
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char target[PATH_MAX];
    const ssize_t n = readlink(("/proc/" + pid + "/cwd").c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == wanted) found.push_back(pid);
  }
  return found;
}

// The /proc stat line of the pid noted in `note`, or "" once that process is
// gone, reaped and all.
std::string statOfNoted(const TempDir& dir, const std::string& note) {
  const std::string text = dir.read(note);
  try {
    return testing_support::readFile("/proc/" + text.substr(0, text.find('\n')) + "/stat");
  } catch (const std::runtime_error&) {
    return "";
  }
}

void killAll(const std::vector<std::string>& pids) {
  for (const std::string& pid : pids) kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
}

TEST(OutputHold, SignalsARunHeldWithItsFileCreated) {
  TempDir dir;
  const ProcessResult r =
      runProcess({OUTPUT_STAND_IN, "creates-then-prints"}, dir.path(), {}, "", heldUntil("held.", false));
  EXPECT_TRUE(r.signalSent);
  EXPECT_EQ(r.termSignal, SIGTERM) << "exit status " << r.exitStatus;
  EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

// Output that fits in the room left is not held: the run ends, and the hold
// with it, without the signal.
TEST(OutputHold, LetsGoOfARunThatEndsWithoutItsFile) {
  for (bool ownProcessGroup : {false, true}) {
    SCOPED_TRACE(ownProcessGroup ? "own process group" : "the runner's process group");
    TempDir dir;
    ChildSetup setup = heldUntil("held.", ownProcessGroup);
    setup.stdoutBytesBeforeSignal = 100;
    const ProcessResult r = runProcess({OUTPUT_STAND_IN, "prints-a-line"}, dir.path(), {}, "", setup);
    EXPECT_FALSE(r.signalSent);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "a line\n");
  }
}

// A run held without its file, whether it waits for good or waits in its
// output, is killed at the deadline, all of it, whichever process waits and
// whether or not its parent is still there; the failure names what the hold
// waited for.
TEST(OutputHold, ARunThatDoesNotCreateItsFileFailsAtTheDeadlineWithNothingOfItLeft) {
  const struct {
    const char* mode;
    const char* note;  // the pid of the process that must not outlive the run, once it has one
  } cases[] = {
      {"waits", nullptr},
      {"waits-in-a-grandchild", "grandchild"},
      {"leaves-an-orphan", "orphan"},
      {"prints", nullptr},
      {"prints-from-a-grandchild", nullptr},
  };
  for (const auto& c : cases) {
    for (bool ownProcessGroup : {false, true}) {
      SCOPED_TRACE(std::string(c.mode) + (ownProcessGroup ? ", own process group" : ""));
      // A run too slow to leave its orphan before the deadline shows nothing:
      // it runs again with a longer one.
      for (long seconds = 1;; seconds *= 2) {
        TempDir dir;
        ChildSetup setup = heldUntil("held.", ownProcessGroup);
        setup.holdSeconds = seconds;
        std::string failure;
        try {
          runProcess({OUTPUT_STAND_IN, c.mode}, dir.path(), {}, "", setup);
        } catch (const std::runtime_error& e) {
          failure = e.what();
        }
        if (std::string(c.mode) == "leaves-an-orphan" && !dir.exists("left") && seconds < 64) continue;
        EXPECT_NE(failure.find("a file whose name starts with \"held.\" in " + dir.path()), std::string::npos)
            << failure;
        EXPECT_NE(failure.find("within " + std::to_string(seconds) + " s; the run was killed"), std::string::npos)
            << failure;
        const std::vector<std::string> left = processesIn(dir.path());
        EXPECT_EQ(left, std::vector<std::string>{});
        killAll(left);
        if (std::string(c.mode) == "leaves-an-orphan") {
          ASSERT_TRUE(dir.exists("left"));
        }
        if (c.note && dir.exists(c.note)) {
          EXPECT_EQ(statOfNoted(dir, c.note), "");
        }
        break;
      }
    }
  }
}

}  // namespace
