// How a conversion run ended, as a value: what failed, where in the input, and what the
// report needs to say why, grouped by what the failure is about. The reader and the
// image builders fill it in; only the driver turns it into a message and an exit
// status.
#pragma once

#include "record_line.h"

#include <cstddef>
#include <cstdint>

enum class failure {
  none,
  input_open,
  output_open,
  output_holds_hex, // the output is a file of Intel HEX text, perhaps an input
  same_file,        // the output names the input file itself
  no_memory,
  not_intel_hex, // a line before the end of the data is no record line, or breaks a rule
  no_record,     // the input ended before any data record
  checksum,      // --check: a record's bytes do not sum to 0
  read_error,
  write_error,
  seek_error,    // the output cannot go back to its end address
  gap,           // default mode: a record elsewhere than where the bytes before it end
  beyond_ffff,   // --place: a byte above FFFF
  written_twice, // --place: a byte over an earlier one of another value
  no_data,       // --place: no record wrote a byte
  block_marker,  // a .cas: the data block holds the block marker
  tape_too_long  // default mode, a tape: the data run beyond 64 KiB
};

// gap: the record's address and where the bytes before it end.
struct gap_refusal {
  std::uint16_t address = 0;
  std::uint16_t expected = 0;
};

// beyond_ffff: the first byte refused, and the record's first and last address with the
// base added, which may lie past 32 bits. written_twice: the byte's address, its value,
// the one placed there before, and the line of the record that placed it (0 when the
// input could not be read again to find it).
struct placement_refusal {
  std::uint32_t address = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  unsigned byte = 0;
  unsigned earlier_byte = 0;
  std::size_t earlier_line = 0;
};

// checksum: the record's checksum and the one its other bytes ask for.
struct checksum_refusal {
  unsigned found = 0;
  unsigned expected = 0;
};

// block_marker: the address of the marker's first byte, and where it stands in the data
// block (offset from the block's start: the address words are 0 to 5). tape_too_long:
// how many bytes the data would reach (size).
struct tape_refusal {
  std::uint16_t address = 0;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// What the image holds, for --verbose, and whether it went to standard output.
struct image_summary {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
  std::uint64_t data_bytes = 0;
  bool on_standard_output = false;
};

struct outcome {
  failure status = failure::none;
  // The input's line the failure belongs to, from 1; 0 when it belongs to no line.
  std::size_t line = 0;
  // The system's errno, for a failure of a file as a whole.
  int error = 0;
  line_refusal refused_line;   // not_intel_hex
  gap_refusal gap;             // gap
  placement_refusal placement; // beyond_ffff, written_twice
  checksum_refusal checksum;   // checksum
  tape_refusal tape;           // block_marker, tape_too_long
  image_summary image;         // none
};
