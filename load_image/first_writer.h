// The search for the record that wrote a byte first, for the refusals that name that
// record's line beside their own: a byte written twice (image_refusal's written_twice)
// and a MegaROM's bytes found once the input was read (two banks at one offset, a byte
// past the mapper's limit), and an MSX-DOS program's byte below 0100.
#pragma once

#include "line_reader.h"

#include <cstddef>
#include <cstdint>

// find_first_writer reads the input again from its start and returns the line of the
// first record whose bytes cover the address, the extended base added, when that line
// comes before `before`; else, or where the input cannot be read again (a pipe), 0. A
// second walk, only after a refusal, so that a run that succeeds pays nothing for it.
std::size_t find_first_writer(input_file &input, char *line_buffer, std::uint32_t address,
                              std::size_t before = SIZE_MAX);
