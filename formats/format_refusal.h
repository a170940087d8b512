// What a format cannot hold: a .cas whose data block holds the block marker, which a
// reader would take for the beginning of a block.
#pragma once

#include <cstddef>
#include <cstdint>

enum class format_failure { none, block_marker };

// block_marker: the address of the marker's first byte, and where it stands in the data
// block, as an offset from the block's start (the address words come first).
struct format_refusal {
  format_failure status = format_failure::none;
  std::uint16_t address = 0;
  std::size_t offset = 0;
};
