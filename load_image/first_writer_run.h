// A second walk of the input under --place or for a ROM, after a refusal of a byte
// written twice, or of a MegaROM's byte found once the input was read: the line of the
// record that wrote the byte first.
#pragma once

#include "line_reader.h"
#include "outcome.h"
#include "placed_run.h"
#include "record_line.h"

#include <cstddef>
#include <cstdint>

// The line of the first record whose bytes cover the address, the base added (0 while
// none has), with the bases the placed run used.
struct first_writer_run {
  const input_file &input;
  std::uint32_t address;
  std::uint32_t base = 0;
  std::size_t line = 0;
};

inline bool take_address_record(first_writer_run &search, record_fields fields, const char *data,
                                outcome &) {
  return extended_base(fields, data, search.base);
}

bool take_record(first_writer_run &search, record_fields fields, const char *data, outcome &result);

inline bool take_first_record(first_writer_run &search, record_fields fields, const char *data,
                              outcome &result) {
  return take_record(search, fields, data, result);
}

inline bool finish_image(first_writer_run &, outcome &) {
  return true;
}
