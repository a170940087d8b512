// The program's memory does not grow with its input: the peak resident size for an
// input of about 100 MB stays within a small margin of that for one of about 1 KB.
#include "make_hex.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident size in KiB of one conversion, or -1 when it did not succeed.
long peak_kib_of_conversion(const std::string &in, const std::string &out) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(PELMO_PATH, PELMO_PATH, in.c_str(), out.c_str(), static_cast<char *>(nullptr));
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
