// format_words words a format's refusal; file_start_of tells a file that begins as one
// of the formats pelmo writes, for the input's refusal of such a file.
#pragma once

#include "format_refusal.h"
#include "rom_file.h"
#include "worded_failure.h"

#include <cstddef>
#include <cstdint>

// format_facts is what a format's refusal is worded with beyond the refusal: the input's
// line it belongs to, the image's addresses, and the ROM asked for.
struct format_facts {
  std::size_t line = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
  rom_request rom;
};

// format_words words a format's refusal: its first line and why.
worded_failure format_words(const format_refusal &format, const format_facts &facts);

// file_start_of tells whether a file that begins with `length` bytes at `start` begins
// as a load image, a .cas, a WAV, a ROM or a disk does.
file_start file_start_of(const char *start, std::size_t length);
