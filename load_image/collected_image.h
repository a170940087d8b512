// The default mode's image for a tape: the records follow one another as in the load
// image, but their bytes are collected in memory, since a tape file is written in one
// go once the input has been read (the WAV's size, in its header, depends on them all).
#pragma once

#include "line_reader.h"
#include "outcome.h"
#include "output_file.h"
#include "record_line.h"
#include "whole_image.h"

#include <cstddef>
#include <cstdint>

// The run: memory holds TAPE_DATA_LIMIT bytes, the data from the start address on.
struct collected_run {
  unsigned char *memory;
  input_file &input;
  output_file &output;
  const char *output_name;
  const image_request &request;
  bool exec_given;
  std::uint16_t exec_address;
  std::uint16_t start_address = 0;
  std::uint16_t current_address = 0;
  std::size_t size = 0;
};

// Address records carry no bytes here, as in the load image; their digits are not read.
inline bool take_address_record(collected_run &, record_fields, const char *, outcome &) {
  return true;
}

// The first record's address is the image's; its count is never a stop, even when 0.
bool take_first_record(collected_run &run, record_fields fields, const char *data, outcome &result);

// A later record: its digits, then its address (where the bytes before it end), then
// the room a tape file has are checked, in that order, as the load image checks them.
bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result);

bool finish_image(collected_run &run, outcome &result);
