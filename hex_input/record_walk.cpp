// The refusals of the walk's reading side, with what the report says of them.
#include "record_walk.h"

void refuse_line(input_refusal &refused, const input_file &input, const char *line,
                 std::size_t length) {
  refused.status = input_failure::not_intel_hex;
  refused.refused_line = fault_of(line, length, continues_a_line(input), last_line(input) == 1);
}

void refuse_checksum(input_refusal &refused, const char *line, std::size_t length,
                     record_fields fields) {
  refused.status = input_failure::not_intel_hex;
  const std::size_t data_end = record_length(fields.count);
  // The digits from left to right: the data's before the checksum's.
  if (first_non_digit(line + DATA_AT, data_end - DATA_AT) < data_end - DATA_AT) {
    refuse_data_digits(refused, line, data_end - DATA_AT);
    return;
  }
  if (length >= data_end + 2) {
    refused.refused_line = digit_fault(line, data_end, 2, digit_field::checksum);
    return;
  }
  refused.refused_line.fault = line_fault::no_checksum;
  refused.refused_line.length = length;
  refused.refused_line.count = fields.count;
}

bool refuse_data_digits(input_refusal &refused, const char *line, std::size_t digits) {
  refused.status = input_failure::not_intel_hex;
  refused.refused_line = digit_fault(line, DATA_AT, digits, digit_field::data);
  return false;
}

bool refuse_data(input_refusal &refused, const char *data, record_fields fields) {
  const char *line = data - DATA_AT;
  const std::size_t digits = 2 * std::size_t{fields.count};
  if (first_non_digit(data, digits) < digits)
    return refuse_data_digits(refused, line, digits);
  refused.status = input_failure::checksum;
  refused.checksum = {hex_byte(line + record_length(fields.count)),
                      expected_checksum(line, fields)};
  return false;
}
