// Line reader for Intel HEX input: block reads, with carriage returns dropped and
// 0x1A taken as the end of the input, the same on every platform.
#include "hex_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

constexpr unsigned char END_OF_TEXT = 0x1A;

bool refill(input_file &input) {
  if (input.ended)
    return false;
  long got;
  do
    got = static_cast<long>(::read(input.fd, input.data, sizeof input.data));
  while (got < 0 && errno == EINTR);
  input.next = 0;
  input.filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  if (got > 0)
    return true;
  input.ended = true;
  input.failed = got < 0;
  return false;
}

// Copies [from, end) to to without its carriage returns; returns the count copied.
std::size_t copy_without_cr(char *to, const unsigned char *from, const unsigned char *end) {
  const char *start = to;
  while (from < end) {
    const auto *cr = static_cast<const unsigned char *>(std::memchr(from, '\r', end - from));
    const unsigned char *stop = cr ? cr : end;
    std::memcpy(to, from, stop - from);
    to += stop - from;
    from = cr ? cr + 1 : end;
  }
  return static_cast<std::size_t>(to - start);
}

} // namespace

bool open_input(input_file &input, const char *path) {
  input.ended = input.failed = false;
  input.next = input.filled = 0;
  input.fd = ::open(path, O_RDONLY | O_BINARY);
  return input.fd >= 0;
}

void close_input(input_file &input) {
  if (input.fd >= 0)
    ::close(input.fd);
  input.fd = -1;
}

char *read_line(char *buffer, std::size_t size, input_file &input, std::size_t *length) {
  const std::size_t room = size - 1;
  std::size_t stored = 0;
  bool newline = false;
  while (stored < room && !newline) {
    if (input.next == input.filled && !refill(input))
      break;
    const unsigned char *begin = input.data + input.next;
    // Dropped carriage returns only free room, so this span never overfills the buffer.
    const std::size_t span = std::min(input.filled - input.next, room - stored);
    const unsigned char *end = begin + span;
    if (const void *lf = std::memchr(begin, '\n', span)) {
      end = static_cast<const unsigned char *>(lf);
      newline = true;
    }
    if (const void *eot = std::memchr(begin, END_OF_TEXT, end - begin)) {
      stored += copy_without_cr(buffer + stored, begin, static_cast<const unsigned char *>(eot));
      input.ended = true;
      input.next = input.filled = 0;
      newline = false;
      break;
    }
    stored += copy_without_cr(buffer + stored, begin, end);
    input.next += static_cast<std::size_t>(end - begin) + newline;
  }
  buffer[stored] = '\0';
  if (input.failed || (stored == 0 && !newline))
    return nullptr;
  if (length)
    *length = stored;
  return buffer;
}
