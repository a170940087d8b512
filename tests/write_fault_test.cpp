// The run's answer to writes that take less than asked, to a close and to a read that
// fail, faults no local file shows: this program's own write, close and read stand in
// for the C library's while a case runs, and hand on to the C library's (found with
// dlsym) what they let through.

// The fortified headers define read inline, which would clash with the one here.
#undef _FORTIFY_SOURCE

#include "conversion.h"
#include "output_file.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How many of the bytes a write is asked for it takes (a negative value: fails with
// that errno), given which call of the run it is, from 0. Unset: no fault.
std::function<long(std::size_t asked, int call)> write_takes;
int write_calls = 0;
bool close_fails = false;
// A run that keeps writing after its writes took nothing would never end; past this
// many calls every write fails, and the case with it.
constexpr int MOST_WRITES = 1 << 20;

// The C library's function of this name, which this program's own hides.
template <typename Function> Function *system_function(const char *name) {
  auto *found = reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
  if (!found)
    std::abort();
  return found;
}

ssize_t system_write(int fd, const void *bytes, std::size_t asked) {
  static auto *const function = system_function<ssize_t(int, const void *, std::size_t)>("write");
  return function(fd, bytes, asked);
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" ssize_t write(int fd, const void *bytes, std::size_t asked) {
  if (!write_takes)
    return system_write(fd, bytes, asked);
  const long takes = write_calls < MOST_WRITES ? write_takes(asked, write_calls) : -long{EIO};
  ++write_calls;
  if (takes < 0) {
    errno = static_cast<int>(-takes);
    return -1;
  }
  return system_write(fd, bytes, static_cast<std::size_t>(takes));
}

// While set, the descriptor of the first read is taken for the input's, and its reads
// after that many fail with EIO; reads of other files go through.
int read_fails_from = -1;
int read_calls = 0;
int input_fd = -1;

// While set, the input goes on past its end, as a program's output piped in may for
// ever: each read there gives these lines, up to MOST_READS of them, and then the end.
const std::string *input_goes_on = nullptr;
constexpr int MOST_READS = 1 << 12;

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" ssize_t read(int fd, void *bytes, std::size_t asked) {
  static auto *const system_read = system_function<ssize_t(int, void *, std::size_t)>("read");
  if ((read_fails_from >= 0 || input_goes_on) && input_fd < 0)
    input_fd = fd;
  if (input_goes_on && fd == input_fd) {
    const ssize_t got = system_read(fd, bytes, asked);
    if (got != 0 || read_calls++ >= MOST_READS)
      return got;
    const std::size_t given = std::min(asked, input_goes_on->size());
    std::memcpy(bytes, input_goes_on->data(), given);
    return static_cast<ssize_t>(given);
  }
  if (read_fails_from >= 0 && fd == input_fd && read_calls++ >= read_fails_from) {
    errno = EIO;
    return -1;
  }
  return system_read(fd, bytes, asked);
}

extern "C" int close(int fd) {
  static auto *const system_close = system_function<int(int)>("close");
  const int closed = system_close(fd);
  if (closed != 0 || !close_fails)
    return closed;
  errno = EIO;
  return -1;
}

namespace {

struct fault_case {
  const char *name;
  std::function<long(std::size_t, int)> takes;
  bool close_fails;
  bool converts; // else "File write error." and status 1
};

void PrintTo(const fault_case &test, std::ostream *out) {
  *out << test.name;
}

// All of memory, which with the header is more than one output buffer holds, so that
// the run writes in the middle too.
struct input_and_image {
  std::string input;
  std::string image;
};

input_and_image large_input() {
  input_and_image made;
  std::string data;
  for (unsigned address = 0; address < 0x10000; address += 16) {
    std::string bytes;
    for (unsigned k = 0; k < 16; ++k)
      bytes += static_cast<char>((address + k * 3) & 0xFF);
    made.input += record(address, 0, bytes);
    data += bytes;
  }
  made.input += ":00000001FF\n";
  made.image = image(0, data);
  return made;
}

// What out.bin holds before each run: an image, which a failed run must leave as it was.
const std::string EARLIER = image(0x9000, "an earlier image");

class WriteFault : public ::testing::TestWithParam<fault_case> {};

TEST_P(WriteFault, GivesThisStatusMessageAndOutput) {
  const auto &test = GetParam();
  static const input_and_image made = large_input();
  ASSERT_GT(made.image.size(), OUTPUT_BUFFER_SIZE) << "the run would write only at its end";
  temp_dir dir;
  write_file(dir.file("in.hex"), made.input);
  write_file(dir.file("out.bin"), EARLIER);
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  write_calls = 0;
  write_takes = test.takes;
  close_fails = test.close_fails;
  const int status = run_conversion(3, argv, stdout, messages.file);
  write_takes = nullptr;
  close_fails = false;
  EXPECT_LT(write_calls, MOST_WRITES) << "the run kept on writing";
  EXPECT_EQ(status, test.converts ? 0 : 1);
  // A write that takes nothing gives no reason of the system's; it counts as a fault of
  // the device, as the write and the close that fail here do.
  EXPECT_EQ(messages.text(),
            test.converts ? "" : "File write error.\n" + out + ": Input/output error.\n");
  // After a failure the new file beside the output is gone, and the output is as it was.
  EXPECT_EQ(read_file(out), test.converts ? made.image : EARLIER);
  EXPECT_EQ(folder_holds(dir.path), "in.hex out.bin");
}

INSTANTIATE_TEST_SUITE_P(
    Output, WriteFault,
    ::testing::Values(
        fault_case{"one_byte_a_write", [](std::size_t, int) { return 1L; }, false, true},
        fault_case{"half_of_what_is_asked",
                   [](std::size_t asked, int) { return static_cast<long>((asked + 1) / 2); }, false,
                   true},
        // Then a write of the single byte left, which is a success like any other.
        fault_case{
            "all_but_one_byte",
            [](std::size_t asked, int) { return static_cast<long>(asked > 1 ? asked - 1 : 1); },
            false, true},
        fault_case{"interrupted_before_taking_anything",
                   [](std::size_t asked, int call) {
                     return call % 2 ? static_cast<long>(asked) : -long{EINTR};
                   },
                   false, true},
        fault_case{"takes_nothing", [](std::size_t, int) { return 0L; }, false, false},
        fault_case{"takes_nothing_after_a_while",
                   [](std::size_t asked, int call) {
                     return call < 3 ? static_cast<long>(asked / 2) : 0L;
                   },
                   false, false},
        fault_case{"fails", [](std::size_t, int) { return -long{EIO}; }, false, false},
        // Writes that each take all but one byte: the first buffer goes out in two,
        // the second all but its last byte, and the write of that byte fails.
        fault_case{"fails_after_a_while",
                   [](std::size_t asked, int call) {
                     return call < 3 ? static_cast<long>(asked > 1 ? asked - 1 : 1) : -long{EIO};
                   },
                   false, false},
        fault_case{"close_fails", nullptr, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The modes that hold the image in memory write it only once it is whole; a write that
// fails on the way (here every write, from the first buffer that fills) leaves the
// output as it was and takes the new file beside it away, as the default mode does:
// also when, standard input closed, the input gave descriptor 0 back and the new file
// took it.
struct whole_image_case {
  const char *name;
  std::vector<std::string> options;
  std::string input;
  bool standard_input_closed = false;
};

void PrintTo(const whole_image_case &test, std::ostream *out) {
  *out << test.name;
}

class WholeImageWriteFault : public ::testing::TestWithParam<whole_image_case> {};

TEST_P(WholeImageWriteFault, LeavesTheOutputAsItWasAndNoFileBeside) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  write_file(dir.file("out.bin"), EARLIER);
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  std::vector<const char *> argv = {"pelmo"};
  for (const auto &option : test.options)
    argv.push_back(option.c_str());
  argv.push_back(in.c_str());
  argv.push_back(out.c_str());
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  const int standard_input = test.standard_input_closed ? dup(0) : -1;
  if (test.standard_input_closed) {
    ASSERT_GE(standard_input, 0);
    close(0);
  }
  write_calls = 0;
  write_takes = [](std::size_t, int) { return -long{EIO}; };
  const int status =
      run_conversion(static_cast<int>(argv.size()), argv.data(), stdout, messages.file);
  write_takes = nullptr;
  if (test.standard_input_closed) {
    dup2(standard_input, 0);
    close(standard_input);
  }
  EXPECT_GT(write_calls, 0) << "the image was never written";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "File write error.\n" + out + ": Input/output error.\n");
  EXPECT_EQ(read_file(out), EARLIER);
  EXPECT_EQ(folder_holds(dir.path), "in.hex out.bin");
}

// A MegaROM of 128 KiB: its header in segment 0, a byte in segment 4, at offset 64 KiB.
std::string megarom_input() {
  return record(0x4000, 0, "AB\x10\x40" + std::string(12, '\0')) +
         record(0, 4, std::string("\0\x04", 2)) + record(0x8000, 0, "Q") + ":00000001FF\n";
}

INSTANTIATE_TEST_SUITE_P(
    Output, WholeImageWriteFault,
    ::testing::Values(
        whole_image_case{"placed", {"--place"}, large_input().input},
        whole_image_case{"tape", {"-f", "cas"}, large_input().input},
        whole_image_case{"placed_on_descriptor_0", {"--place"}, large_input().input, true},
        whole_image_case{"megarom", {"-f", "rom", "--mapper", "ascii16"}, megarom_input()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Linux's device on which every write fails for want of room; macOS and the BSDs have
// none.
const char *const NO_FULL_DEVICE = "no /dev/full on this system, no device that is always full";

// An answer on standard output that cannot be written out is a failure, not a
// success: --help's and --version's, and --verbose's line after a conversion, where
// the image is whole but the line the user asked for is lost.
struct answer_case {
  const char *name;
  std::vector<std::string> options;
  bool converts; // the options convert in.hex into out.bin, which must then be whole
};

void PrintTo(const answer_case &test, std::ostream *out) {
  *out << test.name;
}

class Answer : public ::testing::TestWithParam<answer_case> {};

TEST_P(Answer, ThatCannotBeWrittenIsAWriteError) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), ":0200000041427B\n" + END_RECORD);
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  std::FILE *full = std::fopen("/dev/full", "w");
  if (!full)
    GTEST_SKIP() << NO_FULL_DEVICE;
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  std::vector<const char *> argv = {"pelmo"};
  for (const auto &option : test.options)
    argv.push_back(option.c_str());
  if (test.converts) {
    argv.push_back(in.c_str());
    argv.push_back(out.c_str());
  }
  const int status =
      run_conversion(static_cast<int>(argv.size()), argv.data(), full, messages.file);
  std::fclose(full);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "File write error.\n");
  if (test.converts) {
    EXPECT_EQ(read_file(out), image(0, "AB"));
  }
}

INSTANTIATE_TEST_SUITE_P(OnStandardOutput, Answer,
                         ::testing::Values(answer_case{"help", {"--help"}, false},
                                           answer_case{"version", {"--version"}, false},
                                           answer_case{"verbose_line", {"-v"}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A read of the input that fails after the first block, whose records the run has
// already streamed into its new file: the new file goes, the earlier image stays.
TEST(ReadFault, AfterTheFirstBlockLeavesTheOutputAsItWas) {
  temp_dir dir;
  std::string input;
  for (unsigned address = 0; address < 0x8000; address += 16)
    input += record(address, 0, std::string(16, 'Q'));
  write_file(dir.file("in.hex"), input + ":00000001FF\n");
  write_file(dir.file("out.bin"), EARLIER);
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  // The first read of the input fills a block; the next fails.
  read_calls = 0;
  input_fd = -1;
  read_fails_from = 1;
  const int status = run_conversion(3, argv, stdout, messages.file);
  read_fails_from = -1;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "File read error.\n" + in + ": Input/output error.\n");
  EXPECT_EQ(read_file(out), EARLIER);
  EXPECT_EQ(folder_holds(dir.path), "in.hex out.bin");
}

// A write that fails ends the run at once: the input is read no further, even one that
// would never end.
TEST(EndlessInput, AWriteThatFailsEndsTheRun) {
  static const input_and_image made = large_input();
  temp_dir dir;
  // All of memory but the end record; then, for ever, a record at 0000.
  write_file(dir.file("in.hex"), made.input.substr(0, made.input.size() - END_RECORD.size()));
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  const std::string more = record(0, 0, "A");
  read_calls = 0;
  input_fd = -1;
  input_goes_on = &more;
  write_calls = 0;
  write_takes = [](std::size_t, int) { return -long{EIO}; };
  const int status = run_conversion(3, argv, stdout, messages.file);
  write_takes = nullptr;
  input_goes_on = nullptr;
  EXPECT_EQ(read_calls, 0) << "the run read on after its write failed";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "File write error.\n" + out + ": Input/output error.\n");
  EXPECT_EQ(folder_holds(dir.path), "in.hex");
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

} // namespace
