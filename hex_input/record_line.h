// The rules of a record line: where its fields stand, what a line must hold to be a
// record, and which records carry addresses rather than image bytes.
#pragma once

#include "hex_digits.h"

#include <cstddef>
#include <cstdint>

// The fields of a record line that stand before its data: the byte count at positions
// 1 and 2, the address at 3 to 6, the type at 7 and 8. The data start at DATA_AT.
struct record_fields {
  unsigned count = 0;
  std::uint16_t address = 0;
  unsigned type = 0;
};

constexpr std::size_t DATA_AT = 9;

// Decodes those fields; reads positions 1 to 8 of line and nothing after them. Inline:
// the record loop keeps the fields in registers.
[[gnu::always_inline]] inline record_fields decode_record_fields(const char *line) {
  return {hex_byte(line + 1), hex_word(line + 3), hex_byte(line + 7)};
}

// The characters a record line needs up to its last data digit.
inline std::size_t record_length(unsigned count) {
  return DATA_AT + 2 * std::size_t{count};
}

// Whether a mark stands in the text from `from` up to `end`. After a record's data that
// is nearly always its two checksum digits, looked at in one step; a call to memchr
// would cost more than the rest of the line's checks.
inline bool holds_mark(const char *from, const char *end) {
  if (end - from == 2)
    return from[0] == ':' || from[1] == ':';
  for (; from < end; ++from)
    if (*from == ':')
      return true;
  return false;
}

// A record line holds its mark, count, address and type, then the data digits its
// count asks for; the checksum may be missing. A shorter line is a cut-off record, whose
// missing digits would otherwise turn into bytes that the file never held. A mark after
// the data digits is the next record run into this one, as when lines end in a carriage
// return alone, which is dropped: the records after the first would be lost unseen. The
// fields are decoded into fields once the line is long enough to hold them. Inlined
// into the record loop.
[[gnu::always_inline]] inline bool is_record_line(const char *line, std::size_t length,
                                                  record_fields &fields) {
  if (line[0] != ':' || length < DATA_AT)
    return false;
  fields = decode_record_fields(line);
  const std::size_t data_end = record_length(fields.count);
  return length >= data_end && !holds_mark(line + data_end, line + length);
}

// Record types that carry addresses, not image bytes: extended segment and linear
// addresses (02, 04) and start addresses (03, 05).
inline bool is_address_record(record_fields fields) {
  return fields.type >= 2 && fields.type <= 5;
}

// Why a line that is_record_line refused is no record line, in the order they are
// looked for: the rest of a line too long to read whole comes first, as whatever it
// holds is no line of the file's own.
enum class line_fault {
  rest_of_long_line,
  empty,
  no_mark,
  short_of_fields,
  short_of_data,
  mark_after_data
};

line_fault fault_of(const char *line, std::size_t length, bool continues_a_line);
