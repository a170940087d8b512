// End-to-end tests of --place: each record's bytes at its own address, the extended
// address records, the refusals, and no output file after a refusal.
#include "make_hex.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

struct place_case {
  const char *name;
  std::string input;
  std::optional<std::string> output; // nullopt: refused, and no output file is made
  std::string message;
  std::vector<std::string> options = {"--place"};
  // A refusal's second line: where("in.hex", line), the reason, ".\n".
  unsigned line = 0;
  std::string reason{};
};

place_case places(const char *name, std::string input, std::string output) {
  return {name, std::move(input), std::move(output), ""};
}

place_case refuses(const char *name, std::string input, std::string message, unsigned line,
                   std::string reason) {
  return {name, std::move(input), std::nullopt, std::move(message), {"--place"},
          line, std::move(reason)};
}

// The first byte refused lies at address; the record's bytes, with the base added when
// `based`, run from first to last.
place_case beyond(const char *name, std::string input, unsigned address, unsigned line,
                  unsigned first, unsigned last, bool based) {
  return refuses(name, std::move(input),
                 "Data at address " + hex(address, 5) + " lies beyond FFFF.\n", line,
                 beyond_ffff_reason(first, last, based));
}

// The record on line writes byte at address, where earlier_line wrote earlier_byte.
place_case written_twice(const char *name, std::string input, unsigned address, unsigned line,
                         unsigned byte, unsigned earlier_line, unsigned earlier_byte) {
  return refuses(name, std::move(input),
                 "Address " + hex(address, 4) + " is written twice with different bytes.\n", line,
                 "this record writes " + hex(byte, 2) + " at " + hex(address, 4) + ", where line " +
                     std::to_string(earlier_line) + " wrote " + hex(earlier_byte, 2));
}

place_case no_data(const char *name, std::string input, unsigned line) {
  return refuses(name, std::move(input), "This file holds no data.\n", line,
                 "no record up to this line, where the data end, writes a byte");
}

void PrintTo(const place_case &test, std::ostream *out) {
  *out << test.name;
}

// An extended address record: type 02 (segment) or 04 (linear) with its value.
std::string base_record(unsigned type, unsigned value) {
  return record(0, type, {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)});
}

// The whole 64 KiB, in 16-byte records from the top down.
place_case all_of_memory() {
  std::string input;
  std::string memory;
  for (unsigned address = 0; address < 0x10000; address += 16)
    memory += bytes_from(address >> 4, 16, 7);
  for (unsigned address = 0x10000; address > 0; address -= 16)
    input += record(address - 16, 0, memory.substr(address - 16, 16));
  return places("all_of_memory_from_the_top_down", input + END_RECORD, image(0, memory));
}

class Place : public ::testing::TestWithParam<place_case> {};

TEST_P(Place, GivesThisImageOrRefusesWithoutAnOutputFile) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  args.push_back("in.hex");
  args.push_back("out.bin");
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, test.output ? 0 : 1);
  const message_lines message = split_message(result.err);
  EXPECT_EQ(message.first, test.message);
  EXPECT_EQ(message.second, test.output ? "" : where("in.hex", test.line) + test.reason + ".\n");
  EXPECT_EQ(message.rest, "");
  EXPECT_EQ(result.out, "");
  if (test.output) {
    EXPECT_EQ(read_file(dir.file("out.bin")), *test.output);
  } else {
    EXPECT_FALSE(file_exists(dir.file("out.bin")));
  }
}

const std::string SIXTEEN = bytes_from(1, 16, 7);

INSTANTIATE_TEST_SUITE_P(
    Images, Place,
    ::testing::Values(
        places("records_in_any_order_with_holes_of_zero",
               record(0x4020, 0, "\x01\x02") + record(0x4000, 0, "AB") + record(0x4010, 0, "\x21") +
                   END_RECORD,
               image(0x4000,
                     "AB" + std::string(14, '\0') + "\x21" + std::string(15, '\0') + "\x01\x02")),
        places("records_that_follow_on_as_in_the_default_mode",
               record(0xC000, 0, SIXTEEN) + record(0xC010, 0, SIXTEEN) + END_RECORD,
               image(0xC000, SIXTEEN + SIXTEEN)),
        places("record_ending_exactly_at_ffff", record(0xFFF0, 0, SIXTEEN) + END_RECORD,
               image(0xFFF0, SIXTEEN)),
        beyond("record_one_byte_beyond_ffff_is_never_wrapped",
               record(0xFFF1, 0, SIXTEEN) + END_RECORD, 0x10000, 1, 0xFFF1, 0x10000, false),
        places("linear_base_0000", base_record(4, 0) + record(0xC000, 0, "AB") + END_RECORD,
               image(0xC000, "AB")),
        // A base of 0 adds nothing, and the reason says none.
        beyond("linear_base_0000_and_bytes_beyond_ffff",
               base_record(4, 0) + record(0xFFFF, 0, "AB") + END_RECORD, 0x10000, 2, 0xFFFF,
               0x10000, false),
        beyond("linear_base_0001", base_record(4, 1) + record(0x0000, 0, "AB") + END_RECORD,
               0x10000, 2, 0x10000, 0x10001, true),
        beyond("a_megarom_bank",
               record(0x4000, 0, "AB") + base_record(4, 2) + record(0x8000, 0, "CD") + END_RECORD,
               0x28000, 3, 0x28000, 0x28001, true),
        // Past 32 bits the addresses do not wrap either.
        refuses("linear_base_ffff_at_the_top_of_32_bits",
                base_record(4, 0xFFFF) + record(0xFFFF, 0, "AB") + END_RECORD,
                "Data at address FFFFFFFF lies beyond FFFF.\n", 2,
                "the record's bytes, with the base added, run from FFFFFFFF to 100000000, above "
                "FFFF, where a load image ends"),
        places("segment_base_plus_address_reaches_ffff",
               base_record(2, 0x0FFF) + record(0x000F, 0, "A") + END_RECORD, image(0xFFFF, "A")),
        beyond("segment_base_plus_address_reaches_10000",
               base_record(2, 0x0FFF) + record(0x0010, 0, "A") + END_RECORD, 0x10000, 2, 0x10000,
               0x10000, true),
        beyond("segment_base_plus_address_runs_past_ffff",
               base_record(2, 0x0FFF) + record(0x000E, 0, "ABC") + END_RECORD, 0x10000, 2, 0xFFFE,
               0x10000, true),
        places("segment_base_moves_a_record",
               base_record(2, 0x0100) + record(0x0010, 0, "A") + END_RECORD, image(0x1010, "A")),
        places("the_last_base_applies",
               base_record(2, 0x1000) + base_record(4, 0) + record(0x8000, 0, "A") + END_RECORD,
               image(0x8000, "A")),
        // An extended address record holds its two bytes, and no other number.
        refuses("base_of_a_record_with_one_byte",
                ":0100000201FC\n" + record(0x0020, 0, "A") + END_RECORD, NOT_INTEL_HEX, 1,
                "a record of type 02 holds 2 bytes, and this one's byte count is 01"),
        refuses("base_of_a_record_without_bytes",
                base_record(4, 1) + ":00000004FC\n" + record(0x8000, 0, "A") + END_RECORD,
                NOT_INTEL_HEX, 2,
                "a record of type 04 holds 2 bytes, and this one's byte count is 00"),
        refuses("base_of_a_record_with_three_bytes",
                record(0, 4, "\x00\x00\x01"s) + record(0x8000, 0, "A") + END_RECORD, NOT_INTEL_HEX,
                1, "a record of type 04 holds 2 bytes, and this one's byte count is 03"),
        refuses("start_address_of_a_record_with_two_bytes",
                record(0x8000, 0, "A") + record(0, 5, "\x80\x00"s) + END_RECORD, NOT_INTEL_HEX, 2,
                "a record of type 05 holds 4 bytes, and this one's byte count is 02"),
        refuses("record_of_type_06", record(0x8000, 0, "A") + record(0x8001, 6, "B") + END_RECORD,
                NOT_INTEL_HEX, 2,
                "the record type is 06, and Intel HEX has types 00 (data), 01 (end of file), 02 "
                "and 04 (extended address) and 03 and 05 (start address)"),
        refuses("end_record_with_data",
                record(0x8000, 0, "A") + record(0x8001, 1, "B") + END_RECORD, NOT_INTEL_HEX, 2,
                "an end-of-file record (type 01) holds no data, and this one's byte count is 01"),
        places("byte_order_mark_at_the_start",
               "\xEF\xBB\xBF" + record(0x8002, 0, "C") + record(0x8000, 0, "AB") + END_RECORD,
               image(0x8000, "ABC")),
        refuses("byte_order_mark_on_line_2",
                record(0x8002, 0, "C") + "\xEF\xBB\xBF" + record(0x8000, 0, "AB") + END_RECORD,
                NOT_INTEL_HEX, 2, NO_MARK),
        places("start_address_records_are_passed_over",
               ":04000003000000C039\n" + record(0x8000, 0, "A") + ":0400000500000000F7\n" +
                   END_RECORD,
               image(0x8000, "A")),
        places("start_address_records_keep_the_base",
               base_record(2, 0x0100) + ":04000003000000C039\n" + record(0x0010, 0, "A") +
                   ":0400000500000000F7\n" + record(0x0011, 0, "B") + END_RECORD,
               image(0x1010, "AB")),
        places("same_bytes_written_twice",
               record(0x4000, 0, "ABC") + record(0x4001, 0, "BC") + END_RECORD,
               image(0x4000, "ABC")),
        written_twice("other_bytes_written_twice",
                      record(0x4000, 0, "ABC") + record(0x4001, 0, "BX") + END_RECORD, 0x4002, 2,
                      'X', 1, 'C'),
        // A record over placed bytes and holes both: the holes take its bytes.
        places("record_over_placed_bytes_and_holes",
               record(0x4000, 0, "A") + record(0x4002, 0, "C") + record(0x4000, 0, "AXCD") +
                   END_RECORD,
               image(0x4000, "AXCD")),
        // Records that span words of the map of placed bytes, which holds 64 to a word.
        written_twice("conflict_in_the_next_word_of_the_map",
                      record(0x403C, 0, "ABCDEFGH") + record(0x4040, 0, "X") + END_RECORD, 0x4040,
                      2, 'X', 1, 'E'),
        written_twice("conflict_at_the_end_of_a_long_record",
                      record(0x41FE, 0, "Z") + record(0x4100, 0, std::string(255, 'Y')) +
                          END_RECORD,
                      0x41FE, 2, 'Y', 1, 'Z'),
        // A record over two words of the map, then other bytes in the first of them: the
        // first word of a span is marked and looked at like the others.
        written_twice("conflict_in_the_first_word_a_record_spans",
                      record(0xC038, 0, "ABCDEFGHIJKLMNOP") + record(0xC03A, 0, "X") + END_RECORD,
                      0xC03A, 2, 'X', 1, 'C'),
        // A record that fills a word from its first byte to its last marks both ends.
        written_twice("conflict_at_the_first_byte_of_a_whole_word",
                      record(0xC000, 0, std::string(64, 'W')) + record(0xC000, 0, "X") + END_RECORD,
                      0xC000, 2, 'X', 1, 'W'),
        written_twice("conflict_at_the_last_byte_of_a_whole_word",
                      record(0xC000, 0, std::string(64, 'W')) + record(0xC03F, 0, "X") + END_RECORD,
                      0xC03F, 2, 'X', 1, 'W'),
        // The same bytes again, by records of other lengths, each with placed bytes right
        // after it: a comparison that looks past a record's end would refuse them.
        places("same_bytes_again_by_records_of_other_lengths",
               record(0x4000, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + record(0x4002, 0, "CD") +
                   record(0x4000, 0, "A") + record(0x4007, 0, "HIJKLMNOPQRS") +
                   record(0x4018, 0, "YZ") + END_RECORD,
               image(0x4000, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")),
        // A record of the most bytes over placed ones: the comparison's own buffer is full.
        places("record_of_255_bytes_over_placed_ones",
               record(0x4000, 0, bytes_from(3, 255, 7)) + record(0x4000, 0, bytes_from(3, 255, 7)) +
                   END_RECORD,
               image(0x4000, bytes_from(3, 255, 7))),
        written_twice("record_of_255_bytes_over_placed_ones_with_its_last_byte_other",
                      record(0x4000, 0, bytes_from(3, 255, 7)) +
                          record(0x4000, 0, bytes_from(3, 254, 7) + "\x01") + END_RECORD,
                      0x40FE, 2, 0x01, 1, 0xF5),
        places("bytes_beside_placed_ones_in_the_same_word",
               record(0x403F, 0, "A") + record(0x4041, 0, "C") + record(0x4040, 0, "B") +
                   END_RECORD,
               image(0x403F, "ABC")),
        // In file order: the byte at FFFF is the first refusal, before the one beyond.
        written_twice("conflict_before_the_byte_beyond",
                      record(0xFFFF, 0, "B") + record(0xFFFE, 0, "AXC") + END_RECORD, 0xFFFF, 2,
                      'X', 1, 'B'),
        beyond("byte_beyond_after_placed_same_bytes",
               record(0xFFFF, 0, "B") + record(0xFFFE, 0, "ABC") + END_RECORD, 0x10000, 2, 0xFFFE,
               0x10000, false),
        written_twice("conflict_before_a_later_byte_beyond",
                      record(0x8000, 0, "A") + record(0x8000, 0, "B") + base_record(4, 1) +
                          record(0, 0, "C") + END_RECORD,
                      0x8000, 2, 'B', 1, 'A'),
        all_of_memory(),
        places("first_record_with_count_zero_is_no_stop",
               ":00C0000040\n" + record(0x0000, 0, "A") + END_RECORD, image(0, "A")),
        places("everything_after_the_end_is_ignored",
               record(0x8000, 0, "A") + END_RECORD + "junk\n" + record(0x9000, 0, "B"),
               image(0x8000, "A")),
        refuses("input_without_an_end_record", record(0x8010, 0, "B") + record(0x8000, 0, "A"),
                ENDS_BEFORE_ITS_END_RECORD, 2, NO_END_RECORD),
        // --no-check takes it as it is.
        place_case{"input_without_an_end_record_under_no_check",
                   record(0x8010, 0, "B") + record(0x8000, 0, "A"),
                   image(0x8000, "A" + std::string(15, '\0') + "B"),
                   "",
                   {"--place", "--no-check"}},
        places("lower_case_digits", ":02c0000041ab52\n:00000001ff\n", image(0xC000, "\x41\xAB")),
        no_data("lone_end_record_holds_no_data", END_RECORD, 1),
        no_data("bases_and_an_end_record_hold_no_data", base_record(4, 0) + END_RECORD, 2),
        refuses("empty_file", "", NOT_INTEL_HEX, 0, INPUT_ENDS_BEFORE_A_RECORD),
        refuses("address_records_only", base_record(4, 0) + base_record(2, 0),
                ENDS_BEFORE_ITS_END_RECORD, 2, NO_END_RECORD),
        // Under --no-check, which takes an input without its end record, they hold no data.
        place_case{"address_records_only_under_no_check",
                   base_record(4, 0) + base_record(2, 0),
                   std::nullopt,
                   NOT_INTEL_HEX,
                   {"--place", "--no-check"},
                   2,
                   ADDRESS_RECORDS_ONLY},
        refuses("line_that_is_no_record_after_data", record(0x8000, 0, "A") + "\n" + END_RECORD,
                NOT_INTEL_HEX, 2, EMPTY_LINE),
        refuses("record_cut_short_after_data",
                record(0x8000, 0, "A") + ":10801000AABB\n" + END_RECORD, NOT_INTEL_HEX, 2,
                cut_short(16, 41, 13)),
        refuses("lines_ending_in_cr_alone", ":0200000041427B\r:00000001FF\r", NOT_INTEL_HEX, 1,
                TWO_RECORDS_IN_ONE_LINE),
        place_case{"exec_address_given",
                   record(0x8010, 0, "B") + record(0x8000, 0, "A") + END_RECORD,
                   image(0x8000, "A" + std::string(15, '\0') + "B", 0x8010),
                   "",
                   {"--place", "--exec", "8010"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The output under --place: made only once the image is whole, so that a refusal leaves
// an existing one as it was; replaced by the image after a success; and refused, with
// its message, where it cannot be made or written.
struct output_case {
  const char *name;
  std::string input;
  std::string output;                  // its name, relative to the test's folder
  std::optional<std::string> existing; // what the output holds before the run, if it exists
  int status;
  std::string message;
  std::optional<std::string> left; // what the output holds after; nullopt: it does not exist
};

void PrintTo(const output_case &test, std::ostream *out) {
  *out << test.name;
}

class PlaceOutput : public ::testing::TestWithParam<output_case> {};

TEST_P(PlaceOutput, GivesThisStatusMessageAndOutput) {
  const auto &test = GetParam();
  if (test.output == FULL_DEVICE)
    SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  if (test.existing)
    write_file(dir.file(test.output), *test.existing);
  const auto result = run_program(PELMO_PATH, {"--place", "in.hex", test.output}, dir.path);
  EXPECT_EQ(result.status, test.status);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, "");
  if (test.output.rfind("/dev/", 0) == 0)
    return;
  if (test.left) {
    EXPECT_EQ(read_file(dir.file(test.output)), *test.left);
  } else {
    EXPECT_FALSE(file_exists(dir.file(test.output)));
  }
}

const std::string AB_AT_4000 = record(0x4000, 0, "AB") + END_RECORD;

INSTANTIATE_TEST_SUITE_P(
    Files, PlaceOutput,
    ::testing::Values(
        output_case{"existing_output_is_left_as_it_was_after_a_refusal",
                    record(0x4000, 0, "AB") + record(0x4001, 0, "X") + END_RECORD, "out.bin",
                    "earlier image", 1,
                    "Address 4001 is written twice with different bytes.\n"
                    "in.hex:2: this record writes 58 at 4001, where line 1 wrote 42.\n",
                    "earlier image"},
        output_case{"existing_output_is_replaced_by_the_image", AB_AT_4000, "out.bin",
                    image(0x9000, "an earlier image, longer than the new one"), 0, "",
                    image(0x4000, "AB")},
        output_case{"output_that_cannot_be_created", AB_AT_4000, "nowhere/out.bin", std::nullopt, 1,
                    "Can't open output file nowhere/out.bin .\n"
                    "nowhere/out.bin: No such file or directory.\n",
                    std::nullopt},
        // The output is checked against the input before anything is read, as without
        // --place.
        output_case{"output_that_is_the_input_is_refused_and_left_as_it_was", AB_AT_4000, "in.hex",
                    std::nullopt, 1,
                    "Can't open output file in.hex .\nin.hex: this is the input file itself, by "
                    "this name or a link, and writing it would destroy the input.\n",
                    AB_AT_4000},
        output_case{"full_device_is_a_write_error", AB_AT_4000, "/dev/full", std::nullopt, 1,
                    "File write error.\n/dev/full: No space left on device.\n", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// No seek back is needed: the image goes out whole, so a pipe takes it.
TEST(PlaceOutputToAPipe, TakesTheImage) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x4002, 0, "C") + record(0x4000, 0, "AB") + END_RECORD);
  std::vector<std::string> words = {"sh", "-c", "{ \"$@\"; echo $? > status; } | cat > out.bin",
                                    "sh"};
  const auto pelmo = wrapped_command(PELMO_PATH, {"--place", "in.hex", "/dev/stdout"});
  words.insert(words.end(), pelmo.begin(), pelmo.end());
  const auto result = run_command(words, dir.path);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir.file("status")), "0\n");
  EXPECT_EQ(read_file(dir.file("out.bin")), image(0x4000, "ABC"));
}

// The line named as the first writer of a byte written twice is counted from where the
// input began: a standard input that a shell has read a line of before the run is read
// again from there, not from the file's first byte, whose line wrote the same address.
struct input_start_case {
  const char *name;
  std::vector<std::string> options;
  std::string skipped; // the line the shell reads before the run
  std::string records; // the run's input, from where the shell left it
  std::string message;
};

void PrintTo(const input_start_case &test, std::ostream *out) {
  *out << test.name;
}

class InputStart : public ::testing::TestWithParam<input_start_case> {};

TEST_P(InputStart, CountsTheEarlierLineFromThere) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.skipped + test.records);
  write_file(dir.file("rest.hex"), test.records);
  const auto pelmo = wrapped_command(PELMO_PATH, test.options);
  for (const auto &[input, script] :
       {std::pair{"rest.hex", "\"$@\" - out.bin <rest.hex"},
        {"in.hex after a line read", "{ read -r skip; \"$@\" - out.bin; } <in.hex"}}) {
    std::vector<std::string> words = {"sh", "-c", script, "sh"};
    words.insert(words.end(), pelmo.begin(), pelmo.end());
    const auto result = run_command(words, dir.path);
    EXPECT_EQ(result.status, 1) << input;
    EXPECT_EQ(result.err, test.message) << input;
    EXPECT_FALSE(file_exists(dir.file("out.bin"))) << input;
  }
}

// A ROM's header, as a cartridge begins: AB and an init address, then zeros.
std::string rom_header(unsigned init) {
  return "AB" + std::string{static_cast<char>(init & 0xFF), static_cast<char>(init >> 8)} +
         std::string(12, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Place, InputStart,
    ::testing::Values(
        input_start_case{"placed",
                         {"--place"},
                         record(0xC001, 0, "Z"),
                         record(0xC000, 0, "A") + record(0xC001, 0, "B") + record(0xC001, 0, "C") +
                             END_RECORD,
                         "Address C001 is written twice with different bytes.\n-:3: this record "
                         "writes 43 at C001, where line 2 wrote 42.\n"},
        input_start_case{"rom",
                         {"-f", "rom"},
                         record(0x4021, 0, "Z"),
                         record(0x4000, 0, rom_header(0x4010)) + record(0x4020, 0, "AB") +
                             record(0x4021, 0, "C") + END_RECORD,
                         "Address 4021 is written twice with different bytes.\n-:3: this record "
                         "writes 43 at 4021, where line 2 wrote 42.\n"},
        input_start_case{"megarom",
                         {"--mapper", "ascii8"},
                         record(0x6001, 0, "Z"),
                         record(0x4000, 0, rom_header(0x4010)) + record(0x6000, 0, "AB") +
                             base_record(4, 1) + record(0x6001, 0, "C") + END_RECORD,
                         "Banks 0 and 1 both put a byte at ROM offset 2001.\n-:4: this record "
                         "puts bank 1's byte at 16001 at ROM offset 2001, where line 2 put bank "
                         "0's byte at 6001; bank 0 goes from offset 0 at 4000 on, and bank 1 "
                         "from offset 2000 at 16000 on; a bank's number counts ascii8's 8 KiB "
                         "segments; --bank-unit 16 takes a number that counts 16 KiB banks.\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The data of the image is the memory objcopy -O binary makes of the same file, which
// also places each byte at its address, from the lowest to the highest.
TEST(PlaceLikeObjcopy, ShuffledRecordsWithHoles) {
  if (std::string(OBJCOPY_PATH).empty())
    GTEST_SKIP() << "objcopy (Debian package binutils) not found";
  temp_dir dir;
  ASSERT_TRUE(
      make_hex_file(dir.file("in.hex"), {std::size_t{48} * 1024, 16, 0x1000, true, true, true}));
  // A hole where one record is taken out, and a record alone far above the rest.
  std::string input = read_file(dir.file("in.hex"));
  const auto hole = input.find(":1040");
  ASSERT_NE(hole, std::string::npos);
  input.erase(hole, input.find('\n', hole) + 1 - hole);
  input = record(0xFF00, 0, "\x01\x02\x03") + input;
  write_file(dir.file("in.hex"), input);
  const auto peer = run_command(
      {OBJCOPY_PATH, "-I", "ihex", "-O", "binary", dir.file("in.hex"), dir.file("peer.bin")},
      dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  const auto result =
      run_program(PELMO_PATH, {"--place", dir.file("in.hex"), dir.file("out.bin")}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir.file("out.bin")), image(0x1000, read_file(dir.file("peer.bin"))));
}

} // namespace
