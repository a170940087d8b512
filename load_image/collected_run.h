// The default mode's image, collected in memory: each record follows on from the one
// before it, and their bytes are kept until the input has been read and accepted, when
// the format's writer lays them out in one go.
#pragma once

#include "finished_image.h"
#include "hex_digits.h"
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

// Why a record was not collected: its digits, looked at first, or its address. Out of
// line: it runs once a run.
bool refuse_record(const collected_run &run, record_fields fields, const char *data,
                   outcome &result);

// A later record: its digits, then its address (where the bytes before it end, at or
// below FFFF) are checked, in that order. Its bytes are decoded after those collected
// so far, its digits (and its sum) checked in the same pass; memory holds every
// address from the start on, and follows_on keeps the data below ADDRESS_LIMIT.
// Inlined into the record loop: callgrind counts 92,000 instructions fewer on the
// typical image (1,256,660 called, 1,164,527 inlined), where a plain inline is not
// inlined.
[[gnu::always_inline]] inline bool take_record(collected_run &run, record_fields fields,
                                               const char *data, outcome &result) {
  if (follows_on(run.addresses, fields) &&
      hex_bytes(data, run.memory + run.size, fields.count, fields.wanted_sum)) {
    run.size += fields.count;
    advance(run.addresses, fields.count);
    return true;
  }
  return refuse_record(run, fields, data, result);
}

// The image, unless it holds no data or they begin with a load image's header.
bool finish_image(collected_run &run, outcome &result);
