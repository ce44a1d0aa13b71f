#include "ProcessRunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

void drain(int fd, std::string& into, bool& open) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

bool allDigits(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole text of a /proc file; false when it cannot be opened or read.
bool readProcFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return !in.bad();
}

struct TaskStat {
  char state = '?';
  pid_t parent = 0;
  pid_t group = 0;
};

// The fields after the command name of /proc/.../stat; the name may hold
// spaces and parentheses of its own.
bool readStat(const std::string& path, TaskStat& stat) {
  std::string text;
  if (!readProcFile(path, text)) return false;
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return false;
  std::istringstream fields(text.substr(nameEnd + 1));
  fields >> stat.state >> stat.parent >> stat.group;
  return static_cast<bool>(fields);
}

// The processes of a run: the child, whatever descends from it, and, when the
// child leads a process group, every process of that group.
std::vector<pid_t> processesOfTheRun(pid_t child, bool ownGroup) {
  std::vector<std::pair<pid_t, TaskStat>> all;
  for (const std::string& name : filesIn("/proc")) {
    TaskStat stat;
    if (allDigits(name) && readStat("/proc/" + name + "/stat", stat))
      all.push_back({static_cast<pid_t>(std::stol(name)), stat});
  }
  std::vector<pid_t> run = {child};
  const auto inRun = [&run](pid_t p) { return std::find(run.begin(), run.end(), p) != run.end(); };
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& process : all) {
      if (inRun(process.first)) continue;
      if (inRun(process.second.parent) || (ownGroup && process.second.group == child)) {
        run.push_back(process.first);
        grown = true;
      }
    }
  }
  return run;
}

// What /proc/.../wchan names for a thread that waits to write to a full pipe
// ("pipe_write", or "anon_pipe_write" on newer kernels), learned from a writer
// made to wait so. Throws when this machine's /proc does not tell.
std::string learnPipeWriteWait() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fcntl(ends[1], F_SETPIPE_SZ, 1);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char page[4096] = {};
  while (write(ends[1], page, sizeof page) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  const pid_t writer = fork();
  if (writer < 0) throw std::runtime_error("fork failed");
  if (writer == 0) {
    ssize_t written = write(ends[1], page, 1);
    _exit(written == 1 ? 0 : 1);
  }
  const std::string path = "/proc/" + std::to_string(writer) + "/wchan";
  std::string where = "(unreadable)";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    TaskStat stat;
    std::string read;
    const bool sleeps = readStat("/proc/" + std::to_string(writer) + "/stat", stat) && stat.state == 'S';
    if (readProcFile(path, read)) where = read;
    if (sleeps && !where.empty() && where != "0" && where != "(unreadable)") break;
    if (std::chrono::steady_clock::now() > until) {
      where.clear();
      break;
    }
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  kill(writer, SIGKILL);
  while (waitpid(writer, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(ends[0]);
  close(ends[1]);
  if (where.empty())
    throw std::runtime_error("cannot tell a process that waits on its output: " + path +
                             " does not name where a writer to a full pipe waits");
  return where;
}

const std::string& pipeWriteWait() {
  static const std::string where = learnPipeWriteWait();
  return where;
}

enum class Waiting { No, OnThePipe, CannotTell };

struct Look {
  Waiting waiting;
  std::string why;  // with CannotTell
};

// Whether a thread of the run waits to write to a full pipe.
Look lookAtTheRun(const std::vector<pid_t>& run) {
  Look look = {Waiting::No, ""};
  for (pid_t process : run) {
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    for (const std::string& task : filesIn(tasks)) {
      const std::string thread = tasks + "/" + task;
      std::string where;
      if (!readProcFile(thread + "/wchan", where)) {
        struct stat there;
        if (::stat(thread.c_str(), &there) == 0) look = {Waiting::CannotTell, thread + "/wchan cannot be read"};
        continue;  // otherwise the thread has ended meanwhile
      }
      if (where == pipeWriteWait()) return {Waiting::OnThePipe, ""};
      TaskStat stat;
      // A thread on its way to sleep or to run also reads "0" for a moment.
      if ((where.empty() || where == "0") && readStat(thread + "/stat", stat) &&
          (stat.state == 'S' || stat.state == 'D'))
        look = {Waiting::CannotTell, thread + "/wchan reads \"" + where + "\" for a thread that sleeps"};
    }
  }
  return look;
}

void killTheRun(pid_t child, bool ownGroup) {
  if (ownGroup) kill(-child, SIGKILL);
  for (pid_t process : processesOfTheRun(child, ownGroup)) kill(process, SIGKILL);
}

}  // namespace

void defaultSignals() {
  for (int signo = 1; signo < NSIG; ++signo) signal(signo, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& stdinText, const ChildSetup& setup) {
  // While the signal waits for a file, standard output is a pipe of one page
  // that filler fills but for the room asked for: the writes that fit go
  // through, and the first that does not fit waits until the pipe is read.
  const bool holdOutput = setup.signal != 0 && !setup.signalWhenFileStarts.empty();
  if (holdOutput) pipeWriteWait();  // may throw; learned before anything is opened

  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0)
    throw std::runtime_error("pipe failed");

  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& kv : env)
      if (entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0) replaced = true;
    if (!replaced) envStrings.push_back(entry);
  }
  for (const auto& kv : env) envStrings.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::vector<std::string> args(argv);
  std::vector<char*> cargv;
  for (auto& s : args) cargv.push_back(&s[0]);
  cargv.push_back(nullptr);

  std::size_t filler = 0;
  if (holdOutput) {
    if (setup.stdoutUnread || setup.closeStdout || !setup.stdoutPath.empty())
      throw std::runtime_error("a signal on a file needs standard output on the pipe");
    const int capacity = fcntl(outPipe[1], F_SETPIPE_SZ, 1) < 0 ? -1 : fcntl(outPipe[1], F_GETPIPE_SZ);
    if (capacity <= 0 || setup.stdoutBytesBeforeSignal >= static_cast<std::size_t>(capacity))
      throw std::runtime_error("standard output cannot be held after " +
                               std::to_string(setup.stdoutBytesBeforeSignal) + " bytes");
    filler = static_cast<std::size_t>(capacity) - setup.stdoutBytesBeforeSignal;
    if (write(outPipe[1], std::string(filler, '.').data(), filler) != static_cast<ssize_t>(filler))
      throw std::runtime_error("pipe filler not written");
  }

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(inPipe[0]); close(inPipe[1]);
    close(outPipe[0]); close(outPipe[1]);
    close(errPipe[0]); close(errPipe[1]);
    if (setup.ownProcessGroup && setpgid(0, 0) != 0) _exit(127);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    if (!setup.stdoutPath.empty()) {
      const int fd = open(setup.stdoutPath.c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
      close(fd);
    }
    if (setup.closeStdout) close(1);
    defaultSignals();
    for (int signo : setup.ignoredSignals) signal(signo, SIG_IGN);
    for (const auto& limit : setup.limits) {
      const rlimit value = {static_cast<rlim_t>(limit.second), static_cast<rlim_t>(limit.second)};
      if (setrlimit(limit.first, &value) != 0) _exit(127);
    }
    execve(cargv[0], cargv.data(), envp.data());
    _exit(127);
  }
  // Set on both sides of the fork, so that the group exists whichever runs first.
  if (setup.ownProcessGroup) setpgid(pid, pid);
  const pid_t target = setup.ownProcessGroup ? -pid : pid;
  const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (setup.stdoutUnread) close(outPipe[0]);
  if (!stdinText.empty()) {
    ssize_t w = write(inPipe[1], stdinText.data(), stdinText.size());
    (void)w;
  }
  close(inPipe[1]);

  ProcessResult result;
  bool outOpen = !setup.stdoutUnread, errOpen = true;
  bool signalDue = setup.signal != 0;
  bool outputHeld = holdOutput;
  const std::string folder = workDir.empty() ? "." : workDir;
  const auto fileThere = [&] {
    const std::vector<std::string> names = filesIn(folder);
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.compare(0, setup.signalWhenFileStarts.size(), setup.signalWhenFileStarts) == 0;
    });
  };
  const auto holdEnds = started + std::chrono::seconds(setup.holdSeconds);
  std::string holdFailure;
  std::chrono::steady_clock::time_point killed;
  int looks = 0;
  int looksThatCannotTell = 0;
  while (outOpen || errOpen) {
    // The pipes close when the child ends; until then it may be signalled,
    // looked at every 50 microseconds.
    if (signalDue && setup.signalWhenFileStarts.empty()) {
      if (std::chrono::steady_clock::now() - started >= std::chrono::microseconds(setup.signalAfterMicros)) {
        kill(target, setup.signal);  // a zombie at worst: it has not been waited for
        signalDue = false;
        result.signalSent = true;
      }
    } else if (signalDue && fileThere()) {
      kill(target, setup.signal);
      signalDue = false;
      result.signalSent = true;
      outputHeld = false;
    } else if (outputHeld && !errOpen) {
      outputHeld = false;  // ended: the signal never comes
      signalDue = false;
    } else if (outputHeld && ++looks % 200 == 0) {
      const Look look = lookAtTheRun(processesOfTheRun(pid, setup.ownProcessGroup));
      if (look.waiting == Waiting::OnThePipe && !fileThere()) {
        outputHeld = false;  // waiting for the pipe without the file: the signal never comes
        signalDue = false;
      }
      // Only a reading that stays so: a thread may be caught between two states.
      looksThatCannotTell = look.waiting == Waiting::CannotTell ? looksThatCannotTell + 1 : 0;
      if (looksThatCannotTell >= 100) {
        holdFailure = "cannot tell whether the run waits on its output: " + look.why;
      } else if (outputHeld && std::chrono::steady_clock::now() >= holdEnds) {
        holdFailure = "the run neither created a file whose name starts with \"" + setup.signalWhenFileStarts +
                      "\" in " + folder + " nor waited on its output within " + std::to_string(setup.holdSeconds) +
                      " s";
      }
      if (!holdFailure.empty()) {
        killTheRun(pid, setup.ownProcessGroup);
        killed = std::chrono::steady_clock::now();
        outputHeld = false;
        signalDue = false;
      }
    } else if (!holdFailure.empty() && ++looks % 20000 == 0) {
      // A process that escaped the first kill still holds the pipes.
      if (std::chrono::steady_clock::now() - killed > std::chrono::seconds(60)) break;
      killTheRun(pid, setup.ownProcessGroup);
    }
    pollfd fds[2] = {{outOpen && !outputHeld ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    const timespec step = {0, 50000};
    const bool looking = signalDue || outputHeld || !holdFailure.empty();
    if (ppoll(fds, 2, looking ? &step : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) drain(outPipe[0], result.out, outOpen);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) drain(errPipe[0], result.err, errOpen);
  }
  result.out.erase(0, std::min(filler, result.out.size()));
  if (!setup.stdoutUnread) close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  if (!holdFailure.empty()) throw std::runtime_error(holdFailure + "; the run was killed");
  return result;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvalin-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  m_path = buf.data();
}

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  chmod(path, 0700);
  return remove(path);
}
int unlockEntry(const char* path, const struct stat* sb, int type, struct FTW*) {
  if (type == FTW_D || type == FTW_DNR) chmod(path, sb->st_mode | 0700);
  return 0;
}
}  // namespace

TempDir::~TempDir() {
  nftw(m_path.c_str(), unlockEntry, 16, FTW_PHYS);
  nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  writeFile(file(name), content);
}

std::string TempDir::read(const std::string& name) const { return readFile(file(name)); }

bool TempDir::exists(const std::string& name) const {
  struct stat sb;
  return stat(file(name).c_str(), &sb) == 0;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> filesEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  for (const std::string& name : filesIn(folder))
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  return names;
}

std::string withoutTimes(const std::string& text) {
  static const std::regex figure("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}");
  return std::regex_replace(text, figure, "<time>");
}

std::string testData(const std::string& name) { return std::string(QUORVALIN_TEST_DATA) + "/" + name; }

}  // namespace testing_support
