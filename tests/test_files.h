// Temporary folders and whole-file reads and writes for the tests.
#pragma once

#include <cstdio>
#include <string>

// A fresh folder under the system's temporary folder, removed with all it holds.
struct temp_dir {
  std::string path;
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;
  std::string file(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);

// The names a folder holds, sorted, one space between each: what a run left there.
std::string folder_holds(const std::string &path);

// Linux's device on which every write fails for want of room; macOS and the BSDs have
// none, and tests that need it skip there, saying so.
constexpr const char *FULL_DEVICE = "/dev/full";
#define SKIP_WITHOUT_FULL_DEVICE()                                                                 \
  do {                                                                                             \
    if (!file_exists(FULL_DEVICE))                                                                 \
      GTEST_SKIP() << "this system has no /dev/full, a device on which every write fails";         \
  } while (false)

// A nameless temporary file that an in-process run writes its messages (or answers) to,
// closed with the object.
struct stream_file {
  std::FILE *file = std::tmpfile();
  stream_file() = default;
  ~stream_file();
  stream_file(const stream_file &) = delete;
  stream_file &operator=(const stream_file &) = delete;
  // All that was written to it so far.
  std::string text() const;
};
