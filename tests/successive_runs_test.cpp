// Runs of the whole conversion in-process, one after another as the fuzzer or a program
// that links the driver makes them: a refused --place run leaves nothing in memory for
// the next, a run stopped inside a cluster of options leaves no option to it, an output
// open for appending is named as such whatever errno an earlier call left, a run that
// fails gives back every descriptor it took, the words are read no further than their
// count, the umask is as the process had it, and a signal that the process handles
// keeps its handler.
#include "conversion.h"
#include "in_process_run.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using run_output = in_process_result;

run_output run(std::vector<std::string> args) {
  return run_in_process(std::move(args));
}

// A record refused while its bytes were being placed, for a digit or its sum, leaves
// none of them behind: the next run's holes at those addresses are 00.
TEST(InProcess, ARefusedPlaceRunLeavesNothingForTheNext) {
  const std::string placed = record(0x0010, 0, "\x11\x22\x33\x44");
  const struct {
    const char *name;
    const char *option;
    std::string input;
  } refusals[] = {
      {"digit", "--place", std::string(placed).replace(16, 1, "G") + END_RECORD},
      {"sum", "-p", std::string(placed).replace(17, 2, "00") + END_RECORD},
  };
  for (const auto &refusal : refusals) {
    temp_dir dir;
    write_file(dir.file("refused.hex"), refusal.input);
    const auto refused = run({refusal.option, dir.file("refused.hex"), dir.file("refused.bin")});
    ASSERT_EQ(refused.status, 1) << refusal.name;
    write_file(dir.file("in.hex"), record(0, 0, "\xAA") + record(0x20, 0, "\xBB") + END_RECORD);
    const auto next = run({"--place", dir.file("in.hex"), dir.file("out.bin")});
    ASSERT_EQ(next.status, 0) << next.messages;
    EXPECT_EQ(read_file(dir.file("out.bin")), image(0, "\xAA" + std::string(31, '\0') + "\xBB"))
        << refusal.name;
  }
}

// Runs one after another in one process start afresh: a run that stopped inside a
// cluster of short options (-hp: -h answers before -p is read) leaves no option to the
// next, whose file then shows by its gap whether a -p was carried over.
TEST(InProcess, ARunStoppedInsideAClusterOfOptionsLeavesNothingToTheNext) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC002, 0, "C") + record(0xC000, 0, "AB"));
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const stream_file answers;
  const stream_file messages;
  ASSERT_NE(answers.file, nullptr);
  ASSERT_NE(messages.file, nullptr);
  const char *help[] = {"pelmo", "-hp", in.c_str(), out.c_str()};
  EXPECT_EQ(run_conversion(4, help, answers.file, messages.file), 0);
  const char *plain[] = {"pelmo", in.c_str(), out.c_str()};
  EXPECT_EQ(run_conversion(3, plain, answers.file, messages.file), 1);
  const std::string text = messages.text();
  EXPECT_EQ(text.rfind("Gap or overlap at record address C000", 0), 0u) << text;
}

// A standard output open for appending is refused as such, whatever errno an earlier
// call of the process left behind.
TEST(InProcess, AnOutputOpenForAppendingIsNamedAsSuch) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  write_file(dir.file("out.bin"), "kept");
  const int appending = open(dir.file("out.bin").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  dup2(appending, 1);
  close(appending);
  errno = ENOENT;
  const auto result = run({dir.file("in.hex"), "-"});
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(result.status, 1);
  const message_lines lines = split_message(result.messages);
  EXPECT_EQ(lines.first, "Can't open output file - .\n");
  EXPECT_EQ(lines.second.rfind("-: the output is open for appending, ", 0), 0u) << lines.second;
  EXPECT_EQ(read_file(dir.file("out.bin")), "kept");
}

// The descriptors open in this process, among the first 256, far above any it uses.
std::vector<int> open_descriptors() {
  std::vector<int> open;
  for (int fd = 0; fd < 256; ++fd)
    if (fcntl(fd, F_GETFD) != -1)
      open.push_back(fd);
  return open;
}

// A run that the fuzzer makes again and again must give back every descriptor it took,
// whatever ended it: here a standard output refused as open for appending, and an
// output that a write fails on, opened at descriptor 0 (which this run is given free,
// and which the input, under --place, gives back before the output is opened).
TEST(InProcess, ARunThatFailsLeavesNoDescriptorOpen) {
  SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const std::string big = dir.file("big.hex");
  write_file(in, record(0xC000, 0, "AB") + END_RECORD);
  write_file(out, "kept");
  std::string every_address;
  for (unsigned address = 0; address < 0x10000; address += 16)
    every_address += record(address, 0, std::string(16, 'x'));
  write_file(big, every_address + END_RECORD);
  const struct {
    const char *name;
    std::vector<const char *> words;
    bool appending; // the standard output open on out.bin for appending
    std::string first_line;
  } runs[] = {
      {"appending", {"pelmo", in.c_str(), "-"}, true, "Can't open output file - .\n"},
      {"full", {"pelmo", "-p", big.c_str(), FULL_DEVICE}, false, "File write error.\n"},
  };
  for (const auto &test : runs) {
    const stream_file answers;
    const stream_file messages;
    std::fflush(stdout);
    const int saved_output = dup(1);
    const int saved_input = dup(0);
    ASSERT_GE(saved_output, 0);
    ASSERT_GE(saved_input, 0);
    if (test.appending) {
      const int appending = open(out.c_str(), O_WRONLY | O_APPEND);
      dup2(appending, 1);
      close(appending);
    }
    close(0);
    const std::vector<int> before = open_descriptors();
    const int status = run_conversion(static_cast<int>(test.words.size()), test.words.data(),
                                      answers.file, messages.file);
    const std::vector<int> after = open_descriptors();
    dup2(saved_input, 0);
    dup2(saved_output, 1);
    close(saved_input);
    close(saved_output);
    EXPECT_EQ(status, 1) << test.name;
    EXPECT_EQ(split_message(messages.text()).first, test.first_line) << test.name;
    EXPECT_EQ(after, before) << test.name << ": descriptors left open";
  }
  EXPECT_EQ(read_file(out), "kept");
}

// The words are read up to their count and no further: a caller's vector need not end
// in a null, and one that ends where the process's memory does converts.
TEST(InProcess, TheWordsAreReadNoFurtherThanTheirCount) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void *pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  char *end = static_cast<char *>(pages) + page;
  ASSERT_EQ(mprotect(end, page, PROT_NONE), 0);
  // The three words fill the first page up to its end; the page after it cannot be read.
  auto *words = reinterpret_cast<const char **>(end) - 3;
  words[0] = "pelmo";
  words[1] = in.c_str();
  words[2] = out.c_str();
  const stream_file messages;
  const int status = run_conversion(3, words, stdout, messages.file);
  munmap(pages, 2 * page);
  EXPECT_EQ(status, 0) << messages.text();
  EXPECT_EQ(read_file(out), image(0xC000, "AB"));
}

// The umask is read for a new output's bits and given back as it was: a second run in
// the process, and any file the process makes after it, get the same bits.
TEST(InProcess, NewOutputsOfRunsOneAfterAnotherTakeTheirBitsFromTheUmask) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  const mode_t previous = umask(027);
  const auto first = run({dir.file("in.hex"), dir.file("first.bin")});
  const auto second = run({dir.file("in.hex"), dir.file("second.bin")});
  const mode_t after = umask(previous);
  EXPECT_EQ(first.status, 0) << first.messages;
  EXPECT_EQ(second.status, 0) << second.messages;
  EXPECT_EQ(after, 027u);
  for (const char *name : {"first.bin", "second.bin"}) {
    struct stat info {};
    ASSERT_EQ(stat(dir.file(name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
  }
}

// A signal that the process handles when a run makes its new file keeps its handler, as
// a fuzzer's SIGALRM for its time limit and a profiler's SIGPROF do; one that has its
// default action gets the run's, which removes the file. The run's handlers are put in
// place once a process, so the case needs a process whose runs have made no file yet.
TEST(InProcess, ASignalThatTheProcessHandlesKeepsItsHandler) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR2, nullptr, &before), 0);
  if (before.sa_handler != SIG_DFL)
    GTEST_SKIP() << "an earlier run in this process put its handlers in place";
  struct sigaction own {};
  own.sa_handler = [](int) {};
  // A profiler's, which takes the signal's details.
  struct sigaction profiler {};
  profiler.sa_sigaction = [](int, siginfo_t *, void *) {};
  profiler.sa_flags = SA_SIGINFO;
  struct sigaction earlier[2] = {};
  ASSERT_EQ(sigaction(SIGALRM, &own, &earlier[0]), 0);
  ASSERT_EQ(sigaction(SIGPROF, &profiler, &earlier[1]), 0);
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  const auto result = run({dir.file("in.hex"), dir.file("out.bin")});
  struct sigaction after[3] = {};
  sigaction(SIGALRM, &earlier[0], &after[0]);
  sigaction(SIGPROF, &earlier[1], &after[1]);
  sigaction(SIGUSR2, nullptr, &after[2]);
  EXPECT_EQ(result.status, 0) << result.messages;
  EXPECT_EQ(after[0].sa_handler, own.sa_handler) << "SIGALRM";
  EXPECT_EQ(after[1].sa_sigaction, profiler.sa_sigaction) << "SIGPROF";
  EXPECT_TRUE(after[1].sa_flags & SA_SIGINFO) << "SIGPROF";
  EXPECT_NE(after[2].sa_handler, SIG_DFL) << "SIGUSR2";
}

} // namespace
