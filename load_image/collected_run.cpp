// The default mode's image collected in memory.
#include "collected_run.h"

#include "hex_digits.h"
#include "record_walk.h"

namespace {

// Decodes a record's bytes after those collected so far, checking its digits (and under
// --check its sum) in the same pass. A record refused for what it means, a gap or the
// data beyond what memory holds, has its digits looked at first.
bool collect_bytes(collected_run &run, record_fields fields, const char *data, outcome &result) {
  const bool follows = follows_on(run.addresses, fields);
  const bool fits = fields.count <= COLLECTED_DATA_LIMIT - run.size;
  if (follows && fits && hex_bytes(data, run.memory + run.size, fields.count, fields.wanted_sum)) {
    run.size += fields.count;
    advance(run.addresses, fields.count);
    return true;
  }
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  if (!follows)
    return refuse_gap(result.image, run.addresses, fields);
  result.image.status = image_failure::too_long;
  result.image.size = run.size + fields.count;
  return false;
}

} // namespace

bool take_first_record(collected_run &run, record_fields fields, const char *data,
                       outcome &result) {
  take_start(run.addresses, fields);
  return collect_bytes(run, fields, data, result);
}

bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result) {
  return collect_bytes(run, fields, data, result);
}

bool finish_image(collected_run &run, outcome &result) {
  const addresses_in_order &addresses = run.addresses;
  run.image = finished_image{run.memory, run.size, addresses.start,
                             static_cast<std::uint16_t>(addresses.current - 1), addresses.exec};
  result.summary = image_summary{run.image.start, run.image.end, run.image.exec, run.image.size};
  return true;
}
