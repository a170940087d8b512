// Placing a record's bytes in a memory beside a map of the bytes placed, one bit a byte,
// shared by --place's 64 KiB and the cartridge's ROM: a record that lands where nothing
// was before goes straight into memory after one look at the map, and only one that
// lands on placed bytes is compared byte by byte. A memory here is a struct with
// `placed`, `lowest`, `highest`, `memory[]` and `written[]` (bit a % 64 of word a / 64:
// byte a was placed).
#pragma once

#include "hex_digits.h"

#include <climits>
#include <cstdint>
#include <cstring>

enum class place_result { done, beyond_ffff, written_twice, not_hex };

// The first byte that could not be placed: its address (one above FFFF, or one that
// already holds another value), and for the latter its value and the one already there.
struct place_refusal {
  std::uint32_t address = 0;
  unsigned byte = 0;
  unsigned earlier_byte = 0;
};

// The bits set in a word of the map. Here, not std::bitset's count: without a popcount
// instruction the compiler calls libgcc's, and loading that library would cost each run
// more than converting a typical file.
inline unsigned count_bits(std::uint64_t bits) {
  bits -= bits >> 1 & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + (bits >> 2 & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>(bits * 0x0101010101010101u >> 56);
}

// Calls visit(word, bits) for each word of the map that the bytes from from to last
// stand in, with the bits that stand for them; a record's bytes span one to five words.
template <typename Visit> void for_each_word(unsigned from, unsigned last, Visit visit) {
  std::uint64_t bits = ~std::uint64_t{0} << (from % 64);
  for (unsigned word = from / 64; word < last / 64; ++word) {
    visit(word, bits);
    bits = ~std::uint64_t{0};
  }
  visit(last / 64, bits & ~std::uint64_t{0} >> (63 - last % 64));
}

template <typename Memory> bool any_placed(const Memory &image, unsigned from, unsigned last) {
  std::uint64_t seen = 0;
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { seen |= image.written[word] & bits; });
  return seen != 0;
}

template <typename Memory> void mark_placed(Memory &image, unsigned from, unsigned last) {
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { image.written[word] |= bits; });
}

template <typename Memory> bool was_placed(const Memory &image, unsigned address) {
  return (image.written[address / 64] >> (address % 64) & 1) != 0;
}

// Bytes that land where some were placed before: each must be the byte already there.
// Refuses the first that is not, in refused, and then places none.
template <typename Memory>
place_result place_over(Memory &image, unsigned address, const char *text, unsigned count,
                        place_refusal &refused, unsigned wanted_sum) {
  unsigned char bytes[UCHAR_MAX]; // a record's count is one byte
  if (!hex_bytes(text, bytes, count, wanted_sum))
    return place_result::not_hex;
  for (unsigned k = 0; k < count; ++k)
    if (was_placed(image, address + k) && image.memory[address + k] != bytes[k]) {
      refused = {address + k, bytes[k], image.memory[address + k]};
      return place_result::written_twice;
    }
  std::memcpy(image.memory + address, bytes, count);
  return place_result::done;
}

// Places count bytes (at least one), decoded from the digit pairs at text, from address
// on, all inside the memory; a byte may land where one of the same value already is.
// Nearly always the bytes land where none was before, and go straight into memory;
// where a digit is wrong they are taken out again, so that memory stays as clear as the
// map says.
template <typename Memory>
inline place_result place_bytes(Memory &image, unsigned address, const char *text, unsigned count,
                                place_refusal &refused, unsigned wanted_sum) {
  const unsigned last = address + count - 1u;
  if (!any_placed(image, address, last)) {
    if (!hex_bytes(text, image.memory + address, count, wanted_sum)) {
      std::memset(image.memory + address, 0, count);
      return place_result::not_hex;
    }
  } else if (const place_result over = place_over(image, address, text, count, refused, wanted_sum);
             over != place_result::done) {
    return over;
  }
  mark_placed(image, address, last);
  using bound = decltype(image.lowest);
  const auto low = static_cast<bound>(address);
  const auto high = static_cast<bound>(last);
  image.lowest = image.placed && image.lowest < low ? image.lowest : low;
  image.highest = image.placed && image.highest > high ? image.highest : high;
  image.placed = true;
  return place_result::done;
}
