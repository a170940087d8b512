// The image of the default mode: each record's bytes appended to the output as they
// come, each record starting where the bytes before it end, and the end address filled
// in once the data is complete.
#pragma once

#include "outcome.h"
#include "output_file.h"
#include "record_line.h"

#include <cstdint>

// Decodes count bytes from the digit pairs at text and appends them, advancing
// current_address by count (modulo 65536). Returns false once a write has failed.
bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address);

enum class patch_result { done, write_failed, seek_failed };

// Makes current_address the end address (one less) and writes it over the placeholder,
// after writing out everything before it. The word itself goes out at close_output.
patch_result patch_end_address(output_file &output, std::uint16_t &current_address);

struct appended_image {
  output_file &output;
  bool exec_given;
  std::uint16_t exec_address;
  std::uint16_t start_address = 0;
  std::uint16_t current_address = 0;
};

// Address records carry no bytes here, and their upper address bits go with them.
inline void take_address_record(appended_image &, record_fields, const char *) {}

// The first record's address is the image's; its count is never a stop, even when 0.
bool take_first_record(appended_image &image, record_fields fields, const char *data,
                       outcome &result);

// Bytes are placed one after the other, so a record elsewhere would land at the wrong
// address in memory: refused unless it starts where the bytes before it end.
inline bool follows_on(std::uint16_t address, std::uint16_t current_address, outcome &result) {
  if (address == current_address)
    return true;
  result.status = failure::gap;
  result.address = address;
  result.expected = current_address;
  return false;
}

// Inline: it runs once a record, inside the record loop.
inline bool take_record(appended_image &image, record_fields fields, const char *data,
                        outcome &result) {
  if (!follows_on(fields.address, image.current_address, result))
    return false;
  return put_data_bytes(data, image.output, fields.count, image.current_address) ||
         write_failed(result, image.output);
}

// Fills in the end address; the caller then closes the output.
bool finish_image(appended_image &image, outcome &result);
