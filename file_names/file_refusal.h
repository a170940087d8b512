// How a file as a whole failed: it could not be opened, it must not be written over or
// cannot take an image, or a write, a close, the rename into place or the step back
// into it failed; with the system's errno, and the output's folder where the folder is
// the cause.
#pragma once

#include <cstdint>

enum class file_failure {
  none,
  input_open,
  output_open,
  output_holds_hex,   // the output is a file of Intel HEX text, perhaps an input
  output_not_own,     // the output is a file that holds neither image nor tape of pelmo's
  output_appending,   // the output is open for appending, as a shell's >> opens it
  output_holds_bytes, // Windows: the standard output is a file that already holds bytes
  output_terminal,    // the output is a terminal
  same_file,          // the output names the input file itself
  folder_refused,     // the output's folder lets no new file be made in it
  write_error,
  owner_only, // the rename: the output's sticky folder lets only the output's owner replace it
  seek_error  // the output cannot go back to its end address
};

// `held`: the bytes the output already holds, for output_holds_bytes. `folder`: the
// output's folder, for folder_refused and owner_only ("" for the current folder).
struct file_refusal {
  file_failure status = file_failure::none;
  int error = 0;
  std::uint64_t held = 0;
  const char *folder = nullptr;
};
