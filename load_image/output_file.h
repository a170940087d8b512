// The load-image file that MSX-BASIC's BLOAD reads: a type byte, the start, end and
// execution addresses as little-endian words, then the data bytes; and the buffered
// output it is written through.
#pragma once

#include "outcome.h"

#include <cstddef>
#include <cstdint>

constexpr unsigned char LOAD_IMAGE_TYPE = 0xFE;
constexpr long END_ADDRESS_OFFSET = 3;
constexpr std::size_t HEADER_SIZE = 7;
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

// The header: the type byte, then the start, end and execution addresses. Returns false
// once a write to the output has failed.
bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t end_address,
                  std::uint16_t exec_address);

// A write to the output failed: the failure of the run, with the system's reason.
inline bool write_failed(outcome &result, const output_file &output) {
  result.status = failure::write_error;
  result.error = output.error;
  return false;
}
