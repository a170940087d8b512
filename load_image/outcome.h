// How a conversion run ended, as a value: each room's refusal (the files', the input's,
// the image's, the format's), the input's line the failure belongs to, and what the
// image holds. Only the driver turns it into a message and an exit status.
#pragma once

#include "file_refusal.h"
#include "format_refusal.h"
#include "image_refusal.h"
#include "input_refusal.h"
#include "rom_map.h"

#include <cstddef>
#include <cstdint>

// What the image holds, for --verbose, and whether it went to standard output. A ROM's
// data bytes are the whole ROM, which lies from start to end but for a MegaROM.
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
  file_refusal file;
  input_refusal input;
  image_refusal image;
  format_refusal format;
  bool no_memory = false;
  // The input's line the failure belongs to, from 1; 0 when it belongs to no line.
  std::size_t line = 0;
  image_summary summary;
  rom_summary rom; // for a ROM
};

inline bool has_failed(const outcome &result) {
  return result.file.status != file_failure::none || result.input.status != input_failure::none ||
         result.image.status != image_failure::none ||
         result.format.status != format_failure::none || result.no_memory;
}
