// The load-image file that MSX-BASIC's BLOAD reads: a type byte, the start, end and
// execution addresses as little-endian words, then the data bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned char LOAD_IMAGE_TYPE = 0xFE;
constexpr long END_ADDRESS_OFFSET = 3;
constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// An output file written through one buffer. `failed` sticks once a write has failed;
// what is buffered after that is dropped.
struct output_file {
  int fd = -1;
  bool failed = false;
  std::size_t filled = 0;
  unsigned char data[OUTPUT_BUFFER_SIZE];
};

// Creates the file or truncates it.
bool open_output(output_file &output, const char *path);
// Writes out what is buffered and closes; false when a write or the close failed.
bool close_output(output_file &output);

// The header: the type byte, then the start, end and execution addresses. Records that
// are appended give current_address as the end address, a placeholder until the patch.
// Returns false once a write to the output has failed.
bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t end_address,
                  std::uint16_t exec_address);

// Decodes count bytes from the digit pairs at text and appends them, advancing
// current_address by count (modulo 65536). Returns false once a write has failed.
bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address);

enum class patch_result { done, write_failed, seek_failed };

// Makes current_address the end address (one less) and writes it over the placeholder,
// after writing out everything before it. The word itself goes out at close_output.
patch_result patch_end_address(output_file &output, std::uint16_t &current_address);

constexpr std::size_t MEMORY_SIZE = std::size_t{1} << 16;

// The 64 KiB of memory that records are placed into, each byte at its own address, and
// which of its bytes were placed; the image is what lies from the lowest placed byte to
// the highest, the holes between them 00. Kept in static storage: 72 KiB.
struct placed_image {
  bool placed = false;
  std::uint16_t lowest = 0;
  std::uint16_t highest = 0;
  unsigned char memory[MEMORY_SIZE];
  std::uint64_t written[MEMORY_SIZE / 64]; // bit a % 64 of word a / 64: byte a was placed
};

// Empties the image for a new run; only what the last run placed needs clearing.
void clear_placed_image(placed_image &image);

enum class place_result { done, beyond_ffff, written_twice };

// Places count bytes, decoded from the digit pairs at text, from address on. A byte may
// land where one of the same value already is. On a refusal, refused_at is the address
// of the first byte refused: one above FFFF, or one that already holds another value.
place_result place_data_bytes(placed_image &image, std::uint32_t address, const char *text,
                              unsigned count, std::uint32_t &refused_at);

// Writes the whole load image of what was placed, which must be something.
bool write_placed_image(output_file &output, const placed_image &image, std::uint16_t exec_address);
