// The rules of a record line: where its fields stand, what a line must hold to be a
// record, and which records carry addresses rather than image bytes.
#pragma once

#include "hex_digits.h"

#include <cstddef>
#include <cstdint>

// The fields of a record line that stand before its data: the byte count at positions
// 1 and 2, the address at 3 to 6, the type at 7 and 8. The data start at DATA_AT.
// Where checksums are checked, `wanted_sum` is what the data bytes must sum to, modulo 256, for the
// record's checksum to hold; else ANY_SUM.
struct record_fields {
  unsigned count = 0;
  std::uint16_t address = 0;
  unsigned type = 0;
  unsigned wanted_sum = ANY_SUM;
};

constexpr std::size_t DATA_AT = 9;

// decode_record_fields decodes those fields; it reads positions 1 to 8 of line and
// nothing after them. False when one of their characters is no hexadecimal digit.
inline bool decode_record_fields(const char *line, record_fields &fields) {
  const std::uint32_t count = checked_byte(line + 1);
  const std::uint32_t address = checked_word(line + 3);
  const std::uint32_t type = checked_byte(line + 7);
  fields = {count, static_cast<std::uint16_t>(address), type, ANY_SUM};
  return holds_no_digit_fault(count | address | type);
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

// is_record_line tells whether the line is a record line. A record line holds its
// mark, then count, address and type in hexadecimal digits, then the data digits its
// count asks for; the checksum may be missing. A shorter line is a cut-off record,
// whose missing digits would otherwise turn into bytes that the file never held. A mark
// after the data digits is the next record run into this one, as when lines end in a
// carriage return alone, which is dropped: the records after the first would be lost
// unseen. The data digits themselves are checked where they are decoded.
inline bool is_record_line(const char *line, std::size_t length, record_fields &fields) {
  if (line[0] != ':' || length < DATA_AT || !decode_record_fields(line, fields))
    return false;
  const std::size_t data_end = record_length(fields.count);
  return length >= data_end && !holds_mark(line + data_end, line + length);
}

// Record types that carry addresses, not image bytes: extended segment and linear
// addresses (02, 04) and start addresses (03, 05).
inline bool is_address_record(record_fields fields) {
  return fields.type >= 2 && fields.type <= 5;
}

// The digits of an extended address record's value: its two data bytes.
constexpr std::size_t VALUE_DIGITS = 4;

// The upper address bits that an extended address record sets: type 02 a segment, type
// 04 the upper 16 bits; other types leave base as it is. The value is the record's two
// data bytes, high byte first (the record types' rules give it those two). False, with
// base untouched, when a digit of the value is no hexadecimal digit.
bool extended_base(record_fields fields, const char *data, std::uint32_t &base);

// take_checksum reads the record's checksum, where checksums are checked: false when its
// two digits are not there after the data, or are no digits; else fields.wanted_sum
// becomes what the data bytes must sum to, which the data's decoding checks.
inline bool take_checksum(const char *line, std::size_t length, record_fields &fields) {
  const std::size_t data_end = record_length(fields.count);
  if (length < data_end + 2)
    return false;
  const std::uint32_t checksum = checked_byte(line + data_end);
  fields.wanted_sum = (0x400u - fields.count - (fields.address >> 8) - (fields.address & 0xFFu) -
                       fields.type - checksum) &
                      0xFF;
  return holds_no_digit_fault(checksum);
}

// is_record_line and take_checksum in one step, for the walk that checks checksums: the
// checksum's two digits are digits, so a mark can stand only after them, and on nearly
// every line nothing does. False when either would be.
inline bool is_checked_record_line(const char *line, std::size_t length, record_fields &fields) {
  if (line[0] != ':' || length < DATA_AT || !decode_record_fields(line, fields))
    return false;
  const std::size_t checksum_end = record_length(fields.count) + 2;
  if (length < checksum_end || !take_checksum(line, length, fields))
    return false;
  return length == checksum_end || !holds_mark(line + checksum_end, line + length);
}

// Whether the record's data digits are digits and, where checked, sum as its checksum
// asks. Out of line: the modes ask it only on their way to a refusal, and the walk of
// address records, which are few.
bool data_holds(const char *data, record_fields fields);

// The checksum that the record's other bytes ask for; its digits are digits.
unsigned expected_checksum(const char *line, record_fields fields);

// Why a line is no record line, in the order they are looked for: the rest of a line
// too long to read whole comes first, as whatever it holds is no line of the file's
// own. The file's first line without a mark is a fault of its own, as its first
// characters may show a file of another kind, given as the input.
enum class line_fault {
  rest_of_long_line,
  empty,
  no_mark,
  first_without_mark,
  short_of_fields,
  not_a_digit,
  short_of_data,
  mark_after_data,
  no_checksum,
  unknown_type,    // a record type above 05
  wrong_type_count // a type whose records hold a fixed number of bytes, and another count
};

// The field a character that is no hexadecimal digit stands in.
enum class digit_field { count, address, type, data, checksum };

// A line that is no record line, or a record line that a rule refused: why, and what
// the reason tells of it.
struct line_refusal {
  line_fault fault = line_fault::empty;
  std::size_t length = 0; // characters the line holds
  unsigned count = 0;     // short_of_data, no_checksum, wrong_type_count: the byte count
  unsigned type = 0;      // unknown_type, wrong_type_count: the record type
  char character = 0;     // not_a_digit: the character, its column from 1, its field
  std::size_t column = 0;
  digit_field field = digit_field::count;
  char start[12] = {}; // first_without_mark: the line's first 12 characters, or all it holds
};

// Why is_record_line refused the line; first_line tells whether it is the file's first.
line_refusal fault_of(const char *line, std::size_t length, bool continues_a_line, bool first_line);

// The first character of line[from, from + digits) that is no digit, as a refusal;
// there must be one. A refusal of the count field names the field the character is in.
line_refusal digit_fault(const char *line, std::size_t from, std::size_t digits, digit_field field);
