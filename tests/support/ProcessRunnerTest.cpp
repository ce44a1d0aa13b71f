// The process runner's hold on a run's output until a file of the run's
// appears: it lets go of a run that prints first, whichever of its processes
// prints, and fails, without hanging, a run that never creates the file.
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <stdexcept>
#include <string>

namespace {

using testing_support::ChildSetup;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::runProcess;

ChildSetup heldUntil(const char* file, bool ownProcessGroup) {
  ChildSetup setup;
  setup.signal = SIGTERM;
  setup.signalWhenFileStarts = file;
  setup.ownProcessGroup = ownProcessGroup;
  return setup;
}

TEST(OutputHold, LetsGoOfARunThatPrintsBeforeItsFileWhicheverProcessPrints) {
  for (const char* mode : {"prints", "prints-from-a-grandchild"}) {
    for (bool ownProcessGroup : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (ownProcessGroup ? ", own process group" : ""));
      TempDir dir;
      const ProcessResult r =
          runProcess({OUTPUT_STAND_IN, mode}, dir.path(), {}, "", heldUntil("held.", ownProcessGroup));
      EXPECT_FALSE(r.signalSent);
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(r.out, std::string(65536, 'x'));
    }
  }
}

TEST(OutputHold, SignalsARunHeldWithItsFileCreated) {
  TempDir dir;
  const ProcessResult r =
      runProcess({OUTPUT_STAND_IN, "creates-then-prints"}, dir.path(), {}, "", heldUntil("held.", false));
  EXPECT_TRUE(r.signalSent);
  EXPECT_EQ(r.termSignal, SIGTERM) << "exit status " << r.exitStatus;
  EXPECT_EQ(testing_support::filesEndingIn(dir.path(), "").size(), 1u);
}

// The run is killed, all of it, and the failure names what the hold waited for.
TEST(OutputHold, ARunThatNeverCreatesItsFileFailsAtTheDeadlineNamingTheFile) {
  for (const char* mode : {"waits", "waits-in-a-grandchild"}) {
    for (bool ownProcessGroup : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (ownProcessGroup ? ", own process group" : ""));
      TempDir dir;
      ChildSetup setup = heldUntil("held.", ownProcessGroup);
      setup.holdSeconds = 1;
      std::string failure;
      try {
        runProcess({OUTPUT_STAND_IN, mode}, dir.path(), {}, "", setup);
      } catch (const std::runtime_error& e) {
        failure = e.what();
      }
      EXPECT_NE(failure.find("a file whose name starts with \"held.\" in " + dir.path()), std::string::npos) << failure;
      EXPECT_NE(failure.find("within 1 s"), std::string::npos) << failure;
      if (!dir.exists("grandchild")) continue;
      // Its pipes closed, so it has ended: gone, or a zombie not yet reaped.
      const std::string grandchild = dir.read("grandchild");
      std::string stat;
      try {
        stat = testing_support::readFile("/proc/" + grandchild.substr(0, grandchild.size() - 1) + "/stat");
      } catch (const std::runtime_error&) {
      }
      EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
    }
  }
}

}  // namespace
