// The refusals of the walk's reading side, with what the report says of them.
#include "record_walk.h"

void refuse_line(outcome &result, const input_file &input, const char *line, std::size_t length) {
  result.status = failure::not_intel_hex;
  result.line = last_line(input);
  result.refused_line = fault_of(line, length, continues_a_line(input), result.line == 1);
}

void refuse_checksum(outcome &result, const input_file &input, const char *line, std::size_t length,
                     record_fields fields) {
  result.line = last_line(input);
  const std::size_t data_end = record_length(fields.count);
  if (length < data_end + 2) {
    result.status = failure::not_intel_hex;
    result.refused_line.fault = line_fault::no_checksum;
    result.refused_line.length = length;
    result.refused_line.count = fields.count;
    return;
  }
  if (first_non_digit(line + DATA_AT, data_end - DATA_AT) < data_end - DATA_AT) {
    refuse_data_digits(result, line, data_end - DATA_AT);
    return;
  }
  if (first_non_digit(line + data_end, 2) < 2) {
    result.status = failure::not_intel_hex;
    result.refused_line = digit_fault(line, data_end, 2, digit_field::checksum);
    return;
  }
  unsigned sum = 0;
  checksum_holds(line, length, fields, sum);
  result.status = failure::checksum;
  result.checksum = {hex_byte(line + data_end), (0x100 - sum) & 0xFF};
}

bool refuse_data_digits(outcome &result, const char *line, std::size_t digits) {
  result.status = failure::not_intel_hex;
  result.refused_line = digit_fault(line, DATA_AT, digits, digit_field::data);
  return false;
}
