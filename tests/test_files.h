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
