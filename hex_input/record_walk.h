// The walk over the record lines that every mode shares: the reading side, which hands
// address records to the mode and stops at a line that is no record, and the order in
// which the mode takes the first record, the later ones and the end of the data.
#pragma once

#include "line_reader.h"
#include "outcome.h"
#include "record_line.h"

#include <cstddef>

constexpr std::size_t LINE_BUFFER_SIZE = 1024;

// Fills in why the line just read is no record line. Out of line: it runs once a run.
void refuse_line(outcome &result, const input_file &input, const char *line, std::size_t length);

// Reads up to the next record line that is not an address record, handing the address
// records on the way to the image, and decodes its fields. False at the end of the
// input or on a failure, which is then left in result. Inlined into the record loop,
// which then keeps the fields and the line's length in registers; called, it spills
// them on every line.
template <typename Image>
[[gnu::always_inline]] inline bool next_record(char *line_buffer, input_file &input,
                                               record_fields &fields, outcome &result,
                                               Image &image) {
  for (;;) {
    std::size_t length; // set by every read_line that returns a line
    if (!read_line(line_buffer, LINE_BUFFER_SIZE, input, &length)) {
      if (input.failed) {
        result.status = failure::read_error;
        result.error = input.error;
      }
      return false;
    }
    if (!is_record_line(line_buffer, length, fields)) {
      refuse_line(result, input, line_buffer, length);
      return false;
    }
    if (!is_address_record(fields))
      return true;
    take_address_record(image, fields, line_buffer + DATA_AT);
  }
}

// A mode's failure belongs to the line read last.
inline bool failed_at(outcome &result, const input_file &input) {
  result.line = last_line(input);
  return false;
}

// The first record line that is no address record, then every later one up to the
// first with a count of 0, which ends the data; then the image is finished. Each mode
// gives take_address_record, take_first_record, take_record and finish_image; the last
// three return false with the failure in result.
template <typename Image>
bool walk_records(input_file &input, char *line_buffer, Image &image, outcome &result) {
  record_fields fields;
  if (!next_record(line_buffer, input, fields, result, image)) {
    if (result.status == failure::none) {
      result.status = failure::no_record;
      result.line = last_line(input);
    }
    return false;
  }
  if (!take_first_record(image, fields, line_buffer + DATA_AT, result))
    return failed_at(result, input);
  while (next_record(line_buffer, input, fields, result, image)) {
    if (fields.count == 0)
      break;
    if (!take_record(image, fields, line_buffer + DATA_AT, result))
      return failed_at(result, input);
  }
  if (result.status != failure::none)
    return false;
  return finish_image(image, result) || failed_at(result, input);
}
