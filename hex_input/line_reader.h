// The text lines of an Intel HEX input under the converter's own text rules, read in
// large blocks, each line with the number it has in the file.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// An input file read in large blocks. Once `ended` is set no further block is read;
// `failed` tells a read error from a plain end of the input, and `error` holds its
// errno. `next_cr` is the place of the first carriage return at or after `next` (or
// `filled` when the block has none). `block_size` is what one read asks for; tests make
// it small, so that lines meet the edge of a block wherever they like, and it may change
// between calls of read_line.
//
// Lines are counted by their newlines, from 1, at one addition a line: the quick path,
// which takes nearly every line whole, only counts its newline. The slow path notes what
// it knows of the piece it returned: `slow_mark` is the count of newlines just after it,
// so that a later piece of the quick path, which always ends in a newline, shows by
// having moved the count on. A line longer than a call can store comes back in pieces
// that share its number; only the slow path cuts a line, so it alone knows whether a
// piece was cut, and whether the piece before its own was.
struct input_file {
  // First and aligned, so that memchr's cost does not move with the fields.
  alignas(64) unsigned char data[INPUT_BUFFER_SIZE];
  std::size_t next = 0;
  std::size_t filled = 0;
  std::size_t next_cr = 0;
  std::size_t block_size = INPUT_BUFFER_SIZE; // 1 to INPUT_BUFFER_SIZE
  std::size_t newlines = 0;
  std::size_t slow_mark = SIZE_MAX;
  int fd = -1;
  int error = 0;
  bool ended = false;
  bool failed = false;
  bool slow_ended = false;     // the slow path's piece ended in a newline
  bool slow_cut = false;       // it filled the call before its newline
  bool slow_continues = false; // it came right after a piece that was cut
};

// False, with errno set, when the file cannot be opened.
bool open_input(input_file &input, const char *path);
// Makes the input read from its first byte again, as if just opened; false where it
// cannot go back (a pipe, a terminal) or was read through a name that is no plain file.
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
