// How reading the input failed, as a value: a line that is no record line or breaks a
// record's rule, a checksum that does not hold, an input without records or without
// its end record, a read error.
// The walk and the modes fill it in; the driver's report says why.
#pragma once

#include "record_line.h"

enum class input_failure {
  none,
  not_intel_hex, // a line before the end of the data is no record line, or breaks a rule
  no_record,     // the input ended before any data record
  checksum,      // a record's bytes do not sum to 0
  no_end_record, // the input ended after its last record line, which is no end record
  read_error
};

// checksum: the record's checksum and the one its other bytes ask for.
struct checksum_refusal {
  unsigned found = 0;
  unsigned expected = 0;
};

struct input_refusal {
  input_failure status = input_failure::none;
  int error = 0;             // read_error: the system's errno
  line_refusal refused_line; // not_intel_hex
  checksum_refusal checksum; // checksum
};
