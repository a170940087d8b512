// Hexadecimal digits of a record line: the value of one digit, of a byte's two digits
// and of an address's four, and runs of digit pairs decoded into bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hex_digits_detail {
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
} // namespace hex_digits_detail

// The value of one hexadecimal digit of either case; any other character reads as 0.
inline unsigned hex_value(char ch) {
  return hex_digits_detail::DIGIT_VALUES[static_cast<unsigned char>(ch)];
}

// The byte written as two digits at text, high digit first.
inline unsigned hex_byte(const char *text) {
  return hex_value(text[0]) << 4 | hex_value(text[1]);
}

// The 16-bit word written as four digits at text, most significant first.
inline std::uint16_t hex_word(const char *text) {
  return static_cast<std::uint16_t>(hex_byte(text) << 8 | hex_byte(text + 2));
}

// Decodes count bytes from the 2 * count digits at text into to.
void hex_bytes(const char *text, unsigned char *to, std::size_t count);
