// Why a line is no record line: looked for only once a line has been refused, so that
// the record loop keeps its one quick test; and the checksum rule, asked for by --check.
#include "record_line.h"

namespace {

constexpr char LOAD_IMAGE_FIRST_BYTE = '\xFE';
constexpr std::size_t CHECKSUM_DIGITS = 2;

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
  if (line[0] != ':')
    return refused(first_line && line[0] == LOAD_IMAGE_FIRST_BYTE ? line_fault::load_image
                                                                  : line_fault::no_mark);
  if (length < DATA_AT)
    return refused(line_fault::short_of_fields);
  if (first_non_digit(line + 1, DATA_AT - 1) < DATA_AT - 1)
    return digit_fault(line, 1, DATA_AT - 1, digit_field::count);
  const unsigned count = hex_byte(line + 1);
  if (length < record_length(count))
    return refused(line_fault::short_of_data, count);
  return refused(line_fault::mark_after_data);
}

bool checksum_holds(const char *line, std::size_t length, record_fields fields, unsigned &sum) {
  const std::size_t data_end = record_length(fields.count);
  unsigned data_sum = 0;
  if (length < data_end + CHECKSUM_DIGITS || !hex_bytes_sum(line + DATA_AT, fields.count, data_sum))
    return false;
  const std::uint32_t checksum = checked_byte(line + data_end);
  sum = (fields.count + (fields.address >> 8) + (fields.address & 0xFF) + fields.type + data_sum) &
        0xFF;
  return holds_no_digit_fault(checksum) && ((sum + checksum) & 0xFF) == 0;
}
