// The search for the record that wrote a byte first.
#include "first_writer_run.h"

bool take_record(first_writer_run &search, record_fields fields, const char *, outcome &) {
  const std::uint32_t first = search.base + fields.address;
  if (search.address < first || search.address - first >= fields.count)
    return true;
  search.line = last_line(search.input);
  // Found: the walk goes no further.
  return false;
}
