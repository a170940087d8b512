// What a format cannot hold: a .cas whose data block holds the block marker, which a
// reader would take for the beginning of a block; a cartridge's refusals, a byte where
// no ROM is read, a ROM too small for its bytes, a header missing or wrong; and an
// MSX-DOS program's byte below 0100h.
#pragma once

#include <cstddef>
#include <cstdint>

enum class format_failure {
  none,
  block_marker,
  outside_cartridge, // a byte outside the CPU addresses a cartridge is read at
  fixed_segment,     // konami: a segment other than 0 at 4000-5FFF, which shows segment 0
  past_last_segment, // a segment above 255, which no mapper register selects
  rom_too_small,     // --rom-size: the bytes reach past the ROM
  no_header,         // no AB at 4000 or 8000
  wrong_header,      // a header that would not start the cartridge
  below_program_area // com: a byte below 0100, where MSX-DOS loads a program
};

// The header's field a refusal names: its ID (no AB), all four words 0, INIT, TEXT.
enum class header_field { id, words, init, text };

// outside_cartridge, fixed_segment, past_last_segment: the first byte refused and the
// record's first and last address with the base added; for outside_cartridge the window.
// rom_too_small: the size asked (KiB), the CPU addresses it covers from low to high, and
// the bytes' lowest and highest address. no_header: the places looked at and the two
// bytes at each (0 when only one was). wrong_header: where it is, the field and its
// value, and for INIT the ROM's CPU addresses from low to high.
struct cartridge_refusal {
  std::uint64_t address = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  unsigned size = 0;
  std::uint16_t at[2] = {};
  unsigned id[2] = {};
  header_field field = header_field::id;
  unsigned value = 0;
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
