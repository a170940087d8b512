// End-to-end tests of a record's fields as each mode reads them: a character that is no
// hexadecimal digit, whichever field and column it stands in, is refused with its column
// and its field, in every mode and under --no-check too; a checksum that does not hold,
// or whose digits are not there, is refused, and --no-check takes the file as it is; a
// record whose checksum holds is refused only for what it means.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using words = std::vector<std::string>;

// The words of a run: the options, then the input's name and the output's, which stands
// last.
words named(words options, const char *output = "out.bin", const char *input = "in.hex") {
  options.insert(options.end(), {input, output});
  return options;
}

// In the default mode and on a tape; in the default mode and under --place.
const std::vector<words> AND_ON_A_TAPE = {named({}), named({}, "out.cas")};
const std::vector<words> AND_PLACED = {named({}), named({"-p"})};

// line with the character at index replaced by ch.
std::string replaced(std::string line, std::size_t index, char ch) {
  line[index] = ch;
  return line;
}

// The message of a line of in.hex that is refused as no record line, for reason.
std::string refused_line(unsigned line, const std::string &reason) {
  return NOT_INTEL_HEX + where("in.hex", line) + reason + ".\n";
}

// An input run in each of `runs` in turn, each in a folder of its own.
struct field_case {
  const char *name;
  std::string input;
  std::vector<words> runs;
  std::string err;                   // the whole of standard error in each; empty: it converts
  std::optional<std::string> output; // what a run that converts leaves; nullopt: not looked at
  // What --no-check, -n and -np make of the input where a checksum is its only fault;
  // nullopt: not run.
  std::optional<std::string> unchecked = std::nullopt;
};

void PrintTo(const field_case &test, std::ostream *out) {
  *out << test.name;
}

// The words as a failure names its run.
std::string shown(const words &args) {
  std::string text;
  for (const auto &word : args)
    text += word + " ";
  return text;
}

// What a run left: its result, the names in its folder, and its output's bytes (nullopt
// where it left no output).
struct run_left {
  program_result result;
  std::string folder;
  std::optional<std::string> output;
};

// Runs the words in a fresh folder whose in.hex holds input; an input named /dev/stdin
// is in.hex through a pipe, which cannot be read a second time.
run_left run_in_a_folder(const std::string &input, const words &args) {
  temp_dir dir;
  write_file(dir.file("in.hex"), input);
  run_left left;
  if (std::find(args.begin(), args.end(), "/dev/stdin") != args.end()) {
    words command = {"sh", "-c", "cat in.hex | \"$@\"", "sh"};
    const auto pelmo = wrapped_command(PELMO_PATH, args);
    command.insert(command.end(), pelmo.begin(), pelmo.end());
    left.result = run_command(command, dir.path);
  } else {
    left.result = run_program(PELMO_PATH, args, dir.path);
  }
  left.folder = folder_holds(dir.path);
  if (file_exists(dir.file(args.back())))
    left.output = read_file(dir.file(args.back()));
  return left;
}

// A run converts, with nothing on standard output, and leaves its output beside in.hex
// and nothing else; or it is refused with err, and leaves no file.
void expect_run(const run_left &left, const words &args, const std::string &err) {
  EXPECT_EQ(left.result.err, err) << shown(args);
  EXPECT_EQ(left.result.status, err.empty() ? 0 : 1) << shown(args);
  EXPECT_EQ(left.result.out, "") << shown(args);
  EXPECT_EQ(left.folder, ".stderr .stdout in.hex" + (err.empty() ? " " + args.back() : ""))
      << shown(args);
}

class RecordField : public ::testing::TestWithParam<field_case> {};

TEST_P(RecordField, IsTakenOrRefusedInEachRun) {
  const auto &test = GetParam();
  for (const words &args : test.runs) {
    const run_left left = run_in_a_folder(test.input, args);
    expect_run(left, args, test.err);
    if (test.err.empty() && test.output) {
      EXPECT_EQ(left.output, test.output) << shown(args);
    }
  }
  if (!test.unchecked)
    return;
  for (const char *option : {"--no-check", "-n", "-np"}) {
    const words args = named({option});
    const run_left left = run_in_a_folder(test.input, args);
    expect_run(left, args, "");
    EXPECT_EQ(left.output, test.unchecked) << option;
  }
}

// A run refused for line of in.hex, for reason.
field_case refused(const char *name, std::string input, std::vector<words> runs, unsigned line,
                   const std::string &reason) {
  return {name, std::move(input), std::move(runs), refused_line(line, reason), std::nullopt};
}

const std::string AB = record(0xC000, 0, "AB");
const std::string AB_RECORD = record(0xC000, 0, "\xAB\xCD");

field_case field_digit(const char *name, std::size_t index, char ch, const std::string &as_shown,
                       const char *field) {
  return {name,
          replaced(AB_RECORD, index, ch) + END_RECORD,
          {named({"--no-check"}), named({}), named({"--place"})},
          refused_line(1, no_digit(as_shown, index + 1, field)),
          std::nullopt};
}

// Sixteen data bytes are decoded in one step where the machine allows it; the characters
// next to the digits ('/' and ':' about 0-9, '@', '`', 'G' and 'g' about A-F and a-f)
// are no digits there either.
const std::string SIXTEEN_RECORD = record(0xC000, 0, bytes_from(0x10, 16, 0x0B));

field_case data_digit(const char *name, std::size_t digit, char ch) {
  return {name,
          replaced(SIXTEEN_RECORD, 9 + digit, ch) + END_RECORD,
          {named({"--no-check"}), named({}), named({"--place"}), named({"-f", "cas"}),
           named({"-p", "-f", "wav"})},
          refused_line(1, no_digit(std::string{'\'', ch, '\''}, 10 + digit, "data")),
          std::nullopt};
}

// A character that is no digit is named with its column and the field it stands in,
// wherever in the field and whichever digit of a pair it is, in a record or a later one,
// in each mode; the character is quoted from 20 to 7E, and given by its code outside.
// The data digits are read as far as the count goes, above FFFF and above a base too,
// and before a missing checksum; an extended address record's as far as its count goes,
// in both modes.
INSTANTIATE_TEST_SUITE_P(
    NonDigits, RecordField,
    ::testing::Values(
        refused("no_digit_in_the_byte_count", AB + ":0GC0020043BA\n" + END_RECORD, {named({})}, 2,
                no_digit("'G'", 3, "byte count")),
        refused("count", ":0G00000041BE\n" + END_RECORD, {named({})}, 1,
                no_digit("'G'", 3, "byte count")),
        field_digit("count_first", 1, 'G', "'G'", "byte count"),
        field_digit("count_last", 2, 'G', "'G'", "byte count"),
        refused("no_digit_in_the_address", AB + ":01C0G20043BA\n" + END_RECORD, {named({})}, 2,
                no_digit("'G'", 6, "address")),
        refused("address", ":01C0Z00041BE\n" + END_RECORD, {named({})}, 1,
                no_digit("'Z'", 6, "address")),
        field_digit("address_first", 3, 'G', "'G'", "address"),
        field_digit("address_last", 6, 'G', "'G'", "address"),
        refused("no_digit_in_the_record_type", AB + ":01C0020G43BA\n" + END_RECORD, {named({})}, 2,
                no_digit("'G'", 9, "record type")),
        refused("type_of_an_address_record", AB + ":0200000X0000FA\n" + END_RECORD, {named({})}, 2,
                no_digit("'X'", 9, "record type")),
        refused("type_of_the_record_that_ends_the_data", AB + ":0000000g\n", {named({})}, 2,
                no_digit("'g'", 9, "record type")),
        field_digit("type_first", 7, 'G', "'G'", "record type"),
        field_digit("type_last", 8, 'G', "'G'", "record type"),
        field_digit("below_space", 1, '\x1F', "byte 1F", "byte count"),
        field_digit("space", 1, ' ', "' '", "byte count"),
        field_digit("tilde", 1, '~', "'~'", "byte count"),
        field_digit("delete", 1, '\x7F', "byte 7F", "byte count"),
        refused("no_digit_in_the_data_of_a_later_record", AB + ":01C002004GBA\n" + END_RECORD,
                {named({})}, 2, no_digit("'G'", 11, "data")),
        refused("no_digit_in_the_data_with_place", AB + ":01C002004GBA\n" + END_RECORD,
                {named({"--place"})}, 2, no_digit("'G'", 11, "data")),
        refused("no_digit_in_the_data_not_printable", AB + ":01C00200\t3BA\n" + END_RECORD,
                {named({})}, 2, no_digit("byte 09", 10, "data")),
        refused("data_at_its_first_digit", ":02000000X1427B\n" + END_RECORD, {named({})}, 1,
                no_digit("'X'", 10, "data")),
        refused("data_at_its_last_digit_of_a_later_record", AB + ":02C00200414Z7B\n" + END_RECORD,
                {named({})}, 2, no_digit("'Z'", 13, "data")),
        refused("data_digit_before_a_gap", AB + ":01D00000 1BE\n" + END_RECORD, {named({})}, 2,
                no_digit("' '", 10, "data")),
        refused("data_zero_byte", ":0200000041\0"s + "2\n" + END_RECORD, {named({})}, 1,
                no_digit("byte 00", 12, "data")),
        refused("data_before_a_byte_written_twice_under_place",
                record(0, 0, "A") + ":01000000?2BE\n" + END_RECORD, {named({"--place"})}, 2,
                no_digit("'?'", 10, "data")),
        data_digit("slash_first", 0, '/'), data_digit("colon_first", 0, ':'),
        data_digit("colon_last", 31, ':'), data_digit("at_sign", 5, '@'),
        data_digit("upper_g", 17, 'G'), data_digit("upper_g_last", 31, 'G'),
        data_digit("backquote", 12, '`'), data_digit("lower_g", 20, 'g'),
        field_case{"no_digit_beyond_ffff",
                   replaced(record(0xFFFE, 0, "\x11\x22\x33\x44"), 16, 'G') + END_RECORD,
                   {named({"--no-check", "-p"}), named({"-p"})},
                   refused_line(1, no_digit("'G'", 17, "data")),
                   std::nullopt},
        field_case{"no_digit_above_the_base_10000",
                   ":020000040001F9\n" + replaced(record(0, 0, "\x11\x22"), 10, 'G') + END_RECORD,
                   {named({"--no-check", "-p"}), named({"-p"})},
                   refused_line(2, no_digit("'G'", 11, "data")),
                   std::nullopt},
        // The data digits come before the missing checksum.
        field_case{"no_digit_and_no_checksum",
                   ":01000000G1\n" + END_RECORD,
                   {named({}), named({"-p"})},
                   refused_line(1, no_digit("'G'", 10, "data")),
                   std::nullopt},
        refused("no_digit_in_an_extended_linear_address", ":0200000400G0FA\n" + AB + END_RECORD,
                {named({})}, 1, no_digit("'G'", 12, "data")),
        refused("no_digit_in_an_extended_linear_address_with_place",
                ":0200000400G0FA\n" + AB + END_RECORD, {named({"--place"})}, 1,
                no_digit("'G'", 12, "data")),
        refused("extended_address_under_place",
                ":0200000400G0F8\n" + record(0, 0, "A") + END_RECORD, {named({"--place"})}, 1,
                no_digit("'G'", 12, "data")),
        refused("no_digit_in_an_extended_segment_address_after_data",
                AB + ":02000002000GFC\n" + END_RECORD, {named({"--no-check"})}, 2,
                no_digit("'G'", 13, "data")),
        refused("no_digit_in_an_extended_segment_address_with_place",
                ":02000002000GFC\n" + AB + END_RECORD, {named({"--place"})}, 1,
                no_digit("'G'", 13, "data")),
        field_case{"second_byte_whose_last_digit_is_none",
                   ":02000004000GF0\n" + AB_RECORD + END_RECORD,
                   {named({"--no-check", "-p"}), named({"-p"}), named({"--no-check", "-f", "cas"}),
                    named({"--no-check", "-f", "rom"})},
                   refused_line(1, no_digit("'G'", 13, "data")),
                   std::nullopt},
        refused("no_digit_in_the_checksum", AB + ":01C0020043BG\n" + END_RECORD, {named({})}, 2,
                no_digit("'G'", 13, "checksum")),
        // No checksum is read under --no-check, its digits neither.
        field_case{"a_digit_that_is_none", ":020000004142G7\n" + END_RECORD, AND_PLACED,
                   refused_line(1, no_digit("'G'", 14, "checksum")), std::nullopt, image(0, "AB")},
        // Lower-case letters are digits.
        field_case{"lower_case_digits_still_convert",
                   ":02c0000041ab52\n:00000001ff\n",
                   {named({})},
                   "",
                   image(0xC000, "\x41\xAB")}),
    [](const auto &info) { return std::string(info.param.name); });

// 11 22 34 sum to 67: a decoding that drops a byte or a digit, or a bit of the sum, gets
// another sum.
const std::string ODD_SUM = "\x11\x22\x34";

std::string gap_message(unsigned address, unsigned expected, unsigned line) {
  return "Gap or overlap at record address " + hex(address, 4) + " (expected " + hex(expected, 4) +
         "); --place puts each record at its own address.\n" + where("in.hex", line) +
         "the record starts at " + hex(address, 4) + ", but the image has reached " +
         hex(expected, 4) + ", where the next record must start.\n";
}

const std::string CHECK_HINT = "; --no-check takes the file as it is";

// Refused on line, whose checksum is found where its bytes ask for expected; --no-check
// converts the input to unchecked.
field_case checksum(const char *name, std::string input, std::vector<words> runs, unsigned line,
                    unsigned found, unsigned expected, std::string unchecked) {
  return {name,
          std::move(input),
          std::move(runs),
          "Checksum error.\n" + where("in.hex", line) + "the record's checksum is " +
              hex(found, 2) + ", where its bytes ask for " + hex(expected, 2) + CHECK_HINT + ".\n",
          std::nullopt,
          std::move(unchecked)};
}

// Refused on line, of length characters, whose checksum digits would end at column
// checksum_end; --no-check converts the input to unchecked.
field_case no_checksum(const char *name, std::string input, std::vector<words> runs, unsigned line,
                       unsigned length, unsigned checksum_end, std::string unchecked) {
  return {name,
          std::move(input),
          std::move(runs),
          refused_line(line, "the record holds " + std::to_string(length) +
                                 " characters, and its two checksum digits would end at column " +
                                 std::to_string(checksum_end) + CHECK_HINT),
          std::nullopt,
          std::move(unchecked)};
}

// A run that converts, to output, as --no-check does.
field_case holds(const char *name, std::string input, std::vector<words> runs,
                 const std::string &output) {
  return {name, std::move(input), std::move(runs), "", output, output};
}

const std::string SIXTEEN = bytes_from(0x21, 16, 3);
const std::string TEN = bytes_from(0x40, 10, 5);
const std::string TEXT = "0123456789abcdef";

// As a pasmo file of 26 bytes gives it, with the byte count of line 2 changed from 0A to
// 0B by hand: that record's checksum reads as its eleventh data byte.
std::string corrupt_count() {
  std::string second = record(0xC010, 0, TEN);
  second.replace(1, 2, "0B");
  return record(0xC000, 0, SIXTEEN) + second + END_RECORD;
}

std::string checksum_byte_of(const std::string &line) {
  return {static_cast<char>(std::stoul(line.substr(line.size() - 3, 2), nullptr, 16))};
}

std::string crlf(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, "\r");
  return text;
}

// Every record read, the one that ends the data included, must have its two checksum
// digits, and its bytes must sum to 0; --no-check takes the file as it is. A record
// whose checksum holds is refused for what it means (a gap, a byte beyond FFFF), not for
// its sum; one whose sum is wrong, for that, even where its bytes run beyond FFFF.
INSTANTIATE_TEST_SUITE_P(
    Checksums, RecordField,
    ::testing::Values(
        holds("all_right",
              ":020000040000FA\n" + record(0xC000, 0, "AB") + record(0xC002, 0, TEXT + TEXT) +
                  END_RECORD,
              AND_PLACED, image(0xC000, "AB" + TEXT + TEXT)),
        holds("all_right_in_lower_case", ":02c0000041ab52\n:00000001ff\n", AND_PLACED,
              image(0xC000, "\x41\xAB")),
        checksum("wrong", ":02C000004142BC\n" + END_RECORD, AND_ON_A_TAPE, 1, 0xBC, 0xBB,
                 image(0xC000, "AB")),
        checksum("wrong_after_data", AB + ":01C0020043BB\n" + END_RECORD, AND_ON_A_TAPE, 2, 0xBB,
                 0xFA, image(0xC000, "ABC")),
        checksum("one_wrong", AB + ":02C00200434401\n" + END_RECORD, AND_PLACED, 2, 0x01, 0xB5,
                 image(0xC000, "ABCD")),
        // As a file on standard input, which gives the line numbers all the same.
        field_case{"checksum_through_a_pipe",
                   AB + ":01C0020043BB\n" + END_RECORD,
                   {named({"--place"}, "out.bin", "/dev/stdin")},
                   "Checksum error.\n" + where("/dev/stdin", 2) +
                       "the record's checksum is BB, where its bytes ask for FA" + CHECK_HINT +
                       ".\n",
                   std::nullopt},
        checksum("wrong_in_a_255_byte_record",
                 record(0, 0, std::string(255, 'Z')).replace(519, 2, "00") + END_RECORD, AND_PLACED,
                 1, 0x00, 0x5B, image(0, std::string(255, 'Z'))),
        checksum("wrong_in_the_end_record", AB + ":00000001FE\n", AND_ON_A_TAPE, 2, 0xFE, 0xFF,
                 image(0xC000, "AB")),
        checksum("wrong_in_the_record_that_ends_the_data", record(0, 0, "A") + ":00000001FE\n",
                 AND_PLACED, 2, 0xFE, 0xFF, image(0, "A")),
        checksum("wrong_in_a_first_record_without_data",
                 ":00C0000041\n" + record(0xC000, 0, "A") + END_RECORD, AND_PLACED, 1, 0x41, 0x40,
                 image(0xC000, "A")),
        checksum("wrong_in_an_address_record", ":020000040000FB\n" + AB + END_RECORD, AND_ON_A_TAPE,
                 1, 0xFB, 0xFA, image(0xC000, "AB")),
        checksum("wrong_in_an_address_record_before_a_byte_at_0000",
                 ":020000040000FB\n" + record(0, 0, "A") + END_RECORD, AND_PLACED, 1, 0xFB, 0xFA,
                 image(0, "A")),
        no_checksum("corrupt_count", corrupt_count(), AND_ON_A_TAPE, 2, 31, 33,
                    image(0xC000, SIXTEEN + TEN + checksum_byte_of(record(0xC010, 0, TEN)))),
        no_checksum("digit_missing", ":02C000004142B\n" + END_RECORD, AND_ON_A_TAPE, 1, 14, 15,
                    image(0xC000, "AB")),
        no_checksum("one_digit_missing", ":0200000041427\n" + END_RECORD, AND_PLACED, 1, 14, 15,
                    image(0, "AB")),
        field_case{"checksum_digit_missing_in_a_cr_lf_file",
                   crlf(AB + ":01C0020043B\n" + END_RECORD),
                   {named({})},
                   refused_line(2, "the record holds 12 characters, and its two checksum digits "
                                   "would end at column 13" +
                                       CHECK_HINT),
                   std::nullopt},
        no_checksum("both_digits_missing", ":02C000004142\n" + END_RECORD, AND_ON_A_TAPE, 1, 13, 15,
                    image(0xC000, "AB")),
        no_checksum("both_digits_missing_at_0000", ":020000004142\n" + END_RECORD, AND_PLACED, 1,
                    13, 15, image(0, "AB")),
        no_checksum("both_digits_missing_in_the_end_record", AB + ":00000001\n", AND_ON_A_TAPE, 2,
                    9, 11, image(0xC000, "AB")),
        field_case{"at_odd_addresses",
                   record(0xC001, 0, ODD_SUM) + record(0xC004, 0, "\x45") + END_RECORD,
                   {named({"-f", "cas"})},
                   "",
                   std::nullopt},
        field_case{"at_odd_addresses_the_image",
                   record(0xC001, 0, ODD_SUM) + record(0xC004, 0, "\x45") + END_RECORD,
                   {named({}), named({"-p"})},
                   "",
                   image(0xC001, ODD_SUM + "\x45")},
        field_case{"gap",
                   record(0xC000, 0, ODD_SUM) + record(0xD001, 0, ODD_SUM) + END_RECORD,
                   {named({}), named({"-f", "cas"}), named({"-f", "wav"})},
                   gap_message(0xD001, 0xC003, 2),
                   std::nullopt},
        field_case{"beyond_ffff",
                   record(0xFFFE, 0, ODD_SUM) + END_RECORD,
                   {named({"-p"})},
                   "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 1) +
                       "the record's bytes run from FFFE to 10000, above FFFF, where a load "
                       "image ends.\n",
                   std::nullopt},
        field_case{"wrong_sum_beyond_ffff",
                   replaced(record(0xFFFE, 0, "\x11\x22\x33\x44"), 18, '6') + END_RECORD,
                   {named({"-p"})},
                   "Checksum error.\n" + where("in.hex", 1) +
                       "the record's checksum is 56, where its bytes ask for 55; --no-check takes "
                       "the file as it is.\n",
                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
