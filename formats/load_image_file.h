// The load-image file that MSX-BASIC's BLOAD reads: a type byte, the start, end and
// execution addresses as little-endian words, then the data bytes.
#pragma once

#include "finished_image.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

constexpr unsigned char LOAD_IMAGE_TYPE = 0xFE;
// Where the header's end address lies: after the type byte and the start address.
constexpr std::size_t END_ADDRESS_OFFSET = 3;
constexpr std::size_t HEADER_SIZE = 7;

// The whole file of an image held in memory: the header, then the data, written out
// from the image itself; false once a write has failed.
bool write_load_image(output_file &output, const finished_image &image);

// Whether the file holds a load image as pelmo writes it: the type byte FE, then a start
// and an end address, end not below start, and as many data bytes as they span.
bool holds_load_image(const file_head &head);
