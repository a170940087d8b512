// The blocks of a tape file, shared by the .cas writer and the WAV writer.
#include "tape_blocks.h"

#include <algorithm>
#include <cstring>

const unsigned char BLOCK_MARKER[BLOCK_MARKER_SIZE] = {0x1F, 0xA6, 0xDE, 0xBA,
                                                       0xCC, 0x13, 0x7D, 0x74};

void file_header_block(const char (&name)[TAPE_NAME_SIZE],
                       unsigned char (&block)[FILE_HEADER_BLOCK_SIZE]) {
  std::memset(block, BINARY_FILE_TYPE, FILE_TYPE_BYTES);
  std::memcpy(block + FILE_TYPE_BYTES, name, TAPE_NAME_SIZE);
}

void address_words(const finished_image &image, unsigned char (&words)[ADDRESS_WORDS_SIZE]) {
  const std::uint16_t values[] = {image.start, image.end, image.exec};
  for (std::size_t k = 0; k < 3; ++k) {
    words[2 * k] = static_cast<unsigned char>(values[k] & 0xFF);
    words[2 * k + 1] = static_cast<unsigned char>(values[k] >> 8);
  }
}

std::size_t find_block_marker(const finished_image &image) {
  // The words and the first bytes of the data, for a marker that begins in the words.
  unsigned char opening[ADDRESS_WORDS_SIZE + BLOCK_MARKER_SIZE - 1] = {};
  unsigned char words[ADDRESS_WORDS_SIZE];
  address_words(image, words);
  std::memcpy(opening, words, ADDRESS_WORDS_SIZE);
  const std::size_t taken = std::min(image.size, BLOCK_MARKER_SIZE - 1);
  if (taken)
    std::memcpy(opening + ADDRESS_WORDS_SIZE, image.data, taken);
  const unsigned char *opening_begin = opening;
  const unsigned char *opening_end = opening + ADDRESS_WORDS_SIZE + taken;
  const unsigned char *found =
      std::search(opening_begin, opening_end, BLOCK_MARKER, BLOCK_MARKER + BLOCK_MARKER_SIZE);
  // The opening is too short to hold a whole marker that begins in the data.
  if (found != opening_end)
    return static_cast<std::size_t>(found - opening);
  if (image.size < BLOCK_MARKER_SIZE)
    return NO_MARKER;
  const unsigned char *data_end = image.data + image.size;
  found = std::search(image.data, data_end, BLOCK_MARKER, BLOCK_MARKER + BLOCK_MARKER_SIZE);
  if (found == data_end)
    return NO_MARKER;
  return ADDRESS_WORDS_SIZE + static_cast<std::size_t>(found - image.data);
}
