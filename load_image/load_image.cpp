// Load-image writer: buffered output over a file descriptor, and the one seek back
// that fills in the end address once all data bytes are out.
#include "load_image.h"

#include "file_name.h"
#include "hex_input.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Out of line: it runs once a buffer, and inlined its loop would weigh on every record.
[[gnu::noinline]] bool flush_output(output_file &output) {
  const unsigned char *from = output.data;
  const unsigned char *end = output.data + output.filled;
  output.filled = 0;
  while (!output.failed && from < end) {
    const long wrote =
        static_cast<long>(::write(output.fd, from, static_cast<unsigned>(end - from)));
    if (wrote < 0 && errno == EINTR)
      continue;
    // A write that takes nothing would loop for ever; count it as a failure.
    output.failed = wrote <= 0;
    from += wrote > 0 ? wrote : 0;
  }
  return !output.failed;
}

bool reserve(output_file &output, std::size_t bytes) {
  return !output.failed && (OUTPUT_BUFFER_SIZE - output.filled >= bytes || flush_output(output));
}

void put_word(output_file &output, std::uint16_t word) {
  output.data[output.filled++] = static_cast<unsigned char>(word & 0xFF);
  output.data[output.filled++] = static_cast<unsigned char>(word >> 8);
}

} // namespace

bool open_output(output_file &output, const char *path) {
  output.failed = false;
  output.filled = 0;
  output.fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return output.fd >= 0;
}

bool close_output(output_file &output) {
  if (output.fd < 0)
    return false;
  const bool flushed = flush_output(output);
  const bool closed = ::close(output.fd) == 0;
  output.fd = -1;
  return flushed && closed;
}

bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t current_address) {
  if (!reserve(output, 7))
    return false;
  output.data[output.filled++] = LOAD_IMAGE_TYPE;
  put_word(output, start_address);
  put_word(output, current_address);
  put_word(output, start_address);
  return true;
}

bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address) {
  if (!reserve(output, count))
    return false;
  hex_bytes(text, output.data + output.filled, count);
  output.filled += count;
  current_address = static_cast<std::uint16_t>(current_address + count);
  return true;
}

patch_result patch_end_address(output_file &output, std::uint16_t &current_address) {
  current_address = static_cast<std::uint16_t>(current_address - 1);
  if (!flush_output(output))
    return patch_result::write_failed;
  // Only a failure counts: some devices (/dev/null) take the seek but report offset 0.
  if (::lseek(output.fd, END_ADDRESS_OFFSET, SEEK_SET) < 0)
    return patch_result::seek_failed;
  put_word(output, current_address);
  return patch_result::done;
}
