// The refusal of a line that is no record line, with what the report says of it.
#include "record_walk.h"

void refuse_line(outcome &result, const input_file &input, const char *line, std::size_t length) {
  result.status = failure::not_intel_hex;
  result.line = last_line(input);
  result.fault = fault_of(line, length, continues_a_line(input));
  // Only a record cut short is told by its count; a shorter line may hold none.
  if (result.fault == line_fault::short_of_data)
    result.count = hex_byte(line + 1);
  result.length = length;
}
