// Temporary folders and whole-file reads and writes for the tests.
#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h> // mkdtemp, which macOS declares here rather than in <stdlib.h>
#include <vector>

// Gives a test a folder of its own, moves whole files in and out of it as raw bytes, and reads
// back what a run wrote to a stream. The folder lives as long as its temp_dir, since mkdtemp makes
// it here under a unique name and the destructor removes it. Failing to make the folder or open a
// file throws, which ends the test at that point.
temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelmo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

temp_dir::~temp_dir() {
  // With an error code remove_all reports failure without throwing, which in a destructor would
  // end the process.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, as the write leaves such a stream failed.
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string &path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link to nothing still counts as there.
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

std::string folder_holds(const std::string &path) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare with a fixed text.
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const auto &name : names)
    listed += (listed.empty() ? "" : " ") + name;
  return listed;
}

stream_file::~stream_file() {
  // file is null when tmpfile failed, and fclose must not be given null.
  if (file)
    std::fclose(file);
}

std::string stream_file::text() const {
  std::string bytes;
  if (!file)
    return bytes;
  std::fflush(file);
  // Reading from the start to the end leaves the position at the end, where later writes go on.
  std::rewind(file);
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  return bytes;
}
