// The default mode's image streamed to the output: the header at the first record, each
// record's bytes appended as they come, and the end address filled in once the data is
// complete. The output is created only at the first data record, once the input has
// shown itself to be Intel HEX.
#pragma once

#include "load_image_file.h"
#include "outcome.h"
#include "output_file.h"
#include "record_line.h"
#include "records_in_order.h"

#include <cstdint>

// Decodes count bytes from the digit pairs at text and appends them. Returns false once
// a write has failed (output.failed is then set), or when a character of the digits is
// no hexadecimal digit, or the bytes do not make wanted_sum (see hex_bytes); then
// nothing of this record is appended.
bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    unsigned wanted_sum = ANY_SUM);

// The run. The data's first bytes stay in the output's buffer until it is first written
// out, and are kept in first_bytes then, for the search for a header inside the data
// once the data is complete; check_header is false under --no-check.
struct streamed_run {
  output_file &output;
  output_request request;
  addresses_in_order addresses;
  bool check_header = true;
  unsigned char first_bytes[HEADER_SIZE] = {};
};

// put_data_bytes for a record of the run, which keeps the data's first bytes when it
// writes the buffer out (once at most).
bool put_record_bytes(streamed_run &run, const char *text, unsigned count, unsigned wanted_sum);

// An extended address record's base goes to the records after it.
bool take_address_record(streamed_run &run, record_fields fields, const char *data,
                         outcome &result);

// The first record's address is the image's; its count is never a stop, even when 0.
// Opens the output, once the record's digits have been checked.
bool take_first_record(streamed_run &run, record_fields fields, const char *data, outcome &result);

// Why a later record was not appended, its digits looked at before its address. Out of
// line: it runs once a run.
bool refuse_record(streamed_run &run, const record_fields &fields, const char *data,
                   outcome &result);

// Inline: it runs once a record, inside the record loop.
[[gnu::always_inline]] inline bool take_record(streamed_run &run, record_fields fields,
                                               const char *data, outcome &result) {
  if (follows_on(run.addresses, fields) &&
      put_record_bytes(run, data, fields.count, fields.wanted_sum)) {
    advance(run.addresses, fields.count);
    return true;
  }
  return refuse_record(run, fields, data, result);
}

// Refuses data that begin with a load image's header, then fills in the end address;
// the caller then closes the output.
bool finish_image(streamed_run &run, outcome &result);
