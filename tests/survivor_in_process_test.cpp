// Runs of the whole conversion in-process, one after another as the fuzzer makes them:
// a refused --place run leaves nothing in memory for the next, an output open for
// appending is named as such whatever errno an earlier call left, and an output whose
// seek back to the end address fails is reported with the system's reason. This program's
// own lseek stands in for the C library's while a case asks it to fail.
#include "conversion.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

bool seek_to_a_place_fails = false;

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" off_t lseek(int fd, off_t offset, int whence) {
  static auto *const system_lseek =
      reinterpret_cast<off_t (*)(int, off_t, int)>(dlsym(RTLD_NEXT, "lseek"));
  if (!system_lseek)
    std::abort();
  if (seek_to_a_place_fails && whence == SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  return system_lseek(fd, offset, whence);
}

namespace {

struct run_output {
  int status;
  std::string messages;
};

run_output run(std::vector<std::string> args) {
  args.insert(args.begin(), "pelmo");
  std::vector<const char *> argv;
  for (const auto &arg : args)
    argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  stream_file answers;
  stream_file messages;
  const int status =
      run_conversion(static_cast<int>(args.size()), argv.data(), answers.file, messages.file);
  return {status, messages.text()};
}

// A record refused while its bytes were being placed, for a digit or (under --check) its
// sum, leaves none of them behind: the next run's holes at those addresses are 00.
TEST(InProcess, ARefusedPlaceRunLeavesNothingForTheNext) {
  const std::string placed = record(0x0010, 0, "\x11\x22\x33\x44");
  const struct {
    const char *name;
    const char *option;
    std::string input;
  } refusals[] = {
      {"digit", "--place", std::string(placed).replace(16, 1, "G") + END_RECORD},
      {"sum", "-cp", std::string(placed).replace(17, 2, "00") + END_RECORD},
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

// The default mode goes back to fill in the end address; when that seek fails, the
// message gives the system's reason, not the appending output's.
TEST(InProcess, AFailedSeekBackNamesTheSystemsReason) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  seek_to_a_place_fails = true;
  const auto result = run({dir.file("in.hex"), dir.file("out.bin")});
  seek_to_a_place_fails = false;
  EXPECT_EQ(result.status, 1);
  const message_lines lines = split_message(result.messages);
  EXPECT_EQ(lines.first, "File seek error.\n");
  const std::string reason = dir.file("out.bin") + ": " + std::strerror(EINVAL) + ": ";
  EXPECT_EQ(lines.second.substr(0, reason.size()), reason);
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

} // namespace
