// The default mode's image streamed: the header at the first record, the data bytes the
// moment they are decoded, and one step back at the end to fill in the end address.
#include "streamed_run.h"

#include "header_in_data.h"
#include "hex_digits.h"
#include "load_image_file.h"
#include "record_walk.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Decodes count bytes after those buffered, where reserving made room for them.
bool decode_after(const char *text, output_file &output, unsigned count, unsigned wanted_sum) {
  // Reserving may have written the buffer out: the bytes go where it now ends.
  unsigned char *to = output.data + output.filled;
  if (!hex_bytes(text, to, count, wanted_sum))
    return false;
  output.filled += count;
  return true;
}

// A record writes the buffer out only once the buffer is nearly full, and then the next
// write is after as many bytes again: a load image is written out once at most before
// its data end, and then the buffer holds the header and the data's first bytes.
static_assert(HEADER_SIZE + ADDRESS_LIMIT < 2 * (OUTPUT_BUFFER_SIZE - UCHAR_MAX));

// Writes the buffer out, keeping the data's first bytes.
[[gnu::noinline]] bool flush_keeping_first_bytes(streamed_run &run) {
  std::memcpy(run.first_bytes, run.output.data + HEADER_SIZE, sizeof run.first_bytes);
  return flush_output(run.output);
}

bool seek_failed(file_refusal &result, int error) {
  result.status = file_failure::seek_error;
  result.error = error;
  return false;
}

} // namespace

bool put_data_bytes(const char *text, output_file &output, unsigned count, unsigned wanted_sum) {
  return reserve(output, count) && decode_after(text, output, count, wanted_sum);
}

// The same steps as reserve's, the buffer written out by the run's own flush.
bool put_record_bytes(streamed_run &run, const char *text, unsigned count, unsigned wanted_sum) {
  output_file &output = run.output;
  const bool room = !output.failed &&
                    (OUTPUT_BUFFER_SIZE - output.filled >= count || flush_keeping_first_bytes(run));
  return room && decode_after(text, output, count, wanted_sum);
}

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
  const output_file &output = run.output;
  // Before the end address goes in: that writes the buffer out.
  const bool buffered = output.flushed == 0;
  const unsigned char *first = buffered ? output.data + HEADER_SIZE : run.first_bytes;
  const std::size_t size = buffered ? output.filled - HEADER_SIZE : sizeof run.first_bytes;
  if (run.check_header && begins_with_header(result.image, first, size, addresses.start, end))
    return false;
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
