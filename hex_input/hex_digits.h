// Hexadecimal digits of a record line: the value of one digit, of a byte's two digits
// and of an address's four, and runs of digit pairs decoded into bytes, with a check
// that every character read is a digit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hex_digits_detail {
// A character's code: its value when it is a digit of either case, else NOT_A_DIGIT, a
// bit far enough above a 16-bit word that the codes of four digits, shifted into one
// word, still show it: a field's decoding and its check are then one table look-up a
// digit and one test a field.
constexpr std::uint32_t NOT_A_DIGIT = 0x10000;
constexpr std::array<std::uint32_t, 256> make_digit_codes() {
  std::array<std::uint32_t, 256> codes{};
  for (auto &code : codes)
    code = NOT_A_DIGIT;
  for (int digit = 0; digit < 10; ++digit)
    codes['0' + digit] = static_cast<std::uint32_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    codes['A' + digit] = static_cast<std::uint32_t>(10 + digit);
    codes['a' + digit] = static_cast<std::uint32_t>(10 + digit);
  }
  return codes;
}
inline constexpr std::array<std::uint32_t, 256> DIGIT_CODES = make_digit_codes();

inline std::uint32_t code_of(char ch) {
  return DIGIT_CODES[static_cast<unsigned char>(ch)];
}
} // namespace hex_digits_detail

inline bool is_hex_digit(char ch) {
  return hex_digits_detail::code_of(ch) < 16;
}

// The value of one hexadecimal digit of either case; any other character reads as 0.
inline unsigned hex_value(char ch) {
  const std::uint32_t code = hex_digits_detail::code_of(ch);
  return code < 16 ? code : 0;
}

// The byte written as two digits at text, high digit first; for digits already checked.
inline unsigned hex_byte(const char *text) {
  return hex_value(text[0]) << 4 | hex_value(text[1]);
}

// The 16-bit word written as four digits at text, most significant first; for digits
// already checked.
inline std::uint16_t hex_word(const char *text) {
  return static_cast<std::uint16_t>(hex_byte(text) << 8 | hex_byte(text + 2));
}

// The byte of the two digits at text, high digit first, or a value of NOT_A_DIGIT or
// more when one of them is no digit.
inline std::uint32_t checked_byte(const char *text) {
  return hex_digits_detail::code_of(text[0]) << 4 | hex_digits_detail::code_of(text[1]);
}

// The word of the four digits at text, most significant first, or a value of
// NOT_A_DIGIT or more when one of them is no digit.
inline std::uint32_t checked_word(const char *text) {
  return checked_byte(text) << 8 | checked_byte(text + 2);
}

inline bool holds_no_digit_fault(std::uint32_t value) {
  return value < hex_digits_detail::NOT_A_DIGIT;
}

// Decodes count bytes from the 2 * count digits at text into to; false when one of the
// characters is no hexadecimal digit, and then the bytes in to are of no use.
bool hex_bytes(const char *text, unsigned char *to, std::size_t count);

// A wanted sum of the bytes that asks for none.
constexpr unsigned ANY_SUM = 0x100;

// As hex_bytes, and false too when wanted_sum is a byte and the bytes do not sum to it
// modulo 256 (a record's checksum, unless --no-check). The sum comes out of the decoding's
// own steps, at a few instructions a record.
bool hex_bytes(const char *text, unsigned char *to, std::size_t count, unsigned wanted_sum);

// The place of the first character in text[0, length) that is no hexadecimal digit, or
// length when all are digits.
std::size_t first_non_digit(const char *text, std::size_t length);
