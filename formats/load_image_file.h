// The load-image file that MSX-BASIC's BLOAD reads: a type byte, the start, end and
// execution addresses as little-endian words, then the data bytes.
#pragma once

#include "finished_image.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

constexpr unsigned char LOAD_IMAGE_TYPE = 0xFE;
constexpr long END_ADDRESS_OFFSET = 3;
constexpr std::size_t HEADER_SIZE = 7;

// The header: the type byte, then the start, end and execution addresses. Returns false
// once a write to the output has failed.
bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t end_address,
                  std::uint16_t exec_address);

// The whole file of an image held in memory; false once a write has failed.
bool write_load_image(output_file &output, const finished_image &image);

// Whether the file holds a load image as pelmo writes it: the type byte FE, then a start
// and an end address, end not below start, and as many data bytes as they span.
bool holds_load_image(const file_head &head);

enum class patch_result { done, write_failed, seek_failed };

// For an image written as it was read, its header first: writes the end address over
// the placeholder, after writing out everything before it. The word itself goes out at
// close_output.
patch_result patch_end_address(output_file &output, std::uint16_t end_address);
