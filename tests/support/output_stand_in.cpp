// Stands in for a run whose output is held: prints, creates a file, waits,
// does so from a grandchild, or leaves a process behind whose parent has
// ended, as its one argument says. Processes that wait note their pid in a
// file of the working folder, so that a test can look for them afterwards.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// More than a pipe of one page takes.
bool printMuch() {
  const std::string text(65536, 'x');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool create(const std::string& name) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  return fd >= 0 && close(fd) == 0;
}

// A child's exit status once it has ended; 2 when it did not exit by itself.
int exitStatusOf(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

[[noreturn]] void waitForGood() {
  for (;;) pause();
}

// Written under a temporary name and renamed, so that a reader never sees it cut.
bool notePid(const std::string& name) {
  const std::string temporary = name + ".tmp";
  FILE* note = std::fopen(temporary.c_str(), "w");
  if (!note) return false;
  const bool written = std::fprintf(note, "%ld\n", static_cast<long>(getpid())) > 0;
  return std::fclose(note) == 0 && written && std::rename(temporary.c_str(), name.c_str()) == 0;
}

// As `(cmd &)` or a daemon does: a child starts a process that waits for
// good and ends at once, so that process's parent is gone. Once the child has
// been reaped, the note "left" says so, and this process waits for good too.
int leaveAnOrphan() {
  int ready[2];
  if (pipe(ready) != 0) return 2;
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const pid_t orphan = fork();
    if (orphan < 0) _exit(2);
    if (orphan == 0) {
      close(ready[0]);
      if (!notePid("orphan")) _exit(2);
      close(ready[1]);
      waitForGood();
    }
    close(ready[1]);
    char none;
    _exit(read(ready[0], &none, 1) == 0 ? 0 : 2);  // end of file once the orphan has noted its pid
  }
  close(ready[0]);
  close(ready[1]);
  if (exitStatusOf(child) != 0 || !notePid("left")) return 2;
  waitForGood();
}

// Runs `work` in a grandchild and ends as it ends.
template <class Work>
int inAGrandchild(Work work) {
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild < 0) _exit(2);
    if (grandchild == 0) _exit(work());
    _exit(exitStatusOf(grandchild));
  }
  return exitStatusOf(child);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string file = "held." + std::to_string(static_cast<long>(getpid()));
  if (mode == "prints") return printMuch() ? 0 : 1;
  if (mode == "prints-a-line") return std::fputs("a line\n", stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  if (mode == "prints-from-a-grandchild") return inAGrandchild([] { return printMuch() ? 0 : 1; });
  if (mode == "creates-then-prints") return create(file) && printMuch() ? 0 : 1;
  if (mode == "waits") waitForGood();
  if (mode == "waits-in-a-grandchild")
    return inAGrandchild([] {
      if (!notePid("grandchild")) return 2;
      waitForGood();
    });
  if (mode == "leaves-an-orphan") return leaveAnOrphan();
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
