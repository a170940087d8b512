// The search for a load image's header at the start of the data.
#include "header_in_data.h"

#include "load_image_file.h"

namespace {

std::uint16_t word_at(const unsigned char *bytes) {
  // Low byte first: 07 C0 makes C007.
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

bool begins_with_header(image_refusal &refused, const unsigned char *data, std::size_t size,
                        std::uint32_t at, std::uint32_t highest) {
  // The size is tested first, so that the bytes read below, data[0] to data[6], all exist.
  if (size < HEADER_SIZE || data[0] != LOAD_IMAGE_TYPE)
    return false;
  const std::uint32_t start = word_at(data + 1);
  const std::uint32_t end = word_at(data + 3);
  const std::uint32_t exec = word_at(data + 5);
  // For data at C000 to C00F, start must be C007, and C007 <= exec <= end <= C00F. The sum is
  // wider than 16 bits, so near FFFF it does not wrap to a low start.
  if (start != at + HEADER_SIZE || exec < start || end < exec || end > highest)
    return false;
  refused.status = image_failure::header_in_data;
  refused.header = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(start),
                    static_cast<std::uint16_t>(end), static_cast<std::uint16_t>(exec)};
  return true;
}
