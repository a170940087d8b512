// The .cas file: a tape's blocks as bytes, without the sound, the way emulators and
// tape tools keep them. Each block begins with the block marker at an offset that is a
// multiple of 8.
#pragma once

#include "finished_image.h"
#include "output_file.h"
#include "tape_name.h"

#include <cstdint>

// The file's size for size data bytes: the marker and the file header block, the marker
// and the address words, the data, and 00 bytes up to a multiple of 8.
std::uint64_t cas_file_size(std::size_t size);

// Whether the file holds a .cas as pelmo writes it: the block marker, the file header
// block of a binary file, the marker again, then the address words, end not below start,
// and the size that the data they span gives once padded.
bool holds_cas(const file_head &head);

// Writes the binary file of the image, named name; false once a write has failed.
bool write_cas(output_file &output, const char (&name)[TAPE_NAME_SIZE],
               const finished_image &image);
