// A binary file on an MSX tape, as BSAVE writes it and BLOAD "CAS:" reads it: two
// blocks, each after a header of 1-bits. The file header block holds ten type bytes D0
// and the name; the data block the start, end and execution address, then the data.
#pragma once

#include "finished_image.h"
#include "tape_name.h"

#include <cstddef>

constexpr std::size_t BLOCK_MARKER_SIZE = 8;
// What stands before each block in a .cas file, at an offset that is a multiple of 8.
extern const unsigned char BLOCK_MARKER[BLOCK_MARKER_SIZE];

constexpr unsigned char BINARY_FILE_TYPE = 0xD0;
constexpr std::size_t FILE_TYPE_BYTES = 10;
constexpr std::size_t FILE_HEADER_BLOCK_SIZE = FILE_TYPE_BYTES + TAPE_NAME_SIZE;
constexpr std::size_t ADDRESS_WORDS_SIZE = 6;

// The file header block's bytes: the type bytes, then the name.
void file_header_block(const char (&name)[TAPE_NAME_SIZE],
                       unsigned char (&block)[FILE_HEADER_BLOCK_SIZE]);

// The data block's first bytes: start, end and execution address, low byte first.
void address_words(const finished_image &image, unsigned char (&words)[ADDRESS_WORDS_SIZE]);

constexpr std::size_t NO_MARKER = ~std::size_t{0};

// Where the block marker first stands whole in the data block (the address words, then
// the data), as an offset from the block's start; NO_MARKER when it does not. A .cas
// that holds it there would read as a block of its own from that point.
std::size_t find_block_marker(const finished_image &image);
