// The default mode's image streamed: the header at the first record, the data bytes the
// moment they are decoded, and one step back at the end to fill in the end address.
#include "streamed_run.h"

#include "hex_digits.h"
#include "load_image_file.h"
#include "record_walk.h"

#include <cerrno>
#include <climits>
#include <cstring>

bool put_data_bytes(const char *text, output_file &output, unsigned count, unsigned wanted_sum) {
  if (!reserve(output, count))
    return false;
  // Reserving may have written the buffer out: the bytes go where it now ends.
  unsigned char *to = output.data + output.filled;
  if (!hex_bytes(text, to, count, wanted_sum))
    return false;
  output.filled += count;
  return true;
}

namespace {

bool seek_failed(file_refusal &result, int error) {
  result.status = file_failure::seek_error;
  result.error = error;
  return false;
}

} // namespace

bool take_first_record(streamed_run &run, record_fields fields, const char *data, outcome &result) {
  unsigned char bytes[UCHAR_MAX]; // a record's count is one byte
  if (!hex_bytes(data, bytes, fields.count, fields.wanted_sum))
    return refuse_data(result.input, data, fields);
  if (!take_start(run.addresses, fields))
    return refuse_out_of_order(result.image, run.addresses, fields);
  // The output must be able to go back for the end address: one that cannot is refused
  // before a byte goes out.
  if (!open_output_file(run.output, run.request, result.file))
    return false;
  if (!can_go_back(run.output))
    return seek_failed(result.file, errno);
  advance(run.addresses, fields.count);
  const auto start = static_cast<std::uint16_t>(run.addresses.start);
  // The header and a record's 255 bytes fit in the buffer of an output just opened.
  static_assert(OUTPUT_BUFFER_SIZE >= HEADER_SIZE + sizeof bytes);
  if (!write_header(run.output, start, start, run.addresses.exec))
    return write_failed(result.file, run.output);
  std::memcpy(run.output.data + run.output.filled, bytes, fields.count);
  run.output.filled += fields.count;
  return true;
}

bool refuse_record(streamed_run &run, const record_fields &fields, const char *data,
                   outcome &result) {
  if (run.output.failed)
    return write_failed(result.file, run.output);
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  return refuse_out_of_order(result.image, run.addresses, fields);
}

bool take_address_record(streamed_run &run, record_fields fields, const char *data,
                         outcome &result) {
  return take_base(run.addresses, fields, data) ||
         refuse_data_digits(result.input, data - DATA_AT, VALUE_DIGITS);
}

bool finish_image(streamed_run &run, outcome &result) {
  const addresses_in_order &addresses = run.addresses;
  if (current_address(addresses) == addresses.start) {
    result.image.status = image_failure::no_data;
    return false;
  }
  const std::uint16_t end = end_address(addresses);
  switch (patch_end_address(run.output, end)) {
  case patch_result::done:
    break;
  case patch_result::write_failed:
    return write_failed(result.file, run.output);
  case patch_result::seek_failed:
    return seek_failed(result.file, run.output.error);
  }
  // Everything before the end address's word has been written out by now.
  result.summary = image_summary{static_cast<std::uint16_t>(addresses.start), end, addresses.exec,
                                 run.output.flushed - HEADER_SIZE,
                                 on_standard_output(run.output, run.request.name)};
  return true;
}
