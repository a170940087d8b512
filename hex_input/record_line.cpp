// Why a line is no record line: looked for only once a line has been refused, so that
// the record loop keeps its one quick test; and the checksum rule, which every record
// is held to unless --no-check.
#include "record_line.h"

#include <algorithm>
#include <cstring>

namespace {

// Positions count from 0 at the mark, so 1 and 2 give the count, 3 to 6 the address, and 7 onwards
// the type.
digit_field field_at(std::size_t position) {
  if (position < 3)
    return digit_field::count;
  if (position < 7)
    return digit_field::address;
  return digit_field::type;
}

} // namespace

line_refusal digit_fault(const char *line, std::size_t from, std::size_t digits,
                         digit_field field) {
  line_refusal refusal;
  const std::size_t at = from + first_non_digit(line + from, digits);
  refusal.fault = line_fault::not_a_digit;
  refusal.character = line[at];
  refusal.column = at + 1;
  // fault_of scans all eight digits before the data in one call and passes count for them, so here
  // count means "work it out from the position"; other fields are kept as given.
  refusal.field = field == digit_field::count ? field_at(at) : field;
  return refusal;
}

line_refusal fault_of(const char *line, std::size_t length, bool continues_a_line,
                      bool first_line) {
  const auto refused = [length](line_fault fault, unsigned count = 0) {
    line_refusal refusal;
    refusal.fault = fault;
    refusal.length = length;
    refusal.count = count;
    return refusal;
  };
  if (continues_a_line)
    return refused(line_fault::rest_of_long_line);
  if (length == 0)
    return refused(line_fault::empty);
  if (line[0] != ':' && !first_line)
    return refused(line_fault::no_mark);
  if (line[0] != ':') {
    line_refusal refusal = refused(line_fault::first_without_mark);
    // A line shorter than start leaves zeros after it; one of 12 characters or more fills start
    // without a terminating zero.
    std::memcpy(refusal.start, line, std::min(length, sizeof refusal.start));
    return refusal;
  }
  if (length < DATA_AT)
    return refused(line_fault::short_of_fields);
  if (first_non_digit(line + 1, DATA_AT - 1) < DATA_AT - 1)
    return digit_fault(line, 1, DATA_AT - 1, digit_field::count);
  const unsigned count = hex_byte(line + 1);
  if (length < record_length(count))
    return refused(line_fault::short_of_data, count);
  // Reached by elimination: with is_record_line's other tests passed, only a mark after the data
  // can have refused the line. A good line would be reported the same way.
  return refused(line_fault::mark_after_data);
}

unsigned expected_checksum(const char *line, record_fields fields) {
  unsigned sum = 0;
  // The 4 are the count, two address bytes and type. For :00000001FF the sum is 01, which gives
  // FF.
  for (std::size_t k = 0; k < 4 + std::size_t{fields.count}; ++k)
    sum += hex_byte(line + 1 + 2 * k);
  // The outer mask turns 0x100 into 0 when the sum is a multiple of 256.
  return (0x100 - (sum & 0xFF)) & 0xFF;
}

bool data_holds(const char *data, record_fields fields) {
  const std::size_t digits = 2 * std::size_t{fields.count};
  if (first_non_digit(data, digits) < digits)
    return false;
  unsigned sum = 0;
  for (std::size_t k = 0; k < fields.count; ++k)
    sum += hex_byte(data + 2 * k);
  // With count 0 the sum is 0, so the record holds only if wanted_sum is 0 or ANY_SUM.
  return fields.wanted_sum == ANY_SUM || (sum & 0xFF) == fields.wanted_sum;
}

bool extended_base(record_fields fields, const char *data, std::uint32_t &base) {
  if (fields.type != 2 && fields.type != 4)
    return true;
  // Four digits are read whatever fields.count says, so the caller must know they are there.
  if (first_non_digit(data, VALUE_DIGITS) < VALUE_DIGITS)
    return false;
  const std::uint32_t value = hex_word(data);
  // A value of 1000 gives 0x10000 for type 02 and 0x10000000 for type 04.
  base = fields.type == 2 ? value << 4 : value << 16;
  return true;
}
