// The image written whole, in one go, once the input has been read: as a load image or
// as a tape file, whichever format the command line asks for. Both builders that hold
// the whole image in memory (--place's, and the default mode's for a tape) end here.
#pragma once

#include "line_reader.h"
#include "outcome.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

enum class image_format { bload, cas, wav };

constexpr std::size_t TAPE_NAME_SIZE = 6;

// How the image is to be written: the format, and for a tape the name in its file
// header block (padded with spaces) and, for a WAV, the baud rate, 1200 or 2400.
struct image_request {
  image_format format = image_format::bload;
  char name[TAPE_NAME_SIZE] = {' ', ' ', ' ', ' ', ' ', ' '};
  unsigned baud = 1200;
};

// The finished image: its data bytes, from the start address to the end address.
struct finished_image {
  const unsigned char *data = nullptr;
  std::size_t size = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t exec = 0;
};

// Writes the image in the asked format through output; false once a write has failed.
bool write_image(output_file &output, const image_request &request, const finished_image &image);

// Refuses an image that the format cannot hold (a .cas whose data holds the block
// marker); false, with the failure in result.
bool check_image(const image_request &request, const finished_image &image, outcome &result);

// The end of a run that holds its image in memory: the image checked, the input closed
// (giving its descriptor back), then the output opened, written and closed. A refusal
// comes before the output is opened, so that it leaves no file. result.image, filled
// in by the caller, learns whether the output is the standard output.
bool write_whole_image(input_file &input, output_file &output, const char *output_name,
                       const image_request &request, const finished_image &image, outcome &result);
