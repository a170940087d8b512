// The refusals of the walk's reading side, with what the report says of them.
#include "record_walk.h"

void refuse_line(outcome &result, const input_file &input, const char *line, std::size_t length) {
  result.status = failure::not_intel_hex;
  // Set before fault_of is called, which needs it to tell whether this is the first line.
  result.line = last_line(input);
  result.refused_line = fault_of(line, length, continues_a_line(input), result.line == 1);
}

// Runs after take_checksum has returned false on a line that is_record_line accepted, so all the
// data digits are present but not yet checked.
void refuse_checksum(outcome &result, const input_file &input, const char *line, std::size_t length,
                     record_fields fields) {
  result.line = last_line(input);
  result.status = failure::not_intel_hex;
  const std::size_t data_end = record_length(fields.count);
  // The digits from left to right: the data's before the checksum's.
  if (first_non_digit(line + DATA_AT, data_end - DATA_AT) < data_end - DATA_AT) {
    refuse_data_digits(result, line, data_end - DATA_AT);
    return;
  }
  if (length >= data_end + 2) {
    // Both characters are there, so take_checksum failed on one that is no digit, as digit_fault
    // requires.
    result.refused_line = digit_fault(line, data_end, 2, digit_field::checksum);
    return;
  }
  // Fewer than two characters follow the data; a single digit counts as no checksum.
  result.refused_line.fault = line_fault::no_checksum;
  result.refused_line.length = length;
  result.refused_line.count = fields.count;
}

bool refuse_data_digits(outcome &result, const char *line, std::size_t digits) {
  result.status = failure::not_intel_hex;
  result.refused_line = digit_fault(line, DATA_AT, digits, digit_field::data);
  return false;
}

bool refuse_data(outcome &result, const char *data, record_fields fields) {
  // Steps back from the data to the mark, so data must point into the whole line, not at a copy of
  // its digits.
  const char *line = data - DATA_AT;
  const std::size_t digits = 2 * std::size_t{fields.count};
  if (first_non_digit(data, digits) < digits)
    return refuse_data_digits(result, line, digits);
  // With every digit good only the sum can be wrong, and take_checksum has already checked the two
  // digits decoded here.
  result.status = failure::checksum;
  result.checksum = {hex_byte(line + record_length(fields.count)), expected_checksum(line, fields)};
  return false;
}
