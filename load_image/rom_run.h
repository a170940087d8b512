// The cartridge's ROM: each record's bytes placed as under --place, any order and the
// extended addresses applied, at the place the ROM's rules give them (a plain ROM's CPU
// address, a MegaROM's offset), then laid out whole, the holes filled with the filler.
#pragma once

#include "byte_map.h"
#include "finished_image.h"
#include "outcome.h"
#include "placed_run.h"
#include "record_line.h"
#include "rom_file.h"

#include <cstddef>
#include <cstdint>

// The memory a ROM is placed into and the map of its bytes placed: 4.5 MiB, taken in one
// allocation for a run that makes a ROM, so that the other modes never pay for it. All
// zero, as calloc gives it, it is empty: a plain struct, with no initializers of its own.
struct rom_memory {
  bool placed;
  std::uint32_t lowest;
  std::uint32_t highest;
  unsigned char memory[ROM_MEMORY_SIZE];
  std::uint64_t written[ROM_MEMORY_SIZE / 64];
};

// The run: `image` is what it made, once the data is complete. check_header is false
// under --no-check, which takes a ROM that begins with a load image's header as it is.
struct rom_run {
  rom_memory &memory;
  const rom_request &request;
  std::uint32_t base = 0;
  finished_image image;
  bool check_header = true;
};

inline bool take_address_record(rom_run &run, record_fields fields, const char *data,
                                outcome &result) {
  return extended_base(fields, data, run.base) ||
         refuse_data_digits(result.input, data - DATA_AT, VALUE_DIGITS);
}

bool take_record(rom_run &run, record_fields fields, const char *data, outcome &result);

inline bool take_first_record(rom_run &run, record_fields fields, const char *data,
                              outcome &result) {
  return take_record(run, fields, data, result);
}

// The ROM laid out, its holes filled; the summary for -v filled in. A ROM whose first
// bytes, where it is read from, are a load image's header is refused: a start-up code
// for BLOAD wrote them, and BLOAD loads no cartridge.
bool finish_image(rom_run &run, outcome &result);
