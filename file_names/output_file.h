// The output file, written through one buffer, and the steps that open it: whether the
// name may be written over, and whether the file can go back to an earlier offset.
#pragma once

#include "file_refusal.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// An output file written through one buffer. `failed` sticks once a write has failed,
// with its errno in `error`; what is buffered after that is dropped. `flushed` counts
// the bytes handed to the system so far. `origin` is the file's offset when it was
// opened, where the image starts: 0, but for a standard output that a shell opened
// where something else had already been written.
struct output_file {
  int fd = -1;
  bool failed = false;
  int error = 0;
  std::size_t filled = 0;
  std::uint64_t flushed = 0;
  long origin = 0;
  unsigned char data[OUTPUT_BUFFER_SIZE];
};

// Whether path names a file of Intel HEX text (a plain file that begins with the record
// mark), which the output must not be written over: it is more likely an input given in
// the wrong place than an image to replace. "-", the standard output, never does.
bool holds_intel_hex(const char *path);

// Creates the file or truncates it; "-" is the standard output. False, with errno set,
// when it cannot.
bool open_output(output_file &output, const char *path);

// Opens the output by name, unless it holds Intel HEX; false, with the refusal filled
// in, when it does or cannot be opened.
bool open_output_file(output_file &output, const char *path, file_refusal &refused);

// Whether the output can go back to the start of the image once the data is written:
// not a pipe, a terminal or a socket, and not opened for appending, where every write
// goes to the end. Notes the origin; false with errno set (0 for appending) otherwise.
bool can_go_back(output_file &output);
// Writes out what is buffered and closes; false when a write or the close failed, with
// the errno in `error`.
bool close_output(output_file &output);

// Writes out what is buffered; false once a write has failed.
bool flush_output(output_file &output);

// Room for bytes more in the buffer, writing it out first where it lacks it; false once
// a write has failed.
inline bool reserve(output_file &output, std::size_t bytes) {
  return !output.failed && (OUTPUT_BUFFER_SIZE - output.filled >= bytes || flush_output(output));
}

// Copies size bytes to the output, writing the buffer out each time it fills; false once
// a write has failed.
bool write_bytes(output_file &output, const unsigned char *bytes, std::size_t size);

// A word, low byte first, into room that reserve made.
inline void put_word(output_file &output, std::uint16_t word) {
  output.data[output.filled++] = static_cast<unsigned char>(word & 0xFF);
  output.data[output.filled++] = static_cast<unsigned char>(word >> 8);
}

// A write to the output failed: the failure of the run, with the system's reason.
inline bool write_failed(file_refusal &result, const output_file &output) {
  result.status = file_failure::write_error;
  result.error = output.error;
  return false;
}
