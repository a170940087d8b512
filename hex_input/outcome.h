// How a conversion run ended, as a value: what failed, where in the input, and what the
// report needs to say why. The reader and the image builders fill it in; only the
// driver turns it into a message and an exit status.
#pragma once

#include "record_line.h"

#include <cstddef>
#include <cstdint>

enum class failure {
  none,
  input_open,
  output_open,
  same_file, // the output names the input file itself
  no_memory,
  not_intel_hex, // a line before the end of the data is no record line
  no_record,     // the input ended before any data record
  read_error,
  write_error,
  seek_error,
  gap,           // default mode: a record elsewhere than where the bytes before it end
  beyond_ffff,   // --place: a byte above FFFF
  written_twice, // --place: a byte over an earlier one of another value
  no_data,       // --place: no record wrote a byte
  block_marker,  // a .cas: the data holds the block marker
  tape_too_long  // default mode, a tape: the data run beyond 64 KiB
};

// What the image holds, for --verbose.
struct image_summary {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
  std::uint64_t data_bytes = 0;
};

struct outcome {
  failure status = failure::none;
  // The input's line the failure belongs to, from 1; 0 when it belongs to no line.
  std::size_t line = 0;
  // The system's errno, for a failure of a file as a whole.
  int error = 0;
  // not_intel_hex: why, the line's byte count and how many characters it holds.
  line_fault fault = line_fault::empty;
  unsigned count = 0;
  std::size_t length = 0;
  // gap: the record's address and where the bytes before it end. beyond_ffff: the first
  // byte refused, and the record's first and last address with the base added.
  // written_twice: the byte's address, its value and the one placed there before.
  // block_marker: the address of the marker's first byte, and where it stands in the
  // data block (first, from the block's start: the address words are 0 to 5).
  // tape_too_long: how many bytes the data would reach (length).
  std::uint32_t address = 0;
  std::uint32_t expected = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  unsigned byte = 0;
  unsigned earlier_byte = 0;
  // written_twice: the line of the record that wrote the byte first; 0 when the input
  // could not be read again to find it.
  std::size_t earlier_line = 0;
  image_summary image;
};
