// The format's writer picked, after the format's own refusals.
#include "image_format.h"

#include "cas_file.h"
#include "load_image_file.h"
#include "tape_blocks.h"
#include "wav_file.h"

#include <cstring>

bool check_image(const image_request &request, const finished_image &image,
                 format_refusal &refused) {
  if (request.format != image_format::cas)
    return true;
  const std::size_t marker = find_block_marker(image);
  if (marker == NO_MARKER)
    return true;
  refused.status = format_failure::block_marker;
  refused.offset = marker;
  refused.address = static_cast<std::uint16_t>(image.start + (marker - ADDRESS_WORDS_SIZE));
  return false;
}

bool write_image(output_file &output, const image_request &request, const finished_image &image) {
  switch (request.format) {
  case image_format::bload:
    return write_load_image(output, image);
  case image_format::cas:
    return write_cas(output, request.name, image);
  case image_format::wav:
    return write_wav(output, request.name, image, request.baud);
  }
  return false;
}

bool holds_own_image(const file_head &head) {
  const unsigned char *first = head.first;
  const std::size_t size = head.first_size;
  const bool rom = (size >= 2 && first[0] == 'A' && first[1] == 'B') ||
                   (head.reaches_4000 && head.at_4000[0] == 'A' && head.at_4000[1] == 'B');
  return (size >= 1 && first[0] == LOAD_IMAGE_TYPE) ||
         (size >= BLOCK_MARKER_SIZE && std::memcmp(first, BLOCK_MARKER, BLOCK_MARKER_SIZE) == 0) ||
         (size >= 12 && std::memcmp(first, "RIFF", 4) == 0 &&
          std::memcmp(first + 8, "WAVE", 4) == 0) ||
         rom;
}
