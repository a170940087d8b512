// Deterministic Intel HEX inputs for the benchmark and the memory check.
#pragma once

#include <cstddef>
#include <string>

struct hex_shape {
  std::size_t image_bytes;
  unsigned record_bytes; // 1 to 255
  unsigned start_address;
  bool lower_case;
  bool crlf;
  bool shuffled = false; // the data records in a pseudo-random order; below 64 KiB only
};

// Writes the image as data records, with an extended linear address record wherever
// the upper 16 address bits change (so that address-placing tools see one block), then
// an end record. Returns false when the file cannot be written, or when a shuffled
// image does not lie below 64 KiB.
bool make_hex_file(const std::string &path, const hex_shape &shape);
