// The words of the input's refusals.
#include "input_reason.h"

namespace {

// field_name is a field as a message names it.
const char *field_name(digit_field field) {
  switch (field) {
  case digit_field::count:
    return "byte count";
  case digit_field::address:
    return "address";
  case digit_field::type:
    return "record type";
  case digit_field::data:
    return "data";
  case digit_field::checksum:
    return "checksum";
  }
  return "";
}

// shown_character is a character as a message shows it.
struct shown_character {
  char text[sizeof "byte FF"] = {};
};

// shown is a character as it reads in a message: itself, quoted, when printable, else its code,
// which fills the text.
shown_character shown(char ch) {
  shown_character made;
  const auto code = static_cast<unsigned char>(ch);
  if (code >= 0x20 && code < 0x7F)
    std::snprintf(made.text, sizeof made.text, "'%c'", ch);
  else
    std::snprintf(made.text, sizeof made.text, "byte %02X", unsigned{code});
  return made;
}

// plural is the ending of a noun after a number: none for 1.
const char *plural(std::size_t number) {
  return number == 1 ? "" : "s";
}

// type_count_reason says why a record's count does not fit its type.
reason type_count_reason(std::size_t line, const line_refusal &refused) {
  if (refused.type == 1)
    return where_and_why(line,
                         "an end-of-file record (type 01) holds no data, and this one's byte "
                         "count is %02X",
                         refused.count);
  return where_and_why(
      line, "a record of type %02X holds %u bytes, and this one's byte count is %02X", refused.type,
      refused.type == 2 || refused.type == 4 ? 2u : 4u, refused.count);
}

// fixed_line_reason is the reason for a line that names no value of it; nullptr for
// those that do.
const char *fixed_line_reason(line_fault fault) {
  switch (fault) {
  case line_fault::rest_of_long_line:
    return "the line is longer than 1022 characters; it is read in pieces of 1023, and a piece "
           "after the first is no record line";
  case line_fault::empty:
    return "an empty line stands where a record line should";
  case line_fault::no_mark:
  case line_fault::first_without_mark:
    return "the line does not begin with ':', as a record line must";
  case line_fault::mark_after_data:
    return "a ':' follows the data digits: two records run together on one line, as when lines "
           "end in a carriage return alone";
  default:
    return nullptr;
  }
}

// first_line_reason says why the file's first line is no record line: where the file begins as one
// of the files pelmo writes does, with the hint that the names may have been given the wrong way
// round.
reason first_line_reason(std::size_t line, const file_start &start) {
  if (!start.kind)
    return where_and_why(line, "%s", fixed_line_reason(line_fault::no_mark));
  return where_and_why(line,
                       "the line does not begin with ':', as a record line must; the file "
                       "begins with %s, as %s does, so the names may be the wrong way round",
                       start.bytes, start.kind);
}

// line_reason says why a line is no record line.
reason line_reason(std::size_t line, const line_refusal &refused, const file_start &start) {
  if (refused.fault == line_fault::first_without_mark)
    return first_line_reason(line, start);
  if (const char *text = fixed_line_reason(refused.fault))
    return where_and_why(line, "%s", text);
  switch (refused.fault) {
  case line_fault::short_of_fields:
    return where_and_why(line,
                         "the line holds %zu character%s, too few for a record's mark, byte "
                         "count, address and type (9)",
                         refused.length, plural(refused.length));
  case line_fault::not_a_digit:
    return where_and_why(line, "%s at column %zu, in the %s, is no hexadecimal digit",
                         shown(refused.character).text, refused.column, field_name(refused.field));
  case line_fault::short_of_data:
    return where_and_why(line,
                         "the record is cut short: its byte count %02X (%u byte%s) needs %zu "
                         "characters up to its last data digit, and the line holds %zu",
                         refused.count, refused.count, plural(refused.count),
                         record_length(refused.count), refused.length);
  case line_fault::no_checksum:
    return where_and_why(line,
                         "the record holds %zu characters, and its two checksum digits would "
                         "end at column %zu; --no-check takes the file as it is",
                         refused.length, record_length(refused.count) + 2);
  case line_fault::unknown_type:
    return where_and_why(line,
                         "the record type is %02X, and Intel HEX has types 00 (data), 01 (end "
                         "of file), 02 and 04 (extended address) and 03 and 05 (start address)",
                         refused.type);
  default:
    return type_count_reason(line, refused);
  }
}

// input_reason says why the input was refused, for the line it belongs to.
reason input_reason(const input_refusal &refused, std::size_t line, const file_start &start) {
  switch (refused.status) {
  case input_failure::not_intel_hex:
    return line_reason(line, refused.refused_line, start);
  case input_failure::no_record:
    if (line == 0)
      return where_and_why(0, "%s", "the input ends before its first record line");
    return where_and_why(line, "%s",
                         "the input ends after this line, and its records are all address "
                         "records, without data");
  case input_failure::no_end_record:
    return where_and_why(line, "%s",
                         "the input ends after this line without an end record (a record of "
                         "count 0, such as :00000001FF); the file may have been cut short; "
                         "--no-check takes the file as it is");
  case input_failure::checksum:
    return where_and_why(line,
                         "the record's checksum is %02X, where its bytes ask for %02X; "
                         "--no-check takes the file as it is",
                         refused.checksum.found, refused.checksum.expected);
  case input_failure::read_error:
    return where_and_why(0, "%s", std::strerror(refused.error));
  case input_failure::none:
    break;
  }
  return where_and_why(line, "%s", "");
}

} // namespace

worded_failure input_words(const input_refusal &refused, std::size_t line,
                           const file_start &start) {
  worded_failure words;
  switch (refused.status) {
  case input_failure::not_intel_hex:
  case input_failure::no_record:
    first_line(words, "%s", "This file isn't intel hex file.\n");
    break;
  case input_failure::no_end_record:
    first_line(words, "%s", "The input ends before its end record.\n");
    break;
  case input_failure::checksum:
    first_line(words, "%s", "Checksum error.\n");
    break;
  case input_failure::read_error:
    first_line(words, "%s", "File read error.\n");
    break;
  case input_failure::none:
    return words;
  }
  words.why = input_reason(refused, line, start);
  return words;
}
