// End-to-end tests: the built program run on small inputs, checking the image bytes,
// the message on standard error, the silence of standard output and the exit status.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// A failure's message is its first line, then a second: where() of the input and `line`,
// the line of the input the failure belongs to (0: the whole file), and the reason.
// No expected output: the output file must not exist.
struct conversion_case {
  // Becomes part of the test's name, so letters, digits and underscores only, and unique within
  // its list.
  const char *name;
  std::string input;
  // nullopt and an empty string differ: the first wants no file at all, the second an empty file.
  std::optional<std::string> expected_output;
  int status;
  // The first line with its newline, or empty for a success.
  std::string message;
  unsigned line = 0;
  std::string reason; // the second line's, between where() and ".\n"
};

// A success leaves line and reason unused, and the test then wants standard error to be empty.
conversion_case converts(const char *name, std::string input, std::optional<std::string> output) {
  return {name, std::move(input), std::move(output), 0, "", 0, ""};
}

// output_left is nullopt when the very first record line is bad, since no output is made then.
// After a good record it is the image so far, with its end address not filled in. For a line cut
// short the reason carries numbers: a count of 2 needs 1 + 2 + 4 + 2 + 4 = 13 characters for mark,
// count, address, type and data, so ":02000000414" with its 12 gives cut_short(2, 13, 12). The
// checksum is not among the 13, as a line without one converts.
conversion_case not_intel_hex(const char *name, std::string input,
                              std::optional<std::string> output_left, unsigned line,
                              std::string reason) {
  return {name, std::move(input), std::move(output_left), 1, NOT_INTEL_HEX,
          line, std::move(reason)};
}

// An input whose records end before a record of count 0, after line.
conversion_case no_end_record(const char *name, std::string input, unsigned line) {
  return {name, std::move(input), std::nullopt, 1, ENDS_BEFORE_ITS_END_RECORD, line, NO_END_RECORD};
}

// A record that does not start where the bytes before it end.
conversion_case gap(const char *name, std::string input, std::optional<std::string> output_left,
                    unsigned record_address, unsigned expected_address, unsigned line) {
  return {name,
          std::move(input),
          std::move(output_left),
          1,
          "Gap or overlap at record address " + hex(record_address, 4) + " (expected " +
              hex(expected_address, 4) + "); --place puts each record at its own address.\n",
          line,
          "the record starts at " + hex(record_address, 4) + ", but the image has reached " +
              hex(expected_address, 4) + ", where the next record must start"};
}

// Found by argument-dependent lookup; a failure then shows the case's name instead of the object's
// bytes.
void PrintTo(const conversion_case &test, std::ostream *out) {
  *out << test.name;
}

// Serves two lists of cases, Images and BlockEdges, which the prefix in the test's name tells
// apart.
class Conversion : public ::testing::TestWithParam<conversion_case> {};

TEST_P(Conversion, GivesThisImageMessageAndStatus) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  // Names without a folder, as the program runs in dir; where() below must therefore be given the
  // same short name.
  const auto result = run_program(PELMO_PATH, {"in.hex", "out.bin"}, dir.path);
  EXPECT_EQ(result.status, test.status);
  // Split so that a failure shows which part is wrong; the rest has to be empty, which catches a
  // third line.
  const message_lines message = split_message(result.err);
  EXPECT_EQ(message.first, test.message);
  // Tied to the status, so that a success must have no second line either.
  EXPECT_EQ(message.second, test.status ? where("in.hex", test.line) + test.reason + ".\n" : "");
  EXPECT_EQ(message.rest, "");
  EXPECT_EQ(result.out, "");
  // With no expected output the file must be absent, not merely empty: a program that opened its
  // output before it had checked the first record would fail here.
  if (test.expected_output)
    EXPECT_EQ(read_file(dir.file("out.bin")), *test.expected_output);
  else
    EXPECT_FALSE(file_exists(dir.file("out.bin"))) << "the output was made";
}

// Sixteen data bytes, which at C000 reach to C00F and put the next record at C010.
const std::string SIXTEEN = bytes_from(0, 16);

INSTANTIATE_TEST_SUITE_P(
    Images, Conversion,
    ::testing::Values(
        converts("two_bytes_at_zero", ":0200000041427B\n:00000001FF\n",
                 "\xFE\x00\x00\x01\x00\x00\x00\x41\x42"s),
        no_end_record("sixteen_bytes_at_c000_without_end_record", record(0xC000, 0, SIXTEEN), 1),
        converts("records_that_follow_on",
                 record(0x0100, 0, SIXTEEN) + record(0x0110, 0, SIXTEEN) + END_RECORD,
                 image(0x0100, SIXTEEN + SIXTEEN)),
        // The data may reach FFFF, and no further (see refusal_test.cpp).
        converts("record_ending_exactly_at_ffff", record(0xFFF0, 0, SIXTEEN) + END_RECORD,
                 image(0xFFF0, SIXTEEN)),
        converts("one_byte_at_ffff", record(0xFFFF, 0, "\xAA") + END_RECORD,
                 "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xAA"s),
        converts("first_record_with_count_zero_is_no_stop",
                 ":00C0000040\n" + record(0xC000, 0, "\xAA") + END_RECORD, image(0xC000, "\xAA")),
        converts("cr_lf_line_ends", ":0200000041427B\r\n:00000001FF\r\n", image(0, "AB")),
        converts("eof_mark_after_the_end_record", ":0200000041427B\n:00000001FF\n\x1a",
                 image(0, "AB")),
        // Nothing after the mark is read, the end record there included.
        no_end_record("eof_mark_in_the_middle_ends_the_input",
                      record(0, 0, "A") + "\x1a" + record(1, 0, "B") + END_RECORD, 1),
        converts("everything_after_the_end_is_ignored",
                 record(0, 0, "A") + END_RECORD + "junk\n\n" + record(1, 0, "B"), image(0, "A")),
        converts("lower_case_digits", ":02c0000041ab52\n:00000001ff\n", image(0xC000, "\x41\xAB")),
        converts("lower_case_address_follows_on", ":02c0000041ab52\n:01c002000c31\n:00000001ff\n",
                 image(0xC000, "\x41\xAB\x0C")),
        converts("carriage_return_inside_a_later_record",
                 record(0, 0, "A") + ":010001004\r2BC\n" + END_RECORD, image(0, "AB")),
        // On the one-step path, which a later line takes: the CR is no CR LF line end.
        converts("carriage_return_two_characters_before_the_newline",
                 record(0, 0, "A") + ":0100010042B\rC\n" + END_RECORD, image(0, "AB")),
        // The line's room is 1023 characters: a line that fills it leaves its newline to
        // come back as an empty line, and a longer one leaves the rest as a line.
        converts("record_line_of_1022_characters",
                 record(0, 0, "A") + record_of_length(1, SIXTEEN, 1022) + END_RECORD,
                 image(0, "A" + SIXTEEN)),
        not_intel_hex("record_line_of_1023_characters_then_a_newline",
                      record(0, 0, "A") + record_of_length(1, SIXTEEN, 1023) + END_RECORD,
                      std::nullopt, 2, REST_OF_A_LONG_LINE),
        // The last line is the end record, a data record of count 0, read whole.
        converts("last_record_line_of_1023_characters_without_a_newline",
                 record(0, 0, "A") + record(1, 0, SIXTEEN) + record_of_length(0x11, "", 1023, ""),
                 image(0, "A" + SIXTEEN)),
        not_intel_hex("record_line_of_1024_characters",
                      record(0, 0, "A") + record_of_length(1, SIXTEEN, 1024) + END_RECORD,
                      std::nullopt, 2, REST_OF_A_LONG_LINE),
        converts("address_records_are_passed_over",
                 ":020000040000FA\n" + record(0xC000, 0, "AB") + ":020000020000FC\n" +
                     record(0xC002, 0, "C") + ":04000003000000C039\n" + ":0400000500000000F7\n" +
                     END_RECORD,
                 image(0xC000, "ABC")),
        // An extended address record's base is added to the addresses after it, as
        // under --place; one of 0 changes nothing.
        converts("linear_base_0000_changes_nothing",
                 ":020000040000FA\n" + record(0xC000, 0, "AB") + END_RECORD, image(0xC000, "AB")),
        converts("segment_base_moves_the_data",
                 ":020000020100FB\n" + record(0x0010, 0, "AB") + END_RECORD, image(0x1010, "AB")),
        // The records after a base follow on from where the bytes before it end, the
        // base added.
        converts("records_follow_on_across_a_base",
                 record(0xC000, 0, "AB") + ":020000020C00F0\n" + record(0x0002, 0, "C") +
                     ":020000040000FA\n" + record(0xC003, 0, "D") + END_RECORD,
                 image(0xC000, "ABCD")),
        converts("byte_order_mark_at_the_start",
                 "\xEF\xBB\xBF" + record(0xC000, 0, "AB") + END_RECORD, image(0xC000, "AB")),
        converts("byte_order_mark_before_a_cr_lf_line",
                 "\xEF\xBB\xBF:02C000004142BB\r\n" + END_RECORD, image(0xC000, "AB")),
        not_intel_hex("byte_order_mark_on_line_2",
                      record(0xC000, 0, "AB") + "\xEF\xBB\xBF" + record(0xC002, 0, "C") +
                          END_RECORD,
                      std::nullopt, 2, NO_MARK),
        // Only one mark is passed over, and only a whole one.
        not_intel_hex("byte_order_mark_twice",
                      "\xEF\xBB\xBF\xEF\xBB\xBF" + record(0xC000, 0, "AB") + END_RECORD,
                      std::nullopt, 1, NO_MARK),
        not_intel_hex("two_bytes_of_a_byte_order_mark",
                      "\xEF\xBB" + record(0xC000, 0, "AB") + END_RECORD, std::nullopt, 1, NO_MARK),
        not_intel_hex("byte_order_mark_on_an_empty_first_line", "\xEF\xBB\xBF\n" + END_RECORD,
                      std::nullopt, 1, EMPTY_LINE),
        not_intel_hex("byte_order_mark_alone", "\xEF\xBB\xBF", std::nullopt, 1, EMPTY_LINE),
        not_intel_hex("byte_order_mark_with_a_wrong_last_byte",
                      "\xEF\xBB\xBE" + record(0xC000, 0, "AB") + END_RECORD, std::nullopt, 1,
                      NO_MARK),
        // A mark in the rest of a first line too long to read whole is no mark of the file.
        not_intel_hex("byte_order_mark_after_1023_characters_of_the_first_line",
                      record_of_length(0xC000, "AB", 1023, "") + "\xEF\xBB\xBF" +
                          record(0xC002, 0, "C") + END_RECORD,
                      std::nullopt, 1, REST_OF_A_LONG_LINE),
        not_intel_hex("zero_byte_inside_a_line_is_a_character",
                      ":0200000041\0"
                      "2\n"s,
                      std::nullopt, 1, no_digit("byte 00", 12, "data")),
        not_intel_hex("first_line_not_a_record", "hello\n", std::nullopt, 1, NO_MARK),
        not_intel_hex("empty_first_line", "\n" + END_RECORD, std::nullopt, 1, EMPTY_LINE),
        not_intel_hex("blank_line_before_the_end",
                      record(0xC000, 0, "AB") + "\n" + record(0xC002, 0, "C") + END_RECORD,
                      std::nullopt, 2, EMPTY_LINE),
        not_intel_hex("empty_file", "", std::nullopt, 0, INPUT_ENDS_BEFORE_A_RECORD),
        not_intel_hex("carriage_returns_only", "\r\r\r", std::nullopt, 0,
                      INPUT_ENDS_BEFORE_A_RECORD),
        not_intel_hex("eof_mark_first", "\x1a" + END_RECORD, std::nullopt, 0,
                      INPUT_ENDS_BEFORE_A_RECORD),
        no_end_record("address_records_only", ":020000040000FA\n:04000003000000C039\n", 2),
        not_intel_hex("line_one_character_short_of_its_fields", ":02000000414\n", std::nullopt, 1,
                      cut_short(2, 13, 12)),
        not_intel_hex("first_line_too_short_for_an_address", ":02C0\n" + END_RECORD, std::nullopt,
                      1, too_few_for_the_fields(5)),
        not_intel_hex("mark_alone", ":\n" + END_RECORD, std::nullopt, 1, too_few_for_the_fields(1)),
        not_intel_hex("data_line_cut_short_in_the_middle",
                      record(0x4000, 0, SIXTEEN) + record(0x4010, 0, SIXTEEN).substr(0, 20) + "\n" +
                          record(0x4020, 0, SIXTEEN) + END_RECORD,
                      std::nullopt, 2, cut_short(16, 41, 20)),
        not_intel_hex("last_line_cut_short_without_end_record",
                      record(0x4000, 0, SIXTEEN) + ":10401000AABB", std::nullopt, 2,
                      cut_short(16, 41, 13)),
        not_intel_hex("short_line_after_a_255_byte_record",
                      record(0x4000, 0, std::string(255, '\x77')) + ":01\n" + END_RECORD,
                      std::nullopt, 2, too_few_for_the_fields(3)),
        not_intel_hex("end_record_cut_short", record(0, 0, "A") + ":00\n", std::nullopt, 2,
                      too_few_for_the_fields(3)),
        not_intel_hex("record_with_a_mark_after_its_checksum",
                      record(0, 0, "A") + ":0100010042BC:\n" + record(2, 0, "C") + END_RECORD,
                      std::nullopt, 2, TWO_RECORDS_IN_ONE_LINE),
        not_intel_hex("record_with_a_mark_after_its_data_digits", ":0100000041:\n", std::nullopt, 1,
                      TWO_RECORDS_IN_ONE_LINE),
        not_intel_hex("mark_as_the_first_checksum_digit", ":0100000041:E\n", std::nullopt, 1,
                      TWO_RECORDS_IN_ONE_LINE),
        not_intel_hex("mark_as_the_second_checksum_digit",
                      record(0, 0, "A") + ":01000100427:\n" + END_RECORD, std::nullopt, 2,
                      TWO_RECORDS_IN_ONE_LINE),
        not_intel_hex("end_record_followed_by_a_mark", record(0, 0, "A") + ":00000001FF:\n",
                      std::nullopt, 2, TWO_RECORDS_IN_ONE_LINE),
        not_intel_hex("mark_inside_the_data_digits_is_no_digit", ":02000000:1427B\n" + END_RECORD,
                      std::nullopt, 1, no_digit("':'", 10, "data")),
        not_intel_hex("address_record_cut_short",
                      record(0, 0, "A") + ":02000004\n" + record(1, 0, "B") + END_RECORD,
                      std::nullopt, 2, cut_short(2, 13, 9)),
        gap("forward_gap", record(0x0100, 0, SIXTEEN) + record(0x0200, 0, SIXTEEN) + END_RECORD,
            std::nullopt, 0x0200, 0x0110, 2),
        gap("step_back", record(0x0200, 0, "\xAA") + record(0x0100, 0, "\xBB") + END_RECORD,
            std::nullopt, 0x0100, 0x0201, 2),
        gap("overlap", record(0x4000, 0, SIXTEEN) + record(0x4008, 0, SIXTEEN) + END_RECORD,
            std::nullopt, 0x4008, 0x4010, 2),
        // The record's address with the base added is the one it is held against.
        gap("after_a_segment_base",
            record(0x1000, 0, "AB") + ":020000020100FB\n" + record(0x0000, 0, "C") + END_RECORD,
            std::nullopt, 0x1000, 0x1002, 3),
        gap("first_record_with_count_zero_then_data_elsewhere",
            ":00C0000040\n" + record(0x0000, 0, "\xAA") + END_RECORD, std::nullopt, 0x0000, 0xC000,
            2)),
    [](const auto &info) { return std::string(info.param.name); });

// The message is the usage text alone, without a second line about a file, since no file has been
// touched.
TEST(CommandLine, FewerThanTwoArgumentsPrintTheUsage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), END_RECORD);
  // The first list is empty, the second has just the input's name.
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, {dir.file("in.hex")}}) {
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, USAGE);
    EXPECT_EQ(result.out, "");
  }
}

TEST(CommandLine, ANameAfterTheSecondIsRefusedBeforeAnyFileIsOpened) {
  temp_dir dir;
  write_file(dir.file("in.hex"), END_RECORD);
  // Two surplus names, of which the message gives the first. The third would be a usable path, so
  // a program that took the last name as its output would create it.
  const auto result = run_program(
      PELMO_PATH, {dir.file("in.hex"), dir.file("out.bin"), dir.file("third"), "fourth"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, USAGE + dir.file("third") +
                            ": a third name; pelmo takes one input file and one output file, so "
                            "that no file is written over by a slip.\n");
  // Neither the second name nor the third may have been created.
  EXPECT_FALSE(file_exists(dir.file("out.bin")));
  EXPECT_FALSE(file_exists(dir.file("third")));
}

// The default mode goes back in the output to fill in the end address, so this also shows that
// seeking on the null device is accepted. Nothing can be read back, which leaves the status and
// the message to check.
TEST(CommandLine, OutputToTheNullDevice) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), "/dev/null"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// Compares with the image kept beside the example, so the two files in the examples folder have to
// be changed together.
TEST(CommandLine, ConvertsTheBundledExample) {
  temp_dir dir;
  const auto result =
      run_program(PELMO_PATH, {EXAMPLES_DIR "/hello.hex", dir.file("hello.bin")}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir.file("hello.bin")), read_file(EXAMPLES_DIR "/hello.bin"));
}

// Lines that end in a carriage return alone read as one line once the carriage returns
// are dropped: the first record with the others run into it after its checksum.
TEST(CommandLine, ExampleWithLinesEndingInCarriageReturnAloneIsRefused) {
  // Taken from the bundled example so that the text is good Intel HEX in everything but its line
  // ends.
  std::string text = read_file(EXAMPLES_DIR "/hello.hex");
  for (char &ch : text)
    ch = ch == '\n' ? '\r' : ch;
  temp_dir dir;
  write_file(dir.file("in.hex"), text);
  const auto result = run_program(PELMO_PATH, {"in.hex", "out.bin"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, NOT_INTEL_HEX + where("in.hex", 1) +
                            "a ':' follows the data digits: two records run together on one line, "
                            "as when lines end in a carriage return alone.\n");
  EXPECT_FALSE(file_exists(dir.file("out.bin"))) << "refused at the first line, as any first line";
}

// Input that meets the edge of the program's 64 KiB read block in the places that
// matter: records that follow on from address 0 and fill exactly `size` bytes, their
// data bytes appended to data, then whatever a case puts at the edge.
std::string records_filling(std::size_t size, std::string &data) {
  // size must be 0 or at least 12, the length of a record with no data. Records of 16 bytes take
  // 44 characters each and are added while more than 523 are left, so the last record starts with
  // 480 to 523 to fill: never too few for a record, and never more than 255 data bytes can take.
  std::string text;
  while (text.size() < size) {
    // Cannot wrap, as the loop runs only while text is shorter than size.
    const std::size_t left = size - text.size();
    // A record of n bytes takes 12 + 2n characters with LF, one more with CR LF; at
    // the end one record takes what is left (at least 12 characters, at most 523).
    const std::size_t count = left > 523 ? 16 : (left - 12) / 2;
    const std::string bytes =
        bytes_from(static_cast<unsigned>(7 * count), static_cast<unsigned>(count));
    // The address is the number of data bytes so far, so it must be taken before this record's
    // bytes are added below. The mask keeps it to the four digits of the address field.
    std::string line = record(static_cast<unsigned>(data.size() & 0xFFFF), 0, bytes);
    // An odd remainder cannot be filled by digit pairs, so a carriage return goes in before the
    // newline. With 523 left, 255 bytes take 12 + 510 = 522 and the carriage return makes 523.
    if (left <= 523 && (left - 12) % 2)
      line.insert(line.size() - 1, "\r");
    text += line;
    // Added to whatever the caller had there, so a second call with the same string goes on at the
    // address where the first one stopped.
    data += bytes;
  }
  return text;
}

// Has to equal the size of the program's read block. With another value these cases would still
// pass, but no longer meet the edge.
constexpr std::size_t BLOCK = 65536;

conversion_case last_read_returns_one_byte() {
  // The last line, the end record of 11 characters, has no newline: its last checksum
  // digit is byte 65,536, which the last read returns alone.
  std::string data;
  std::string input = records_filling(BLOCK + 1 - 11, data);
  std::string last = END_RECORD;
  last.pop_back();
  return converts("last_read_returns_one_byte", input + last, image(0, data));
}

conversion_case eof_mark_then_more_than_a_block() {
  std::string data;
  std::string input = records_filling(1000, data);
  // The input ends at the mark: after the last line before it, without the end record.
  const auto lines = static_cast<unsigned>(std::count(input.begin(), input.end(), '\n'));
  input += "\x1a";
  input += records_filling(2 * BLOCK, data) + END_RECORD;
  return no_end_record("eof_mark_then_more_than_a_block", input, lines);
}

conversion_case long_line_across_the_edge() {
  // A 255-byte record with 600 more characters after its checksum, starting 500 bytes
  // before the edge: its first 1023 characters are a record, and the rest, which starts
  // with a mark, is too short for one. Were the line cut a character later, that mark
  // would stand after the record's data and the record would be refused.
  std::string data;
  std::string input = records_filling(BLOCK - 500, data);
  const std::string bytes(255, '\x5A');
  std::string line = record(static_cast<unsigned>(data.size()), 0, bytes);
  line.insert(line.size() - 1, std::string(600, '7'));
  line[1023] = ':';
  const auto long_line = static_cast<unsigned>(std::count(input.begin(), input.end(), '\n')) + 1;
  input += line + END_RECORD;
  return not_intel_hex("long_line_across_the_edge", input, std::nullopt, long_line,
                       REST_OF_A_LONG_LINE);
}

// A second list for the same test; the prefix BlockEdges must differ from that of the first.
INSTANTIATE_TEST_SUITE_P(BlockEdges, Conversion,
                         ::testing::Values(last_read_returns_one_byte(),
                                           eof_mark_then_more_than_a_block(),
                                           long_line_across_the_edge()),
                         [](const auto &info) { return std::string(info.param.name); });

// With standard input closed, the input file is opened as descriptor 0; under --place
// the input is closed before the output is opened, so that both take descriptor 0 in
// turn.
struct descriptor_case {
  const char *name;
  std::vector<std::string> options;
  // The contents written to in.hex, not a path.
  std::string input;
  std::string image;
};

void PrintTo(const descriptor_case &test, std::ostream *out) {
  *out << test.name;
}

// Shows that 0 is taken as a descriptor like any other: a test such as fd > 0 for a good open
// would fail here.
class DescriptorZero : public ::testing::TestWithParam<descriptor_case> {};

TEST_P(DescriptorZero, ConvertsWithStandardInputClosed) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.bin"});
  // Standard input is closed for the program alone; the test's own stays as it is.
  const auto result = run_program(PELMO_PATH, args, dir.path, {}, standard_input::closed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir.file("out.bin")), test.image);
}

// The first case converts in the default mode. The second has its records out of order, C002
// before C000, so that it needs --place and takes the path on which the input is closed first.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, DescriptorZero,
    ::testing::Values(
        descriptor_case{"input", {}, record(0xC000, 0, "AB") + END_RECORD, image(0xC000, "AB")},
        descriptor_case{"input_then_placed_output",
                        {"-p"},
                        record(0xC002, 0, "C") + record(0xC000, 0, "AB") + END_RECORD,
                        image(0xC000, "ABC")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLine, NewOutputTakesReadAndWriteLessTheUmask) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    const std::string out = dir.file("out" + std::to_string(mask) + ".bin");
    const mode_t previous = umask(mask);
    const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), out}, dir.path);
    umask(previous);
    EXPECT_EQ(result.status, 0);
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
  }
}

struct fault_case {
  const char *name;
  // The folder is made inside the test, long after this list is built, so its path can only be
  // filled in then.
  std::string input;  // path, with {dir} for the test's folder
  std::string output; // likewise
  std::string message;
  // For a device the value just has to be present, since its contents are not read back.
  std::optional<std::string> left_in_output; // nullopt: the output must not exist
};

// Replaces each {dir}, 5 characters long, as a message may hold it twice. The search goes on from
// the start of the text just put in, so dir must not contain {dir} itself or the loop would not
// end.
std::string in_dir(std::string path, const std::string &dir) {
  for (auto at = path.find("{dir}"); at != std::string::npos; at = path.find("{dir}", at))
    path.replace(at, 5, dir);
  return path;
}

void PrintTo(const fault_case &test, std::ostream *out) {
  *out << test.name;
}

class Fault : public ::testing::TestWithParam<fault_case> {};

TEST_P(Fault, EndsWithThisMessageAndStatusOne) {
  const auto &test = GetParam();
  // Only the case that writes to the full device depends on it, so the others go on without one.
  if (test.output == FULL_DEVICE)
    SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  // A sound input, so that whatever fails in these cases comes from the paths and not from the
  // records.
  write_file(dir.file("in.hex"), record(0x8000, 0, "AB") + END_RECORD);
  // Used by the case that gives a folder as its input.
  mkdir(dir.file("folder").c_str(), 0755);
  const std::string input = in_dir(test.input, dir.path);
  const std::string output = in_dir(test.output, dir.path);
  const auto result = run_program(PELMO_PATH, {input, output}, dir.path);
  EXPECT_EQ(result.status, 1);
  // The message goes through the same replacement as the paths, since the program repeats a name
  // as it was given.
  EXPECT_EQ(result.err, in_dir(test.message, dir.path));
  EXPECT_EQ(result.out, "");
  if (!test.left_in_output) {
    // Holds for a folder that is missing as well: the program must not have created the path.
    EXPECT_FALSE(file_exists(output));
  } else if (output.rfind("/dev/", 0) != 0) {
    // Paths under /dev/ are passed over: reading /dev/full gives zero bytes without end, so
    // read_file would not come back.
    EXPECT_EQ(read_file(output), *test.left_in_output);
  }
}

// The second line gives the system's own reason for a file that cannot be opened,
// read or written.
INSTANTIATE_TEST_SUITE_P(
    Files, Fault,
    ::testing::Values(fault_case{"missing_input", "{dir}/missing.hex", "{dir}/out.bin",
                                 "Can't open input file {dir}/missing.hex .\n"
                                 "{dir}/missing.hex: No such file or directory.\n",
                                 std::nullopt},
                      fault_case{"output_folder_missing", "{dir}/in.hex", "{dir}/nowhere/out.bin",
                                 "Can't open output file {dir}/nowhere/out.bin .\n"
                                 "{dir}/nowhere/out.bin: No such file or directory.\n",
                                 std::nullopt},
                      fault_case{"input_is_a_folder", "{dir}/folder", "{dir}/out.bin",
                                 "File read error.\n{dir}/folder: Is a directory.\n", std::nullopt},
                      fault_case{"output_device_full", "{dir}/in.hex", "/dev/full",
                                 "File write error.\n/dev/full: No space left on device.\n", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Fault, OutputNamingAFolderIsRefusedAndLeftAlone) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, "AB") + END_RECORD);
  mkdir(dir.file("folder").c_str(), 0755);
  const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), dir.file("folder")}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Can't open output file " + dir.file("folder") + " .\n" +
                            dir.file("folder") + ": Is a directory.\n");
  struct stat info {};
  ASSERT_EQ(stat(dir.file("folder").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(Fault, OutputDeviceFullBeforeTheEnd) {
  SKIP_WITHOUT_FULL_DEVICE();
  // All of memory, more than one output buffer holds with the header, so the write fails
  // in the middle of the run.
  std::string input;
  for (unsigned address = 0; address < 0x10000; address += 16)
    input += record(address, 0, SIXTEEN);
  temp_dir dir;
  write_file(dir.file("in.hex"), input + END_RECORD);
  const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), "/dev/full"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "File write error.\n/dev/full: No space left on device.\n");
}

// A FIFO cannot go back to the end address: the default mode collects the image and
// writes it whole once the input is read.
TEST(Fault, OutputThatCannotSeekTakesTheWholeImage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x8000, 0, "AB") + END_RECORD);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
  // Opened for reading first, without blocking, so that the program's open succeeds.
  const int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto result = run_program(PELMO_PATH, {"in.hex", "fifo"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  char received[64];
  const auto got = read(reader, received, sizeof received);
  close(reader);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(received, static_cast<std::size_t>(got)), image(0x8000, "AB"));
}

TEST(Fault, SeveralMegabytesWithoutANewline) {
  temp_dir dir;
  // A record of 255 bytes, then digits up to 4 MB: the first 1023 characters are the
  // record and some of the digits, the rest come back as lines of their own that are
  // not records.
  write_file(dir.file("in.hex"), record_of_length(0, std::string(255, '\xAA'), 4 << 20, ""));
  const auto result = run_program(PELMO_PATH, {"in.hex", "out.bin"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, NOT_INTEL_HEX + where("in.hex", 1) +
                            "the line is longer than 1022 characters; it is read in pieces of "
                            "1023, and a piece after the first is no record line.\n");
  EXPECT_FALSE(file_exists(dir.file("out.bin"))) << "the output was made";
}

TEST(Fault, BinaryJunk) {
  std::string junk;
  // A fixed seed and arithmetic modulo 2^32 give the same junk in every run, so a failure can be
  // repeated.
  std::uint32_t state = 1;
  for (int n = 0; n < 100000; ++n) {
    state = state * 1103515245u + 12345u;
    // Taken from bit 16 up, because the low bits of such a generator repeat after a short period.
    junk += static_cast<char>(state >> 16);
  }
  // Makes sure that the input does not start with a record mark, an end-of-file mark or a carriage
  // return: the first line is then no record, and no output may be made.
  junk[0] = '\x80';
  temp_dir dir;
  write_file(dir.file("in.hex"), junk);
  const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), dir.file("out.bin")}, dir.path);
  EXPECT_EQ(result.status, 1);
  // The first line alone, because the reason in the second hangs on the junk bytes.
  EXPECT_EQ(split_message(result.err).first, NOT_INTEL_HEX);
  EXPECT_FALSE(file_exists(dir.file("out.bin")));
}

TEST(CommandLine, NamesWithSpacesAndNonAsciiBytes) {
  temp_dir dir;
  const std::string in = dir.file("my program \xC3\xBC.hex");
  // E9 FF is not valid UTF-8, so the name passes only if its bytes are handed on without any
  // conversion.
  const std::string out = dir.file("out put \xE9\xFF.bin");
  write_file(in, record(0xC000, 0, "AB") + END_RECORD);
  auto result = run_program(PELMO_PATH, {in, out}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(out), image(0xC000, "AB"));
  const std::string missing = dir.file("no such \xC3\xA9 file.hex");
  // The second run shows that such a name also comes back byte for byte in both lines of the
  // message.
  result = run_program(PELMO_PATH, {missing, out}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Can't open input file " + missing + " .\n" + missing +
                            ": No such file or directory.\n");
}

// The way out for a file whose records leave gaps and go back (as SDCC writes them, in
// link order): SRecord sorts the records and fills the gaps, and that file converts.
TEST(OutOfOrder, IsRefusedThenConvertsOnceSrecCatHasSortedAndFilledIt) {
  if (std::string(SREC_CAT_PATH).empty())
    GTEST_SKIP() << "srec_cat (Debian package srecord) not found";
  temp_dir dir;
  const std::string in = FIXTURES_DIR "/out_of_order.hex";
  // First the refusal, so that the second half of the test is known to start from a file that
  // needs the detour.
  auto result = run_program(PELMO_PATH, {in, dir.file("raw.bin")}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(split_message(result.err).first,
            "Gap or overlap at record address 4020 (expected 4010); --place puts each record at "
            "its own address.\n");

  const std::string filled = dir.file("filled.hex");
  // The input is named twice: once as the data, and once after -over, where its lowest and highest
  // addresses set the range to fill with zeros.
  const auto sorted = run_command(
      {SREC_CAT_PATH, in, "-intel", "-fill", "0x00", "-over", in, "-intel", "-o", filled, "-intel"},
      dir.path);
  // Stops here with srec_cat's own message; without filled.hex the run below would fail for a
  // reason of no interest.
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  result = run_program(PELMO_PATH, {filled, dir.file("out.bin")}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  // The fixture's three blocks in the order they stand there, each put at its address.
  struct block {
    unsigned address;
    std::string bytes;
  };
  const block blocks[] = {
      {0x4000, "AB\x10\x40"s + std::string(12, '\0')},
      {0x4020, "\x01\x02\x03\x04"},
      {0x4010, "\x21\x20\x40\xCD\xA2\x00\x18\xFE"s},
  };
  // 0x24 bytes, 4000 to 4023, as the last block is four bytes at 4020. Whatever no block covers,
  // here 4018 to 401F, stays zero like srec_cat's filling.
  std::string memory(0x24, '\0');
  // Each block replaces as many bytes as it brings, so the size does not change; the blocks do not
  // overlap, so their order does not matter.
  for (const auto &b : blocks)
    memory.replace(b.address - 0x4000, b.bytes.size(), b.bytes);
  EXPECT_EQ(read_file(dir.file("out.bin")), image(0x4000, memory));
}

// The way out for a file in which a later record writes other bytes over an earlier
// one (a patch): --place refuses it, and SRecord, told to keep the last value, writes a
// file with the records sorted and the gaps filled, which converts.
TEST(Patched, IsRefusedThenConvertsOnceSrecCatHasKeptTheLastValue) {
  if (std::string(SREC_CAT_PATH).empty())
    GTEST_SKIP() << "srec_cat (Debian package srecord) not found";
  temp_dir dir;
  const std::string in = FIXTURES_DIR "/patched.hex";
  // Run with --place, because the point is the double write at 4002, which the default mode would
  // meet as a step back.
  auto result = run_program(PELMO_PATH, {"--place", in, dir.file("placed.bin")}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(split_message(result.err).first,
            "Address 4002 is written twice with different bytes.\n");

  const std::string filled = dir.file("filled.hex");
  // The first option makes srec_cat let the later of two differing bytes stand; the fill covers
  // the gaps that the default mode would refuse.
  const auto sorted = run_command({SREC_CAT_PATH, "-contradictory-bytes=ignore", in, "-intel",
                                   "-fill", "0x00", "-over", in, "-intel", "-o", filled, "-intel"},
                                  dir.path);
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  result = run_program(PELMO_PATH, {filled, dir.file("out.bin")}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The X is the patched byte, third from 4000 and so at 4002. The image is 4 + 12 + 8 = 24 bytes,
  // 4000 to 4017.
  EXPECT_EQ(read_file(dir.file("out.bin")),
            image(0x4000, "ABXD"s + std::string(12, '\0') + "\x21\x20\x40\xCD\xA2\x00\x18\xFE"s));
}

// The parameter is the name by which the output is given; all of them lead to in.hex.
class SameFile : public ::testing::TestWithParam<const char *> {};

TEST_P(SameFile, IsRefusedAndLeftAsItWas) {
  temp_dir dir;
  const std::string input = record(0x8000, 0, "AB") + END_RECORD;
  write_file(dir.file("in.hex"), input);
  // A hard link has another name but the same device and inode numbers, and a symbolic link leads
  // there by its path, so comparing names would find neither. Both calls must succeed, or the case
  // would test an ordinary new output.
  ASSERT_EQ(link(dir.file("in.hex").c_str(), dir.file("hard_link.hex").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("in.hex").c_str(), dir.file("symbolic_link.hex").c_str()), 0);
  const std::string output = dir.file(GetParam());
  const auto result = run_program(PELMO_PATH, {dir.file("in.hex"), output}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Can't open output file " + output + " .\n" + output +
                            ": this is the input file itself, by this name or a link, and writing "
                            "it would destroy the input.\n");
  // Read by its first name, whichever name the output had: opening any of them with truncation
  // would have emptied it.
  EXPECT_EQ(read_file(dir.file("in.hex")), input);
}

INSTANTIATE_TEST_SUITE_P(Names, SameFile,
                         ::testing::Values("in.hex", "hard_link.hex", "symbolic_link.hex"),
                         [](const auto &info) {
                           // The part before the dot, hard_link from hard_link.hex, as a test's
                           // name may not contain a dot.
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

} // namespace
