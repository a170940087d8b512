// The text lines of an Intel HEX input under the converter's own text rules, read in
// large blocks, each line with the number it has in the file.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// An input file read in large blocks. Once `ended` is set no further block is read;
// `failed` tells a read error from a plain end of the input, and `error` holds its
// errno. `block_size` is what one read asks for; tests make it small, so that lines
// meet the edge of a block wherever they like, and it may change between calls of
// read_line. The block has 16 bytes of room after it, which the search for a line's
// end may read in its steps of 16 but never uses. `next_cr` is the place of the first
// carriage return at or after `next` (or `filled` when there is none), kept only while
// a line is taken piece by piece.
//
// A line longer than a call can store comes back in pieces that share its number.
// `line` is the number of the line the piece read last belongs to (0 before the first);
// `in_line` tells that the piece ended without its newline, so that the next piece
// continues its line; `continued_line` is the number of the line the last piece that
// continued a line belonged to, so that a piece continues a line exactly when it equals
// `line`.
//
// `origin` is the file's offset when it was opened, where its first line begins: 0, but
// for a standard input that another program has read from before this one.
struct input_file {
  // First and aligned, so that memchr's cost does not move with the fields.
  alignas(64) unsigned char data[INPUT_BUFFER_SIZE + 16];
  std::size_t next = 0;
  std::size_t filled = 0;
  std::size_t next_cr = 0;
  std::size_t block_size = INPUT_BUFFER_SIZE; // 1 to INPUT_BUFFER_SIZE
  std::size_t line = 0;
  std::size_t continued_line = 0;
  std::int64_t origin = 0;
  int fd = -1;
  int error = 0;
  bool ended = false;
  bool failed = false;
  bool in_line = false;
};

// False, with errno set, when the file cannot be opened.
bool open_input(input_file &input, const char *path);
// Makes the input read from its origin again, as if just opened; false where it cannot
// go back (a pipe, a terminal) or was read through a name that is no plain file.
bool rewind_input(input_file &input);
void close_input(input_file &input);

// Reads one line into buffer (at most size - 1 characters, size >= 2), without its
// newline and zero-terminated. Carriage returns are dropped wherever they stand and a
// 0x1A byte ends the input for good. Returns null when the input had ended before this
// call stored anything, or when a read error happened during the call. On success,
// *length (if given) receives the number of characters stored, zero bytes included.
char *read_line(char *buffer, std::size_t size, input_file &input, std::size_t *length = nullptr);

// The number of the line that the piece read_line returned last belongs to; 0 before
// the first piece.
std::size_t last_line(const input_file &input);

// Whether that piece is the rest of a line cut before it rather than the start of a line.
bool continues_a_line(const input_file &input);
