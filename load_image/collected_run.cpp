// The default mode's image collected in memory.
#include "collected_run.h"

#include "header_in_data.h"
#include "hex_digits.h"
#include "record_walk.h"

namespace {

// Decodes a record's bytes after those collected so far, checking its digits (and its
// sum) in the same pass. A record refused for what it means, a gap or the data beyond
// FFFF, has its digits looked at first. Memory holds every address from the start on,
// and follows_on keeps the data below ADDRESS_LIMIT.
bool collect_bytes(collected_run &run, record_fields fields, const char *data, outcome &result) {
  const bool follows = follows_on(run.addresses, fields);
  if (follows && hex_bytes(data, run.memory + run.size, fields.count, fields.wanted_sum)) {
    run.size += fields.count;
    advance(run.addresses, fields.count);
    return true;
  }
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  return refuse_out_of_order(result.image, run.addresses, fields);
}

} // namespace

bool take_first_record(collected_run &run, record_fields fields, const char *data,
                       outcome &result) {
  take_start(run.addresses, fields);
  return collect_bytes(run, fields, data, result);
}

bool take_address_record(collected_run &run, record_fields fields, const char *data,
                         outcome &result) {
  return take_base(run.addresses, fields, data) ||
         refuse_data_digits(result.input, data - DATA_AT, VALUE_DIGITS);
}

bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result) {
  return collect_bytes(run, fields, data, result);
}

bool finish_image(collected_run &run, outcome &result) {
  const addresses_in_order &addresses = run.addresses;
  if (run.size == 0) {
    result.image.status = image_failure::no_data;
    return false;
  }
  const std::uint16_t end = end_address(addresses);
  if (run.check_header &&
      begins_with_header(result.image, run.memory, run.size, addresses.start, end))
    return false;
  run.image = finished_image{run.memory, run.size, static_cast<std::uint16_t>(addresses.start), end,
                             addresses.exec};
  result.summary = image_summary{run.image.start, run.image.end, run.image.exec, run.image.size};
  return true;
}
