// The WAV writer. Each byte's samples are made once a run, in a table of the 256
// bytes, so that writing the data is one copy of a byte's samples per byte.
#include "wav_file.h"

#include "tape_blocks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BITS_PER_BYTE = 11; // a start bit 0, 8 data bits, 2 stop bits 1
// The slowest speed's bit, the longest.
constexpr std::size_t MAX_BIT_SAMPLES = bit_samples(1200);
constexpr std::size_t MAX_BYTE_SAMPLES = BITS_PER_BYTE * MAX_BIT_SAMPLES;

std::size_t byte_samples(unsigned baud) {
  return BITS_PER_BYTE * bit_samples(baud);
}

// Each byte's samples at the run's baud rate: 110 KiB in static storage, made at the
// start of each WAV, at a few hundred thousand instructions beside the millions of
// samples written.
unsigned char table[256][MAX_BYTE_SAMPLES];

// One cycle: its low half, then its high half.
unsigned char *put_cycle(unsigned char *to, std::size_t half) {
  std::memset(to, WAV_LOW, half);
  std::memset(to + half, WAV_HIGH, half);
  return to + 2 * half;
}

// A 0 is one cycle of the bit's length, a 1 two cycles of half that.
unsigned char *put_bit(unsigned char *to, bool one, std::size_t samples) {
  if (!one)
    return put_cycle(to, samples / 2);
  return put_cycle(put_cycle(to, samples / 4), samples / 4);
}

void make_table(unsigned baud) {
  const std::size_t samples = bit_samples(baud);
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned char *to = put_bit(table[byte], false, samples);
    for (unsigned bit = 0; bit < 8; ++bit)
      to = put_bit(to, (byte >> bit & 1) != 0, samples);
    put_bit(put_bit(to, true, samples), true, samples);
  }
}

std::uint64_t data_chunk_size(std::size_t size, unsigned baud) {
  const std::uint64_t bytes = FILE_HEADER_BLOCK_SIZE + ADDRESS_WORDS_SIZE + std::uint64_t{size};
  return 3 * WAV_SILENCE_SAMPLES + LONG_HEADER_SAMPLES + SHORT_HEADER_SAMPLES +
         bytes * byte_samples(baud);
}

void put_u16(unsigned char *to, unsigned value) {
  to[0] = static_cast<unsigned char>(value & 0xFF);
  to[1] = static_cast<unsigned char>(value >> 8 & 0xFF);
}

// A chunk's four-letter tag.
void put_tag(unsigned char *to, const char (&tag)[5]) {
  for (int k = 0; k < 4; ++k)
    to[k] = static_cast<unsigned char>(tag[k]);
}

void put_u32(unsigned char *to, std::uint64_t value) {
  put_u16(to, static_cast<unsigned>(value & 0xFFFF));
  put_u16(to + 2, static_cast<unsigned>(value >> 16 & 0xFFFF));
}

// The header of a WAV whose data chunk holds data_size samples.
void make_wav_header(unsigned char (&header)[WAV_HEADER_SIZE], std::uint64_t data_size) {
  put_tag(header, "RIFF");
  put_u32(header + 4, WAV_HEADER_SIZE - 8 + data_size);
  put_tag(header + 8, "WAVE");
  put_tag(header + 12, "fmt ");
  put_u32(header + 16, 16);              // the format chunk's size
  put_u16(header + 20, 1);               // PCM
  put_u16(header + 22, 1);               // mono
  put_u32(header + 24, WAV_SAMPLE_RATE); // samples a second
  put_u32(header + 28, WAV_SAMPLE_RATE); // bytes a second
  put_u16(header + 32, 1);               // bytes a sample
  put_u16(header + 34, 8);               // bits a sample
  put_tag(header + 36, "data");
  put_u32(header + 40, data_size);
}

bool put_wav_header(output_file &output, std::size_t size, unsigned baud) {
  unsigned char header[WAV_HEADER_SIZE];
  make_wav_header(header, data_chunk_size(size, baud));
  return write_bytes(output, header, sizeof header);
}

bool put_silence(output_file &output) {
  for (std::size_t left = WAV_SILENCE_SAMPLES; left > 0;) {
    if (!reserve(output, 1))
      return false;
    const std::size_t piece = std::min(left, OUTPUT_BUFFER_SIZE - output.filled);
    std::memset(output.data + output.filled, WAV_SILENCE, piece);
    output.filled += piece;
    left -= piece;
  }
  return true;
}

// A header's 1-bit cycles, a bit's worth (two cycles) at a time.
bool put_header(output_file &output, std::size_t samples, unsigned baud) {
  unsigned char one[MAX_BIT_SAMPLES];
  const std::size_t length = bit_samples(baud);
  put_bit(one, true, length);
  for (std::size_t left = samples; left > 0; left -= length)
    if (!write_bytes(output, one, length))
      return false;
  return true;
}

bool put_bytes(output_file &output, const unsigned char *bytes, std::size_t count, unsigned baud) {
  const std::size_t length = byte_samples(baud);
  for (std::size_t k = 0; k < count; ++k) {
    if (!reserve(output, length))
      return false;
    std::memcpy(output.data + output.filled, table[bytes[k]], length);
    output.filled += length;
  }
  return true;
}

} // namespace

std::uint64_t wav_file_size(std::size_t size, unsigned baud) {
  // Every part is an even number of samples, so the data chunk needs no pad byte.
  return WAV_HEADER_SIZE + data_chunk_size(size, baud);
}

double wav_seconds(std::size_t size, unsigned baud) {
  return static_cast<double>(data_chunk_size(size, baud)) / WAV_SAMPLE_RATE;
}

static_assert(WAV_HEADER_SIZE <= FILE_HEAD_SIZE, "the head read of a file holds a WAV's header");

bool holds_wav(const file_head &head) {
  // Sizes that the header's 32-bit fields cannot hold are no WAV's.
  if (head.size < WAV_HEADER_SIZE || head.size - 8 > 0xFFFFFFFF)
    return false;
  unsigned char header[WAV_HEADER_SIZE];
  make_wav_header(header, head.size - WAV_HEADER_SIZE);
  return std::memcmp(head.first, header, sizeof header) == 0;
}

bool write_wav(output_file &output, const char (&name)[TAPE_NAME_SIZE], const finished_image &image,
               unsigned baud) {
  make_table(baud);
  unsigned char header_block[FILE_HEADER_BLOCK_SIZE];
  file_header_block(name, header_block);
  unsigned char words[ADDRESS_WORDS_SIZE];
  address_words(image, words);
  return put_wav_header(output, image.size, baud) && put_silence(output) &&
         put_header(output, LONG_HEADER_SAMPLES, baud) &&
         put_bytes(output, header_block, sizeof header_block, baud) && put_silence(output) &&
         put_header(output, SHORT_HEADER_SAMPLES, baud) &&
         put_bytes(output, words, sizeof words, baud) &&
         put_bytes(output, image.data, image.size, baud) && put_silence(output);
}
