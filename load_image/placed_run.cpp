// The --place image: a map of the bytes placed, one bit a byte, so that a record that
// lands where nothing was before goes straight into memory after one look at the map,
// and only one that lands on placed bytes is compared byte by byte.
#include "placed_run.h"

#include "hex_digits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void clear_placed_memory(placed_memory &image) {
  if (image.placed) {
    std::memset(image.memory + image.lowest, 0, std::size_t{image.highest} - image.lowest + 1u);
    std::fill(image.written + image.lowest / 64, image.written + image.highest / 64 + 1, 0);
  }
  image.placed = false;
  image.lowest = 0;
  image.highest = 0;
}

namespace {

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

bool any_placed(const placed_memory &image, unsigned from, unsigned last) {
  std::uint64_t seen = 0;
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { seen |= image.written[word] & bits; });
  return seen != 0;
}

void mark_placed(placed_memory &image, unsigned from, unsigned last) {
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { image.written[word] |= bits; });
}

bool was_placed(const placed_memory &image, unsigned address) {
  return (image.written[address / 64] >> (address % 64) & 1) != 0;
}

// Bytes that land where some were placed before: each must be the byte already there.
// Refuses the first that is not, in refused, and then places none. Out of line, so
// that the common path does without its room on the stack.
[[gnu::noinline]] place_result place_over(placed_memory &image, unsigned address, const char *text,
                                          unsigned count, place_refusal &refused,
                                          unsigned wanted_sum) {
  unsigned char bytes[255];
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

} // namespace

place_result place_data_bytes(placed_memory &image, std::uint32_t address, const char *text,
                              unsigned count, place_refusal &refused, unsigned wanted_sum) {
  if (count == 0)
    return place_result::done;
  if (address >= MEMORY_SIZE) {
    refused.address = address;
    return place_result::beyond_ffff;
  }
  // The bytes below 10000 come first in the file, so a conflict among them is the first
  // refusal even when the record runs on beyond FFFF.
  const auto inside = static_cast<unsigned>(std::min<std::size_t>(count, MEMORY_SIZE - address));
  const unsigned last = address + inside - 1u;
  // The sum is of the whole record; one that runs on beyond FFFF is refused for that,
  // once its digits and sum have been looked at whole.
  const unsigned inside_sum = inside == count ? wanted_sum : ANY_SUM;
  // Nearly always the bytes land where none was before, and go straight into memory;
  // where a digit is wrong they are taken out again, so that memory stays as clear as
  // the map says.
  if (!any_placed(image, address, last)) {
    if (!hex_bytes(text, image.memory + address, inside, inside_sum)) {
      std::memset(image.memory + address, 0, inside);
      return place_result::not_hex;
    }
  } else if (const place_result over =
                 place_over(image, address, text, inside, refused, inside_sum);
             over != place_result::done) {
    return over;
  }
  mark_placed(image, address, last);
  const auto low = static_cast<std::uint16_t>(address);
  const auto high = static_cast<std::uint16_t>(last);
  image.lowest = image.placed && image.lowest < low ? image.lowest : low;
  image.highest = image.placed && image.highest > high ? image.highest : high;
  image.placed = true;
  if (inside < count) {
    refused.address = static_cast<std::uint32_t>(MEMORY_SIZE);
    return place_result::beyond_ffff;
  }
  return place_result::done;
}

std::size_t placed_count(const placed_memory &image) {
  std::size_t count = 0;
  for_each_word(image.lowest, image.highest, [&](unsigned word, std::uint64_t bits) {
    count += static_cast<std::size_t>(__builtin_popcountll(image.written[word] & bits));
  });
  return count;
}

bool refuse_placement(place_result refusal, const place_refusal &refused, std::uint32_t base,
                      record_fields fields, const char *data, outcome &result) {
  // The digits come before what the record means: a byte beyond FFFF or over another
  // is refused only once all the record's digits are digits.
  if (refusal == place_result::not_hex || !data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  result.image.status = refusal == place_result::written_twice ? image_failure::written_twice
                                                               : image_failure::beyond_ffff;
  const std::uint64_t first = std::uint64_t{base} + fields.address;
  result.image.placement = {refused.address, first, first + fields.count - 1, refused.byte,
                            refused.earlier_byte};
  return false;
}

bool finish_image(placed_run &run, outcome &result) {
  const placed_memory &placed = run.memory;
  if (!placed.placed) {
    result.image.status = image_failure::no_data;
    return false;
  }
  finished_image &image = run.image;
  image.data = placed.memory + placed.lowest;
  image.size = std::size_t{placed.highest} - placed.lowest + 1u;
  image.start = placed.lowest;
  image.end = placed.highest;
  image.exec = run.exec_given ? run.exec_address : placed.lowest;
  result.summary = image_summary{image.start, image.end, image.exec, image.size};
  result.summary.placed = true;
  result.summary.filler_bytes = image.size - placed_count(placed);
  return true;
}
