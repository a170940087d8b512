// End-to-end tests of where the image goes: a new file beside the output, renamed into
// place (its permission bits and links kept, removed when a signal ends the run, refused
// where the folder takes no file), and the outputs that are no plain file: pipes, a file
// open for appending, a terminal, a device, the standard output. The runs that a signal
// or a rename meets while the new file is made but not yet written are in-process, in a
// child process each, held there by this program's own write.
#include "conversion.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string GOOD = image(0x9000, "a good image");
const std::string SMALL_HEX = record(0xC000, 0, "AB") + END_RECORD;
const std::string SMALL_IMAGE = image(0xC000, "AB");

// The words of a shell that runs the program's words as "$@", in the test's folder.
std::vector<std::string> shell(const std::string &script) {
  std::vector<std::string> words = {"sh", "-c", script, "sh"};
  for (const auto &word : wrapped_command(PELMO_PATH, {}))
    words.push_back(word);
  return words;
}

unsigned permission_bits(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

// --- A signal while the image is written --------------------------------------------

// Whether the run ended within a bounded wait, its status in status.
bool ends(pid_t pid, int &status) {
  for (int tries = 0; tries < 6000; ++tries) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return true;
    usleep(10000);
  }
  return false;
}

// The name in folder that begins with prefix, within a bounded wait; "" when none came.
std::string appeared(const std::string &folder, const std::string &prefix) {
  for (int tries = 0; tries < 6000; ++tries) {
    const std::string names = " " + folder_holds(folder) + " ";
    const std::size_t at = names.find(" " + prefix);
    if (at != std::string::npos)
      return names.substr(at + 1, names.find(' ', at + 1) - at - 1);
    usleep(10000);
  }
  return "";
}

// pelmo with args started in dir, its standard streams on the null device but messages
// and answers, where they are descriptors, on those.
pid_t start_in(const std::string &dir, const std::vector<std::string> &args, int messages = -1,
               int answers = -1) {
  auto words = wrapped_command(PELMO_PATH, args);
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  std::vector<char *> argv;
  for (auto &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(answers >= 0 ? answers : null, 1);
  dup2(messages >= 0 ? messages : null, 2);
  if (chdir(dir.c_str()) == 0)
    execvp(argv[0], argv.data());
  _exit(127);
}

} // namespace

// --- A run held while it writes its new file, in-process ------------------------------

namespace {

// While the run in a child process below is to be held: it tells the test so on
// held_at, then waits until the test closes the other end of let_go.
int held_at = -1;
int let_go = -1;

} // namespace

// This program's own write, which stands in for the C library's: a child's run is held
// at its first write to a file of its own (a descriptor above 2, the new file beside the
// output, which is then made and still empty).
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" ssize_t write(int fd, const void *bytes, std::size_t size) {
  static auto *const system_write =
      reinterpret_cast<ssize_t (*)(int, const void *, std::size_t)>(dlsym(RTLD_NEXT, "write"));
  if (!system_write)
    std::abort();
  if (let_go >= 0 && fd > 2) {
    const int tell = held_at;
    const int wait = let_go;
    held_at = let_go = -1;
    system_write(tell, "h", 1);
    char byte;
    while (read(wait, &byte, 1) > 0) {
    }
  }
  return system_write(fd, bytes, size);
}

namespace {

// A run of pelmo in.hex OUTPUT, in dir, in a child process of the test, held once it has
// read its input and made its new file, before the image goes into it: its standard
// streams on the null device but messages, where given; the signal ignored, where
// given, as nohup or a shell's trap '' leaves it. The run writes no core, which SIGQUIT,
// SIGXCPU and SIGXFSZ would otherwise leave in the folder. `let_go` is the descriptor
// whose closing lets the run go on, -1 when it ended before it was held.
struct held_run {
  pid_t pid = -1;
  int let_go = -1;
};

[[noreturn]] void run_held(const std::string &dir, const std::string &output, int messages,
                           int ignored) {
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(messages >= 0 ? messages : null, 2);
  const struct rlimit no_core {};
  setrlimit(RLIMIT_CORE, &no_core);
  if (ignored != 0)
    signal(ignored, SIG_IGN);
  const char *argv[] = {"pelmo", "in.hex", output.c_str()};
  _exit(chdir(dir.c_str()) == 0 ? run_conversion(3, argv, stdout, stderr) : 127);
}

held_run start_held(const std::string &dir, const std::string &output, int messages = -1,
                    int ignored = 0) {
  write_file(dir + "/in.hex", SMALL_HEX);
  int told[2];
  int go[2];
  if (pipe(told) != 0 || pipe(go) != 0)
    return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    held_at = told[1];
    let_go = go[0];
    close(told[0]);
    close(go[1]);
    run_held(dir, output, messages, ignored);
  }
  close(told[1]);
  close(go[0]);
  char byte;
  const bool held = pid > 0 && read(told[0], &byte, 1) == 1;
  close(told[0]);
  if (!held)
    close(go[1]);
  return {pid, held ? go[1] : -1};
}

struct signal_case {
  const char *name;
  bool earlier_image;
  std::string output;
  int signal = SIGTERM;
};

void PrintTo(const signal_case &test, std::ostream *out) {
  *out << test.name;
}

class Signal : public ::testing::TestWithParam<signal_case> {};

// The run has read its input and made its new file, and is held before it writes the
// image: the signal then ends it, and the new file goes with it. The new file is in
// the output's folder, named "." and the output's base name, its first 96 bytes when it
// is longer, "." and six letters. Each signal whose default action ends the process and
// that a user, a shell, a limit or a job controller sends ends the run by that signal.
TEST_P(Signal, EndingTheRunRemovesTheNewFile) {
  const auto &test = GetParam();
  temp_dir dir;
  const std::size_t slash = test.output.rfind('/');
  const bool in_a_folder = slash != std::string::npos;
  ASSERT_TRUE(!in_a_folder || mkdir(dir.file("sub").c_str(), 0755) == 0);
  const std::string folder = in_a_folder ? dir.file("sub") : dir.path;
  const std::string base = test.output.substr(slash + 1);
  // What the output's folder holds once the run has ended: the input, when it is there,
  // and an earlier image as it was.
  std::string left = in_a_folder ? "" : "in.hex";
  if (test.earlier_image)
    left += (left.empty() ? "" : " ") + base;
  if (test.earlier_image)
    write_file(dir.file(test.output), GOOD);
  const held_run run = start_held(dir.path, test.output);
  ASSERT_GT(run.pid, 0);
  ASSERT_GE(run.let_go, 0);
  const std::string prefix = "." + base.substr(0, 96) + ".";
  const std::string made = appeared(folder, prefix);
  kill(run.pid, test.signal);
  int status = 0;
  ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
  close(run.let_go);
  ASSERT_NE(made, "") << "the run made no new file " << prefix
                      << "XXXXXX: " << folder_holds(folder);
  EXPECT_EQ(made.size(), prefix.size() + 6) << made;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == test.signal) << "status " << status;
  EXPECT_EQ(folder_holds(folder), left);
  if (test.earlier_image) {
    EXPECT_EQ(read_file(dir.file(test.output)), GOOD);
  }
}

INSTANTIATE_TEST_SUITE_P(OutputInPlace, Signal,
                         ::testing::Values(signal_case{"over_an_image", true, "out.bin"},
                                           signal_case{"without_an_output", false, "out.bin"},
                                           signal_case{"in_a_folder", true, "sub/out.bin"},
                                           signal_case{"with_a_long_base_name", false,
                                                       std::string(200, 'n') + ".bin"},
                                           signal_case{"by_SIGHUP", true, "out.bin", SIGHUP},
                                           signal_case{"by_SIGINT", true, "out.bin", SIGINT},
                                           signal_case{"by_SIGQUIT", true, "out.bin", SIGQUIT},
                                           signal_case{"by_SIGALRM", true, "out.bin", SIGALRM},
                                           signal_case{"by_SIGUSR1", true, "out.bin", SIGUSR1},
                                           signal_case{"by_SIGUSR2", true, "out.bin", SIGUSR2},
                                           signal_case{"by_SIGXFSZ", true, "out.bin", SIGXFSZ},
                                           signal_case{"by_SIGXCPU", true, "out.bin", SIGXCPU},
                                           signal_case{"by_SIGVTALRM", true, "out.bin", SIGVTALRM},
                                           signal_case{"by_SIGPROF", true, "out.bin", SIGPROF},
                                           signal_case{"by_SIGPIPE", true, "out.bin", SIGPIPE}),
                         [](const auto &info) { return std::string(info.param.name); });

// While the run is held before it writes the image, the test takes the output's name
// from it: the rename then fails, the message gives the rename's reason, and the new file
// goes, where it can. The new file swapped for a folder, which its removal cannot take,
// shows that the reason is the rename's.
TEST(OutputInPlace, ARenameThatFailsNamesItsReasonAndLeavesNoNewFile) {
  const struct {
    const char *name;
    bool earlier_image;
    bool swap_new_file;
    int error;
  } cases[] = {
      {"the_output_made_a_folder", false, false, EISDIR},
      {"the_new_file_swapped_for_a_folder", true, true, ENOTDIR},
  };
  for (const auto &test : cases) {
    temp_dir dir;
    if (test.earlier_image)
      write_file(dir.file("out.bin"), GOOD);
    const stream_file messages;
    ASSERT_NE(messages.file, nullptr);
    const held_run run = start_held(dir.path, "out.bin", fileno(messages.file));
    ASSERT_GT(run.pid, 0) << test.name;
    ASSERT_GE(run.let_go, 0) << test.name;
    const std::string made = appeared(dir.path, ".out.bin.");
    bool taken = made != "";
    if (test.swap_new_file)
      taken =
          taken && unlink(dir.file(made).c_str()) == 0 && mkdir(dir.file(made).c_str(), 0755) == 0;
    else
      taken = taken && mkdir(dir.file("out.bin").c_str(), 0755) == 0;
    close(run.let_go);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid) << test.name;
    ASSERT_TRUE(taken) << test.name << ": " << folder_holds(dir.path);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << test.name << " " << status;
    EXPECT_EQ(messages.text(),
              "File write error.\nout.bin: " + std::string(strerror(test.error)) + ".\n")
        << test.name;
    // The folder in the new file's place stays: no file to remove.
    EXPECT_EQ(folder_holds(dir.path), (test.swap_new_file ? made + " " : "") + "in.hex out.bin")
        << test.name;
    if (test.earlier_image) {
      EXPECT_EQ(read_file(dir.file("out.bin")), GOOD) << test.name;
    }
  }
}

// Once the image is in place, signals are let through again: a run held up after that,
// here by --verbose's line to a standard output that is a full pipe, is still ended by
// SIGTERM (and leaves the image in place).
TEST(OutputInPlace, ASignalAfterTheImageIsInPlaceStillEndsTheRun) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  int messages[2];
  ASSERT_EQ(pipe(messages), 0);
  // The pipe filled, so that the line's write waits.
  ASSERT_EQ(fcntl(messages[1], F_SETFL, O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (write(messages[1], block.data(), block.size()) > 0) {
  }
  while (write(messages[1], "x", 1) > 0) {
  }
  ASSERT_EQ(fcntl(messages[1], F_SETFL, 0), 0);
  const pid_t pid = start_in(dir.path, {"-v", "in.hex", "out.bin"}, -1, messages[1]);
  close(messages[1]);
  ASSERT_GT(pid, 0);
  const bool in_place = appeared(dir.path, "out.bin") == "out.bin";
  kill(pid, SIGTERM);
  int status = 0;
  const bool ended = ends(pid, status);
  // A run that did not end is let go, so that the test ends too.
  close(messages[0]);
  if (!ended)
    waitpid(pid, &status, 0);
  EXPECT_TRUE(in_place) << folder_holds(dir.path);
  EXPECT_TRUE(ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(read_file(dir.file("out.bin")), SMALL_IMAGE);
  EXPECT_EQ(folder_holds(dir.path), "in.hex out.bin");
}

// A signal ignored when the run starts (nohup's SIGHUP, a shell's trap '' USR1) stays
// ignored: sent while the run is held with its new file made, it does nothing, and the
// run puts its image in place.
TEST(OutputInPlace, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int ignored : {SIGHUP, SIGUSR1, SIGPIPE}) {
    temp_dir dir;
    write_file(dir.file("out.bin"), GOOD);
    const held_run run = start_held(dir.path, "out.bin", -1, ignored);
    ASSERT_GT(run.pid, 0) << strsignal(ignored);
    ASSERT_GE(run.let_go, 0) << strsignal(ignored);
    const bool made = appeared(dir.path, ".out.bin.") != "";
    kill(run.pid, ignored);
    close(run.let_go);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid) << strsignal(ignored);
    EXPECT_TRUE(made) << strsignal(ignored);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << strsignal(ignored) << ": status " << status;
    EXPECT_EQ(read_file(dir.file("out.bin")), SMALL_IMAGE) << strsignal(ignored);
    EXPECT_EQ(folder_holds(dir.path), "in.hex out.bin") << strsignal(ignored);
  }
}

// An output that is a pipe no one reads ends the run by SIGPIPE, as it ends any program
// that writes there; it has no new file beside it, and the run leaves none.
TEST(OutputInPlace, APipeThatNoOneReadsEndsTheRunBySIGPIPE) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  close(answers[0]);
  const pid_t pid = start_in(dir.path, {"in.hex", "-"}, -1, answers[1]);
  close(answers[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
  EXPECT_EQ(folder_holds(dir.path), "in.hex");
}

// --- Permission bits, links, folders -------------------------------------------------

TEST(OutputInPlace, AReplacedOutputKeepsItsPermissionBits) {
  for (const unsigned mode : {0640u, 0600u, 0755u, 0604u}) {
    temp_dir dir;
    write_file(dir.file("in.hex"), SMALL_HEX);
    write_file(dir.file("out.bin"), GOOD);
    ASSERT_EQ(chmod(dir.file("out.bin").c_str(), mode), 0);
    const auto result = run_program(PELMO_PATH, {"in.hex", "out.bin"}, dir.path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.file("out.bin")), SMALL_IMAGE);
    EXPECT_EQ(permission_bits(dir.file("out.bin")), mode) << std::oct << mode;
  }
}

// With standard input closed too, where the input takes descriptor 0 and gives it back
// before the output is opened under --place, so that the new file takes it.
TEST(OutputInPlace, ANewOutputTakesItsBitsFromTheUmask) {
  for (const auto &[umask_text, mode] : {std::pair{"027", 0640u}, {"000", 0666u}, {"077", 0600u}})
    for (const char *input : {"", "exec 0<&-; "}) {
      temp_dir dir;
      write_file(dir.file("in.hex"), SMALL_HEX);
      const auto result = run_command(
          shell("umask " + std::string(umask_text) + "; " + input + "\"$@\" -p in.hex new.bin"),
          dir.path);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(permission_bits(dir.file("new.bin")), mode) << umask_text << " " << input;
    }
}

// A symbolic link as the output: the file it leads to is replaced, in its own folder,
// and the link stays as it was.
struct link_case {
  const char *name;
  std::vector<std::pair<std::string, std::string>> links; // name, what it holds
  std::string output;                                     // the name given to pelmo
  std::string target;                                     // the file the image lands in
  bool target_exists;
  std::string sub_holds = "target.bin"; // what the target's folder holds after the run
};

void PrintTo(const link_case &test, std::ostream *out) {
  *out << test.name;
}

class Link : public ::testing::TestWithParam<link_case> {};

TEST_P(Link, LeadsToTheFileReplacedAndStays) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  if (test.target_exists)
    write_file(dir.file(test.target), GOOD);
  for (const auto &[name, holds] : test.links) {
    const std::string text = holds == "ABSOLUTE" ? dir.file(test.target) : holds;
    ASSERT_EQ(symlink(text.c_str(), dir.file(name).c_str()), 0);
  }
  const auto result = run_program(PELMO_PATH, {"in.hex", test.output}, dir.path);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir.file(test.target)), SMALL_IMAGE);
  for (const auto &[name, holds] : test.links) {
    char text[4096] = {};
    ASSERT_GT(readlink(dir.file(name).c_str(), text, sizeof text - 1), 0) << name << " is gone";
    EXPECT_EQ(text, holds == "ABSOLUTE" ? dir.file(test.target) : holds);
  }
  EXPECT_EQ(folder_holds(dir.file("sub")), test.sub_holds);
  EXPECT_EQ(result.out + result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    OutputInPlace, Link,
    ::testing::Values(
        link_case{"relative", {{"link.bin", "sub/target.bin"}}, "link.bin", "sub/target.bin", true},
        link_case{"absolute", {{"link.bin", "ABSOLUTE"}}, "link.bin", "sub/target.bin", true},
        link_case{"chain_of_two",
                  {{"sub/second.bin", "target.bin"}, {"first.bin", "sub/second.bin"}},
                  "first.bin",
                  "sub/target.bin",
                  true,
                  "second.bin target.bin"},
        link_case{"to_no_file_yet",
                  {{"link.bin", "sub/target.bin"}},
                  "link.bin",
                  "sub/target.bin",
                  false},
        // A backslash, and a colon after one letter, are letters of a name here: the
        // link's folder is the folder the name stands in.
        link_case{"colon_in_the_link_name",
                  {{"a:link.bin", "target.bin"}},
                  "a:link.bin",
                  "target.bin",
                  true,
                  ""},
        link_case{"backslash_in_the_link_name",
                  {{"x\\lnk.bin", "target.bin"}},
                  "x\\lnk.bin",
                  "target.bin",
                  true,
                  ""},
        // A full path in a link of a folder leads there, not into the link's folder.
        link_case{"absolute_in_a_folder",
                  {{"sub/link.bin", "ABSOLUTE"}},
                  "sub/link.bin",
                  "sub/target.bin",
                  true,
                  "link.bin target.bin"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OutputInPlace, LinksThatGoRoundAreRefused) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  ASSERT_EQ(symlink("b.bin", dir.file("a.bin").c_str()), 0);
  ASSERT_EQ(symlink("a.bin", dir.file("b.bin").c_str()), 0);
  const auto result = run_program(PELMO_PATH, {"in.hex", "a.bin"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Can't open output file a.bin .\na.bin: " + std::string(strerror(ELOOP)) + ".\n");
}

// 40 links in a row, as many as the system itself follows, lead to their file; one more
// is refused, as the system refuses to open it.
TEST(OutputInPlace, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsIt) {
  const auto refused = [](const std::string &name) {
    return "Can't open output file " + name + " .\n" + name + ": " + strerror(ELOOP) + ".\n";
  };
  for (const int links : {40, 41}) {
    temp_dir dir;
    write_file(dir.file("in.hex"), SMALL_HEX);
    std::string previous = "target.bin";
    for (int link = 1; link <= links; ++link) {
      const std::string name = "link" + std::to_string(link);
      ASSERT_EQ(symlink(previous.c_str(), dir.file(name).c_str()), 0);
      previous = name;
    }
    const auto result = run_program(PELMO_PATH, {"in.hex", previous}, dir.path);
    if (links == 40) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(read_file(dir.file("target.bin")), SMALL_IMAGE);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, refused(previous));
      EXPECT_EQ(folder_holds(dir.path).find("target.bin"), std::string::npos);
    }
  }
}

// --- Long names -----------------------------------------------------------------------

// A name of length bytes, relative to the test's folder: folders of up to 200 bytes,
// then a base name of base "n"s.
std::string long_name(std::size_t length, std::size_t base) {
  std::string name;
  std::size_t left = length - base; // the folders' bytes, each with its "/"
  const std::size_t folders = (left + 200) / 201;
  for (std::size_t made = 0; made < folders; ++made) {
    const std::size_t part = left / (folders - made);
    name += std::string(part - 1, 'd') + "/";
    left -= part;
  }
  return name + std::string(base, 'n');
}

std::string folder_of(const std::string &name) {
  return name.substr(0, name.rfind('/'));
}

// What a shell script prints, run in dir with words as "$@": names this long, after the
// test's folder, pass the system's limit, so they are reached from that folder.
std::string in_shell(const std::string &dir, const std::string &script,
                     const std::vector<std::string> &words) {
  std::vector<std::string> command = {"sh", "-c", script, "sh"};
  command.insert(command.end(), words.begin(), words.end());
  return run_command(command, dir).out;
}

// The longest name taken is 4095 bytes, its links followed, and the new file's name,
// which keeps at most 96 bytes of the base name, must fit in as many.
struct long_name_case {
  const char *name;
  std::string output;
  std::string link;     // what the output holds, a symbolic link; "" for none
  std::string lands_in; // the file the image lands in; "" where the name is refused
  std::string folder;   // a folder made before the run, looked at after it
};

void PrintTo(const long_name_case &test, std::ostream *out) {
  *out << test.name;
}

class LongName : public ::testing::TestWithParam<long_name_case> {};

TEST_P(LongName, IsTakenUpToItsLimit) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  in_shell(dir.path, "mkdir -p \"$1\"", {test.folder});
  if (!test.link.empty()) {
    ASSERT_EQ(symlink(test.link.c_str(), dir.file(test.output).c_str()), 0);
  }
  const auto result = run_program(PELMO_PATH, {"in.hex", test.output}, dir.path);
  const std::string listed = in_shell(dir.path, "ls -A \"$1\"", {test.folder});
  if (test.lands_in.empty()) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Can't open output file " + test.output + " .\n" + test.output + ": " +
                              strerror(ENAMETOOLONG) + ".\n");
    EXPECT_EQ(listed, test.link.empty() ? "" : "link.bin\n");
    return;
  }
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(in_shell(dir.path, "cat \"$1\"", {test.lands_in}), SMALL_IMAGE);
  EXPECT_EQ(listed, test.lands_in.substr(test.lands_in.rfind('/') + 1) + "\n");
}

INSTANTIATE_TEST_SUITE_P(OutputInPlace, LongName,
                         ::testing::Values(
                             // The new file's name is 4095 bytes too.
                             long_name_case{"longest", long_name(4095, 104), "",
                                            long_name(4095, 104), folder_of(long_name(4095, 104))},
                             long_name_case{"one_byte_too_long", long_name(4096, 200), "", "",
                                            folder_of(long_name(4096, 200))},
                             long_name_case{"long_folder_short_base", long_name(4080, 8), "",
                                            long_name(4080, 8), folder_of(long_name(4080, 8))},
                             long_name_case{"link_holding_the_longest", "link.bin",
                                            long_name(4095, 104), long_name(4095, 104),
                                            folder_of(long_name(4095, 104))},
                             // 4096 bytes once the link's folder is put before what it holds.
                             long_name_case{"link_in_a_folder_one_byte_too_long", "sub/link.bin",
                                            long_name(4092, 10), "", "sub"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The user the permission tests run pelmo as, whom permissions hold: this process's own,
// or, under root, whom no permission stops, the user nobody, through util-linux's
// setpriv. That run is of a copy of pelmo in the test's folder, named from the folder it
// runs in, so that nobody need reach no folder above the test's: the folder TMPDIR names
// may be root's alone.
struct held_user {
  const temp_dir &dir;
  bool root = geteuid() == 0;
  uid_t uid = geteuid();
  gid_t gid = getegid();
  std::string unavailable; // why pelmo cannot run as such a user; "" when it can

  explicit held_user(const temp_dir &test_dir) : dir(test_dir) {
    if (!root)
      return;
    const passwd *nobody = getpwnam("nobody");
    if (!nobody || run_command({"setpriv", "--version"}, dir.path).status != 0) {
      unavailable = "running as root, without util-linux's setpriv or a user nobody to run as";
      return;
    }
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    std::filesystem::copy_file(PELMO_PATH, dir.file("pelmo"));
    if (chmod(dir.file("pelmo").c_str(), 0755) != 0 || chmod(dir.path.c_str(), 0755) != 0)
      unavailable = "the test's folder cannot be opened to nobody";
  }

  // Makes path the user's own, as a file of the user's would be.
  void hand_over(const std::string &path) const {
    if (root) {
      ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
    }
  }

  // pelmo with args, run in the test's folder or in its subfolder `folder`.
  program_result run(const std::vector<std::string> &args, const std::string &folder = "") const {
    const std::string where = folder.empty() ? dir.path : dir.file(folder);
    if (!root)
      return run_program(PELMO_PATH, args, where);
    std::vector<std::string> words = {"setpriv", "--reuid=" + std::to_string(uid),
                                      "--regid=" + std::to_string(gid), "--clear-groups"};
    for (const auto &word : wrapped_command(folder.empty() ? "./pelmo" : "../pelmo", args))
      words.push_back(word);
    return run_command(words, where);
  }
};

// The message of a run refused because output's folder, named so, takes no new file.
std::string refused_by_folder(const std::string &output, const std::string &folder) {
  return "Can't open output file " + output + " .\n" + output + ": the folder " + folder +
         " does not let a new file be made in it (Permission denied); the image is written to a "
         "new file there, which then takes the output's name.\n";
}

// Where the output's folder takes no new file, the run is refused, naming the folder (the
// file's, for a link), and nothing is written; the output itself may be writable.
TEST(OutputInPlace, AFolderWithoutWritePermissionIsRefusedByName) {
  temp_dir dir;
  const held_user user(dir);
  if (!user.unavailable.empty())
    GTEST_SKIP() << user.unavailable;
  write_file(dir.file("in.hex"), SMALL_HEX);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("sub/deeper").c_str(), 0755), 0);
  write_file(dir.file("sub/out.bin"), GOOD);
  user.hand_over(dir.file("sub/out.bin"));
  ASSERT_EQ(symlink("sub/out.bin", dir.file("link.bin").c_str()), 0);
  ASSERT_EQ(chmod(dir.file("sub/deeper").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.file("sub").c_str(), 0555), 0);
  const std::pair<std::string, std::string> cases[] = {{"sub/out.bin", "sub"},
                                                       {"sub/new.bin", "sub"},
                                                       {"link.bin", "sub"},
                                                       {"sub/deeper/new.bin", "sub/deeper"}};
  for (const auto &[output, folder] : cases) {
    for (const auto &mode : {std::vector<std::string>{}, {"--place"}, {"-f", "cas"}}) {
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"in.hex", output});
      const auto result = user.run(args);
      EXPECT_EQ(result.status, 1) << output;
      EXPECT_EQ(result.err, refused_by_folder(output, folder));
    }
  }
  chmod(dir.file("sub").c_str(), 0755);
  chmod(dir.file("sub/deeper").c_str(), 0755);
  EXPECT_EQ(read_file(dir.file("sub/out.bin")), GOOD);
  EXPECT_EQ(folder_holds(dir.file("sub")), "deeper out.bin");
  EXPECT_EQ(folder_holds(dir.file("sub/deeper")), "");
}

// The file itself read-only is the file's refusal, for the system's reason.
TEST(OutputInPlace, AReadOnlyOutputIsRefused) {
  temp_dir dir;
  const held_user user(dir);
  if (!user.unavailable.empty())
    GTEST_SKIP() << user.unavailable;
  write_file(dir.file("in.hex"), SMALL_HEX);
  write_file(dir.file("out.bin"), GOOD);
  user.hand_over(dir.file("out.bin"));
  ASSERT_EQ(chmod(dir.file("out.bin").c_str(), 0444), 0);
  const auto result = user.run({"--force", "in.hex", "out.bin"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Can't open output file out.bin .\nout.bin: Permission denied.\n");
  EXPECT_EQ(read_file(dir.file("out.bin")), GOOD);
}

// A folder of mode 1777, as /tmp is, lets only a file's owner (or the folder's) rename
// another file over it: the image is written, then the rename is refused, and the reason
// says why; the file and the folder are left as they were. A file of the user's own there
// is replaced. Only root can make a file another user's, so this runs under root alone.
TEST(OutputInPlace, AStickyFolderKeepsAnotherUsersFileToItsOwner) {
  temp_dir dir;
  const held_user user(dir);
  if (!user.root)
    GTEST_SKIP() << "a file of another user's, which the test needs, is for root to make";
  if (!user.unavailable.empty())
    GTEST_SKIP() << user.unavailable;
  write_file(dir.file("in.hex"), SMALL_HEX);
  ASSERT_EQ(mkdir(dir.file("shared").c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
  write_file(dir.file("shared/game.bin"), GOOD);
  ASSERT_EQ(chmod(dir.file("shared/game.bin").c_str(), 0666), 0);
  ASSERT_EQ(symlink("shared/game.bin", dir.file("link.bin").c_str()), 0);
  const std::string why = " lets only the file's owner replace it, as its sticky bit asks, and the "
                          "file is another user's (Operation not permitted).\n";
  const struct {
    std::string output;
    std::string folder; // where pelmo runs
    std::string shown;
  } cases[] = {{"shared/game.bin", "", "the folder shared"},
               {"link.bin", "", "the folder shared"},
               {"game.bin", "shared", "the current folder"}};
  for (const auto &test : cases) {
    const auto result =
        user.run({test.folder.empty() ? "in.hex" : "../in.hex", test.output}, test.folder);
    EXPECT_EQ(result.status, 1) << test.output;
    EXPECT_EQ(result.err, "File write error.\n" + test.output + ": " + test.shown + why);
    EXPECT_EQ(read_file(dir.file("shared/game.bin")), GOOD);
    // The run's streams, kept where it ran, go; no new file is left beside.
    std::remove(dir.file("shared/.stdout").c_str());
    std::remove(dir.file("shared/.stderr").c_str());
    EXPECT_EQ(folder_holds(dir.file("shared")), "game.bin");
  }
  user.hand_over(dir.file("shared/game.bin"));
  const auto own = user.run({"in.hex", "shared/game.bin"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(read_file(dir.file("shared/game.bin")), SMALL_IMAGE);
}

// Every mode and format, for the refusals that hold in each.
const std::vector<std::vector<std::string>> EVERY_MODE = {
    {}, {"--place"}, {"-f", "cas", "--name", "HI"}, {"-f", "wav", "--name", "HI"}};

std::string joined(const std::vector<std::string> &words) {
  std::string text;
  for (const auto &word : words)
    text += word + " ";
  return text;
}

// A program that runs is a file that no one may write, root neither: refused in every
// mode, for the system's reason, before a new file is made, and kept.
TEST(OutputInPlace, AProgramThatRunsIsRefusedAndKept) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  ASSERT_EQ(run_command({"sh", "-c", "cp \"$(command -v sleep)\" busy"}, dir.path).status, 0);
  const std::string program = read_file(dir.file("busy"));
  const pid_t pid = fork();
  if (pid == 0) {
    execl(dir.file("busy").c_str(), "busy", "60", static_cast<char *>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Once the child runs it, the file cannot be opened for writing.
  bool busy = false;
  for (int tries = 0; tries < 6000 && !busy; ++tries) {
    const int fd = open(dir.file("busy").c_str(), O_WRONLY);
    busy = fd < 0 && errno == ETXTBSY;
    if (fd >= 0)
      close(fd);
    if (!busy)
      usleep(10000);
  }
  std::vector<program_result> results;
  if (busy)
    for (const auto &mode : EVERY_MODE) {
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"in.hex", "busy"});
      results.push_back(run_program(PELMO_PATH, args, dir.path));
    }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (!busy)
    GTEST_SKIP() << "this system lets a program that runs be opened for writing";
  for (std::size_t mode = 0; mode < results.size(); ++mode) {
    EXPECT_EQ(results[mode].status, 1) << joined(EVERY_MODE[mode]);
    EXPECT_EQ(results[mode].err,
              "Can't open output file busy .\nbusy: " + std::string(strerror(ETXTBSY)) + ".\n")
        << joined(EVERY_MODE[mode]);
  }
  EXPECT_EQ(read_file(dir.file("busy")), program);
  EXPECT_EQ(folder_holds(dir.path), ".stderr .stdout busy in.hex");
}

// --- Which existing file is replaced ---------------------------------------------------

const std::string NOT_OWN = "old.bin: exists and holds something other than a load image, a "
                            "tape, a ROM or a disk as pelmo writes them; --force replaces it.\n";
const std::string TAPE_MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74";

// value in bytes bytes, low byte first.
std::string little_endian(unsigned value, int bytes) {
  std::string text;
  for (int k = 0; k < bytes; ++k)
    text += static_cast<char>(value >> 8 * k & 0xFF);
  return text;
}

// A WAV of PCM samples, as a sound editor writes one: the header, then data_bytes of
// silence.
std::string wav_of(unsigned channels, unsigned rate, unsigned bits, unsigned data_bytes) {
  const unsigned frame = channels * bits / 8;
  return "RIFF" + little_endian(36 + data_bytes, 4) + "WAVEfmt " + little_endian(16, 4) +
         little_endian(1, 2) + little_endian(channels, 2) + little_endian(rate, 4) +
         little_endian(rate * frame, 4) + little_endian(frame, 2) + little_endian(bits, 2) +
         "data" + little_endian(data_bytes, 4) + std::string(data_bytes, '\x80');
}

// A .cas of one file: the file header block of ten type bytes and the name, then the
// data block, its words start to end and data bytes as many as they span (none for an
// end one below the start), then 00 bytes up to a multiple of 8.
std::string cas_of(char type, const std::string &name, unsigned start, unsigned end) {
  std::string cas = TAPE_MARKER + std::string(10, type) + name + TAPE_MARKER +
                    little_endian(start, 2) + little_endian(end, 2) + little_endian(start, 2) +
                    std::string(end + 1 - start, '\x55');
  return cas + std::string((8 - cas.size() % 8) % 8, '\0');
}

// bytes with the byte at offset changed to value.
std::string with_byte(std::string bytes, std::size_t offset, char value) {
  bytes.at(offset) = value;
  return bytes;
}

// A cartridge header at address, its INIT the address after it.
std::string cartridge_at(unsigned address) {
  const unsigned init = address + 0x10;
  return record(address, 0, "AB" + little_endian(init, 2) + std::string(12, '\0'));
}

// The records of a byte in segment (1 to 255: its address above FFFF, after an extended
// linear address record), with the cartridge header in segment 0.
std::string megarom_hex(unsigned segment) {
  const std::string upper = {'\0', static_cast<char>(segment)};
  return cartridge_at(0x4000) + record(0, 4, upper) + record(0x4000, 0, "Z") + END_RECORD;
}

// An existing old.bin, run over without --force: bytes of its own, or what pelmo wrote
// with made_by from made_from, cut or lengthened (by 00 bytes) by change bytes. It is
// replaced when it holds what pelmo writes, and otherwise refused and left as it was.
struct existing_case {
  const char *name;
  std::string bytes;
  bool replaced;
  std::vector<std::string> made_by = {};
  std::string made_from = {};
  long change = 0;
};

void PrintTo(const existing_case &test, std::ostream *out) {
  *out << test.name;
}

existing_case foreign(const char *name, std::string bytes) {
  return {name, std::move(bytes), false};
}

existing_case laid_out_as_pelmo_does(const char *name, std::string bytes) {
  return {name, std::move(bytes), true};
}

existing_case made(const char *name, std::vector<std::string> made_by, std::string made_from,
                   long change = 0) {
  return {name, "", change == 0, std::move(made_by), std::move(made_from), change};
}

class Existing : public ::testing::TestWithParam<existing_case> {};

// Makes the file the case describes, in dir as old.bin, its bytes in bytes; false when
// pelmo did not write the file it was to make.
bool make_existing(const existing_case &test, const temp_dir &dir, std::string &bytes) {
  bytes = test.bytes;
  if (test.made_by.empty()) {
    write_file(dir.file("old.bin"), bytes);
    return true;
  }
  write_file(dir.file("made.hex"), test.made_from);
  auto args = test.made_by;
  args.insert(args.end(), {"made.hex", "old.bin"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  if (result.status != 0)
    return false;
  bytes = read_file(dir.file("old.bin"));
  if (test.change < 0)
    bytes.resize(bytes.size() - static_cast<std::size_t>(-test.change));
  else
    bytes += std::string(static_cast<std::size_t>(test.change), '\0');
  write_file(dir.file("old.bin"), bytes);
  return true;
}

TEST_P(Existing, IsReplacedOnlyWhenItHoldsWhatPelmoWrites) {
  const auto &test = GetParam();
  temp_dir dir;
  std::string before;
  ASSERT_TRUE(make_existing(test, dir, before)) << "pelmo wrote no file to run over";
  write_file(dir.file("in.hex"), SMALL_HEX);
  const auto result = run_program(PELMO_PATH, {"in.hex", "old.bin"}, dir.path);
  EXPECT_EQ(result.status, test.replaced ? 0 : 1);
  EXPECT_EQ(result.err, test.replaced ? "" : "Can't open output file old.bin .\n" + NOT_OWN);
  const std::string after = read_file(dir.file("old.bin"));
  if (test.replaced)
    EXPECT_EQ(after, SMALL_IMAGE);
  else
    EXPECT_TRUE(after == before) << "the file was changed";
  EXPECT_EQ(folder_holds(dir.path), test.made_by.empty()
                                        ? ".stderr .stdout in.hex old.bin"
                                        : ".stderr .stdout in.hex made.hex old.bin");
}

// A file of 4 GiB and more, whose sizes the header's 32-bit fields give only modulo
// 2^32: a hole after pelmo's header, so that it takes no room.
TEST(OutputInPlace, AWavTooLargeForItsSizeFieldsIsRefused) {
  temp_dir dir;
  const std::string header = wav_of(1, 48000, 8, 4000).substr(0, 44);
  const off_t size = (off_t{1} << 32) + 44 + 4000;
  // A limit on the size of the files a run writes (as a fault-trying harness sets one)
  // would end the test by SIGXFSZ at the truncate.
  rlimit file_size{};
  if (getrlimit(RLIMIT_FSIZE, &file_size) == 0 && file_size.rlim_cur != RLIM_INFINITY &&
      file_size.rlim_cur < static_cast<rlim_t>(size))
    GTEST_SKIP() << "files are limited to " << file_size.rlim_cur << " bytes here";
  write_file(dir.file("old.bin"), header);
  ASSERT_EQ(truncate(dir.file("old.bin").c_str(), size), 0) << std::strerror(errno);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("old.bin").c_str(), &info), 0);
  if (info.st_blocks * 512 > 1024L * 1024)
    GTEST_SKIP() << "this file system makes no hole in a file";
  write_file(dir.file("in.hex"), SMALL_HEX);
  const auto result = run_program(PELMO_PATH, {"in.hex", "old.bin"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Can't open output file old.bin .\n" + NOT_OWN);
  ASSERT_EQ(stat(dir.file("old.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, size);
}

const std::string THREE_BYTES = record(0xC000, 0, "ABC") + END_RECORD;
const std::string ROM_AT_4000 = cartridge_at(0x4000) + END_RECORD;
const std::string ROM_AT_8000 = cartridge_at(0x8000) + END_RECORD;

INSTANTIATE_TEST_SUITE_P(
    OutputInPlace, Existing,
    ::testing::Values(
        // Text and sound that begin as pelmo's files do.
        foreign("assembler_source_that_begins_with_ab", "ABS_X equ 5\n"),
        foreign("notes_that_begin_with_about", "ABOUT this game: press space to start.\n"),
        foreign("utf16_text", "\xFE\xFF\0H\0i\0\n"s),
        foreign("wav_of_16_bit_stereo_at_44100", wav_of(2, 44100, 16, 4000)),
        foreign("wav_of_8_bit_mono_at_44100", wav_of(1, 44100, 8, 4000)),
        foreign("wav_of_16_bit_mono_at_48000", wav_of(1, 48000, 16, 4000)),
        foreign("wav_of_8_bit_stereo_at_48000", wav_of(2, 48000, 8, 4000)),
        foreign("wav_of_a_law_samples", with_byte(wav_of(1, 48000, 8, 4000), 20, 6)),
        foreign("wav_whose_riff_size_is_not_the_file_size_less_8",
                with_byte(with_byte(wav_of(1, 48000, 8, 4000), 4, '\xC5'), 40, '\xA1')),
        foreign("wav_whose_data_size_is_not_the_riff_size_less_36",
                with_byte(wav_of(1, 48000, 8, 4000), 40, '\xA1')),
        foreign("wav_of_two_channels_but_mono_frames", with_byte(wav_of(1, 48000, 8, 4000), 22, 2)),
        foreign("wav_of_16_bits_but_8_bit_frames", with_byte(wav_of(1, 48000, 8, 4000), 34, 16)),
        foreign("load_image_type_with_two_bytes_for_256", "\xFE\x00\xC0\xFF\xC0\x00\xC0XY"s),
        // An end one below the start spans no byte, which the size alone would not tell.
        foreign("load_image_whose_end_is_below_its_start", "\xFE\x01\xC0\x00\xC0\x00\xC0"s),
        foreign("cas_of_a_basic_program", cas_of('\xD3', "GAME  ", 0x8000, 0x8002)),
        // A name of printable ASCII, 20 to 7E.
        foreign("cas_with_1f_in_its_name", cas_of('\xD0', "GAME\x1F ", 0x8000, 0x8002)),
        foreign("cas_with_7f_in_its_name", cas_of('\xD0', "GAME\x7F ", 0x8000, 0x8002)),
        foreign("cas_whose_end_is_below_its_start", cas_of('\xD0', "GAME  ", 0x8001, 0x8000)),
        foreign("cas_without_its_second_marker",
                with_byte(cas_of('\xD0', "GAME  ", 0x8000, 0x8002), 31, '\x75')),
        foreign("eight_kib_without_a_cartridge_header", std::string(0x2000, '\xFF')),
        // The layout is what counts, whoever wrote the file.
        laid_out_as_pelmo_does("wav_of_8_bit_mono_at_48000", wav_of(1, 48000, 8, 4000)),
        laid_out_as_pelmo_does("cas_of_a_binary_file", cas_of('\xD0', "GAME  ", 0x8000, 0x8002)),
        laid_out_as_pelmo_does("cas_named_with_space_and_tilde",
                               cas_of('\xD0', " ~~~~ ", 0x8000, 0x8002)),
        laid_out_as_pelmo_does("eight_kib_that_begin_with_ab", "AB" + std::string(0x1FFE, '\0')),
        // What pelmo writes.
        made("load_image", {"-f", "bload"}, SMALL_HEX),
        made("load_image_written_in_place", {"-p"}, SMALL_HEX),
        made("load_image_of_one_byte", {"-f", "bload"}, record(0xFFFF, 0, "A") + END_RECORD),
        made("load_image_of_64_kib", {"-p"},
             record(0, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD),
        made("cas_padded_to_a_multiple_of_8", {"-f", "cas"}, THREE_BYTES),
        made("cas_that_needs_no_padding", {"-f", "cas"}, SMALL_HEX),
        made("wav_at_1200_baud", {"-f", "wav"}, SMALL_HEX),
        made("wav_at_2400_baud", {"-f", "wav", "--baud", "2400"}, THREE_BYTES),
        made("rom_from_4000", {"-f", "rom"}, ROM_AT_4000),
        made("rom_from_8000", {"-f", "rom"}, ROM_AT_8000),
        made("rom_of_32_kib_with_its_header_at_8000", {"-f", "rom", "--rom-size", "32"},
             ROM_AT_8000),
        made("rom_from_0000_with_its_header_at_4000", {"-f", "rom", "--rom-size", "48"},
             ROM_AT_4000),
        made("rom_of_48_kib_with_its_header_at_8000", {"-f", "rom", "--rom-size", "48"},
             ROM_AT_8000),
        made("rom_of_64_kib_with_its_header_at_8000", {"-f", "rom", "--rom-size", "64"},
             ROM_AT_8000),
        made("megarom", {"-f", "rom", "--mapper", "ascii8"}, megarom_hex(1)),
        made("megarom_of_256_kib", {"-f", "rom", "--mapper", "ascii16"}, megarom_hex(8)),
        // What pelmo writes, a byte short or long, or cut where the layout allows no end.
        made("load_image_a_byte_short", {"-f", "bload"}, THREE_BYTES, -1),
        made("load_image_a_byte_long", {"-f", "bload"}, THREE_BYTES, 1),
        made("load_image_of_64_kib_a_byte_long", {"-p"},
             record(0, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD, 1),
        made("cas_a_byte_short", {"-f", "cas"}, THREE_BYTES, -1),
        made("cas_a_byte_long", {"-f", "cas"}, SMALL_HEX, 1),
        made("cas_without_its_padding", {"-f", "cas"}, THREE_BYTES, -5),
        made("cas_padded_twice", {"-f", "cas"}, THREE_BYTES, 8),
        made("wav_a_byte_short", {"-f", "wav"}, SMALL_HEX, -1),
        made("wav_a_byte_long", {"-f", "wav"}, SMALL_HEX, 1),
        made("rom_a_byte_short_of_8_kib", {"-f", "rom"}, ROM_AT_4000, -1),
        made("rom_a_byte_past_8_kib", {"-f", "rom"}, ROM_AT_4000, 1),
        made("rom_of_48_kib_cut_to_40", {"-f", "rom", "--rom-size", "48"}, ROM_AT_8000, -0x2000),
        made("rom_of_48_kib_grown_to_56", {"-f", "rom", "--rom-size", "48"}, ROM_AT_8000, 0x2000),
        made("megarom_a_byte_short", {"-f", "rom", "--mapper", "ascii8"}, megarom_hex(1), -1)),
    [](const auto &info) { return std::string(info.param.name); });

// An existing disk or program, run over without --force by a run that writes the format
// its name asks for: what pelmo wrote with made_by (its bytes at `at` then overwritten
// with `bytes`), or `bytes` alone. A disk is pelmo's when its boot sector and root folder
// are; a program, which has no layout to tell it by, is replaced under any name that
// ends in .com, but for Intel HEX text.
struct kept_case {
  const char *name;
  std::string output;
  std::vector<std::string> run;
  std::vector<std::string> made_by; // pelmo's options; empty: the file is bytes
  std::string bytes;
  std::size_t at = 0;
  bool replaced = false;
  bool hex_text = false; // refused as Intel HEX text
};

void PrintTo(const kept_case &test, std::ostream *out) {
  *out << test.name;
}

class ExistingOutput : public ::testing::TestWithParam<kept_case> {};

TEST_P(ExistingOutput, IsReplacedOnlyWhenItsFormatKnowsItForPelmos) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  std::string before = test.bytes;
  if (!test.made_by.empty()) {
    write_file(dir.file("made.hex"), record(0x9000, 0, "an earlier image") + END_RECORD);
    auto args = test.made_by;
    args.insert(args.end(), {"made.hex", test.output});
    ASSERT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0);
    before = read_file(dir.file(test.output));
    before.replace(test.at, test.bytes.size(), test.bytes);
    std::remove(dir.file("made.hex").c_str());
  }
  write_file(dir.file(test.output), before);
  auto args = test.run;
  args.insert(args.end(), {"in.hex", test.output});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  const std::string after = read_file(dir.file(test.output));
  run_command({"mkdir", "fresh"}, dir.path);
  args.back() = "fresh/" + test.output;
  ASSERT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0);
  EXPECT_EQ(result.status, test.replaced ? 0 : 1);
  const std::string why = test.hex_text
                              ? ": holds Intel HEX text, which pelmo does not write over: it may "
                                "be an input, named in the wrong place.\n"
                              : ": exists and holds something other than a load image, a tape, "
                                "a ROM or a disk as pelmo writes them; --force replaces it.\n";
  EXPECT_EQ(result.err, test.replaced
                            ? ""
                            : "Can't open output file " + test.output + " .\n" + test.output + why);
  EXPECT_TRUE(after == (test.replaced ? read_file(dir.file("fresh/" + test.output)) : before))
      << (test.replaced ? "not replaced" : "the file was changed");
}

kept_case disk_made(const char *name, std::vector<std::string> run,
                    std::vector<std::string> made_by, std::size_t at, std::string bytes,
                    bool replaced, std::string output = "game.dsk") {
  return {name, std::move(output), std::move(run), std::move(made_by), std::move(bytes),
          at,   replaced};
}

kept_case kept_bytes(const char *name, std::string output, std::vector<std::string> run,
                     std::string bytes, bool replaced, bool hex_text = false) {
  return {name, std::move(output), std::move(run), {}, std::move(bytes), 0, replaced, hex_text};
}

// A PC's floppy of 720 KiB, as DOS formats one: its boot sector's jump, OEM name and
// parameter block, code at 3Eh, the boot signature.
std::string pc_floppy() {
  std::string disk(737280, '\0');
  disk.replace(0, 11, "\xEB\x3C\x90MSDOS5.0");
  disk.replace(11, 19,
               "\x00\x02\x02\x01\x00\x02\x70\x00\xA0\x05\xF9\x03\x00\x09\x00\x02\x00\x00\x00"s);
  disk.replace(0x3E, 4, "\xFA\x33\xC0\x8E"s);
  disk.replace(510, 2, "\x55\xAA"s);
  disk.replace(512, 3, "\xF9\xFF\xFF"s);
  return disk;
}

const std::size_t ROOT_OF_720 = std::size_t{7} * 512;

INSTANTIATE_TEST_SUITE_P(
    OutputInPlace, ExistingOutput,
    ::testing::Values(
        disk_made("disk_over_pelmos_of_another_name", {}, {"--name", "OLD"}, 0, "", true),
        disk_made("disk_over_pelmos_of_360_kib", {}, {"--disk-size", "360"}, 0, "", true),
        disk_made("disk_of_360_kib_over_pelmos", {"--disk-size", "360"}, {"-f", "dsk"}, 0, "",
                  true),
        disk_made("disk_over_pelmos_placed", {}, {"--place", "-x", "9001"}, 0, "", true),
        disk_made("load_image_over_pelmos_disk", {}, {"-f", "dsk", "--name", "GAME"}, 0, "", true,
                  "game.img"),
        disk_made("disk_over_pelmos_with_a_third_file", {}, {"-f", "dsk"}, ROOT_OF_720 + 64,
                  "NOTES   TXT", false),
        disk_made("disk_over_pelmos_with_a_deleted_third_file", {}, {"-f", "dsk"}, ROOT_OF_720 + 64,
                  "\xE5OTES   TXT"s, true),
        disk_made("disk_over_pelmos_with_a_long_name", {}, {"-f", "dsk"}, ROOT_OF_720 + 64,
                  "\x41n\0o\0t\0e\0s\0\x0F"s, false),
        disk_made("disk_over_pelmos_with_boot_code", {}, {"-f", "dsk"}, 0x1E, "\x18\xFE"s, false),
        disk_made("disk_over_pelmos_with_a_volume_name", {}, {"-f", "dsk"}, 0x2B, "GAMES      ",
                  false),
        kept_bytes("disk_over_a_pc_floppy", "game.dsk", {}, pc_floppy(), false),
        kept_bytes("disk_over_720_kib_of_zeros", "game.dsk", {}, std::string(737280, '\0'), false),
        // An MSX-DOS program is known by its name alone.
        kept_bytes("program_over_any_file", "game.com", {}, "any bytes", true),
        kept_bytes("program_over_any_file_in_capitals", "GAME.COM", {}, "any bytes", true),
        kept_bytes("program_named_for_its_format", "game.com", {"-f", "com"}, "any bytes", true),
        kept_bytes("program_over_intel_hex_text", "game.com", {}, SMALL_HEX, false, true),
        kept_bytes("program_under_another_name", "game.bin", {"-f", "com"}, "any bytes", false),
        kept_bytes("program_under_another_name_over_pelmos", "game.bin", {"-f", "com"}, SMALL_IMAGE,
                   true),
        kept_bytes("load_image_over_a_file_named_com", "game.com.bin", {}, "any bytes", false)),
    [](const auto &info) { return std::string(info.param.name); });

// --- Outputs that are no plain file ---------------------------------------------------

// 65,536 data bytes, every address once, in records that follow one another; and one byte
// more after them.
std::string every_address(bool one_more) {
  std::string input;
  for (unsigned address = 0; address < 0x10000; address += 16)
    input += record(address, 0, bytes_from(address & 0xFF, 16, 3));
  if (one_more)
    input += record(0, 0, "Z");
  return input + END_RECORD;
}

// The default mode cannot go back into a pipe: it collects the image and writes it
// whole, the same bytes as into a file, up to a memory exactly full.
TEST(OutputStreams, APipeInTheDefaultModeGetsTheBytesOfAFile) {
  temp_dir dir;
  write_file(dir.file("in.hex"), every_address(false));
  const auto piped =
      run_command(shell("{ \"$@\" in.hex -; echo $? >status; } | cat >piped"), dir.path);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(read_file(dir.file("status")), "0\n");
  const auto to_a_file = run_program(PELMO_PATH, {"in.hex", "file.bin"}, dir.path);
  EXPECT_EQ(to_a_file.status, 0);
  const std::string bytes = read_file(dir.file("piped"));
  EXPECT_EQ(bytes.size(), 7u + 65536u);
  EXPECT_EQ(bytes, read_file(dir.file("file.bin")));
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFE\x00\x00\xFF\xFF\x00\x00", 7));
}

TEST(OutputStreams, APipeGetsNothingAfterARefusal) {
  temp_dir dir;
  write_file(dir.file("in.hex"), every_address(true));
  const auto piped =
      run_command(shell("{ \"$@\" in.hex -; echo $? >status; } | cat >piped"), dir.path);
  EXPECT_EQ(read_file(dir.file("status")), "1\n");
  EXPECT_EQ(piped.err, "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 4097) +
                           after_ffff_reason(0x0000, false, true) + ".\n");
  EXPECT_EQ(read_file(dir.file("piped")), "");
}

// A shell's >> would add the image after what the file holds: refused in every mode,
// before a byte is written.
TEST(OutputStreams, AppendingIsRefusedInEveryMode) {
  for (const auto &mode : EVERY_MODE) {
    temp_dir dir;
    write_file(dir.file("in.hex"), SMALL_HEX);
    write_file(dir.file("got"), "xy");
    const auto result = run_command(shell("\"$@\" " + joined(mode) + "in.hex - >>got"), dir.path);
    EXPECT_EQ(result.status, 1) << joined(mode);
    EXPECT_EQ(result.err, "Can't open output file - .\n-: the output is open for appending, as a "
                          "shell's >> opens it, and the image would follow what the file "
                          "holds.\n")
        << joined(mode);
    EXPECT_EQ(read_file(dir.file("got")), "xy") << joined(mode);
  }
}

// The image that pelmo writes in a mode, from in.hex into a plain file in dir.
std::string image_in_mode(const std::string &dir, const std::vector<std::string> &mode) {
  std::vector<std::string> args = mode;
  args.insert(args.end(), {"in.hex", "named.out"});
  if (run_program(PELMO_PATH, args, dir).status != 0)
    return "no image";
  return read_file(dir + "/named.out");
}

// An output that names an open descriptor, /dev/fd/N, /proc/self/fd/N or /dev/stdout, is
// that descriptor, written where it is as "-" is: a pipe takes the image whole, a file
// takes it where the descriptor stands, after what a script wrote through it, and one
// open for appending is refused. A FIFO named by its path takes the image whole too.
struct descriptor_case {
  const char *name;
  // Run by sh in the test's folder, the program's words and the mode's as "$@"; it
  // leaves the program's status in "status" and the output in "got".
  std::string script;
  std::string before;  // what "got" holds before the image, or all it holds after a refusal
  std::string message; // "" for a run that succeeds
  bool needs_proc = false;
};

void PrintTo(const descriptor_case &test, std::ostream *out) {
  *out << test.name;
}

class OutputByDescriptor : public ::testing::TestWithParam<descriptor_case> {};

TEST_P(OutputByDescriptor, IsWrittenWhereTheDescriptorIs) {
  const auto &test = GetParam();
  if (test.needs_proc && !file_exists("/proc/self/fd"))
    GTEST_SKIP() << "this system has no /proc/self/fd";
  for (const auto &mode : EVERY_MODE) {
    temp_dir dir;
    write_file(dir.file("in.hex"), SMALL_HEX);
    std::vector<std::string> words = shell(test.script);
    words.insert(words.end(), mode.begin(), mode.end());
    const auto result = run_command(words, dir.path);
    EXPECT_EQ(result.err, test.message) << joined(mode);
    EXPECT_EQ(read_file(dir.file("status")), test.message.empty() ? "0\n" : "1\n") << joined(mode);
    const std::string image = test.message.empty() ? image_in_mode(dir.path, mode) : "";
    EXPECT_EQ(read_file(dir.file("got")), test.before + image) << joined(mode);
  }
}

const std::string APPENDING_REASON = ": the output is open for appending, as a shell's >> opens "
                                     "it, and the image would follow what the file holds.\n";

INSTANTIATE_TEST_SUITE_P(
    OutputStreams, OutputByDescriptor,
    ::testing::Values(
        descriptor_case{"dev_fd_1_a_pipe",
                        "{ \"$@\" in.hex /dev/fd/1; echo $? >status; } | cat >got", "", ""},
        descriptor_case{"proc_self_fd_1_a_pipe",
                        "{ \"$@\" in.hex /proc/self/fd/1; echo $? >status; } | cat >got", "", "",
                        true},
        descriptor_case{"dev_stdout_a_pipe",
                        "{ \"$@\" in.hex /dev/stdout; echo $? >status; } | cat >got", "", ""},
        // As bash's >(cat >got) gives it: a pipe on a descriptor of its own, the
        // standard output elsewhere.
        descriptor_case{"dev_fd_5_a_pipe_beside_the_standard_output",
                        "{ \"$@\" in.hex /dev/fd/5 5>&1 >/dev/null; echo $? >status; } | cat >got",
                        "", ""},
        // The link's text, "/dev/fd/5", leads to a link whose text, "pipe:[N]", is no name.
        descriptor_case{"link_to_a_pipes_descriptor",
                        "ln -s /dev/fd/5 link && { \"$@\" in.hex link 5>&1 >/dev/null; echo $? "
                        ">status; } | cat >got",
                        "", ""},
        descriptor_case{"fifo_by_its_name",
                        "mkfifo fifo && { cat fifo >got & \"$@\" in.hex fifo; echo $? >status; "
                        "wait; }",
                        "", ""},
        descriptor_case{"dev_fd_5_a_file", "\"$@\" in.hex /dev/fd/5 5>got; echo $? >status", "",
                        ""},
        descriptor_case{"dev_fd_5_a_file_after_other_bytes",
                        "exec 5>got; printf XYZ >&5; \"$@\" in.hex /dev/fd/5; echo $? >status",
                        "XYZ", ""},
        descriptor_case{"standard_output_a_file_after_other_bytes",
                        "{ printf XYZ; \"$@\" in.hex -; echo $? >status; } >got", "XYZ", ""},
        descriptor_case{"dev_fd_5_open_for_appending",
                        "printf XYZ >got; \"$@\" in.hex /dev/fd/5 5>>got; echo $? >status", "XYZ",
                        "Can't open output file /dev/fd/5 .\n/dev/fd/5" + APPENDING_REASON},
        descriptor_case{
            "dev_fd_5_not_open", ": >got; \"$@\" in.hex /dev/fd/5 5>&-; echo $? >status", "",
            "Can't open output file /dev/fd/5 .\n/dev/fd/5: " + std::string(strerror(EBADF)) +
                ".\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A socket on a descriptor, as a service manager gives one, is no file to go back into:
// it takes the image whole, in the default mode too.
TEST(OutputStreams, ASocketByItsDescriptorTakesTheImageWhole) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const pid_t pid = start_in(dir.path, {"in.hex", "/dev/fd/1"}, -1, ends[1]);
  close(ends[1]);
  ASSERT_GT(pid, 0);
  std::string got;
  char block[4096];
  for (ssize_t read_now; (read_now = read(ends[0], block, sizeof block)) > 0;)
    got.append(block, static_cast<std::size_t>(read_now));
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(got, SMALL_IMAGE);
}

// A terminal of the test's own: the far end of a pseudo-terminal, open while it lives.
struct pseudo_terminal {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  std::string name;
  pseudo_terminal() {
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
      name = ptsname(master);
  }
  ~pseudo_terminal() {
    if (master >= 0)
      close(master);
  }
  pseudo_terminal(const pseudo_terminal &) = delete;
  pseudo_terminal &operator=(const pseudo_terminal &) = delete;
};

TEST(OutputStreams, ATerminalIsRefusedInEveryMode) {
  const pseudo_terminal terminal;
  if (terminal.name.empty())
    GTEST_SKIP() << "no pseudo-terminal to be had here";
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  const std::string reason = ": the output is a terminal, and the image is binary; give a file "
                             "or a pipe.\n";
  const auto refused = [&reason](const std::string &output) {
    return "Can't open output file " + output + " .\n" + output + reason;
  };
  // The terminal as the standard output, and by the name of a descriptor open on it: the
  // output's name, and the words that give the run its terminal.
  const std::pair<std::string, std::string> outputs[] = {{"-", "- >\"$TTY\""},
                                                         {"/dev/stdout", "/dev/stdout >\"$TTY\""},
                                                         {"/dev/fd/1", "/dev/fd/1 >\"$TTY\""},
                                                         {"/dev/fd/5", "/dev/fd/5 5>\"$TTY\""}};
  for (const auto &mode : EVERY_MODE)
    for (const auto &[output, words] : outputs) {
      const auto result = run_command(shell("\"$@\" " + joined(mode) + "in.hex " + words), dir.path,
                                      {"TTY=" + terminal.name});
      EXPECT_EQ(result.status, 1) << joined(mode) << output;
      EXPECT_EQ(result.err, refused(output)) << joined(mode) << output;
    }
  const auto by_name = run_program(PELMO_PATH, {"-p", "in.hex", terminal.name}, dir.path);
  EXPECT_EQ(by_name.err,
            "Can't open output file " + terminal.name + " .\n" + terminal.name + reason);
}

// The standard input and output on one device, the null device or a terminal: no plain
// file, so the output is not the input, and the input is read.
TEST(OutputStreams, BothOnOneDeviceAreNotTheSameFile) {
  temp_dir dir;
  const auto null = run_command(shell("\"$@\" - - </dev/null >/dev/null"), dir.path);
  EXPECT_EQ(null.err, NOT_INTEL_HEX + where("-") + INPUT_ENDS_BEFORE_A_RECORD + ".\n");
  const pseudo_terminal terminal;
  if (terminal.name.empty())
    GTEST_SKIP() << "no pseudo-terminal to be had here";
  // A line typed on the terminal, which the run reads and refuses as no record.
  ASSERT_EQ(write(terminal.master, "hello\n", 6), 6);
  const auto tty =
      run_command(shell("\"$@\" - - <\"$TTY\" >\"$TTY\""), dir.path, {"TTY=" + terminal.name});
  EXPECT_EQ(tty.err, NOT_INTEL_HEX + where("-", 1) + NO_MARK + ".\n");
}

// The null device is written where it is, in every mode, and stays a device.
TEST(OutputStreams, TheNullDeviceIsWrittenStraightInEveryMode) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  for (const auto &mode : EVERY_MODE) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"in.hex", "/dev/null"});
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 0) << joined(mode) << result.err;
    struct stat info {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";
  }
  EXPECT_EQ(folder_holds(dir.path), ".stderr .stdout in.hex");
}

// The standard output open on the input, read and write, as a shell's 1<> opens it: the
// output is the input itself, and refused before a byte of it is written.
TEST(OutputStreams, AStandardOutputOpenOnTheInputIsTheInputItself) {
  for (const auto &mode : EVERY_MODE) {
    temp_dir dir;
    write_file(dir.file("in.hex"), SMALL_HEX);
    const auto result =
        run_command(shell("\"$@\" " + joined(mode) + "in.hex - 1<>in.hex"), dir.path);
    EXPECT_EQ(result.status, 1) << joined(mode);
    EXPECT_EQ(result.err, "Can't open output file - .\n-: this is the input file itself, by this "
                          "name or a link, and writing it would destroy the input.\n")
        << joined(mode);
    EXPECT_EQ(read_file(dir.file("in.hex")), SMALL_HEX) << joined(mode);
  }
}

// A device named as the output is the standard output when the standard output is open
// on it, and only then: --verbose's line goes to standard error when the standard output
// is the null device written, to the standard output when it is a file and the standard
// input is that device, and to standard error when the standard output is closed, which
// may then be the image's (under --place, the input gives descriptor 0 back before the
// output takes it).
TEST(OutputStreams, TheVerboseLineKeepsOffADeviceThatIsTheStandardOutput) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  const std::string line = "/dev/null: C000-C001, 2 bytes, run at C000; 0 bytes of filler, which "
                           "no record wrote\n";
  const struct {
    const char *name;
    const char *redirection;
    standard_input input;
    bool on_standard_error;
  } streams[] = {
      {"standard output a file", "", standard_input::null_device, false},
      {"standard output the device", " >/dev/null", standard_input::null_device, true},
      {"standard output closed", " >&-", standard_input::closed, true},
  };
  for (const auto &test : streams) {
    const auto result =
        run_command(shell("\"$@\" -v -p in.hex /dev/null" + std::string(test.redirection)),
                    dir.path, {}, test.input);
    EXPECT_EQ(result.status, 0) << test.name << ": " << result.err;
    EXPECT_EQ(result.out, test.on_standard_error ? "" : line) << test.name;
    EXPECT_EQ(result.err, test.on_standard_error ? line : "") << test.name;
  }
}

// With "-" as the output, --verbose's line goes to standard error, never into the image:
// into a file and into a pipe, for a load image and a tape.
TEST(OutputStreams, TheVerboseLineKeepsOutOfTheImage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  const struct {
    std::vector<std::string> mode;
    const char *line;
  } modes[] = {
      {{}, "-: C000-C001, 2 bytes, run at C000\n"},
      {{"-p"},
       "-: C000-C001, 2 bytes, run at C000; 0 bytes of filler, which no record "
       "wrote\n"},
      {{"-f", "cas", "--name", "HI"}, "-: C000-C001, 2 bytes, run at C000; tape name HI\n"}};
  for (const auto &[mode, line] : modes) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"in.hex", "named.out"});
    ASSERT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0);
    const std::string expected = read_file(dir.file("named.out"));
    for (const char *to : {">got", "| cat >got"}) {
      const auto result =
          run_command(shell("\"$@\" -v " + joined(mode) + "in.hex - " + to), dir.path);
      EXPECT_EQ(result.status, 0) << joined(mode) << to;
      EXPECT_EQ(result.err, line) << joined(mode) << to;
      EXPECT_EQ(read_file(dir.file("got")), expected) << joined(mode) << to;
    }
  }
}

} // namespace
