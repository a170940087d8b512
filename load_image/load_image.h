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

// The header, with current_address standing in for the end address until the patch.
// Returns false once a write to the output has failed.
bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t current_address);

// Decodes count bytes from the digit pairs at text and appends them, advancing
// current_address by count (modulo 65536). Returns false once a write has failed.
bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address);

enum class patch_result { done, write_failed, seek_failed };

// Makes current_address the end address (one less) and writes it over the placeholder,
// after writing out everything before it. The word itself goes out at close_output.
patch_result patch_end_address(output_file &output, std::uint16_t &current_address);
