// The cartridge's ROM: each record's bytes placed as under --place, any order and the
// extended addresses applied, where the ROM's rules hold them (a plain ROM's at their
// CPU address, a MegaROM's by bank and CPU address), then laid out whole once the input
// is read, the holes filled with the filler. A MegaROM's bank goes where its lowest
// address says, so its bytes are laid out only then.
#pragma once

#include "byte_map.h"
#include "finished_image.h"
#include "image_builder.h"
#include "outcome.h"
#include "placed_run.h"
#include "record_line.h"
#include "rom_file.h"
#include "rom_map.h"

#include <cstddef>
#include <cstdint>

// laid_out_rom is a MegaROM laid out, and the map of the offsets its banks wrote.
struct laid_out_rom {
  unsigned char memory[ROM_MEMORY_SIZE];
  std::uint64_t written[ROM_MEMORY_SIZE / 64];
};

// rom_memory is the memory a ROM's bytes are held in and the map of its bytes placed,
// then the MegaROM laid out from them: 13.5 MiB, taken in one allocation for a run that
// makes a ROM, so that the other modes never pay for it. All zero, as calloc gives it,
// it is empty: a plain struct, with no initializers of its own. The system gives its
// pages as they are first written, so a run uses about twice its bytes.
struct rom_memory {
  bool placed;
  std::uint32_t lowest;
  std::uint32_t highest;
  unsigned char memory[BANK_MEMORY_SIZE];
  std::uint64_t written[BANK_MEMORY_SIZE / 64];
  laid_out_rom rom;
};

// rom_run builds the cartridge's ROM: `image` is what it made, once the data is
// complete. check_header is false under --no-check, which takes a ROM that begins with
// a load image's header as it is.
struct rom_run : image_builder<rom_run> {
  rom_memory &memory;
  const rom_request &request;
  finished_image image;
  bool check_header = true;

  // take_bytes holds a record's bytes where the ROM's rules put them until the input is
  // read.
  bool take_bytes(record_fields fields, const char *data, outcome &result);

  // lay_out lays the ROM out, its holes filled, and fills in the summary for -v. A
  // MegaROM's refusals found here (a byte past the limit, two banks at one offset) name
  // the bytes' addresses, whose lines the driver looks for. A ROM whose first bytes,
  // where it is read from, are a load image's header is refused: a start-up code for
  // BLOAD wrote them, and BLOAD loads no cartridge.
  bool lay_out(outcome &result);
};
