// The run's heap and descriptors, in-process: this program's own calloc fails the line
// buffer's allocation or a ROM's memory, and its own malloc the copy of the argument
// words, while the test asks it to; and every run, whatever its mode and however it
// ends, gives back each block and descriptor it took, as a process that runs one
// conversion after another (the fuzzer, a program that links the driver) needs. The
// allocator's functions count the blocks and hand on to glibc's under its internal
// names; elsewhere the allocator is not replaced and the cases are skipped.
#include "conversion.h"
#include "record_walk.h"
#include "rom_run.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace {
bool fail_line_buffer = false;
bool fail_rom_memory = false;
bool fail_next_malloc = false;
// The blocks malloc and calloc handed out less those freed.
long blocks_held = 0;
} // namespace

#if defined(__GLIBC__)
constexpr bool ALLOCATOR_REPLACED = true;

// The C library's own allocator, under its internal name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_malloc(std::size_t size);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __libc_free(void *block);

namespace {

void *counted(void *block) {
  if (block)
    ++blocks_held;
  return block;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void *malloc(std::size_t size) {
  if (fail_next_malloc) {
    fail_next_malloc = false;
    return nullptr;
  }
  return counted(__libc_malloc(size));
}

extern "C" void *
calloc(std::size_t nmemb,
       std::size_t size) { // NOLINT(readability-inconsistent-declaration-parameter-name)
  if (fail_line_buffer && nmemb * size == LINE_BUFFER_SIZE)
    return nullptr;
  if (fail_rom_memory && nmemb * size == sizeof(rom_memory))
    return nullptr;
  return counted(__libc_calloc(nmemb, size));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void free(void *block) {
  if (block)
    --blocks_held;
  __libc_free(block);
}
#else
constexpr bool ALLOCATOR_REPLACED = false;
#endif

namespace {

// The descriptors the process has open, or -1 where /proc/self/fd does not list them.
int open_descriptors() {
  DIR *listed = opendir("/proc/self/fd");
  if (!listed)
    return -1;
  int count = 0;
  while (readdir(listed))
    ++count;
  closedir(listed);
  return count;
}

// Which allocation fails, and whether the output was opened (and closed again, empty)
// before it. The words are copied before anything else is done, as the first
// allocation of the run; the line buffer comes after both files are open.
struct no_memory_case {
  const char *name;
  bool *fails;
  bool output_opened;
};

void PrintTo(const no_memory_case &test, std::ostream *out) {
  *out << test.name;
}

class NoMemory : public ::testing::TestWithParam<no_memory_case> {};

TEST_P(NoMemory, EndsTheRunWithItsMessage) {
  if (!ALLOCATOR_REPLACED)
    GTEST_SKIP() << "replacing malloc and calloc for the whole program needs glibc's "
                    "__libc_malloc and __libc_calloc to hand on to";
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), ":00000001FF\n");
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  const int descriptors = open_descriptors();
  *test.fails = true;
  const int status = run_conversion(3, argv, stdout, messages.file);
  *test.fails = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(open_descriptors(), descriptors) << "the input was left open";
  EXPECT_EQ(messages.text(), "No enough memory.\n");
  EXPECT_EQ(file_exists(out), test.output_opened);
  if (test.output_opened) {
    EXPECT_EQ(read_file(out), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Allocations, NoMemory,
                         ::testing::Values(no_memory_case{"line_buffer", &fail_line_buffer, false},
                                           no_memory_case{"argument_words", &fail_next_malloc,
                                                          false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A ROM's memory is taken once the input is open, and the output is never opened.
TEST(NoMemory, ForTheRomEndsTheRunWithItsMessage) {
  if (!ALLOCATOR_REPLACED)
    GTEST_SKIP() << "replacing calloc for the whole program needs glibc's __libc_calloc to "
                    "hand on to";
  temp_dir dir;
  write_file(dir.file("in.hex"), ":1040000041421040000000000000000000000000DD\n:00000001FF\n");
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.rom");
  const char *argv[] = {"pelmo", "-f", "rom", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  const int descriptors = open_descriptors();
  fail_rom_memory = true;
  const int status = run_conversion(5, argv, stdout, messages.file);
  fail_rom_memory = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(open_descriptors(), descriptors) << "the input was left open";
  EXPECT_EQ(messages.text(), "No enough memory.\n");
  EXPECT_FALSE(file_exists(out));
  // With the memory, the same run makes the ROM.
  EXPECT_EQ(run_conversion(5, argv, stdout, messages.file), 0);
  EXPECT_EQ(read_file(out).size(), 8192u);
}

// A run in each mode, converting or refused, gives back every block and descriptor it
// took: the second of two runs alike, after the first took whatever the C library
// keeps for later, ends holding what it began with.
struct release_case {
  const char *name;
  std::vector<std::string> options;
  std::string input;
  const char *output; // in the test's folder, as in.hex is
  int status;
};

void PrintTo(const release_case &test, std::ostream *out) {
  *out << test.name;
}

class GivesBack : public ::testing::TestWithParam<release_case> {};

TEST_P(GivesBack, EveryBlockAndDescriptor) {
  if (!ALLOCATOR_REPLACED)
    GTEST_SKIP() << "counting the blocks needs glibc's __libc_malloc, __libc_calloc and "
                    "__libc_free to hand on to";
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> words = {"pelmo"};
  words.insert(words.end(), test.options.begin(), test.options.end());
  words.push_back(dir.file("in.hex"));
  words.push_back(dir.file(test.output));
  std::vector<const char *> argv;
  for (const auto &word : words)
    argv.push_back(word.c_str());
  const int argc = static_cast<int>(argv.size());
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  ASSERT_EQ(run_conversion(argc, argv.data(), stdout, messages.file), test.status);
  const long blocks = blocks_held;
  const int descriptors = open_descriptors();
  const int status = run_conversion(argc, argv.data(), stdout, messages.file);
  EXPECT_EQ(blocks_held, blocks) << "blocks kept";
  EXPECT_EQ(open_descriptors(), descriptors) << "descriptors left open";
  EXPECT_EQ(status, test.status) << messages.text();
}

const std::string LOAD = record(0xC000, 0, "AB") + END_RECORD;
// A ROM of 8 KiB at 4000, its INIT at 4010.
const std::string ROM_HEADER = "AB\x10\x40" + std::string(12, '\0');

INSTANTIATE_TEST_SUITE_P(
    Runs, GivesBack,
    ::testing::Values(
        release_case{"load_image", {}, LOAD, "out.bin", 0},
        // Refused for a data digit of its second record.
        release_case{"load_image_refused",
                     {},
                     record(0xC000, 0, "AB") +
                         std::string(record(0xC002, 0, "C")).replace(9, 1, "G") + END_RECORD,
                     "out.bin",
                     1},
        release_case{"placed", {"--place"}, LOAD, "out.bin", 0},
        // Refused, then the input walked again for the line that wrote the byte first.
        release_case{"placed_written_twice",
                     {"--place"},
                     record(0xC000, 0, "AB") + record(0xC001, 0, "X") + END_RECORD,
                     "out.bin",
                     1},
        release_case{"tape", {"-f", "cas"}, LOAD, "out.bin", 0},
        release_case{"tape_refused_for_its_marker",
                     {"-f", "cas"},
                     record(0xC000, 0, "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74") + END_RECORD,
                     "out.bin",
                     1},
        release_case{
            "rom", {"-f", "rom"}, record(0x4000, 0, ROM_HEADER) + END_RECORD, "out.bin", 0},
        release_case{"rom_written_twice",
                     {"-f", "rom"},
                     record(0x4000, 0, ROM_HEADER) + record(0x4001, 0, "X") + END_RECORD,
                     "out.bin",
                     1},
        release_case{"input_is_the_output", {}, LOAD, "in.hex", 1},
        // Refused at its first line, before any record.
        release_case{"not_intel_hex", {}, "AB\n" + END_RECORD, "out.bin", 1},
        // Accepted, and then its output cannot be opened.
        release_case{"output_in_no_folder", {}, LOAD, "no_folder/out.bin", 1},
        // Refused for what the format cannot hold once the input is read, its memory
        // taken for the run.
        release_case{"rom_without_header",
                     {"-f", "rom"},
                     record(0x4000, 0, "XY") + END_RECORD,
                     "out.bin",
                     1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
