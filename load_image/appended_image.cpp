// The default mode's image: the header at the first record, the data bytes the moment
// they are decoded, and one step back at the end to fill in the end address.
#include "appended_image.h"

#include "hex_digits.h"

#include <cerrno>
#include <cstdio>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address) {
  if (!reserve(output, count))
    return false;
  hex_bytes(text, output.data + output.filled, count);
  output.filled += count;
  current_address = static_cast<std::uint16_t>(current_address + count);
  return true;
}

patch_result patch_end_address(output_file &output, std::uint16_t &current_address) {
  current_address = static_cast<std::uint16_t>(current_address - 1);
  if (!flush_output(output))
    return patch_result::write_failed;
  // Only a failure counts: some devices (/dev/null) take the seek but report offset 0.
  if (::lseek(output.fd, END_ADDRESS_OFFSET, SEEK_SET) < 0) {
    output.error = errno;
    return patch_result::seek_failed;
  }
  put_word(output, current_address);
  return patch_result::done;
}

bool take_first_record(appended_image &image, record_fields fields, const char *data,
                       outcome &result) {
  image.start_address = image.current_address = fields.address;
  if (!image.exec_given)
    image.exec_address = fields.address;
  if (!write_header(image.output, fields.address, fields.address, image.exec_address) ||
      !put_data_bytes(data, image.output, fields.count, image.current_address))
    return write_failed(result, image.output);
  return true;
}

bool finish_image(appended_image &image, outcome &result) {
  switch (patch_end_address(image.output, image.current_address)) {
  case patch_result::done:
    break;
  case patch_result::write_failed:
    return write_failed(result, image.output);
  case patch_result::seek_failed:
    result.status = failure::seek_error;
    result.error = image.output.error;
    return false;
  }
  // Everything before the end address's word has been written out by now.
  result.image = image_summary{image.start_address, image.current_address, image.exec_address,
                               image.output.flushed - HEADER_SIZE};
  return true;
}
