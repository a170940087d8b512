// Intel HEX input: the text lines of the input file under the converter's own text
// rules, and the decoding of the hexadecimal digits of one record line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// An input file read in large blocks. Once `ended` is set no further block is read;
// `failed` tells a read error from a plain end of the input. `next_cr` is the place of
// the first carriage return at or after `next` (or `filled` when the block has none).
// `block_size` is what one read asks for; tests make it small, so that lines meet the
// edge of a block wherever they like, and it may change between calls of read_line.
struct input_file {
  int fd = -1;
  bool ended = false;
  bool failed = false;
  std::size_t next = 0;
  std::size_t filled = 0;
  std::size_t next_cr = 0;
  std::size_t block_size = INPUT_BUFFER_SIZE; // 1 to INPUT_BUFFER_SIZE
  unsigned char data[INPUT_BUFFER_SIZE];
};

bool open_input(input_file &input, const char *path);
void close_input(input_file &input);

// Reads one line into buffer (at most size - 1 characters, size >= 2), without its
// newline and zero-terminated. Carriage returns are dropped wherever they stand and a
// 0x1A byte ends the input for good. Returns null when the input had ended before this
// call stored anything, or when a read error happened during the call. On success,
// *length (if given) receives the number of characters stored, zero bytes included.
char *read_line(char *buffer, std::size_t size, input_file &input, std::size_t *length = nullptr);

namespace hex_input_detail {
constexpr std::array<std::uint8_t, 256> make_digit_values() {
  std::array<std::uint8_t, 256> values{};
  for (int digit = 0; digit < 10; ++digit)
    values['0' + digit] = static_cast<std::uint8_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values['A' + digit] = static_cast<std::uint8_t>(10 + digit);
    values['a' + digit] = static_cast<std::uint8_t>(10 + digit);
  }
  return values;
}
inline constexpr std::array<std::uint8_t, 256> DIGIT_VALUES = make_digit_values();
} // namespace hex_input_detail

// The value of one hexadecimal digit of either case; any other character reads as 0.
inline unsigned hex_value(char ch) {
  return hex_input_detail::DIGIT_VALUES[static_cast<unsigned char>(ch)];
}

// The byte written as two digits at text, high digit first.
inline unsigned hex_byte(const char *text) {
  return hex_value(text[0]) << 4 | hex_value(text[1]);
}

// Decodes count bytes from the 2 * count digits at text into to.
void hex_bytes(const char *text, unsigned char *to, std::size_t count);

// The 16-bit word written as four digits at text, most significant first.
inline std::uint16_t hex_word(const char *text) {
  return static_cast<std::uint16_t>(hex_byte(text) << 8 | hex_byte(text + 2));
}

// The fields of a record line that stand before its data: the byte count at positions
// 1 and 2, the address at 3 to 6, the type at 7 and 8.
struct record_fields {
  unsigned count = 0;
  std::uint16_t address = 0;
  unsigned type = 0;
};

// Decodes those fields; reads positions 1 to 8 of line and nothing after them. Inline:
// the record loop keeps the fields in registers.
inline record_fields decode_record_fields(const char *line) {
  return {hex_byte(line + 1), hex_word(line + 3), hex_byte(line + 7)};
}
