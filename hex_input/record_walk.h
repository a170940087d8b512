// The walk over the record lines that every mode shares: the reading side, which hands
// address records to the mode and stops at a line that is no record, and the order in
// which the mode takes the first record, the later ones and the end of the data.
//
// A mode is an image builder (see image_builder), whose four steps the walk calls;
// each returns false, with the failure in result, to end the walk there:
// take_address_record for each address record (types 02 to 05) before the end of the
// data, take_first_record for the first record that is no address record, whatever
// its count, take_record for each later one up to the first with a count of 0, which
// ends the data, and finish_image once, at the end of the data.
// R is the run's outcome: the walk fills in its `input` (an input_refusal) and its
// `line`, and has_failed(result) tells whether anything failed.
// data points at the record's first data digit in the line, DATA_AT characters after
// its mark; the line holds all the digits the count asks for. The walk has checked the
// digits of the count, address and type, and where checked the checksum's, which sets
// fields.wanted_sum. A mode checks the data digits it decodes, and their sum, with
// hex_bytes, and before it refuses a record for what it means, data_holds. A failure
// of a mode belongs to the line read last, which the walk fills in.
#pragma once

#include "input_refusal.h"
#include "line_reader.h"
#include "record_line.h"

#include <cstddef>

constexpr std::size_t LINE_BUFFER_SIZE = 1024;

// Fills in why the line just read is no record line. Out of line: it runs once a run.
void refuse_line(input_refusal &refused, const input_file &input, const char *line,
                 std::size_t length);

// Fills in why the record line just read fails its checksum. Out of line, as above.
void refuse_checksum(input_refusal &refused, const char *line, std::size_t length,
                     record_fields fields);

// Fills in a data digit of the record line at line that is no hexadecimal digit, among
// the digits a mode read; there must be one. Returns false, for the mode to pass on.
bool refuse_data_digits(input_refusal &refused, const char *line, std::size_t digits);

// Fills in why a record's data does not hold (see data_holds): a digit that is none,
// or else, where checked, its checksum. Returns false, for the mode to pass on.
bool refuse_data(input_refusal &refused, const char *data, record_fields fields);

// Whether the record's type is one of Intel HEX's, with the count its type asks for:
// data (00) of any count, the end of the file (01) of none, extended addresses (02,
// 04) of 2 bytes, start addresses (03, 05) of 4.
inline bool type_holds(record_fields fields) {
  switch (fields.type) {
  case 0:
    return true;
  case 1:
    return fields.count == 0;
  case 2:
  case 4:
    return fields.count == 2;
  case 3:
  case 5:
    return fields.count == 4;
  default:
    return false;
  }
}

// Fills in why the record's type or count breaks the rules of record types; the line
// holds length characters.
void refuse_type(input_refusal &refused, record_fields fields, std::size_t length);

// The file's first line may begin with a UTF-8 byte order mark, as some editors write:
// then it is taken out of the line, and true. Out of line: it runs only for a line that
// is no record line.
bool pass_over_byte_order_mark(char *line, std::size_t &length, const input_file &input);

// A failure belongs to the line read last.
template <typename Result> bool failed_at(Result &result, const input_file &input) {
  result.line = last_line(input);
  return false;
}

// takes_record_line tells whether the line is a record line and, under CHECK_SUMS,
// carries its checksum digits.
template <bool CHECK_SUMS>
inline bool takes_record_line(const char *line, std::size_t length, record_fields &fields) {
  return CHECK_SUMS ? is_checked_record_line(line, length, fields)
                    : is_record_line(line, length, fields);
}

// Fills in why the line just read was refused: it is no record line, or, under
// checked, its checksum digits are not there or no digits. Out of line, as above.
void refuse_record_line(input_refusal &refused, const input_file &input, const char *line,
                        std::size_t length, bool checked);

// What the walk does with a record that is no data record with data.
enum class other_record { to_mode, passed_over, failed };

// take_other_record takes a record that is no data record with data: an end of the
// data (a record of count 0, of type 00 or 01), an address record, which goes to the
// image, or a record that breaks the record types' rules.
template <bool CHECK_SUMS, typename Image, typename Result>
other_record take_other_record(const char *line, std::size_t length, record_fields fields,
                               Result &result, Image &image) {
  // The record that ends the data reaches no mode: its sum is looked at here. A mode
  // reads an address record's data only as far as it needs, so where sums are checked the walk
  // checks all of it.
  if (CHECK_SUMS && (fields.count == 0 || is_address_record(fields)) &&
      !data_holds(line + DATA_AT, fields)) {
    refuse_data(result.input, line + DATA_AT, fields);
    return other_record::failed;
  }
  if (!type_holds(fields)) {
    refuse_type(result.input, fields, length);
    return other_record::failed;
  }
  if (!is_address_record(fields))
    return other_record::to_mode;
  if (!image.take_address_record(fields, line + DATA_AT, result))
    return other_record::failed;
  return other_record::passed_over;
}

// next_record reads up to the next record line that is not an address record, handing
// the address records on the way to the image, and decodes its fields. False at the end
// of the input or on a failure, which is then left in result.
template <bool CHECK_SUMS, typename Image, typename Result>
inline bool next_record(char *line_buffer, input_file &input, record_fields &fields, Result &result,
                        Image &image) {
  for (;;) {
    std::size_t length; // set by every read_line that returns a line
    if (!read_line(line_buffer, LINE_BUFFER_SIZE, input, &length)) {
      if (input.failed) {
        result.input.status = input_failure::read_error;
        result.input.error = input.error;
      }
      return false;
    }
    if (!takes_record_line<CHECK_SUMS>(line_buffer, length, fields) &&
        !(pass_over_byte_order_mark(line_buffer, length, input) &&
          takes_record_line<CHECK_SUMS>(line_buffer, length, fields))) {
      refuse_record_line(result.input, input, line_buffer, length, CHECK_SUMS);
      return failed_at(result, input);
    }
    if (fields.type == 0 && fields.count != 0)
      return true;
    switch (take_other_record<CHECK_SUMS>(line_buffer, length, fields, result, image)) {
    case other_record::to_mode:
      return true;
    case other_record::passed_over:
      break;
    case other_record::failed:
      return failed_at(result, input);
    }
  }
}

// Fills in that the input ended after its last record line without its end record,
// which is where a file cut short ends. Returns false, for the walk to pass on.
template <typename Result> bool refuse_missing_end(Result &result, const input_file &input) {
  result.input.status = input_failure::no_end_record;
  return failed_at(result, input);
}

// The walk's end before a record that is no address record. An input of address
// records alone lacks its end record too, which CHECK_SUMS asks for; an input without a
// line holds no record at all.
template <bool CHECK_SUMS, typename Result>
bool refuse_no_record(Result &result, const input_file &input) {
  if (has_failed(result))
    return false;
  if (CHECK_SUMS && last_line(input) != 0)
    return refuse_missing_end(result, input);
  result.input.status = input_failure::no_record;
  return failed_at(result, input);
}

// The first record line that is no address record, then every later one up to the
// first with a count of 0, which ends the data; then the image is finished. Under
// CHECK_SUMS (without --no-check) each record's checksum must hold too, and the input
// must not end before a record of count 0: the record read last is one, be it the end
// of the data or a first record that nothing follows. A template argument, so that the
// record loop without it does not test for it on every line.
template <bool CHECK_SUMS = false, typename Image, typename Result>
bool walk_records(input_file &input, char *line_buffer, Image &image, Result &result) {
  record_fields fields;
  if (!next_record<CHECK_SUMS>(line_buffer, input, fields, result, image))
    return refuse_no_record<CHECK_SUMS>(result, input);
  if (!image.take_first_record(fields, line_buffer + DATA_AT, result))
    return failed_at(result, input);
  while (next_record<CHECK_SUMS>(line_buffer, input, fields, result, image)) {
    if (fields.count == 0)
      break;
    if (!image.take_record(fields, line_buffer + DATA_AT, result))
      return failed_at(result, input);
  }
  if (has_failed(result))
    return false;
  // At the end of the input, fields hold the record line read last: a data record with
  // data, an address record, or the first record.
  if (CHECK_SUMS && fields.count != 0)
    return refuse_missing_end(result, input);
  return image.finish_image(result) || failed_at(result, input);
}
