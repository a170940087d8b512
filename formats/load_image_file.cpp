// The load image's writer: the header and the data, each written from where it lies.
#include "load_image_file.h"

namespace {

void put_word(unsigned char *to, std::uint16_t word) {
  to[0] = static_cast<unsigned char>(word & 0xFF);
  to[1] = static_cast<unsigned char>(word >> 8);
}

} // namespace

bool write_load_image(output_file &output, const finished_image &image) {
  unsigned char header[HEADER_SIZE] = {LOAD_IMAGE_TYPE};
  put_word(header + 1, image.start);
  put_word(header + END_ADDRESS_OFFSET, image.end);
  put_word(header + 5, image.exec);
  return write_bytes(output, header, sizeof header) && write_bytes(output, image.data, image.size);
}

bool holds_load_image(const file_head &head) {
  const std::uint64_t start = little_endian(head.first + 1, 2);
  const std::uint64_t end = little_endian(head.first + END_ADDRESS_OFFSET, 2);
  return head.first[0] == LOAD_IMAGE_TYPE && end >= start &&
         head.size == HEADER_SIZE + (end - start + 1);
}
