// The --place image: the bytes placed below 10000 in the memory beside the map of the
// bytes placed, and the bytes beyond FFFF refused.
#include "placed_run.h"

#include "header_in_data.h"
#include "hex_digits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void clear_placed_memory(placed_memory &image) {
  if (image.placed) {
    std::memset(image.memory + image.lowest, 0, std::size_t{image.highest} - image.lowest + 1u);
    for_each_word(image.lowest, image.highest,
                  [&](unsigned word, std::uint64_t) { image.written[word] = 0; });
  }
  // lowest and highest are read only once a byte is placed, which sets them.
  image.placed = false;
}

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
  // The sum is of the whole record; one that runs on beyond FFFF is refused for that,
  // once its digits and sum have been looked at whole.
  const unsigned inside_sum = inside == count ? wanted_sum : ANY_SUM;
  if (const place_result placed = place_bytes(image, address, text, inside, refused, inside_sum);
      placed != place_result::done)
    return placed;
  if (inside < count) {
    refused.address = static_cast<std::uint32_t>(MEMORY_SIZE);
    return place_result::beyond_ffff;
  }
  return place_result::done;
}

std::size_t placed_count(const placed_memory &image) {
  std::size_t count = 0;
  for_each_word(image.lowest, image.highest, [&](unsigned word, std::uint64_t bits) {
    count += count_bits(image.written[word] & bits);
  });
  return count;
}

bool placed_run::refuse_placement(place_result refusal, const place_refusal &refused,
                                  record_fields fields, const char *data, outcome &result) const {
  // The digits come before what the record means: a byte beyond FFFF or over another
  // is refused only once all the record's digits are digits.
  if (refusal == place_result::not_hex || !data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  result.image.status = refusal == place_result::written_twice ? image_failure::written_twice
                                                               : image_failure::beyond_ffff;
  const std::uint64_t first = std::uint64_t{base} + fields.address;
  result.image.placement = {refused.address, first, first + fields.count - 1, refused.byte,
                            refused.earlier_byte};
  result.image.placement.based = base != 0;
  return false;
}

bool placed_run::lay_out(outcome &result) {
  const placed_memory &placed = memory;
  if (!placed.placed) {
    result.image.status = image_failure::no_data;
    return false;
  }
  image.data = placed.memory + placed.lowest;
  image.size = std::size_t{placed.highest} - placed.lowest + 1u;
  image.start = placed.lowest;
  image.end = placed.highest;
  image.exec = exec_given ? exec_address : placed.lowest;
  if (check_header &&
      begins_with_header(result.image, image.data, image.size, image.start, image.end))
    return false;
  result.summary = image_summary{image.start, image.end, image.exec, image.size};
  result.summary.placed = true;
  result.summary.filler_bytes = image.size - placed_count(placed);
  return true;
}
