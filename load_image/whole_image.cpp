// The image written whole: the format's writer, after the format's own refusals.
#include "whole_image.h"

#include "cas_file.h"
#include "same_file.h"
#include "tape_file.h"
#include "wav_file.h"

#include <cerrno>

bool write_image(output_file &output, const image_request &request, const finished_image &image) {
  switch (request.format) {
  case image_format::bload:
    // The && stops at a failed header, so that no data is written after it.
    return write_header(output, image.start, image.end, image.exec) &&
           write_bytes(output, image.data, image.size);
  case image_format::cas:
    return write_cas(output, request.name, image);
  case image_format::wav:
    return write_wav(output, request.name, image, request.baud);
  }
  // Reached only with a value outside the enumeration, since each format returns above.
  return false;
}

bool check_image(const image_request &request, const finished_image &image, outcome &result) {
  if (request.format != image_format::cas)
    return true;
  // The search takes in the address bytes too, so an image of as few as two data bytes can be
  // refused.
  const std::size_t marker = find_block_marker(image);
  if (marker == NO_MARKER)
    return true;
  result.status = failure::block_marker;
  result.tape.offset = marker;
  // Takes the six address bytes off the offset: a marker at offset 16 of the block, in an image
  // from C000, lies at C00A.
  result.tape.address = static_cast<std::uint16_t>(image.start + (marker - ADDRESS_WORDS_SIZE));
  return false;
}

bool write_whole_image(input_file &input, output_file &output, const char *output_name,
                       const image_request &request, const finished_image &image, outcome &result) {
  if (!check_image(request, image, result))
    return false;
  close_input(input);
  // An Intel HEX file in the output's place is more likely an input given in the wrong
  // place than an image to replace.
  if (holds_intel_hex(output_name)) {
    result.status = failure::output_holds_hex;
    return false;
  }
  if (!open_output(output, output_name)) {
    result.status = failure::output_open;
    // Taken at once, before a later call can change errno.
    result.error = errno;
    return false;
  }
  // Goes by the descriptor, so it has to wait until open_output has succeeded.
  result.image.on_standard_output = is_standard_output(output.fd);
  const bool written = write_image(output, request, image);
  // close_output stands first so that it runs after a failed write too; with the operands swapped,
  // && would skip the close.
  if (close_output(output) && written)
    return true;
  return write_failed(result, output);
}
