// The refusals of the walk's reading side, with what the report says of them.
#include "record_walk.h"

#include <cstring>

void refuse_line(input_refusal &refused, const input_file &input, const char *line,
                 std::size_t length) {
  refused.status = input_failure::not_intel_hex;
  refused.refused_line = fault_of(line, length, continues_a_line(input), last_line(input) == 1);
}

void refuse_checksum(input_refusal &refused, const char *line, std::size_t length,
                     record_fields fields) {
  refused.status = input_failure::not_intel_hex;
  // Where the checksum's two digits start, just past two digits for each data byte.
  const std::size_t data_end = record_length(fields.count);
  // The digits from left to right: the data's before the checksum's.
  if (first_non_digit(line + DATA_AT, data_end - DATA_AT) < data_end - DATA_AT) {
    refuse_data_digits(refused, line, data_end - DATA_AT);
    return;
  }
  // The caller found the checksum digits missing or bad, so a line long enough to hold both has a
  // character there that is no digit; a shorter one lacks at least one.
  if (length >= data_end + 2) {
    refused.refused_line = digit_fault(line, data_end, 2, digit_field::checksum);
    return;
  }
  refused.refused_line.fault = line_fault::no_checksum;
  refused.refused_line.length = length;
  refused.refused_line.count = fields.count;
}

// Decodes the line afresh, its form before its checksum digits; refused stays untouched if both
// hold.
void refuse_record_line(input_refusal &refused, const input_file &input, const char *line,
                        std::size_t length, bool checked) {
  record_fields fields;
  if (!is_record_line(line, length, fields)) {
    refuse_line(refused, input, line, length);
    return;
  }
  if (checked && !take_checksum(line, length, fields))
    refuse_checksum(refused, line, length, fields);
}

bool refuse_data_digits(input_refusal &refused, const char *line, std::size_t digits) {
  refused.status = input_failure::not_intel_hex;
  refused.refused_line = digit_fault(line, DATA_AT, digits, digit_field::data);
  return false;
}

bool refuse_data(input_refusal &refused, const char *data, record_fields fields) {
  // Steps back from the first data digit to the record's mark, so data must point into the whole
  // line, not at a copy of the digits.
  const char *line = data - DATA_AT;
  const std::size_t digits = 2 * std::size_t{fields.count};
  // Digits come first: only when all are hexadecimal does a failure mean that the sum is wrong.
  if (first_non_digit(data, digits) < digits)
    return refuse_data_digits(refused, line, digits);
  refused.status = input_failure::checksum;
  refused.checksum = {hex_byte(line + record_length(fields.count)),
                      expected_checksum(line, fields)};
  return false;
}

void refuse_type(input_refusal &refused, record_fields fields, std::size_t length) {
  refused.status = input_failure::not_intel_hex;
  refused.refused_line = line_refusal{};
  // Called once type_holds has failed: type 6 is unknown, while type 4 with a count of 3 has the
  // wrong count.
  refused.refused_line.fault =
      fields.type > 5 ? line_fault::unknown_type : line_fault::wrong_type_count;
  refused.refused_line.length = length;
  refused.refused_line.count = fields.count;
  refused.refused_line.type = fields.type;
}

bool pass_over_byte_order_mark(char *line, std::size_t &length, const input_file &input) {
  static const char MARK[] = "\xEF\xBB\xBF";
  if (last_line(input) != 1 || continues_a_line(input) || length < 3 ||
      std::memcmp(line, MARK, 3) != 0)
    return false;
  length -= 3;
  // length is already 3 less, so a line of 14 characters moves 11 and the one after them, its end;
  // the ranges overlap, hence memmove.
  std::memmove(line, line + 3, length + 1);
  return true;
}
