// The MSX-DOS program, a .COM: the bytes from 0100h, where MSX-DOS loads a program and
// starts it, up to the highest byte written, the holes 00; the file has no header.
#pragma once

#include "finished_image.h"
#include "format_refusal.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

// PROGRAM_START is where MSX-DOS loads a program and runs it from: the 256 bytes below
// are its own (the BDOS entry at 0005h, the FCBs, the command line).
constexpr std::uint16_t PROGRAM_START = 0x0100;

// check_com refuses an image with a byte below 0100h, naming the lowest.
bool check_com(const finished_image &image, format_refusal &refused);

// write_com writes 00 from 0100h up to the image's start, then the image; false once a
// write has failed.
bool write_com(output_file &output, const finished_image &image);
