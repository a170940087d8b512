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

// addresses_in_order holds the addresses a default-mode image runs through. A record
// follows on when it names `expected`, where the bytes before it end less the base, and
// fits in the `room` left below ADDRESS_LIMIT: two comparisons a record, whatever the
// base. The base is the builder's (see image_builder).
struct addresses_in_order {
  bool exec_given = false;
  std::uint16_t exec = 0;
  std::uint32_t start = 0; // the base added
  std::uint32_t expected = 0;
  std::uint32_t room = 0;
};

// current_address is where the bytes so far end, the base added: at most ADDRESS_LIMIT.
inline std::uint32_t current_address(const addresses_in_order &addresses, std::uint32_t base) {
  return addresses.expected + base;
}

// take_start makes the first record's address the image's; false when its bytes do not
// lie at or below FFFF.
inline bool take_start(addresses_in_order &addresses, std::uint32_t base, record_fields first) {
  addresses.start = base + first.address;
  addresses.expected = first.address;
  addresses.room = addresses.start < ADDRESS_LIMIT ? ADDRESS_LIMIT - addresses.start : 0;
  if (!addresses.exec_given)
    addresses.exec = static_cast<std::uint16_t>(addresses.start);
  return first.count <= addresses.room;
}

// follows_on tells whether the record starts where the bytes before it end: they are
// placed one after the other, so a record elsewhere would land at the wrong address in
// memory; and none goes beyond FFFF.
inline bool follows_on(const addresses_in_order &addresses, record_fields fields) {
  return fields.address == addresses.expected && fields.count <= addresses.room;
}

// advance moves past a record's count bytes.
inline void advance(addresses_in_order &addresses, unsigned count) {
  addresses.expected += count;
  addresses.room -= count;
}

// end_address is the image's last address; it must hold a byte.
inline std::uint16_t end_address(const addresses_in_order &addresses, std::uint32_t base) {
  return static_cast<std::uint16_t>(current_address(addresses, base) - 1);
}

// rebase keeps `expected` where the bytes so far end once the base has changed from
// previous to base.
inline void rebase(addresses_in_order &addresses, std::uint32_t previous, std::uint32_t base) {
  addresses.expected = addresses.expected + previous - base;
}

// refuse_out_of_order fills in the refusal of a record that does not follow on, or lies
// beyond FFFF; false, for the mode to pass on.
bool refuse_out_of_order(image_refusal &refused, const addresses_in_order &addresses,
                         std::uint32_t base, record_fields fields);
