// The load image's header, written first, and the end address filled in after the data.
#include "load_image_file.h"

#include <cerrno>
#include <cstdio> // SEEK_SET, which mingw-w64 declares there alone
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t end_address,
                  std::uint16_t exec_address) {
  if (!reserve(output, HEADER_SIZE))
    return false;
  output.data[output.filled++] = LOAD_IMAGE_TYPE;
  put_word(output, start_address);
  put_word(output, end_address);
  put_word(output, exec_address);
  return true;
}

bool write_load_image(output_file &output, const finished_image &image) {
  return write_header(output, image.start, image.end, image.exec) &&
         write_bytes(output, image.data, image.size);
}

bool holds_load_image(const file_head &head) {
  const std::uint64_t start = little_endian(head.first + 1, 2);
  const std::uint64_t end = little_endian(head.first + END_ADDRESS_OFFSET, 2);
  return head.first[0] == LOAD_IMAGE_TYPE && end >= start &&
         head.size == HEADER_SIZE + (end - start + 1);
}

patch_result patch_end_address(output_file &output, std::uint16_t end_address) {
  if (!flush_output(output))
    return patch_result::write_failed;
  // Only a failure counts: some devices (/dev/null) take the seek but report offset 0.
  if (::lseek(output.fd, output.origin + END_ADDRESS_OFFSET, SEEK_SET) < 0) {
    output.error = errno;
    return patch_result::seek_failed;
  }
  put_word(output, end_address);
  return patch_result::done;
}
