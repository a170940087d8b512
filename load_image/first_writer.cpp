// The search for the record that wrote a byte first.
#include "first_writer.h"

#include "image_builder.h"
#include "record_walk.h"

namespace {

// first_writer walks the records as the run did, with the same bases, up to the first
// record that covers the address.
struct first_writer : image_builder<first_writer> {
  const input_file &input;
  std::uint32_t address;
  std::size_t line = 0;

  bool take_bytes(record_fields fields, const char *, outcome &) {
    const std::uint32_t first = base + fields.address;
    if (address < first || address - first >= fields.count)
      return true;
    line = last_line(input);
    // Found: the walk goes no further.
    return false;
  }

  bool lay_out(outcome &) { return true; }
};

} // namespace

std::size_t find_first_writer(input_file &input, char *line_buffer, std::uint32_t address,
                              std::size_t before) {
  if (!rewind_input(input))
    return 0;
  first_writer search{{}, input, address, 0};
  outcome ignored;
  walk_records(input, line_buffer, search, ignored);
  return search.line < before ? search.line : 0;
}
