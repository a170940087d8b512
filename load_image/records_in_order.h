// The default mode's rule: the first record's address is the image's, and the execution
// address unless one is given; each later record starts where the bytes before it end;
// an extended address record's base is added to the addresses after it; and no byte
// lies above FFFF, where a load image ends.
#pragma once

#include "image_refusal.h"
#include "record_line.h"

#include <cstddef>
#include <cstdint>

// One past the highest address a load image holds.
constexpr std::uint32_t ADDRESS_LIMIT = 0x10000;

// The addresses a default-mode image runs through. A record follows on when it names
// `expected`, where the bytes before it end less the base, and fits in the `room` left
// below ADDRESS_LIMIT: two comparisons a record, whatever the base.
struct addresses_in_order {
  bool exec_given = false;
  std::uint16_t exec = 0;
  std::uint32_t start = 0; // the base added
  std::uint32_t base = 0;
  std::uint32_t expected = 0;
  std::uint32_t room = 0;
};

// Where the bytes so far end, the base added: at most ADDRESS_LIMIT.
inline std::uint32_t current_address(const addresses_in_order &addresses) {
  return addresses.expected + addresses.base;
}

// The first record's address is the image's; false when its bytes do not lie at or
// below FFFF.
inline bool take_start(addresses_in_order &addresses, record_fields first) {
  addresses.start = addresses.base + first.address;
  addresses.expected = first.address;
  addresses.room = addresses.start < ADDRESS_LIMIT ? ADDRESS_LIMIT - addresses.start : 0;
  if (!addresses.exec_given)
    addresses.exec = static_cast<std::uint16_t>(addresses.start);
  return first.count <= addresses.room;
}

// Bytes are placed one after the other, so a record elsewhere would land at the wrong
// address in memory; and none goes beyond FFFF.
inline bool follows_on(const addresses_in_order &addresses, record_fields fields) {
  return fields.address == addresses.expected && fields.count <= addresses.room;
}

inline void advance(addresses_in_order &addresses, unsigned count) {
  addresses.expected += count;
  addresses.room -= count;
}

// The image's last address; it must hold a byte.
inline std::uint16_t end_address(const addresses_in_order &addresses) {
  return static_cast<std::uint16_t>(current_address(addresses) - 1);
}

// Takes an extended address record's base (see extended_base), for the records after
// it; false when a digit of its value is no digit.
inline bool take_base(addresses_in_order &addresses, record_fields fields, const char *data) {
  const std::uint32_t current = current_address(addresses);
  if (!extended_base(fields, data, addresses.base))
    return false;
  addresses.expected = current - addresses.base;
  return true;
}

// The refusal of a record that does not follow on, or lies beyond FFFF; false, for the
// mode to pass on.
bool refuse_out_of_order(image_refusal &refused, const addresses_in_order &addresses,
                         record_fields fields);
