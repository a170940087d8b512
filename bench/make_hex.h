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

// Writes a MegaROM as SDCC links one for ascii16: an extended linear address record of
// value n before bank n's records, bank 0 at 4000-7FFF and each bank n from 1 at
// 8000-BFFF (n8000-nBFFF), 16 KiB a bank in 16-byte records, then an end record. Bank 0
// begins with a cartridge header whose INIT is 4010. The ROM it makes holds bank n at
// n x 16 KiB. Returns false when the file cannot be written.
bool make_banked_hex_file(const std::string &path, unsigned banks);
