// The default mode's rule, whether the image is streamed to the output or collected in
// memory: the first record's address is the image's, and the execution address unless
// one is given; each later record starts where the bytes before it end.
#pragma once

#include "image_refusal.h"
#include "record_line.h"

#include <cstdint>

// The addresses a default-mode image runs through.
struct addresses_in_order {
  bool exec_given = false;
  std::uint16_t exec = 0;
  std::uint16_t start = 0;
  std::uint16_t current = 0; // where the next record must start
};

inline void take_start(addresses_in_order &addresses, record_fields first) {
  addresses.start = addresses.current = first.address;
  if (!addresses.exec_given)
    addresses.exec = first.address;
}

// Bytes are placed one after the other, so a record elsewhere would land at the wrong
// address in memory.
inline bool follows_on(const addresses_in_order &addresses, record_fields fields) {
  return fields.address == addresses.current;
}

inline void advance(addresses_in_order &addresses, unsigned count) {
  addresses.current = static_cast<std::uint16_t>(addresses.current + count);
}

// The refusal of a record that does not follow on; false, for the mode to pass on.
inline bool refuse_gap(image_refusal &refused, const addresses_in_order &addresses,
                       record_fields fields) {
  refused.status = image_failure::gap;
  refused.gap = {fields.address, addresses.current};
  return false;
}
