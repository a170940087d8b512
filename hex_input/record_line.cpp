// Why a line is no record line: looked for only once a line has been refused, so that
// the record loop keeps its one quick test.
#include "record_line.h"

line_fault fault_of(const char *line, std::size_t length, bool continues_a_line) {
  if (continues_a_line)
    return line_fault::rest_of_long_line;
  if (length == 0)
    return line_fault::empty;
  if (line[0] != ':')
    return line_fault::no_mark;
  if (length < DATA_AT)
    return line_fault::short_of_fields;
  if (length < record_length(hex_byte(line + 1)))
    return line_fault::short_of_data;
  return line_fault::mark_after_data;
}
