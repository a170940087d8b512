// The run's answer to an exhausted heap, in-process: this program's own calloc fails
// the line buffer's allocation or a ROM's memory, and its own malloc the copy of the
// argument words, while the test asks it to. They hand on to glibc's allocator under
// its internal names; elsewhere the allocator is not replaced and the cases are skipped.
#include "conversion.h"
#include "record_walk.h"
#include "rom_run.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {
bool fail_line_buffer = false;
bool fail_rom_memory = false;
bool fail_next_malloc = false;
} // namespace

#if defined(__GLIBC__)
constexpr bool ALLOCATOR_REPLACED = true;

// The C library's own allocator, under its internal name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_malloc(std::size_t size);

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void *malloc(std::size_t size) {
  if (fail_next_malloc) {
    fail_next_malloc = false;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" void *
calloc(std::size_t nmemb,
       std::size_t size) { // NOLINT(readability-inconsistent-declaration-parameter-name)
  if (fail_line_buffer && nmemb * size == LINE_BUFFER_SIZE)
    return nullptr;
  if (fail_rom_memory && nmemb * size == sizeof(rom_memory))
    return nullptr;
  return __libc_calloc(nmemb, size);
}
#else
constexpr bool ALLOCATOR_REPLACED = false;
#endif

namespace {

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
  *test.fails = true;
  const int status = run_conversion(3, argv, stdout, messages.file);
  *test.fails = false;
  EXPECT_EQ(status, 1);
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
  fail_rom_memory = true;
  const int status = run_conversion(5, argv, stdout, messages.file);
  fail_rom_memory = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "No enough memory.\n");
  EXPECT_FALSE(file_exists(out));
  // With the memory, the same run makes the ROM.
  EXPECT_EQ(run_conversion(5, argv, stdout, messages.file), 0);
  EXPECT_EQ(read_file(out).size(), 8192u);
}

} // namespace
