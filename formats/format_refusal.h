// What a format cannot hold: a .cas whose data block holds the block marker, which a
// reader would take for the beginning of a block; a ROM too small for its bytes, a
// cartridge header missing or wrong; and an MSX-DOS program's byte below 0100h. The
// ROM's bytes that its mapping cannot place are the image's refusals (image_refusal.h),
// told with the cartridge_refusal declared here.
#pragma once

#include <cstddef>
#include <cstdint>

enum class format_failure {
  none,
  block_marker,
  rom_too_small,     // --rom-size: the bytes reach past the ROM
  no_header,         // no AB at 4000 or 8000
  wrong_header,      // a header that would not start the cartridge
  below_program_area // com: a byte below 0100, where MSX-DOS loads a program
};

// The header's field a refusal names: its ID (no AB), all four words 0, INIT outside
// the ROM, INIT where power-on shows segment 0, TEXT.
enum class header_field { id, words, init, init_unshown, text };

// cartridge_refusal is a ROM's refusal, the image's or the format's.
// outside_cartridge, fixed_segment, past_limit: the first byte refused, the record's
// first and last address with the base added, and whether a base was added at all; for
// outside_cartridge the window; for past_limit the byte's offset, and laid_out when it
// was found once the input was read, so that its line is looked for again.
// banks_overlap: the offset, the two banks (the lower first), each one's byte there and
// that byte's line (0 where unknown).
// rom_too_small: the size asked (KiB), the CPU addresses it covers from low to high, and
// the bytes' lowest and highest address; for a MegaROM the highest byte's address and
// offset. no_header: the places looked at and the two bytes at each (0 when only one
// was). wrong_header: where it is, the field and its value, and for INIT the ROM's CPU
// addresses from low to high.
struct cartridge_refusal {
  std::uint64_t address = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool based = false;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  unsigned size = 0;
  std::uint16_t at[2] = {};
  unsigned id[2] = {};
  header_field field = header_field::id;
  unsigned value = 0;
  std::uint32_t offset = 0;
  bool laid_out = false;
  unsigned bank[2] = {};
  std::uint32_t byte_at[2] = {};
  std::size_t line[2] = {};
};

// block_marker: the address of the marker's first byte, and where it stands in the data
// block, as an offset from the block's start (the address words come first).
// below_program_area: the address of the lowest byte.
struct format_refusal {
  format_failure status = format_failure::none;
  std::uint16_t address = 0;
  std::size_t offset = 0;
  cartridge_refusal cartridge;
};
