// What both fuzz targets share: the check that aborts, a scratch folder, the sizes of
// reads, and a model of the input's text rules, one character at a time, to hold the
// block reader against.
#pragma once

#include "line_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

inline void check(bool holds, const char *what) {
  if (holds)
    return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A scratch folder under TMPDIR (or /tmp), removed with what it holds when the process
// ends by exit, as a fuzzer's run and a replay do.
struct scratch_folder {
  std::string path;
  scratch_folder() {
    const char *tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmo-fuzz-XXXXXX";
    check(mkdtemp(path.data()) != nullptr, "cannot make a folder");
  }
  ~scratch_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  scratch_folder(const scratch_folder &) = delete;
  scratch_folder &operator=(const scratch_folder &) = delete;
};

// The process's one scratch folder, made at the first call.
inline const std::string &make_folder() {
  static const scratch_folder folder;
  return folder.path;
}

// What a read takes for the given call, from a mode byte of the input: the program's own
// block, a small fixed size, or one that changes from call to call (one byte, a few,
// most of a line), as a pipe or a terminal would hand the input over.
inline std::size_t read_size_for(std::uint8_t mode, std::size_t call) {
  const std::size_t fixed[] = {INPUT_BUFFER_SIZE, 1, 2, 3, 7, 64, 1023, 1024, 1025};
  const std::size_t choices = sizeof fixed / sizeof fixed[0] + 1;
  if (mode % choices < choices - 1)
    return fixed[mode % choices];
  return 1 + (call * 37 + mode) % 100;
}

// The lines of the input under the text rules: CRs dropped, 0x1A the end for good,
// lines cut after buffer_size - 1 characters. Each piece has the number of its line,
// counted by newlines from 1, and whether it is the rest of a line cut before it.
struct model_line {
  std::string text;
  std::size_t number;
  bool continues;
};

inline std::vector<model_line> model_lines(const std::uint8_t *data, std::size_t size,
                                           std::size_t buffer_size) {
  std::vector<model_line> lines;
  std::size_t at = 0;
  std::size_t newlines = 0;
  bool ended = false;
  bool cut = false;
  for (;;) {
    std::string line;
    bool newline = false;
    while (line.size() < buffer_size - 1) {
      while (!ended && at < size && data[at] == '\r')
        ++at;
      if (ended || at == size || data[at] == 0x1A) {
        ended = true;
        break;
      }
      const char ch = static_cast<char>(data[at++]);
      if (ch == '\n') {
        newline = true;
        break;
      }
      line += ch;
    }
    if (line.empty() && !newline)
      return lines;
    lines.push_back({line, newlines + 1, cut});
    cut = !newline;
    newlines += newline;
  }
}
