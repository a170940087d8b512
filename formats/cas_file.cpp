// The .cas writer: the two blocks of a binary file, each behind its marker.
#include "cas_file.h"

#include "tape_blocks.h"

#include <cstring>

namespace {

// The data bytes end where they end; the 00 bytes after them keep the next block's
// marker, were there one, on a multiple of 8.
constexpr std::size_t ALIGNMENT = 8;

bool put_block_marker(output_file &output) {
  return write_bytes(output, BLOCK_MARKER, BLOCK_MARKER_SIZE);
}

} // namespace

std::uint64_t cas_file_size(std::size_t size) {
  const std::uint64_t unpadded =
      2 * BLOCK_MARKER_SIZE + FILE_HEADER_BLOCK_SIZE + ADDRESS_WORDS_SIZE + std::uint64_t{size};
  return (unpadded + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
}

bool write_cas(output_file &output, const char (&name)[TAPE_NAME_SIZE],
               const finished_image &image) {
  unsigned char header_block[FILE_HEADER_BLOCK_SIZE];
  file_header_block(name, header_block);
  unsigned char words[ADDRESS_WORDS_SIZE];
  address_words(image, words);
  const std::uint64_t before_padding =
      2 * BLOCK_MARKER_SIZE + FILE_HEADER_BLOCK_SIZE + ADDRESS_WORDS_SIZE + image.size;
  const auto padding = static_cast<std::size_t>(cas_file_size(image.size) - before_padding);
  static const unsigned char zeros[ALIGNMENT] = {};
  return put_block_marker(output) && write_bytes(output, header_block, sizeof header_block) &&
         put_block_marker(output) && write_bytes(output, words, sizeof words) &&
         write_bytes(output, image.data, image.size) && write_bytes(output, zeros, padding);
}
