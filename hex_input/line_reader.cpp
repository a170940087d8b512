// Line reader for Intel HEX input: block reads, with carriage returns dropped and
// 0x1A taken as the end of the input, the same on every platform.
#include "line_reader.h"
#include "file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// The place of the first newline or carriage return from `from` on, before `limit`, or
// `limit` where there is none. One pass for both bytes, 16 at a time where the machine
// has SSE2: a line then costs one short scan instead of two calls of memchr. The steps
// may read past `limit` into the block's room after it, whose bytes are never taken.
std::size_t find_line_end(const input_file &input, std::size_t from, std::size_t limit) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (std::size_t at = from; at < limit; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(input.data + at));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
    if (hits != 0)
      return std::min(at + static_cast<std::size_t>(__builtin_ctz(hits)), limit);
  }
  return limit;
#else
  while (from < limit && input.data[from] != '\n' && input.data[from] != '\r')
    ++from;
  return from;
#endif
}

// The common case in one step: the piece before ended a line, the whole line is in the
// block, and it holds no carriage return but perhaps one right before its newline.
// False, with nothing moved, otherwise.
bool take_whole_line(input_file &input, char *buffer, std::size_t room, std::size_t &stored) {
  if (input.in_line)
    return false;
  const std::size_t limit = input.next + std::min(input.filled - input.next, room);
  const std::size_t end = find_line_end(input, input.next, limit);
  if (end == limit)
    return false;
  std::size_t after = end + 1;
  if (input.data[end] == '\r') {
    if (after >= limit || input.data[after] != '\n')
      return false;
    ++after;
  }
  stored = end - input.next;
  std::memcpy(buffer, input.data + input.next, stored);
  input.next = after;
  ++input.line;
  return true;
}

void start(input_file &input) {
  input.ended = input.failed = false;
  input.error = 0;
  input.next = input.filled = input.next_cr = 0;
  input.block_size = INPUT_BUFFER_SIZE;
  input.line = input.continued_line = 0;
  input.in_line = false;
}

} // namespace

bool open_input(input_file &input, const char *path) {
  start(input);
  input.fd = open_file(path, O_RDONLY, 0);
  // A file that cannot go back (a pipe) has no offset; it is never read again.
  input.origin = input.fd >= 0 ? static_cast<std::int64_t>(::lseek(input.fd, 0, SEEK_CUR)) : 0;
  return input.fd >= 0;
}

bool rewind_input(input_file &input) {
  // Only a plain file reads the same bytes again; a pipe or a device may seem to go
  // back and then give other bytes, or none.
  struct stat info {};
  if (fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode) || input.origin < 0 ||
      ::lseek(input.fd, input.origin, SEEK_SET) != input.origin)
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
  // The slow path takes the line piece by piece, and keeps next_cr while it does.
  input.next_cr = find(input, '\r', input.next);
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
  if (input.in_line)
    input.continued_line = input.line;
  else
    ++input.line;
  input.in_line = !newline;
  if (length)
    *length = stored;
  return buffer;
}

std::size_t last_line(const input_file &input) {
  return input.line;
}

bool continues_a_line(const input_file &input) {
  return input.line != 0 && input.continued_line == input.line;
}
