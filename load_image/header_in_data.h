// A load image's own header at the start of the data, as a start-up code for BLOAD
// writes one: FE, then the start, end and execution words. pelmo writes a header of its
// own in front of the data, so the image would hold two, and the program would start by
// running the inner one as code. Each mode looks for it once its image is whole, unless
// --no-check takes the data as they are.
#pragma once

#include "image_refusal.h"

#include <cstddef>
#include <cstdint>

// Whether the size bytes at data, the first of them at address at, begin with a load
// image's header: FE, a start word that names the address right after the header
// (at + 7), and an execution and an end word with start <= exec <= end <= highest, the
// highest byte written. When they do, the refusal is filled in. Out of line: it runs
// once a run.
bool begins_with_header(image_refusal &refused, const unsigned char *data, std::size_t size,
                        std::uint32_t at, std::uint32_t highest);
