// Decoding of runs of digit pairs into bytes: a record line's data field, 16 bytes at a
// time with SSE2 where the machine has it; the rules are those of hex_value.
#include "hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// The value of each of 16 characters as a digit of either case, or 0.
__m128i digit_values(__m128i chars) {
  const __m128i decimal = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  return _mm_or_si128(_mm_and_si128(decimal, is_decimal),
                      _mm_and_si128(_mm_add_epi8(letter, _mm_set1_epi8(10)), is_letter));
}

// Eight bytes from 16 digit values: each 16-bit lane holds the high digit in its low byte.
__m128i pair_values(__m128i values) {
  const __m128i joined = _mm_or_si128(_mm_slli_epi16(values, 4), _mm_srli_epi16(values, 8));
  return _mm_and_si128(joined, _mm_set1_epi16(0xFF));
}

} // namespace

#endif

void hex_bytes(const char *text, unsigned char *to, std::size_t count) {
#if defined(__SSE2__)
  for (; count >= 16; count -= 16, text += 32, to += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    const __m128i bytes =
        _mm_packus_epi16(pair_values(digit_values(low)), pair_values(digit_values(high)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), bytes);
  }
#endif
  for (; count > 0; --count, text += 2)
    *to++ = static_cast<unsigned char>(hex_byte(text));
}
