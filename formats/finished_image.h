// The image as every format lays it out: its data bytes, from the start address to the
// end address, and the three addresses.
#pragma once

#include <cstddef>
#include <cstdint>

struct finished_image {
  const unsigned char *data = nullptr;
  std::size_t size = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
};
