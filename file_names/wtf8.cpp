// Conversions between Windows' UTF-16 file names and the WTF-8 strings that carry them
// through the program. Built everywhere, so that the tests check them everywhere.
#include "wtf8.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

void append_code_point(std::string &to, char32_t point) {
  if (point < 0x80) {
    to += static_cast<char>(point);
    return;
  }
  if (point < 0x800) {
    to += static_cast<char>(0xC0 | point >> 6);
  } else if (point < 0x10000) {
    to += static_cast<char>(0xE0 | point >> 12);
    to += static_cast<char>(0x80 | (point >> 6 & 0x3F));
  } else {
    to += static_cast<char>(0xF0 | point >> 18);
    to += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    to += static_cast<char>(0x80 | (point >> 6 & 0x3F));
  }
  to += static_cast<char>(0x80 | (point & 0x3F));
}

void append_utf16(std::u16string &to, char32_t point) {
  if (point < 0x10000) {
    to += static_cast<char16_t>(point);
    return;
  }
  to += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
  to += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
}

// The code point of the sequence at narrow[at], and its length in `length`; U+FFFD
// and a length of 1 for a byte that starts no valid sequence. A surrogate is valid on
// its own: that is what WTF-8 adds to UTF-8.
char32_t decode_at(const std::string &narrow, std::size_t at, std::size_t &length) {
  const auto lead = static_cast<unsigned char>(narrow[at]);
  length = 1;
  if (lead < 0x80)
    return lead;
  const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (needed == 0 || lead > 0xF4 || at + needed > narrow.size())
    return REPLACEMENT;
  char32_t point = lead & (0x7F >> needed);
  for (std::size_t k = 1; k < needed; ++k) {
    const auto next = static_cast<unsigned char>(narrow[at + k]);
    if ((next & 0xC0) != 0x80)
      return REPLACEMENT;
    point = point << 6 | (next & 0x3F);
  }
  // Overlong forms and points past U+10FFFF are not the encoding of anything.
  static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < smallest[needed] || point > 0x10FFFF)
    return REPLACEMENT;
  length = needed;
  return point;
}

} // namespace

std::string wtf8_from_utf16(const std::u16string &wide) {
  std::string narrow;
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const char32_t unit = wide[at];
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && at + 1 < wide.size() &&
                      wide[at + 1] >= 0xDC00 && wide[at + 1] < 0xE000;
    if (!pair) {
      append_code_point(narrow, unit);
      continue;
    }
    append_code_point(narrow, 0x10000 + ((unit - 0xD800) << 10) + (wide[at + 1] - 0xDC00));
    ++at;
  }
  return narrow;
}

std::u16string utf16_from_wtf8(const std::string &narrow) {
  std::u16string wide;
  std::size_t length = 0;
  for (std::size_t at = 0; at < narrow.size(); at += length)
    append_utf16(wide, decode_at(narrow, at, length));
  return wide;
}
