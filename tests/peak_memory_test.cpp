// The program's memory does not grow with its input: the peak resident size for an
// input of about 100 MB stays within a small margin of that for one of about 1 KB, in
// both modes; under --place it holds the 64 KiB image and stays within 4 MiB.
#include "make_hex.h"
#include "run_program.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Peak resident size in KiB of one conversion, or -1 when it did not succeed. Under
// PELMO_WRAPPER (an emulator) it is that of the emulator and the program together.
long peak_kib_of_conversion(const std::string &in, const std::string &out,
                            const std::vector<std::string> &options = {}) {
  std::vector<std::string> args = options;
  args.push_back(in);
  args.push_back(out);
  std::vector<std::string> words = wrapped_command(PELMO_PATH, args);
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
    // In KiB on Linux and the BSDs, in bytes on macOS.
#if defined(__APPLE__)
  return usage.ru_maxrss / 1024;
#else
  return usage.ru_maxrss;
#endif
}

// A load image holds at most 64 KiB, so the default mode's large input is all of memory
// with extended address records of 0000 between its data records, which change nothing
// and which the run reads as it reads any record: about 100 MB.
TEST(PeakMemory, StaysFlatFrom1KBTo100MB) {
  temp_dir dir;
  ASSERT_TRUE(make_hex_file(dir.file("small.hex"), {360, 16, 0xC000, false, true}));
  ASSERT_TRUE(make_hex_file(dir.file("memory.hex"), {std::size_t{64} * 1024, 16, 0, false, true}));
  {
    // Gone before the runs: a forked child counts its parent's pages until it execs.
    const std::string records = read_file(dir.file("memory.hex"));
    std::string bases;
    for (int n = 0; n < 1500; ++n)
      bases += ":020000040000FA\r\n";
    std::string large;
    large.reserve(std::size_t{104} << 20);
    for (std::size_t at = 0, end; (end = records.find('\n', at)) != std::string::npos; at = end + 1)
      large += bases + records.substr(at, end + 1 - at);
    ASSERT_GT(large.size(), std::size_t{96} << 20);
    write_file(dir.file("large.hex"), large);
  }
  const long small = peak_kib_of_conversion(dir.file("small.hex"), dir.file("small.bin"));
  const long large = peak_kib_of_conversion(dir.file("large.hex"), dir.file("large.bin"));
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_EQ(read_file(dir.file("large.bin")).size(), 7u + 64 * 1024) << "all of memory";
  RecordProperty("peak_kib_small", std::to_string(small));
  RecordProperty("peak_kib_large", std::to_string(large));
  std::printf("peak resident size: %ld KiB for about 1 KB, %ld KiB for about 100 MB\n", small,
              large);
  EXPECT_LE(large, small + 512);
}

// The records of a shuffled 60 KiB image written over and over, about 100 MB, each time
// with the same bytes: a file --place converts, however long.
TEST(PeakMemory, UnderPlaceStaysFlatAndWithin4MiB) {
  temp_dir dir;
  ASSERT_TRUE(make_hex_file(dir.file("once.hex"),
                            {std::size_t{60} * 1024, 16, 0x1000, false, false, true}));
  std::string records = read_file(dir.file("once.hex"));
  const std::string end_record = ":00000001FF\n";
  ASSERT_EQ(records.substr(records.size() - end_record.size()), end_record);
  records.resize(records.size() - end_record.size());
  {
    // Gone before the runs: a forked child counts its parent's pages until it execs.
    std::string many;
    while (many.size() < (100u << 20))
      many += records;
    write_file(dir.file("large.hex"), many + end_record);
  }
  const long small = peak_kib_of_conversion(dir.file("once.hex"), dir.file("small.bin"), {"-p"});
  const long large = peak_kib_of_conversion(dir.file("large.hex"), dir.file("large.bin"), {"-p"});
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_EQ(read_file(dir.file("large.bin")), read_file(dir.file("small.bin")));
  std::printf("peak resident size under --place: %ld KiB for about 170 KB, %ld KiB for about "
              "100 MB\n",
              small, large);
  EXPECT_LE(large, small + 512);
  // Under PELMO_WRAPPER (an emulator) the figure is the emulator's too, and under the
  // sanitizers theirs.
  if (!std::getenv("PELMO_WRAPPER") && !PELMO_SANITIZED) {
    EXPECT_LE(large, 4096);
  }
}

} // namespace
