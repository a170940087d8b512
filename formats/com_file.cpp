// The MSX-DOS program: the image placed at its own addresses from 0100h.
#include "com_file.h"

bool check_com(const finished_image &image, format_refusal &refused) {
  if (image.start >= PROGRAM_START)
    return true;
  refused.status = format_failure::below_program_area;
  refused.address = image.start;
  return false;
}

// write_com is called only for an image that check_com took, which starts at 0100h or
// above.
bool write_com(output_file &output, const finished_image &image) {
  static const unsigned char zeros[PROGRAM_START] = {};
  for (std::size_t left = image.start - PROGRAM_START; left > 0;) {
    const std::size_t piece = left < sizeof zeros ? left : sizeof zeros;
    if (!write_bytes(output, zeros, piece))
      return false;
    left -= piece;
  }
  return write_bytes(output, image.data, image.size);
}
