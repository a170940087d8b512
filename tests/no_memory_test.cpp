// The run's answer to an exhausted heap, in-process: this program's own calloc fails
// the line buffer's allocation, and its own malloc the copy of the argument words,
// while the test asks it to.
#include "conversion.h"
#include "record_walk.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

// The C library's own allocator, under its internal name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_malloc(std::size_t size);

namespace {
bool fail_line_buffer = false;
bool fail_next_malloc = false;
} // namespace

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
  return __libc_calloc(nmemb, size);
}

namespace {

TEST(NoMemory, ForTheLineBufferEndsTheRunWithItsMessage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), ":00000001FF\n");
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  fail_line_buffer = true;
  const int status = run_conversion(3, argv, stdout, messages.file);
  fail_line_buffer = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "No enough memory.\n");
  EXPECT_EQ(read_file(out), "") << "the output was opened, and closed again";
}

// The words are copied before anything else is done, as the first allocation of the run.
TEST(NoMemory, ForTheArgumentWordsEndsTheRunWithItsMessage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), ":00000001FF\n");
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  ASSERT_NE(messages.file, nullptr);
  fail_next_malloc = true;
  const int status = run_conversion(3, argv, stdout, messages.file);
  fail_next_malloc = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.text(), "No enough memory.\n");
  EXPECT_FALSE(file_exists(out)) << "no file is opened";
}

} // namespace
