// The program's memory does not grow with its input: the peak resident size for an
// input of about 100 MB stays within a small margin of that for one of about 1 KB.
#include "make_hex.h"
#include "run_program.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Peak resident size in KiB of one conversion, or -1 when it did not succeed. Under
// PELMO_WRAPPER (an emulator) it is that of the emulator and the program together.
long peak_kib_of_conversion(const std::string &in, const std::string &out) {
  std::vector<std::string> words = wrapped_command(PELMO_PATH, {in, out});
  std::vector<char *> argv;
  for (auto &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

TEST(PeakMemory, StaysFlatFrom1KBTo100MB) {
  temp_dir dir;
  ASSERT_TRUE(make_hex_file(dir.file("small.hex"), {360, 16, 0xC000, false, true}));
  ASSERT_TRUE(make_hex_file(dir.file("large.hex"), {36u << 20, 16, 0, false, true}));
  const long small = peak_kib_of_conversion(dir.file("small.hex"), dir.file("small.bin"));
  const long large = peak_kib_of_conversion(dir.file("large.hex"), dir.file("large.bin"));
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  RecordProperty("peak_kib_small", std::to_string(small));
  RecordProperty("peak_kib_large", std::to_string(large));
  std::printf("peak resident size: %ld KiB for about 1 KB, %ld KiB for about 100 MB\n", small,
              large);
  EXPECT_LE(large, small + 512);
}

} // namespace
