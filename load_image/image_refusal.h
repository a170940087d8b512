// Why the records make no image: a record elsewhere than where the bytes before it end,
// a byte beyond FFFF or over another of a different value, no byte at all, data that
// begin with a load image's own header.
#pragma once

#include "format_refusal.h"

#include <cstddef>
#include <cstdint>

enum class image_failure {
  none,
  gap,            // default mode: a record elsewhere than where the bytes before it end
  beyond_ffff,    // a byte above FFFF (a ROM under --mapper has none)
  written_twice,  // --place, a ROM: a byte over an earlier one of another value
  no_data,        // no record wrote a byte
  header_in_data, // the data begin with a load image's header (see header_in_data.h)
  // A ROM's byte that the mapping cannot place: outside the CPU addresses a cartridge is
  // read at; konami's segment other than 0 at 4000-5FFF, which shows segment 0; a
  // MegaROM's byte past the segments its mapper selects; bytes of two banks at one
  // offset of a MegaROM. Their details are in `cartridge`.
  outside_cartridge,
  fixed_segment,
  past_limit,
  banks_overlap
};

// gap: the record's address and where the bytes before it end.
struct gap_refusal {
  std::uint16_t address = 0;
  std::uint16_t expected = 0;
};

// beyond_ffff: the first byte refused, and the record's first and last address with the
// base added, which may lie past 32 bits; whether a base was added at all, and whether
// the bytes before the record already reach FFFF, so that a record elsewhere would
// follow them above it (the default mode). written_twice: the byte's address, its value,
// the one placed there before, and the line of the record that placed it (0 when the
// input could not be read again to find it); under --mapper also the byte's offset in
// the ROM, where bytes of other addresses may lie.
struct placement_refusal {
  std::uint32_t address = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  unsigned byte = 0;
  unsigned earlier_byte = 0;
  std::size_t earlier_line = 0;
  std::uint32_t offset = 0;
  bool based = false;      // beyond_ffff
  bool image_full = false; // beyond_ffff
};

// header_in_data: the address of the data's first byte, where the header lies, and the
// header's start, end and execution addresses.
struct header_refusal {
  std::uint16_t at = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
};

struct image_refusal {
  image_failure status = image_failure::none;
  gap_refusal gap;             // gap
  placement_refusal placement; // beyond_ffff, written_twice
  header_refusal header;       // header_in_data
  cartridge_refusal cartridge; // outside_cartridge, fixed_segment, past_limit, banks_overlap
};
