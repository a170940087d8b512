// format_words words a format's refusal; file_start_of tells a file that begins as one
// of the formats pelmo writes, for the input's refusal of such a file.
#pragma once

#include "format_refusal.h"
#include "rom_file.h"
#include "worded_failure.h"

#include <cstddef>
#include <cstdint>

// format_facts is what a format's refusal is worded with beyond the refusal: the input's
// line it belongs to, the image's addresses, the ROM asked for and the ROM's banks.
struct format_facts {
  std::size_t line = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
  rom_request rom;
  const rom_summary *held = nullptr;
};

// format_words words a format's refusal: its first line and why.
worded_failure format_words(const format_refusal &refused, const format_facts &facts);

// record_span is a record's bytes, from first to last, as a reason names them: "the
// record's bytes run from C000 to C00F", or its one byte "the record's byte is at C000";
// with ", with the base added," where a base was added to its address.
struct record_span {
  char text[128] = {};
};

record_span span_of(std::uint64_t first, std::uint64_t last, bool based);

// file_start_of tells whether a file that begins with `length` bytes at `start` begins
// as a load image, a .cas, a WAV, a ROM or a disk does.
file_start file_start_of(const char *start, std::size_t length);
