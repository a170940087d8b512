// The output file: one buffer over a file descriptor, written out when full and at the
// close.
#include "output_file.h"

#include "file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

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
    // A write that takes nothing would loop for ever; count it as a failure, with no
    // reason of the system's but a fault of the device.
    output.failed = wrote <= 0;
    if (output.failed)
      output.error = wrote < 0 ? errno : EIO;
    from += wrote > 0 ? wrote : 0;
    output.flushed += wrote > 0 ? static_cast<std::uint64_t>(wrote) : 0;
  }
  return !output.failed;
}

bool holds_intel_hex(const char *path) {
  // Only a plain file is opened to be looked at: opening a FIFO to read it would wait
  // for a writer.
  if (!is_plain_file(path))
    return false;
  const int fd = open_file(path, O_RDONLY, 0);
  if (fd < 0)
    return false;
  char first = 0;
  const bool holds = ::read(fd, &first, 1) == 1 && first == ':';
  ::close(fd);
  return holds;
}

bool open_output(output_file &output, const char *path) {
  output.failed = false;
  output.error = 0;
  output.filled = 0;
  output.flushed = 0;
  output.origin = 0;
  output.fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return output.fd >= 0;
}

bool open_output_file(output_file &output, const char *path, file_refusal &refused) {
  // An Intel HEX file in the output's place is more likely an input given in the wrong
  // place than an image to replace.
  if (holds_intel_hex(path)) {
    refused.status = file_failure::output_holds_hex;
    return false;
  }
  if (!open_output(output, path)) {
    refused.status = file_failure::output_open;
    refused.error = errno;
    return false;
  }
  return true;
}

bool can_go_back(output_file &output) {
  output.origin = static_cast<long>(::lseek(output.fd, 0, SEEK_CUR));
  if (output.origin < 0) {
    output.origin = 0;
    return false;
  }
#if defined(O_APPEND) && !defined(_WIN32)
  const int flags = fcntl(output.fd, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND)) {
    errno = 0;
    return false;
  }
#endif
  return true;
}

bool close_output(output_file &output) {
  if (output.fd < 0)
    return false;
  const bool flushed = flush_output(output);
  const bool closed = ::close(output.fd) == 0;
  if (flushed && !closed)
    output.error = errno;
  output.fd = -1;
  return flushed && closed;
}

bool write_bytes(output_file &output, const unsigned char *bytes, std::size_t size) {
  while (size > 0) {
    if (!reserve(output, 1))
      return false;
    const std::size_t piece = std::min(size, OUTPUT_BUFFER_SIZE - output.filled);
    std::memcpy(output.data + output.filled, bytes, piece);
    output.filled += piece;
    bytes += piece;
    size -= piece;
  }
  return !output.failed;
}
