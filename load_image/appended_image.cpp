// The default mode's image: the header at the first record, the data bytes the moment
// they are decoded, and one step back at the end to fill in the end address.
#include "appended_image.h"

#include "hex_digits.h"
#include "record_walk.h"
#include "same_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address, unsigned wanted_sum) {
  if (!reserve(output, count))
    return false;
  // Reserving may have written the buffer out: the bytes go where it now ends.
  unsigned char *to = output.data + output.filled;
  if (!(wanted_sum == ANY_SUM ? hex_bytes(text, to, count)
                              : hex_bytes(text, to, count, wanted_sum)))
    return false;
  output.filled += count;
  current_address = static_cast<std::uint16_t>(current_address + count);
  return true;
}

patch_result patch_end_address(output_file &output, std::uint16_t &current_address) {
  current_address = static_cast<std::uint16_t>(current_address - 1);
  if (!flush_output(output))
    return patch_result::write_failed;
  // Only a failure counts: some devices (/dev/null) take the seek but report offset 0.
  if (::lseek(output.fd, output.origin + END_ADDRESS_OFFSET, SEEK_SET) < 0) {
    output.error = errno;
    return patch_result::seek_failed;
  }
  put_word(output, current_address);
  return patch_result::done;
}

namespace {

bool seek_failed(outcome &result, int error) {
  result.status = failure::seek_error;
  result.error = error;
  return false;
}

// The output is made only now, so that an input that is no Intel HEX (swapped names,
// a missing file) leaves it as it was. It must be able to go back for the end address:
// one that cannot is refused before a byte goes out.
bool open_image_output(appended_image &image, outcome &result) {
  if (holds_intel_hex(image.output_name)) {
    result.status = failure::output_holds_hex;
    return false;
  }
  if (!open_output(image.output, image.output_name)) {
    result.status = failure::output_open;
    result.error = errno;
    return false;
  }
  if (!can_go_back(image.output))
    return seek_failed(result, errno);
  return true;
}

} // namespace

bool take_first_record(appended_image &image, record_fields fields, const char *data,
                       outcome &result) {
  unsigned char bytes[255];
  if (!hex_bytes(data, bytes, fields.count, fields.wanted_sum))
    return refuse_data(result, data, fields);
  if (!open_image_output(image, result))
    return false;
  image.start_address = fields.address;
  image.current_address = static_cast<std::uint16_t>(fields.address + fields.count);
  if (!image.exec_given)
    image.exec_address = fields.address;
  if (!write_header(image.output, fields.address, fields.address, image.exec_address) ||
      !reserve(image.output, fields.count))
    return write_failed(result, image.output);
  std::memcpy(image.output.data + image.output.filled, bytes, fields.count);
  image.output.filled += fields.count;
  return true;
}

bool refuse_record(appended_image &image, record_fields fields, const char *data, outcome &result) {
  if (image.output.failed)
    return write_failed(result, image.output);
  if (!data_holds(data, fields))
    return refuse_data(result, data, fields);
  result.status = failure::gap;
  result.gap = {fields.address, image.current_address};
  return false;
}

bool finish_image(appended_image &image, outcome &result) {
  switch (patch_end_address(image.output, image.current_address)) {
  case patch_result::done:
    break;
  case patch_result::write_failed:
    return write_failed(result, image.output);
  case patch_result::seek_failed:
    return seek_failed(result, image.output.error);
  }
  // Everything before the end address's word has been written out by now.
  result.image =
      image_summary{image.start_address, image.current_address, image.exec_address,
                    image.output.flushed - HEADER_SIZE, is_standard_output(image.output.fd)};
  return true;
}
