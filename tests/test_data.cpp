// What the tests feed the program and what they expect back: hexadecimal digits, record
// lines with their checksums, and the load images they must give.
#include "test_data.h"

// Builds the record lines, load images and message texts that the tests compare with, from their
// arguments alone and without calling the program under test. The digits in the records and
// reasons come from hex, and the padded record and the address reasons are put together from the
// smaller functions here. No function reads the constants, so another file's constant may be built
// by a call before these are made.
const std::string NOT_INTEL_HEX = "This file isn't intel hex file.\n";
const std::string USAGE = "PELMO for MS-DOS By Quendal\nUsage:PELMO HEX_File Output_File\n"
                          "Try 'pelmo --help' for more information.\n";
const std::string EMPTY_LINE = "an empty line stands where a record line should";
const std::string NO_MARK = "the line does not begin with ':', as a record line must";
const std::string TWO_RECORDS_IN_ONE_LINE = "a ':' follows the data digits: two records run "
                                            "together on one line, as when lines end in a "
                                            "carriage return alone";
const std::string REST_OF_A_LONG_LINE = "the line is longer than 1022 characters; it is read in "
                                        "pieces of 1023, and a piece after the first is no "
                                        "record line";
const std::string INPUT_ENDS_BEFORE_A_RECORD = "the input ends before its first record line";
const std::string ADDRESS_RECORDS_ONLY =
    "the input ends after this line, and its records are all address records, without data";

std::string too_few_for_the_fields(std::size_t length) {
  // The 9 is 1 for the mark, 2 for the count, 4 for the address and 2 for the type. Only 1 takes
  // the singular, so an empty line reads "0 characters".
  return "the line holds " + std::to_string(length) + (length == 1 ? " character" : " characters") +
         ", too few for a record's mark, byte count, address and type (9)";
}

std::string cut_short(unsigned count, std::size_t needs, std::size_t length) {
  // The count stands as the record writes it and then in decimal: 16 gives "10 (16 bytes)".
  return "the record is cut short: its byte count " + hex(count, 2) + " (" + std::to_string(count) +
         (count == 1 ? " byte" : " bytes") + ") needs " + std::to_string(needs) +
         " characters up to its last data digit, and the line holds " + std::to_string(length);
}

std::string no_digit(const std::string &shown, std::size_t column, const std::string &field) {
  return shown + " at column " + std::to_string(column) + ", in the " + field +
         ", is no hexadecimal digit";
}

std::string hex(unsigned value, int digits) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  // For 4 digits the shifts are 12, 8, 4 and 0. Higher digits are dropped, so 10000 in 4 digits
  // gives "0000"; digits must not pass 8, where the shift would reach the width of a 32-bit value.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += DIGITS[(value >> shift) & 0xF];
  return text;
}

std::string record(unsigned address, unsigned type, const std::string &data) {
  // The address counts as its two bytes. Data is at most 255 bytes, as the count field has two
  // digits.
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string line =
      ":" + hex(static_cast<unsigned>(data.size()), 2) + hex(address, 4) + hex(type, 2);
  for (unsigned char byte : data) {
    line += hex(byte, 2);
    sum += byte;
  }
  // The checksum brings the sum of all the bytes to 0 modulo 256: "AB" at 0000 sums to 02 + 41 +
  // 42 = 85, which gives 7B.
  return line + hex(-sum & 0xFF, 2) + "\n";
}

std::string record_of_length(unsigned address, const std::string &data, std::size_t length,
                             const char *line_end) {
  std::string line = record(address, 0, data);
  // The LF goes first, so that the filler follows the checksum directly.
  line.pop_back();
  // length must be at least 11 plus two for each data byte; a smaller one wraps the unsigned
  // difference, and the string constructor throws.
  return line + std::string(length - line.size(), '7') + line_end;
}

std::string bytes_from(unsigned first, unsigned count, unsigned step) {
  std::string bytes;
  for (unsigned n = 0; n < count; ++n)
    bytes += static_cast<char>((first + n * step) & 0xFF);
  return bytes;
}

namespace {

std::string word(unsigned value) {
  // Low byte first: C000 becomes 00 C0.
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

} // namespace

std::string image(unsigned start, const std::string &data) {
  return image(start, data, start);
}

std::string image(unsigned start, const std::string &data, unsigned exec) {
  // The end is the last byte's own address: two bytes at C000 end at C001.
  const unsigned end = (start + static_cast<unsigned>(data.size()) - 1) & 0xFFFF;
  // The header is 7 bytes: FE, then start, end and exec of two bytes each.
  return "\xFE" + word(start) + word(end) + word(exec) + data;
}

message_lines split_message(const std::string &message) {
  message_lines lines;
  const auto first_end = message.find('\n');
  // A message without a newline, or an empty one, is all first line.
  if (first_end == std::string::npos) {
    lines.first = message;
    return lines;
  }
  lines.first = message.substr(0, first_end + 1);
  const auto second_end = message.find('\n', first_end + 1);
  if (second_end == std::string::npos) {
    lines.second = message.substr(first_end + 1);
    return lines;
  }
  // The length takes in the newline: for "a\nbc\n" it is 4 - 1 = 3, giving "bc\n".
  lines.second = message.substr(first_end + 1, second_end - first_end);
  lines.rest = message.substr(second_end + 1);
  return lines;
}

std::string where(const std::string &name, unsigned line) {
  return line ? name + ":" + std::to_string(line) + ": " : name + ": ";
}

namespace {

// An address as the reasons show it: 4 digits at least, as many as it needs above.
std::string address_shown(unsigned address) {
  int digits = 4;
  // 10000 needs a fifth digit, as shifting it by 16 leaves 1. Testing digits < 8 first keeps the
  // shift below 32.
  while (digits < 8 && address >> (4 * digits) != 0)
    ++digits;
  return hex(address, digits);
}

} // namespace

std::string record_span(unsigned first, unsigned last, bool based) {
  const std::string base = based ? ", with the base added," : "";
  // A single byte has its own wording, as a span from an address to itself would read oddly.
  if (first == last)
    return "the record's byte" + base + " is at " + address_shown(first);
  return "the record's bytes" + base + " run from " + address_shown(first) + " to " +
         address_shown(last);
}

std::string beyond_ffff_reason(unsigned first, unsigned last, bool based) {
  return record_span(first, last, based) + ", above FFFF, where a load image ends";
}

std::string after_ffff_reason(unsigned first, bool based, bool placed_fits) {
  // placed_fits changes only the hint at the end; the reason before it stays the same.
  return "the record" + std::string(based ? ", with the base added," : "") + " starts at " +
         address_shown(first) +
         ", but the bytes before it already reach FFFF, where a load image ends" +
         (placed_fits ? "; --place puts each record at its own address" : "");
}
