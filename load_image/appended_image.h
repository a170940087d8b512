// The image of the default mode: each record's bytes appended to the output as they
// come, each record starting where the bytes before it end, and the end address filled
// in once the data is complete. The output is created only at the first data record,
// once the input has shown itself to be Intel HEX.
#pragma once

#include "outcome.h"
#include "output_file.h"
#include "record_line.h"

#include <cstdint>

// Decodes count bytes from the digit pairs at text and appends them, advancing
// current_address by count (modulo 65536). Returns false once a write has failed
// (output.failed is then set), or when a character of the digits is no hexadecimal
// digit, or the bytes do not make wanted_sum (see hex_bytes); then nothing of this
// record is appended.
bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address, unsigned wanted_sum = ANY_SUM);

enum class patch_result { done, write_failed, seek_failed };

// Makes current_address the end address (one less) and writes it over the placeholder,
// after writing out everything before it. The word itself goes out at close_output.
patch_result patch_end_address(output_file &output, std::uint16_t &current_address);

struct appended_image {
  output_file &output;
  const char *output_name;
  bool exec_given;
  std::uint16_t exec_address;
  std::uint16_t start_address = 0;
  std::uint16_t current_address = 0;
};

// Address records carry no bytes here, and their upper address bits go with them;
// their data digits are not read.
inline bool take_address_record(appended_image &, record_fields, const char *, outcome &) {
  return true;
}

// The first record's address is the image's; its count is never a stop, even when 0.
// Opens the output, once the record's digits have been checked.
bool take_first_record(appended_image &image, record_fields fields, const char *data,
                       outcome &result);

// Why a later record was not appended, its digits looked at before its address. Out of
// line: it runs once a run.
bool refuse_record(appended_image &image, record_fields fields, const char *data, outcome &result);

// Inline: it runs once a record, inside the record loop.
[[gnu::always_inline]] inline bool take_record(appended_image &image, record_fields fields,
                                               const char *data, outcome &result) {
  // Bytes are placed one after the other, so a record elsewhere would land at the
  // wrong address in memory.
  return (fields.address == image.current_address &&
          put_data_bytes(data, image.output, fields.count, image.current_address,
                         fields.wanted_sum)) ||
         refuse_record(image, fields, data, result);
}

// Fills in the end address; the caller then closes the output.
bool finish_image(appended_image &image, outcome &result);
