// The format's writer picked, after the format's own refusals.
#include "image_format.h"

#include "cas_file.h"
#include "load_image_file.h"
#include "rom_file.h"
#include "tape_blocks.h"
#include "wav_file.h"

bool check_image(const image_request &request, const finished_image &image,
                 format_refusal &refused) {
  if (request.format == image_format::rom)
    return check_rom(request.rom, image, refused);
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
  case image_format::rom:
    return write_rom(output, image);
  }
  return false;
}
