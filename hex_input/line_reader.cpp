// Line reader for Intel HEX input: block reads, with carriage returns dropped and
// 0x1A taken as the end of the input, the same on every platform.
#include "line_reader.h"
#include "file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr unsigned char END_OF_TEXT = 0x1A;

std::size_t find(const input_file &input, unsigned char byte, std::size_t from) {
  const void *found = std::memchr(input.data + from, byte, input.filled - from);
  return found ? static_cast<std::size_t>(static_cast<const unsigned char *>(found) - input.data)
               : input.filled;
}

bool refill(input_file &input) {
  if (input.ended)
    return false;
  long got;
  do
    got = static_cast<long>(::read(input.fd, input.data, input.block_size));
  while (got < 0 && errno == EINTR);
  input.next = 0;
  input.filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  if (got <= 0) {
    input.ended = true;
    input.failed = got < 0;
    input.error = got < 0 ? errno : 0;
    return false;
  }
  // A 0x1A ends the input: what stands before it is used, and no further block is read.
  const std::size_t end_of_text = find(input, END_OF_TEXT, 0);
  input.ended = end_of_text < input.filled;
  input.filled = end_of_text;
  input.next_cr = find(input, '\r', 0);
  return input.filled > 0;
}

// Copies the block's bytes from `next` up to end, less their carriage returns, to to;
// moves `next` to end and returns the number copied.
std::size_t take(input_file &input, char *to, std::size_t end) {
  std::size_t copied = 0;
  while (input.next_cr < end) {
    const std::size_t piece = input.next_cr - input.next;
    std::memcpy(to + copied, input.data + input.next, piece);
    copied += piece;
    input.next = input.next_cr + 1;
    input.next_cr = find(input, '\r', input.next);
  }
  std::memcpy(to + copied, input.data + input.next, end - input.next);
  copied += end - input.next;
  input.next = end;
  return copied;
}

// The common case in one step: the whole line is in the block, and it holds no carriage
// return but perhaps one right before its newline. False, with nothing moved, otherwise.
bool take_whole_line(input_file &input, char *buffer, std::size_t room, std::size_t &stored) {
  const std::size_t span = std::min(input.filled - input.next, room);
  const void *lf = std::memchr(input.data + input.next, '\n', span);
  if (!lf)
    return false;
  const auto end = static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - input.data);
  const bool cr_lf = input.next_cr + 1 == end;
  if (input.next_cr < end && !cr_lf)
    return false;
  stored = end - cr_lf - input.next;
  std::memcpy(buffer, input.data + input.next, stored);
  input.next = end + 1;
  if (cr_lf)
    input.next_cr = find(input, '\r', input.next);
  ++input.newlines;
  return true;
}

void start(input_file &input) {
  input.ended = input.failed = false;
  input.error = 0;
  input.next = input.filled = input.next_cr = 0;
  input.block_size = INPUT_BUFFER_SIZE;
  input.newlines = 0;
  input.slow_mark = SIZE_MAX;
  input.slow_ended = input.slow_cut = input.slow_continues = false;
}

} // namespace

bool open_input(input_file &input, const char *path) {
  start(input);
  input.fd = open_file(path, O_RDONLY, 0);
  return input.fd >= 0;
}

bool rewind_input(input_file &input) {
  // Only a plain file reads the same bytes again; a pipe or a device may seem to go
  // back and then give other bytes, or none.
  struct stat info {};
  if (fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode) || ::lseek(input.fd, 0, SEEK_SET) != 0)
    return false;
  start(input);
  return true;
}

void close_input(input_file &input) {
  if (input.fd >= 0)
    ::close(input.fd);
  input.fd = -1;
}

char *read_line(char *buffer, std::size_t size, input_file &input, std::size_t *length) {
  const std::size_t room = size - 1;
  std::size_t stored = 0;
  if (take_whole_line(input, buffer, room, stored)) {
    buffer[stored] = '\0';
    if (length)
      *length = stored;
    return buffer;
  }
  bool newline = false;
  while (stored < room && !newline) {
    if (input.next == input.filled && !refill(input))
      break;
    // Dropped carriage returns only free room, so this span never overfills the buffer.
    const std::size_t span = std::min(input.filled - input.next, room - stored);
    std::size_t end = input.next + span;
    if (const void *lf = std::memchr(input.data + input.next, '\n', span)) {
      end = static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - input.data);
      newline = true;
    }
    stored += take(input, buffer + stored, end);
    input.next += newline;
  }
  buffer[stored] = '\0';
  if (input.failed || (stored == 0 && !newline))
    return nullptr;
  // The piece before this one was cut when it came from here and the count of newlines
  // has not moved since.
  input.slow_continues = input.slow_cut && input.newlines == input.slow_mark;
  input.slow_cut = !newline && stored == room;
  input.newlines += newline;
  input.slow_mark = input.newlines;
  input.slow_ended = newline;
  if (length)
    *length = stored;
  return buffer;
}

std::size_t last_line(const input_file &input) {
  if (input.newlines != input.slow_mark)
    return input.newlines;
  return input.newlines + (input.slow_ended ? 0 : 1);
}

bool continues_a_line(const input_file &input) {
  if (input.newlines == input.slow_mark)
    return input.slow_continues;
  // A piece of the quick path continues a line only right after the cut piece, which
  // its newline moved the count on from by one.
  return input.slow_cut && input.newlines == input.slow_mark + 1;
}
