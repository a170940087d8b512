// The default mode's image for a tape: the records follow one another as in the load
// image, but their bytes are collected in memory, since a tape file is written in one
// go once the input has been read (the WAV's size, in its header, depends on them all).
#pragma once

#include "appended_image.h"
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

inline void take_address_record(collected_run &, record_fields, const char *) {}

// Decodes a record's bytes after those collected so far; refuses the record that would
// take the data beyond what a tape file holds.
bool collect_bytes(collected_run &run, const char *data, unsigned count, outcome &result);

bool take_first_record(collected_run &run, record_fields fields, const char *data, outcome &result);

inline bool take_record(collected_run &run, record_fields fields, const char *data,
                        outcome &result) {
  return follows_on(fields.address, run.current_address, result) &&
         collect_bytes(run, data, fields.count, result);
}

bool finish_image(collected_run &run, outcome &result);
