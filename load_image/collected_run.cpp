// The default mode's image collected in memory.
#include "collected_run.h"

#include "header_in_data.h"
#include "hex_digits.h"
#include "record_walk.h"

bool collected_run::refuse_record(record_fields fields, const char *data, outcome &result) const {
  // take_bytes gets one false for either failed check, so the data are tested again here; a record
  // wrong in both ways is refused for its data, not its address.
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  return refuse_out_of_order(result.image, addresses, base, fields);
}

bool collected_run::lay_out(outcome &result) {
  if (size == 0) {
    result.image.status = image_failure::no_data;
    return false;
  }
  const std::uint16_t end = end_address(addresses, base);
  // begins_with_header has filled in result.image when it returns true, so false alone is enough
  // here.
  if (check_header && begins_with_header(result.image, memory, size, addresses.start, end))
    return false;
  image = finished_image{memory, size, static_cast<std::uint16_t>(addresses.start), end,
                         addresses.exec};
  result.summary = image_summary{image.start, image.end, image.exec, image.size};
  return true;
}
