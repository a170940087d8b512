// The default mode's image collected in memory, for the tape formats.
#include "collected_image.h"

#include "hex_digits.h"
#include "record_walk.h"
#include "tape_file.h"

namespace {

// Decodes a record's bytes after those collected so far, checking its digits (and under
// --check its sum) in the same pass. A record refused for what it means, a gap or the
// data beyond what a tape file holds, has its digits looked at first.
bool collect_bytes(collected_run &run, record_fields fields, const char *data, outcome &result) {
  const bool follows_on = fields.address == run.current_address;
  const bool fits = fields.count <= TAPE_DATA_LIMIT - run.size;
  if (follows_on && fits &&
      hex_bytes(data, run.memory + run.size, fields.count, fields.wanted_sum)) {
    run.size += fields.count;
    run.current_address = static_cast<std::uint16_t>(run.current_address + fields.count);
    return true;
  }
  if (!data_holds(data, fields))
    return refuse_data(result, data, fields);
  if (!follows_on) {
    // Bytes are placed one after the other, so a record elsewhere would land at the
    // wrong address in memory.
    result.status = failure::gap;
    result.gap = {fields.address, run.current_address};
    return false;
  }
  result.status = failure::tape_too_long;
  result.tape.size = run.size + fields.count;
  return false;
}

} // namespace

bool take_first_record(collected_run &run, record_fields fields, const char *data,
                       outcome &result) {
  run.start_address = run.current_address = fields.address;
  if (!run.exec_given)
    run.exec_address = fields.address;
  return collect_bytes(run, fields, data, result);
}

bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result) {
  return collect_bytes(run, fields, data, result);
}

bool finish_image(collected_run &run, outcome &result) {
  finished_image image;
  image.data = run.memory;
  image.size = run.size;
  image.start = run.start_address;
  image.end = static_cast<std::uint16_t>(run.current_address - 1);
  image.exec = run.exec_address;
  result.image = image_summary{image.start, image.end, image.exec, image.size};
  return write_whole_image(run.input, run.output, run.output_name, run.request, image, result);
}
