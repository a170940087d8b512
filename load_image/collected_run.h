// The default mode's image collected in memory: the records follow one another as in
// the streamed image, but their bytes are kept until the input has been read, for an
// output that is written in one go (a tape file, whose WAV header depends on them all).
#pragma once

#include "finished_image.h"
#include "outcome.h"
#include "record_line.h"
#include "records_in_order.h"

#include <cstddef>
#include <cstdint>

// The most data the image holds: every address once.
constexpr std::size_t COLLECTED_DATA_LIMIT = ADDRESS_LIMIT;

// The run: memory holds COLLECTED_DATA_LIMIT bytes, the data from the start address on;
// `image` is what it made, once the data is complete. check_header is false under
// --no-check, which takes data that begin with a load image's header as they are.
struct collected_run {
  unsigned char *memory;
  addresses_in_order addresses;
  std::size_t size = 0;
  finished_image image;
  bool check_header = true;
};

// An extended address record's base goes to the records after it.
bool take_address_record(collected_run &run, record_fields fields, const char *data,
                         outcome &result);

// The first record's address is the image's; its count is never a stop, even when 0.
bool take_first_record(collected_run &run, record_fields fields, const char *data, outcome &result);

// A later record: its digits, then its address (where the bytes before it end, at or
// below FFFF) are checked, in that order, as the streamed image checks them.
bool take_record(collected_run &run, record_fields fields, const char *data, outcome &result);

// The image, unless it holds no data or they begin with a load image's header.
bool finish_image(collected_run &run, outcome &result);
