// The image under --place: each record's bytes at their own address in a 64 KiB memory,
// which goes out whole once the input has been read.
#pragma once

#include "byte_map.h"
#include "finished_image.h"
#include "image_builder.h"
#include "outcome.h"
#include "record_line.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t MEMORY_SIZE = std::size_t{1} << 16;

// placed_memory is the 64 KiB of memory that records are placed into, each byte at its
// own address, and which of its bytes were placed; the image is what lies from the
// lowest placed byte to the highest, the holes between them 00. Kept in static storage:
// 72 KiB.
struct placed_memory {
  bool placed = false;
  std::uint16_t lowest = 0;
  std::uint16_t highest = 0;
  unsigned char memory[MEMORY_SIZE];
  std::uint64_t written[MEMORY_SIZE / 64]; // bit a % 64 of word a / 64: byte a was placed
};

// clear_placed_memory empties the image for a new run; only what the last run placed
// needs clearing.
void clear_placed_memory(placed_memory &image);

// place_data_bytes places count bytes, decoded from the digit pairs at text, from
// address on. A byte may land where one of the same value already is. A refusal is
// filled in on failure; when a character of the digits is no hexadecimal digit, nothing
// is placed.
place_result place_data_bytes(placed_memory &image, std::uint32_t address, const char *text,
                              unsigned count, place_refusal &refused,
                              unsigned wanted_sum = ANY_SUM);

// placed_run builds the --place image: `image` is what it made, once the data is
// complete. check_header is false under --no-check, which takes data that begin with a
// load image's header as they are.
struct placed_run : image_builder<placed_run> {
  placed_memory &memory;
  bool exec_given;
  std::uint16_t exec_address;
  finished_image image;
  bool check_header = true;

  // take_bytes places a record's bytes at their own address, the base added.
  bool take_bytes(record_fields fields, const char *data, outcome &result) {
    place_refusal refused;
    const place_result placed = place_data_bytes(memory, base + fields.address, data, fields.count,
                                                 refused, fields.wanted_sum);
    return placed == place_result::done || refuse_placement(placed, refused, fields, data, result);
  }

  // refuse_placement fills in why a record could not be placed. Out of line: it runs
  // once a run.
  bool refuse_placement(place_result refusal, const place_refusal &refused, record_fields fields,
                        const char *data, outcome &result) const;

  // lay_out makes the image from the lowest byte placed to the highest, unless it holds
  // no data or they begin with a load image's header (the holes in it 00, as it is
  // written).
  bool lay_out(outcome &result);
};

// placed_count is the number of bytes placed; the image must hold some.
std::size_t placed_count(const placed_memory &image);
