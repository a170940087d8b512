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

constexpr std::size_t NAME_OFFSET = BLOCK_MARKER_SIZE + FILE_TYPE_BYTES;
constexpr std::size_t SECOND_MARKER_OFFSET = BLOCK_MARKER_SIZE + FILE_HEADER_BLOCK_SIZE;
constexpr std::size_t WORDS_OFFSET = SECOND_MARKER_OFFSET + BLOCK_MARKER_SIZE;

// Whether the file header block that the head holds is a binary file's: the ten type
// bytes, then a name of printable characters.
bool holds_file_header_block(const file_head &head) {
  for (std::size_t k = BLOCK_MARKER_SIZE; k < NAME_OFFSET; ++k)
    if (head.first[k] != BINARY_FILE_TYPE)
      return false;
  for (std::size_t k = NAME_OFFSET; k < SECOND_MARKER_OFFSET; ++k)
    if (head.first[k] < 0x20 || head.first[k] > 0x7E)
      return false;
  return true;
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

bool holds_cas(const file_head &head) {
  const std::uint64_t start = little_endian(head.first + WORDS_OFFSET, 2);
  const std::uint64_t end = little_endian(head.first + WORDS_OFFSET + 2, 2);
  return std::memcmp(head.first, BLOCK_MARKER, BLOCK_MARKER_SIZE) == 0 &&
         holds_file_header_block(head) &&
         std::memcmp(head.first + SECOND_MARKER_OFFSET, BLOCK_MARKER, BLOCK_MARKER_SIZE) == 0 &&
         end >= start && head.size == cas_file_size(static_cast<std::size_t>(end - start + 1));
}
