// The run's answer to faults no local file shows: writes that take less than asked, a
// close and a read that fail, a new file that cannot take its permission bits, and an
// input rewritten before the run reads it again. This program's own write, close, read,
// lseek and fchmod stand in for the C library's while a case runs, and hand on to the C
// library's (found with dlsym) what they let through.

// The fortified headers define read inline, which would clash with the one here.
#undef _FORTIFY_SOURCE

#include "conversion.h"
#include "in_process_run.h"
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
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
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

// While set, the file is given these bytes at the next seek back to a file's start,
// before the seek.
struct rewrite {
  std::string path;
  std::string bytes;
};
const rewrite *rewrite_at_rewind = nullptr;

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" off_t lseek(int fd, off_t offset, int whence) {
  static auto *const system_lseek =
      reinterpret_cast<off_t (*)(int, off_t, int)>(dlsym(RTLD_NEXT, "lseek"));
  if (!system_lseek)
    std::abort();
  if (rewrite_at_rewind && whence == SEEK_SET && offset == 0) {
    const rewrite *asked = rewrite_at_rewind;
    rewrite_at_rewind = nullptr;
    write_file(asked->path, asked->bytes);
  }
  return system_lseek(fd, offset, whence);
}

// While set, fchmod fails with this errno, as on a file system that takes no
// permission bits.
int fchmod_fails_with = 0;

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int fchmod(int fd, mode_t mode) {
  static auto *const system_fchmod =
      reinterpret_cast<int (*)(int, mode_t)>(dlsym(RTLD_NEXT, "fchmod"));
  if (!system_fchmod)
    std::abort();
  if (fchmod_fails_with != 0) {
    errno = fchmod_fails_with;
    return -1;
  }
  return system_fchmod(fd, mode);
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

// All of memory: the header goes out through the buffer and the data from memory, in
// writes of their own, so that a fault can come between them.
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
  ASSERT_GE(made.image.size() - 7, DIRECT_WRITE_SIZE) << "the data would go through the buffer";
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
        // Writes that each take all but one byte: the header goes out in two, the data
        // all but its last byte, and the write of that byte fails.
        fault_case{"fails_after_a_while",
                   [](std::size_t asked, int call) {
                     return call < 3 ? static_cast<long>(asked > 1 ? asked - 1 : 1) : -long{EIO};
                   },
                   false, false},
        fault_case{"close_fails", nullptr, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Every mode writes the image only once it is whole; a write that fails on the way
// (here every write) leaves the output as it was and takes the new file beside it away,
// as in the default mode above: also when, standard input closed, the input gave
// descriptor 0 back and the new file took it.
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
        whole_image_case{"megarom", {"-f", "rom", "--mapper", "ascii16"}, megarom_input()},
        // The 00 bytes from 0100 up to the program's first byte are written first.
        whole_image_case{
            "program_after_a_hole", {"-f", "com"}, record(0x0300, 0, "Q") + ":00000001FF\n"},
        whole_image_case{"disk", {"-f", "dsk", "--name", "GAME"}, large_input().input}),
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

// A read of the input that fails after the first block: the output is never opened, and
// the earlier image stays.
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

// An input that would never end is refused at its first record past FFFF, before the
// output is opened: the run reads on no further than that and writes nothing.
TEST(EndlessInput, IsRefusedAtItsFirstRecordPastFFFFWithNothingWritten) {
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
  EXPECT_EQ(read_calls, 1) << "the run read on past the record it refused";
  EXPECT_EQ(write_calls, 0) << "the run wrote";
  EXPECT_EQ(status, 1);
  const message_lines lines = split_message(messages.text());
  EXPECT_EQ(lines.first, "Data at address 10000 lies beyond FFFF.\n");
  EXPECT_EQ(lines.second.rfind(where(in, 4097), 0), 0u) << lines.second;
  EXPECT_EQ(folder_holds(dir.path), "in.hex");
}

} // namespace

namespace {

using run_output = in_process_result;

run_output run(std::vector<std::string> args) {
  return run_in_process(std::move(args));
}

// The descriptors open in this process, among the first 256, far above any it uses.
std::vector<int> open_descriptors() {
  std::vector<int> open;
  for (int fd = 0; fd < 256; ++fd)
    if (fcntl(fd, F_GETFD) != -1)
      open.push_back(fd);
  return open;
}

// A byte written twice under --place sends the run back over the input for the line
// that wrote it first. An input rewritten in between, as an editor saving it or a build
// writing it may, can have that byte first written by the refused line, by a later one
// or by none: the message then names no line rather than one that did not write it.
TEST(InProcess, AnInputRewrittenBeforeTheSecondWalkNamesNoLineThatDidNotWriteTheByte) {
  const struct {
    const char *name;
    std::string rewritten;
  } rewrites[] = {
      {"no_line", record(0xD000, 0, "AB") + record(0xD001, 0, "X") + END_RECORD},
      {"the_refused_line", record(0xD000, 0, "AB") + record(0xC001, 0, "X") + END_RECORD},
      {"a_later_line",
       record(0xD000, 0, "AB") + record(0xD001, 0, "X") + record(0xC001, 0, "X") + END_RECORD},
  };
  for (const auto &test : rewrites) {
    temp_dir dir;
    const std::string in = dir.file("in.hex");
    write_file(in, record(0xC000, 0, "AB") + record(0xC001, 0, "X") + END_RECORD);
    const rewrite rewritten{in, test.rewritten};
    rewrite_at_rewind = &rewritten;
    const auto result = run({"--place", in, dir.file("out.bin")});
    const bool rewound = rewrite_at_rewind == nullptr;
    rewrite_at_rewind = nullptr;
    ASSERT_TRUE(rewound) << test.name << ": the run did not go back over the input";
    EXPECT_EQ(result.status, 1) << test.name;
    EXPECT_EQ(split_message(result.messages).second,
              where(in, 2) +
                  "this record writes 58 at C001, over the 42 an earlier record wrote.\n")
        << test.name;
  }
}

// A new file beside the output that cannot take the output's permission bits refuses
// the run with the system's reason; it is removed and its descriptor closed, and the
// output is left as it was.
TEST(InProcess, ANewFileThatTakesNoPermissionBitsIsRemovedAndClosed) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  const std::string out = dir.file("out.bin");
  const std::string refused =
      "Can't open output file " + out + " .\n" + out + ": " + std::strerror(EPERM) + ".\n";
  for (const bool earlier_image : {false, true}) {
    if (earlier_image) {
      ASSERT_EQ(run({dir.file("in.hex"), out}).status, 0);
    }
    const std::vector<int> open_before = open_descriptors();
    fchmod_fails_with = EPERM;
    const auto result = run({dir.file("in.hex"), out});
    fchmod_fails_with = 0;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, refused);
    EXPECT_EQ(open_descriptors(), open_before);
    EXPECT_EQ(folder_holds(dir.path), earlier_image ? "in.hex out.bin" : "in.hex");
    if (earlier_image) {
      EXPECT_EQ(read_file(out), image(0xC000, "AB"));
    }
  }
}

} // namespace
