// The default mode's image, collected in memory: each record follows on from the one
// before it, and their bytes are kept until the input has been read and accepted, when
// the format's writer lays them out in one go.
#pragma once

#include "finished_image.h"
#include "hex_digits.h"
#include "image_builder.h"
#include "outcome.h"
#include "record_line.h"
#include "records_in_order.h"

#include <cstddef>
#include <cstdint>

// COLLECTED_DATA_LIMIT is the most data the image holds: every address once.
constexpr std::size_t COLLECTED_DATA_LIMIT = ADDRESS_LIMIT;

// collected_run builds the default mode's image: memory holds COLLECTED_DATA_LIMIT
// bytes, the data from the start address on; `image` is what it made, once the data is
// complete. check_header is false under --no-check, which takes data that begin with a
// load image's header as they are.
struct collected_run : image_builder<collected_run> {
  unsigned char *memory;
  addresses_in_order addresses;
  std::size_t size = 0;
  finished_image image;
  bool check_header = true;

  void take_start(record_fields first) { ::take_start(addresses, base, first); }
  void rebased(std::uint32_t previous) { rebase(addresses, previous, base); }

  // take_bytes checks a record's digits, then its address (where the bytes before it
  // end, at or below FFFF), in that order. Its bytes are decoded after those collected
  // so far, its digits (and its sum) checked in the same pass; memory holds every
  // address from the start on, and follows_on keeps the data below ADDRESS_LIMIT.
  bool take_bytes(record_fields fields, const char *data, outcome &result) {
    if (follows_on(addresses, fields) &&
        hex_bytes(data, memory + size, fields.count, fields.wanted_sum)) {
      size += fields.count;
      advance(addresses, fields.count);
      return true;
    }
    return refuse_record(fields, data, result);
  }

  // refuse_record fills in why a record was not collected: its digits, looked at
  // first, or its address. Out of line: it runs once a run.
  bool refuse_record(record_fields fields, const char *data, outcome &result) const;

  // lay_out makes the image, unless it holds no data or they begin with a load image's
  // header.
  bool lay_out(outcome &result);
};
