// Decoding of runs of digit pairs into bytes: a record line's data field, 16 bytes at a
// time with SSE2 where the machine has it, its check for characters that are no digits
// folded into the same steps; the rules are those of hex_value.
#include "hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// The value of each of 16 characters as a digit of either case, or 0; valid gets 0xFF
// in each lane whose character is a digit.
__m128i digit_values(__m128i chars, __m128i &valid) {
  const __m128i decimal = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  valid = _mm_or_si128(is_decimal, is_letter);
  return _mm_or_si128(_mm_and_si128(decimal, is_decimal),
                      _mm_and_si128(_mm_add_epi8(letter, _mm_set1_epi8(10)), is_letter));
}

// Eight bytes from 16 digit values: each 16-bit lane holds the high digit in its low byte.
__m128i pair_values(__m128i values) {
  const __m128i joined = _mm_or_si128(_mm_slli_epi16(values, 4), _mm_srli_epi16(values, 8));
  return _mm_and_si128(joined, _mm_set1_epi16(0xFF));
}

// The 16 bytes that the 32 digits at text stand for; valid is and-ed with each lane's
// check.
__m128i sixteen_bytes(const char *text, __m128i &valid) {
  __m128i low_valid;
  __m128i high_valid;
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
  const __m128i bytes = _mm_packus_epi16(pair_values(digit_values(low, low_valid)),
                                         pair_values(digit_values(high, high_valid)));
  valid = _mm_and_si128(valid, _mm_and_si128(low_valid, high_valid));
  return bytes;
}

bool all_valid(__m128i valid) {
  return _mm_movemask_epi8(valid) == 0xFFFF;
}

} // namespace

#endif

bool hex_bytes(const char *text, unsigned char *to, std::size_t count) {
  std::uint32_t codes = 0;
#if defined(__SSE2__)
  __m128i valid = _mm_set1_epi8(-1);
  for (; count >= 16; count -= 16, text += 32, to += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), sixteen_bytes(text, valid));
  codes = all_valid(valid) ? 0 : hex_digits_detail::NOT_A_DIGIT;
#endif
  for (; count > 0; --count, text += 2) {
    const std::uint32_t byte = checked_byte(text);
    codes |= byte;
    *to++ = static_cast<unsigned char>(byte);
  }
  return holds_no_digit_fault(codes);
}

bool hex_bytes(const char *text, unsigned char *to, std::size_t count, unsigned wanted_sum) {
  if (wanted_sum == ANY_SUM)
    return hex_bytes(text, to, count);
  std::uint32_t codes = 0;
  unsigned sum = 0;
#if defined(__SSE2__)
  __m128i valid = _mm_set1_epi8(-1);
  __m128i sums = _mm_setzero_si128();
  for (; count >= 16; count -= 16, text += 32, to += 16) {
    const __m128i bytes = sixteen_bytes(text, valid);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), bytes);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
  }
  codes = all_valid(valid) ? 0 : hex_digits_detail::NOT_A_DIGIT;
  sum = static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
  for (; count > 0; --count, text += 2) {
    const std::uint32_t byte = checked_byte(text);
    codes |= byte;
    sum += byte;
    *to++ = static_cast<unsigned char>(byte);
  }
  return holds_no_digit_fault(codes) && (sum & 0xFF) == wanted_sum;
}

std::size_t first_non_digit(const char *text, std::size_t length) {
  std::size_t at = 0;
  while (at < length && is_hex_digit(text[at]))
    ++at;
  return at;
}
