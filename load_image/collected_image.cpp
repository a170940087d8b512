// The default mode's image collected in memory, for the tape formats.
#include "collected_image.h"

#include "hex_digits.h"
#include "record_walk.h"
#include "tape_file.h"

namespace {

// Decodes a record's bytes, whose digits are known to hold, after those collected
// so far; refuses the record that would take the data beyond what a tape file holds.
bool collect_bytes(collected_run &run, const char *data, unsigned count, outcome &result) {
  if (count > TAPE_DATA_LIMIT - run.size) {
    result.status = failure::tape_too_long;
    result.tape.size = run.size + count;
    return false;
  }
  hex_bytes(data, run.memory + run.size, count);
  run.size += count;
  run.current_address = static_cast<std::uint16_t>(run.current_address + count);
  return true;
}

// The digits are digits and, under --check, make the record's checksum; looked at
// before what the record means.
bool data_is_sound(const char *data, record_fields fields, outcome &result) {
  return data_holds(data, fields) || refuse_data(result, data, fields);
}

} // namespace

bool take_first_record(collected_run &run, record_fields fields, const char *data,
                       outcome &result) {
  if (!data_is_sound(data, fields, result))
    return false;
  run.start_address = run.current_address = fields.address;
  if (!run.exec_given)
    run.exec_address = fields.address;
  return collect_bytes(run, data, fields.count, result);
}

bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result) {
  if (!data_is_sound(data, fields, result))
    return false;
  // Bytes are placed one after the other, so a record elsewhere would land at the
  // wrong address in memory.
  if (fields.address != run.current_address) {
    result.status = failure::gap;
    result.gap = {fields.address, run.current_address};
    return false;
  }
  return collect_bytes(run, data, fields.count, result);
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
