/*
 * Tests the system utilities: path search, files and directories with awkward names, directory
 * listings, the working directory, the clock and environment, the power status parser, console
 * reads and starting processes without a shell. Console and CurrentDirectory are scope guards that
 * redirect or save process-wide state and put it back on destruction. Each must be declared after
 * any TempDir it relies on, so that it is destroyed first. Reads that could block on input run
 * through EXPECT_ENDS_WITH in a child process that an alarm ends.
 */
#include "graphlib/base/system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AdoptedProcesses.h"
#include "ProcessRunner.h"
#include "RecordingErrorHandler.h"

namespace {

using graphlib::list;
using testing_support::GraphlibError;
using testing_support::RecordingErrorHandler;
using testing_support::TempDir;

// Collects the texts of a graphlib list into a set, so comparisons ignore order and a duplicate
// shows up once.
std::set<std::string> names(const list<graphlib::string>& L) {
  std::set<std::string> out;
  for (graphlib::dlink* it = L.first(); it; it = L.succ(it)) out.insert(L.contents(it).chars());
  return out;
}

// Turns a graphlib string into a std::string so that EXPECT_EQ can compare it and print it on
// failure.
std::string text(const graphlib::string& s) { return s.chars(); }

// Standard input from a text, standard output into a string, for one scope.
class Console {
 public:
  // Swaps the buffers of cin and cout and keeps the old ones. This relies on m_in and m_out being
  // declared, and so built, before m_oldIn and m_oldOut. clear() drops any eof or fail flag that
  // an earlier read left on cin.
  explicit Console(const std::string& input)
      : m_in(input), m_oldIn(std::cin.rdbuf(m_in.rdbuf())), m_oldOut(std::cout.rdbuf(m_out.rdbuf())) {
    std::cin.clear();
  }
  // The body runs before the members are destroyed, so the streams go back to their own buffers
  // while m_in and m_out still exist.
  ~Console() {
    std::cin.rdbuf(m_oldIn);
    std::cout.rdbuf(m_oldOut);
    std::cin.clear();
  }
  std::string output() const { return m_out.str(); }

 private:
  // Declaration order matters: both string streams must come before the saved pointers, because
  // the initializer list hands their buffers to cin and cout.
  std::istringstream m_in;
  std::ostringstream m_out;
  std::streambuf* m_oldIn;
  std::streambuf* m_oldOut;
};

// Runs f in a child that must end by itself: one that waits for input it
// will never get is ended by the alarm, long after any delay of a busy machine.
#define EXPECT_ENDS_WITH(value_check, body)                                   \
  EXPECT_EXIT(                                                                \
      {                                                                       \
        alarm(60);                                                            \
        body;                                                                 \
        _exit((value_check) ? 0 : 3);                                         \
      },                                                                      \
      ::testing::ExitedWithCode(0), "")

// Names that a shell would split, expand or take for an option.
const char* const awkward_names[] = {"a b", "it's", "say \"hi\"", "100%", "%s%n", "-rf", "x;touch pwned", "$(id)"};

// Saves the working directory on construction and changes back to it on destruction. Tests that
// chdir into a TempDir declare it after the TempDir so that it runs first.
class CurrentDirectory {
 public:
  CurrentDirectory() : m_saved(graphlib::get_directory()) {}
  ~CurrentDirectory() {
    if (chdir(m_saved.chars()) != 0) ADD_FAILURE() << "cannot return to " << m_saved;
  }

 private:
  graphlib::string m_saved;
};

TEST(Utilities, FirstFileInPath) {
  TempDir tmp;
  // "with blank" checks that a directory holding a space is used whole as one path entry.
  for (const char* d : {"d1", "d2", "with blank", "other"}) mkdir(tmp.file(d).c_str(), 0777);
  tmp.write("d2/only2", "");
  tmp.write("d1/both", "");
  tmp.write("d2/both", "");
  tmp.write("with blank/f", "");
  tmp.write("here", "");
  mkdir(tmp.file("d1/adir").c_str(), 0777);
  mkdir(tmp.file("d2/adir").c_str(), 0777);
  const std::string d1 = tmp.file("d1"), d2 = tmp.file("d2"), blank = tmp.file("with blank");
  const struct {
    std::string fname, path, expected;
  } rows[] = {
      {"only2", d1 + ":" + d2, d2 + "/only2"},
      {"both", d1 + ":" + d2, d1 + "/both"},
      {"both", d2 + ":" + d1, d2 + "/both"},
      {"both", "", ""},
      {"f", d1 + ":" + blank, blank + "/f"},
      {"missing", d1 + ":" + d2, ""},
      {"adir", d1 + ":" + d2, ""},
      {"here", d1 + "::" + d2, "./here"},
      {"here", d1 + ":", "./here"},
  };
  // Moves into the temp directory so that "here" is found through the empty entries, which stand
  // for the current directory and give "./here".
  CurrentDirectory restore;
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  // The rows show the rules: the first directory in path order wins, an empty path finds nothing,
  // and a directory named like the file is passed over (adir).
  for (const auto& r : rows)
    EXPECT_EQ(text(graphlib::first_file_in_path(r.fname.c_str(), r.path.c_str(), ':')), r.expected)
        << r.fname << " in " << r.path;
  // The separator is a parameter: with ';' the same lookup finds "f" in the blank-holding
  // directory.
  EXPECT_EQ(text(graphlib::first_file_in_path("f", (d1 + ";" + blank).c_str(), ';')), blank + "/f");
}

TEST(Utilities, FilesAndDirectoriesWithAwkwardNames) {
  TempDir tmp;
  // For each name, makes a directory "dir <name>" and a file <name>. create_directory must refuse
  // both when the directory already exists and when a file of that name is in the way.
  for (const char* n : awkward_names) {
    std::string dir = tmp.file(std::string("dir ") + n);
    EXPECT_TRUE(graphlib::create_directory(dir.c_str())) << n;
    EXPECT_TRUE(graphlib::is_directory(dir.c_str())) << n;
    EXPECT_FALSE(graphlib::create_directory(dir.c_str())) << "exists already: " << n;

    std::string file = tmp.file(n);
    tmp.write(n, "12345");
    EXPECT_TRUE(graphlib::is_file(file.c_str())) << n;
    EXPECT_FALSE(graphlib::is_directory(file.c_str())) << n;
    EXPECT_EQ(graphlib::size_of_file(file.c_str()), 5) << n;
    EXPECT_FALSE(graphlib::create_directory(file.c_str())) << "a file of that name exists: " << n;
  }
  // The snapshot holds the "dir ..." directories as well as the files. Only the plain files are
  // deleted below, so after removing their names the two sets must match.
  std::set<std::string> before = names(graphlib::get_entries(tmp.path().c_str()));
  for (const char* n : awkward_names) {
    EXPECT_TRUE(graphlib::delete_file(tmp.file(n).c_str())) << n;
    EXPECT_FALSE(tmp.exists(n)) << n;
  }
  std::set<std::string> after = names(graphlib::get_entries(tmp.path().c_str()));
  for (const char* n : awkward_names) before.erase(n);
  EXPECT_EQ(after, before) << "exactly the named files are gone, nothing else appeared";
  // A shell that ran "x;touch pwned" would create "pwned". Both the temp directory and the current
  // directory are checked.
  EXPECT_FALSE(tmp.exists("pwned"));
  struct stat st;
  EXPECT_NE(stat("pwned", &st), 0);
}

TEST(Utilities, DeleteFileReportsWhetherTheFileIsGone) {
  TempDir tmp;
  // A file that never existed counts as gone, so the result is true.
  EXPECT_TRUE(graphlib::delete_file(tmp.file("never there").c_str()));
  mkdir(tmp.file("sub").c_str(), 0777);
  EXPECT_FALSE(graphlib::delete_file(tmp.file("sub").c_str())) << "a directory is not removed";
  EXPECT_TRUE(graphlib::is_directory(tmp.file("sub").c_str()));
  tmp.write("target", "t");
  ASSERT_EQ(symlink(tmp.file("target").c_str(), tmp.file("link").c_str()), 0);
  EXPECT_TRUE(graphlib::is_link(tmp.file("link").c_str()));
  EXPECT_FALSE(graphlib::is_link(tmp.file("target").c_str()));
  // Deleting the link must remove only the link itself.
  EXPECT_TRUE(graphlib::delete_file(tmp.file("link").c_str()));
  EXPECT_TRUE(tmp.exists("target")) << "removing a link leaves its target";
}

TEST(Utilities, SizeOfFile) {
  TempDir tmp;
  tmp.write("empty", "");
  EXPECT_EQ(graphlib::size_of_file(tmp.file("empty").c_str()), 0);
  // A sparse file past 2 GiB: the size must not wrap.
  int fd = open(tmp.file("big").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // 3 << 30 is 3221225472 bytes. That is above 2147483647, the largest 32-bit signed int, so a
  // 32-bit result would wrap to a negative value.
  const long big = 3L << 30;
  // ftruncate sets the length without writing data, so the large file costs almost no disk space.
  ASSERT_EQ(ftruncate(fd, big), 0);
  close(fd);
  EXPECT_EQ(graphlib::size_of_file(tmp.file("big").c_str()), big);

  RecordingErrorHandler errors;
  // A missing file raises error code 1. raisedBy returns the error that was raised while the
  // lambda ran.
  EXPECT_EQ(errors.raisedBy([&] { graphlib::size_of_file(tmp.file("none").c_str()); }),
            (GraphlibError{1, "size_of_file: file does no exist"}));
}

TEST(Utilities, DirectoryListings) {
  TempDir tmp;
  tmp.write(".hidden", "");
  tmp.write("a.txt", "");
  tmp.write("b 100%.txt", "");
  tmp.write("c.dat", "");
  mkdir(tmp.file("sub").c_str(), 0777);
  mkdir(tmp.file("sub.txt").c_str(), 0777);
  const char* dir = tmp.path().c_str();
  using S = std::set<std::string>;
  // get_entries lists everything, including "." and ".." and the hidden dot file.
  EXPECT_EQ(names(graphlib::get_entries(dir)), (S{".", "..", ".hidden", "a.txt", "b 100%.txt", "c.dat", "sub", "sub.txt"}));
  // get_files leaves out directories but keeps dot files. With no pattern it gives the same result
  // as "*".
  EXPECT_EQ(names(graphlib::get_files(dir)), (S{".hidden", "a.txt", "b 100%.txt", "c.dat"}));
  EXPECT_EQ(names(graphlib::get_files(dir, "*")), (S{".hidden", "a.txt", "b 100%.txt", "c.dat"}));
  // "sub.txt" matches the pattern but is a directory, so it is left out.
  EXPECT_EQ(names(graphlib::get_files(dir, "*.txt")), (S{"a.txt", "b 100%.txt"}));
  EXPECT_EQ(names(graphlib::get_directories(dir)), (S{".", "..", "sub", "sub.txt"}));

  list<graphlib::string> L;
  L.append("stale");
  // Called with second argument 0 and pattern "*.dat". The stale entry must be gone afterwards,
  // which shows the list is emptied before it is filled.
  graphlib::read_directory(dir, 0, L, "*.dat");
  EXPECT_EQ(names(L), (S{"c.dat"})) << "the list is cleared first";

  // In Return mode the handler returns instead of ending the call, so read_directory goes on and
  // leaves L empty. Exactly one error must be recorded.
  RecordingErrorHandler errors(RecordingErrorHandler::Mode::Return);
  std::string notDir = tmp.file("a.txt");
  graphlib::read_directory(notDir.c_str(), 0, L, nullptr);
  EXPECT_TRUE(L.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.last(), (GraphlibError{1, "read_directory: " + notDir + " is not a directory."}));
}

TEST(Utilities, WorkingDirectory) {
  TempDir tmp;
  CurrentDirectory restore;
  graphlib::string start = graphlib::get_directory();
  // Deeper than any fixed 256-byte buffer.
  std::string deep = tmp.path();
  // Eight components of 44 characters each ("/" + 40 letters + " %d") add 352 characters to the
  // temp path. The "%d" and "%s" in the names check that a directory name is passed through as
  // plain text.
  for (int i = 0; i < 8; i++) {
    deep += "/" + std::string(40, static_cast<char>('a' + i)) + " %d";
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  // set_directory returns the directory that was current before the change.
  EXPECT_EQ(text(graphlib::set_directory(deep.c_str())), text(start));
  EXPECT_EQ(text(graphlib::get_directory()), deep);

  RecordingErrorHandler errors(RecordingErrorHandler::Mode::Return);
  std::string bogus = tmp.file("no %s such");
  // On failure set_directory still returns the current directory and does not move.
  EXPECT_EQ(text(graphlib::set_directory(bogus.c_str())), deep) << "the previous directory, also on error";
  EXPECT_EQ(text(graphlib::get_directory()), deep);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.last(), (GraphlibError{1, "set_directory: " + bogus + " is not a directory."}));
}

TEST(Utilities, ClockAndEnvironment) {
  EXPECT_EQ(graphlib::time_string().length(), 24);
  // "Wed Jun 30 21:49:08 1993"
  std::string now = text(graphlib::time_string());
  ASSERT_EQ(now.size(), 24u);
  EXPECT_TRUE(std::isupper(now[0]) && std::isupper(now[4])) << now;
  // Fixed positions of the 24-character layout. Position 8 is left unchecked because a one-digit
  // day puts a space there.
  for (size_t i : {3u, 7u, 19u}) EXPECT_EQ(now[i], ' ') << now;
  for (size_t i : {13u, 16u}) EXPECT_EQ(now[i], ':') << now;
  for (size_t i : {9u, 11u, 12u, 14u, 15u, 17u, 18u, 20u, 21u, 22u, 23u}) EXPECT_TRUE(std::isdigit(now[i])) << now;
  int y, mo, d, h, mi, s;
  graphlib::get_time(y, mo, d, h, mi, s);
  EXPECT_GE(y, 2024);
  // Seconds may reach 60 to allow for a leap second.
  EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s <= 60);

  // The original HOME is saved together with whether it was set at all, so it can be restored or
  // unset exactly at the end.
  std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
  bool hadHome = std::getenv("HOME") != nullptr;
  unsetenv("HOME");
  // With HOME unset, get_home_directory falls back to "/tmp".
  EXPECT_EQ(text(graphlib::get_home_directory()), "/tmp");
  EXPECT_FALSE(graphlib::get_environment("HOME"));
  graphlib::string value = "untouched";
  // When the variable is missing, the two-argument form returns false and leaves the output string
  // as it was.
  EXPECT_FALSE(graphlib::get_environment("HOME", value));
  EXPECT_EQ(text(value), "untouched");
  setenv("HOME", "/home/some one", 1);
  EXPECT_EQ(text(graphlib::get_home_directory()), "/home/some one");
  EXPECT_TRUE(graphlib::get_environment("HOME", value));
  EXPECT_EQ(text(value), "/home/some one");
  if (hadHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");

  int argc = 5;
  char* dummy = nullptr;
  char** argv = &dummy;
  // In this setting get_command_line sets argc to 0 and argv to null.
  graphlib::get_command_line(argc, argv);
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv, nullptr);

  Console console("");
  graphlib::print_time("run");
  std::string printed = console.output();
  const std::string head = "run time = ", tail = " sec\n";
  // head (11) + tail (5) + 3 = 19, and the output must be longer than that. This leaves at least
  // four characters for the number (e.g. "0.00"), so number[size-3] below is in range.
  ASSERT_GT(printed.size(), head.size() + tail.size() + 3) << printed;
  EXPECT_EQ(printed.substr(0, head.size()), head);
  EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
  std::string number = printed.substr(head.size(), printed.size() - head.size() - tail.size());
  EXPECT_EQ(number[number.size() - 3], '.') << "two decimals: " << number;
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
}

TEST(Utilities, MessageBox) {
  std::ostringstream err;
  // Redirects cerr only around the call and restores it right away, so that later output reaches
  // the real stream.
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  graphlib::message_box("disk full", "Error");
  std::cerr.rdbuf(old);
  EXPECT_EQ(err.str(), "Error: disk full\n");
}

TEST(Utilities, PowerStatusLine) {
  const struct {
    const char* line;
    bool ok;
    int ac, percent, minutes;
  } rows[] = {
      {"1.16 1.2 0x03 0x01 0x00 0x01 50% 119 sec", true, 1, 50, 1},
      {"1.16 1.2 0x03 0x00 0x00 0x01 75% 42 min\n", true, 0, 75, 42},
      {"1.16 1.2 0x03 0x01 0x00 0x01 100% -1 ?", true, 1, 100, -1},
      {"1.16 1.2 0x03", false, -7, -7, -7},
      {"", false, -7, -7, -7},
      // Words far longer than the fields they are read into.
      {"1.16aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1.2 0x03 0x01 0x00 0x01 50% 1 sec", false, -7, -7,
       -7},
      {"1.16 1.2 0x03 0x01 0x00 0x01 50% 120 secondsssssssssssssssssssssssssssssssss", true, 1, 50, 120},
  };
  // Each row starts from -7 so a failed parse can be told apart. A failure leaves all three
  // outputs as they were. "119 sec" becomes 1 minute because 119/60 truncates. In the overlong
  // unit row the word is not exactly "sec", so 120 is kept as minutes.
  for (const auto& r : rows) {
    int ac = -7, percent = -7, minutes = -7;
    EXPECT_EQ(graphlib::apm_parse_status(r.line, ac, percent, minutes), r.ok) << r.line;
    EXPECT_EQ(ac, r.ac) << r.line;
    EXPECT_EQ(percent, r.percent) << r.line;
    EXPECT_EQ(minutes, r.minutes) << r.line;
  }
  // Only where /proc/apm cannot be read: the call must fail and leave all three values at -7,
  // which sum to -21.
  if (access("/proc/apm", R_OK) != 0) {
    int ac = -7, percent = -7, minutes = -7;
    EXPECT_FALSE(graphlib::apm_get_status(ac, percent, minutes));
    EXPECT_EQ(ac + percent + minutes, -21) << "arguments untouched";
  }
}

TEST(Utilities, ReadIntRetriesOnBadInputAndSkipsTheRestOfTheLine) {
  Console console("abc\n42 xyz\nnext line\n");
  // "abc" is refused with a message naming its first character, and the prompt is shown again. "42
  // xyz" then gives 42 and the rest of that line is dropped, so read_string sees "next line".
  EXPECT_EQ(graphlib::read_int("? "), 42);
  EXPECT_EQ(console.output(), "? read_int: illegal input \"a\"\n? ");
  EXPECT_EQ(text(graphlib::read_string("> ")), "next line");
}

TEST(Utilities, ConsoleReads) {
  Console console("yes\n\nY\nno\nxyz\nq\n2.5 rest\n  -17\nword  and more\n");
  // Input "yes" and "Y" answer true, while an empty line and "no" answer false.
  EXPECT_TRUE(graphlib::Yes());
  EXPECT_FALSE(graphlib::Yes());
  EXPECT_TRUE(graphlib::Yes());
  EXPECT_FALSE(graphlib::Yes());
  // read_char takes 'x' and drops the rest of "xyz", so the next read_char gets 'q'. In the same
  // way, read_real drops " rest" and read_int skips the leading blanks before -17.
  EXPECT_EQ(graphlib::read_char("c: "), 'x');
  EXPECT_EQ(graphlib::read_char(), 'q');
  EXPECT_EQ(graphlib::read_real("r: "), 2.5);
  EXPECT_EQ(graphlib::read_int(), -17);
  EXPECT_EQ(text(graphlib::read_string()), "word  and more");
  // Only calls given a prompt print anything, so the output holds just the two prompts.
  EXPECT_EQ(console.output(), "c: r: ");
}

TEST(Utilities, ConsoleReadsEndAtEndOfInput) {
  // Each read runs in a child process. At end of input (empty, garbage or blank lines only) it
  // must return a zero value instead of prompting forever; a read that keeps waiting is ended by
  // the alarm and fails the check.
  EXPECT_ENDS_WITH(v == 0, Console c(""); int v = graphlib::read_int("? "));
  EXPECT_ENDS_WITH(v == 0, Console c("abc"); int v = graphlib::read_int("? "));
  EXPECT_ENDS_WITH(v == 0, Console c("  \n \n"); int v = graphlib::read_int("? "));
  EXPECT_ENDS_WITH(v == '\0', Console c(""); char v = graphlib::read_char("? "));
  EXPECT_ENDS_WITH(!v, Console c(""); bool v = graphlib::Yes("? "));
  EXPECT_ENDS_WITH(v == 0, Console c(""); double v = graphlib::read_real("? "));
  EXPECT_ENDS_WITH(v.length() == 0, Console c(""); graphlib::string v = graphlib::read_string("? "));
}

TEST(Utilities, ReadLineAndSpaces) {
  std::istringstream in("first line\n\nlast");
  EXPECT_EQ(text(graphlib::read_line(in)), "first line");
  // An empty line reads as "". The last line is returned even though no newline follows it.
  EXPECT_EQ(text(graphlib::read_line(in)), "");
  EXPECT_EQ(text(graphlib::read_line(in)), "last");
  std::istringstream skip("rest of this\nnext");
  // skip_line throws away the rest of the line, including its newline.
  graphlib::skip_line(skip);
  EXPECT_EQ(text(graphlib::read_line(skip)), "next");
  EXPECT_TRUE(graphlib::is_space(' '));
  EXPECT_TRUE(graphlib::is_space('\n'));
  EXPECT_FALSE(graphlib::is_space('x'));
  // 0xE9 is above 127 and negative where char is signed. It must not be taken for a space.
  EXPECT_FALSE(graphlib::is_space(static_cast<char>(0xE9)));
}

TEST(Utilities, CreateProcessRunsACommandLineWithoutAShell) {
  TempDir tmp;
  const std::string d = tmp.path();
  // The programs run detached; adopted here, their end can be waited for.
  testing_support::AdoptedProcesses adopted;
  // Single and double quotes group words containing blanks or the other kind of quote, so each
  // touch gets one argument per quoted name.
  EXPECT_TRUE(graphlib::create_process(("touch '" + d + "/a b' \"" + d + "/it's\"").c_str()));
  // No shell: ';' and '$(...)' are plain characters of the argument.
  EXPECT_TRUE(graphlib::create_process(("touch " + d + "/x;touch").c_str()));
  EXPECT_TRUE(graphlib::create_process(("touch '" + d + "/$(id)'").c_str()));
  // Each touch must have finished before its file is checked. An empty result means every child
  // was waited for.
  ASSERT_EQ(adopted.waitForEveryChild(), "") << "waiting for the touch programs to end";
  EXPECT_TRUE(tmp.exists("a b"));
  EXPECT_TRUE(tmp.exists("it's"));
  EXPECT_TRUE(tmp.exists("x;touch"));
  EXPECT_TRUE(tmp.exists("$(id)"));
  // A shell would have touched "x" instead of "x;touch".
  EXPECT_FALSE(tmp.exists("x"));

  // An unknown program, an empty line and a line of blanks all return false.
  EXPECT_FALSE(graphlib::create_process("quorvalin-no-such-program-here"));
  EXPECT_FALSE(graphlib::create_process(""));
  EXPECT_FALSE(graphlib::create_process("   "));
  // The child that tried to start the unknown program is also waited for, so none is left behind.
  EXPECT_EQ(adopted.waitForEveryChild(), "") << "waiting for the program that could not start to end";
}

}  // namespace
