// Hexadecimal digits of a record line: the value of one digit, of a byte's two digits
// and of an address's four, and runs of digit pairs decoded into bytes, with a check
// that every character read is a digit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
namespace hex_digits_detail {
// 0xFF in its first 32 bytes, 0 in the rest: 16 bytes loaded from 32 - n keep the first
// n lanes (n up to 16) and clear the others.
alignas(64) inline constexpr unsigned char KEEP[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline __m128i keep_first(std::size_t lanes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(KEEP + 32 - lanes));
}

// The bytes of the 16 digits at text, one to each 16-bit lane, from their characters
// alone: a digit's value is its low four bits, and 9 more for a letter, which has bit 6
// set. Characters that are no digits give some value; they are not looked for here.
inline __m128i unchecked_pair_values(const char *text) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  const __m128i low_bits = _mm_and_si128(chars, _mm_set1_epi8(0x0F));
  const __m128i letters = _mm_and_si128(_mm_srli_epi16(chars, 6), _mm_set1_epi8(0x01));
  const __m128i values = _mm_add_epi8(low_bits, _mm_add_epi8(letters, _mm_slli_epi16(letters, 3)));
  return _mm_add_epi16(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                       _mm_srli_epi16(values, 8));
}
} // namespace hex_digits_detail
#endif

// The sum, modulo 256, of the count bytes that the 2 * count digits at text stand for;
// the characters are taken to be digits, and are not checked. For a record line in the
// line buffer: it reads in steps of 32 characters, up to 31 past the digits, which the
// buffer must hold (what stands there does not count). Inline: under --check it runs
// on every line, where a call would cost as much as the sum.
[[gnu::always_inline]] inline unsigned hex_bytes_sum(const char *text, std::size_t count) {
#if defined(__SSE2__)
  using namespace hex_digits_detail;
  // Each 16-bit lane adds up bytes, up to 8,160 for the 255 bytes of a record: only its
  // low byte counts, modulo 256.
  __m128i sums = _mm_setzero_si128();
  for (; count >= 16; count -= 16, text += 32)
    sums = _mm_add_epi16(
        sums, _mm_add_epi16(unchecked_pair_values(text), unchecked_pair_values(text + 16)));
  if (count > 0) {
    // The last bytes in one more step of 32 characters, the lanes past them cleared.
    const std::size_t digits = 2 * count;
    sums = _mm_add_epi16(
        sums, _mm_and_si128(unchecked_pair_values(text), keep_first(digits < 16 ? digits : 16)));
    sums = _mm_add_epi16(sums, _mm_and_si128(unchecked_pair_values(text + 16),
                                             keep_first(digits > 16 ? digits - 16 : 0)));
  }
  const __m128i totals =
      _mm_sad_epu8(_mm_and_si128(sums, _mm_set1_epi16(0x00FF)), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_cvtsi128_si32(totals) +
                               _mm_cvtsi128_si32(_mm_srli_si128(totals, 8))) &
         0xFF;
#else
  unsigned total = 0;
  for (; count > 0; --count, text += 2)
    total += hex_byte(text);
  return total & 0xFF;
#endif
}

// The place of the first character in text[0, length) that is no hexadecimal digit, or
// length when all are digits.
std::size_t first_non_digit(const char *text, std::size_t length);
