// Stands in for a run whose output is held: prints, creates a file, waits or
// does so from a grandchild, as its one argument says.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

[[noreturn]] void waitForGood() {
  for (;;) pause();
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
    int status = 0;
    while (waitpid(grandchild, &status, 0) < 0) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string file = "held." + std::to_string(static_cast<long>(getpid()));
  if (mode == "prints") return printMuch() ? 0 : 1;
  if (mode == "prints-from-a-grandchild") return inAGrandchild([] { return printMuch() ? 0 : 1; });
  if (mode == "creates-then-prints") return create(file) && printMuch() ? 0 : 1;
  if (mode == "waits") waitForGood();
  if (mode == "waits-in-a-grandchild")
    return inAGrandchild([] {
      FILE* note = std::fopen("grandchild", "w");
      if (!note) return 2;
      std::fprintf(note, "%ld\n", static_cast<long>(getpid()));
      std::fclose(note);
      waitForGood();
    });
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
