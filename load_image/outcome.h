// outcome is what the walk and a builder make of the input: the input's refusal, the
// image's, or the ROM's lay-out refused by its format, with the input's line the
// refusal belongs to; and what the image holds. The driver takes the failure from it.
#pragma once

#include "format_refusal.h"
#include "image_refusal.h"
#include "input_refusal.h"
#include "rom_map.h"

#include <cstddef>
#include <cstdint>

// image_summary is what the image holds, for --verbose, and whether it went to standard
// output. A ROM's data bytes are the whole ROM, which lies from start to end but for a
// MegaROM.
struct image_summary {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
  std::uint64_t data_bytes = 0;
  bool on_standard_output = false;
  bool placed = false;            // under --place, where holes are filled
  std::uint64_t filler_bytes = 0; // the data bytes that no record wrote
};

struct outcome {
  input_refusal input;
  image_refusal image;
  format_refusal format; // a ROM too small for its bytes, when its banks are laid out
  // The input's line the refusal belongs to, from 1; 0 when it belongs to no line.
  std::size_t line = 0;
  image_summary summary;
  rom_summary rom; // for a ROM
};

// has_failed tells whether the walk or the builder refused the input.
inline bool has_failed(const outcome &result) {
  return result.input.status != input_failure::none || result.image.status != image_failure::none ||
         result.format.status != format_failure::none;
}
