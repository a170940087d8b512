// End-to-end tests of the files that convert to an image other than their records
// describe unless they are refused: a checksum that does not hold or is not there, no
// data, data beyond FFFF (with or without an extended address's base), a record type
// Intel HEX does not have or a count its type does not allow. Each gives both lines of
// its message, in the default mode and on a tape, and --no-check converts those whose
// only fault is a checksum. Data that begin with a load image's own header are refused
// in every mode, and --no-check takes them as they are; so is a file cut short before
// its end record, in every mode and format.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

struct refusal_case {
  const char *name;
  std::string input;
  std::string first_line;
  unsigned line;      // of the input the refusal belongs to
  std::string reason; // the second line's, between where() and ".\n"
  // Whether the default mode had opened its output, at the first data record, before
  // the refusal came.
  bool output_opened;
  // What --no-check converts the input to, where a checksum is its only fault; nullopt:
  // --no-check refuses it the same way.
  std::optional<std::string> unchecked = std::nullopt;
};

void PrintTo(const refusal_case &test, std::ostream *out) {
  *out << test.name;
}

const std::string CHECK_HINT = "; --no-check takes the file as it is";

refusal_case checksum(const char *name, std::string input, unsigned line, unsigned found,
                      unsigned expected, bool output_opened, std::string unchecked) {
  return {name,
          std::move(input),
          "Checksum error.\n",
          line,
          "the record's checksum is " + hex(found, 2) + ", where its bytes ask for " +
              hex(expected, 2) + CHECK_HINT,
          output_opened,
          std::move(unchecked)};
}

refusal_case no_checksum(const char *name, std::string input, unsigned line, unsigned length,
                         unsigned checksum_end, bool output_opened, std::string unchecked) {
  return {name,
          std::move(input),
          NOT_INTEL_HEX,
          line,
          "the record holds " + std::to_string(length) +
              " characters, and its two checksum digits would end at column " +
              std::to_string(checksum_end) + CHECK_HINT,
          output_opened,
          std::move(unchecked)};
}

refusal_case no_data(const char *name, std::string input, unsigned line) {
  return {name,
          std::move(input),
          "This file holds no data.\n",
          line,
          "no record up to this line, where the data end, writes a byte",
          true};
}

// The first byte refused lies at address; the record's bytes, with the base added when
// `based`, run from first to last.
refusal_case beyond(const char *name, std::string input, unsigned line, unsigned address,
                    bool based, unsigned first, unsigned last, bool output_opened) {
  return {name,
          std::move(input),
          "Data at address " + hex(address, 5) + " lies beyond FFFF.\n",
          line,
          beyond_ffff_reason(first, last, based),
          output_opened};
}

// A record after bytes that already reach FFFF, at first (with the base added when
// `based`), whose bytes would go at 10000.
refusal_case after_ffff(const char *name, std::string input, unsigned line, unsigned first,
                        bool based, bool placed_fits) {
  return {name,
          std::move(input),
          "Data at address 10000 lies beyond FFFF.\n",
          line,
          after_ffff_reason(first, based, placed_fits),
          true};
}

refusal_case unknown_type(const char *name, std::string input, unsigned line, unsigned type,
                          bool output_opened) {
  return {name,
          std::move(input),
          NOT_INTEL_HEX,
          line,
          "the record type is " + hex(type, 2) +
              ", and Intel HEX has types 00 (data), 01 (end of file), 02 and 04 (extended "
              "address) and 03 and 05 (start address)",
          output_opened};
}

refusal_case wrong_count(const char *name, std::string input, unsigned line, unsigned type,
                         unsigned count, bool output_opened) {
  const std::string why = type == 1 ? "an end-of-file record (type 01) holds no data"
                                    : "a record of type " + hex(type, 2) + " holds " +
                                          (type == 2 || type == 4 ? "2" : "4") + " bytes";
  return {name,
          std::move(input),
          NOT_INTEL_HEX,
          line,
          why + ", and this one's byte count is " + hex(count, 2),
          output_opened};
}

// Runs the program in the test's folder on in.hex, with the options before the names.
program_result run(const temp_dir &dir, std::vector<std::string> options,
                   const std::string &output) {
  options.insert(options.end(), {"in.hex", output});
  return run_program(PELMO_PATH, options, dir.path);
}

class Refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(Refusal, GivesBothLinesAndNoImage) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  const std::string message = test.first_line + where("in.hex", test.line) + test.reason + ".\n";
  // --check changes nothing: the checksums are checked without it.
  for (const std::vector<std::string> &options : {std::vector<std::string>{}, {"--check"}}) {
    const auto result = run(dir, options, "out.bin");
    const std::string named = options.empty() ? "no option" : options[0];
    EXPECT_EQ(result.status, 1) << named;
    EXPECT_EQ(result.err, message) << named;
    EXPECT_EQ(result.out, "") << named;
    if (!test.output_opened) {
      EXPECT_FALSE(file_exists(dir.file("out.bin"))) << named << ": the output was made";
    }
    // Where the default mode had opened its output, what it wrote is left today; no
    // file is left there either once outputs are written beside and renamed.
    std::remove(dir.file("out.bin").c_str());
  }
  // A tape is held in memory and written once the data is whole: it is never begun.
  const auto tape = run(dir, {}, "out.cas");
  EXPECT_EQ(tape.status, 1);
  EXPECT_EQ(tape.err, message) << "on a tape";
  EXPECT_FALSE(file_exists(dir.file("out.cas"))) << "the tape was made";
}

TEST_P(Refusal, UnderNoCheckConvertsWhereAChecksumIsTheOnlyFault) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  for (const char *option : {"--no-check", "-n"}) {
    const auto result = run(dir, {option}, "out.bin");
    if (test.unchecked) {
      EXPECT_EQ(result.status, 0) << option;
      EXPECT_EQ(result.err, "") << option;
      EXPECT_EQ(read_file(dir.file("out.bin")), *test.unchecked) << option;
    } else {
      EXPECT_EQ(result.status, 1) << option;
      EXPECT_EQ(result.err, test.first_line + where("in.hex", test.line) + test.reason + ".\n")
          << option;
    }
    std::remove(dir.file("out.bin").c_str());
  }
}

const std::string AB = record(0xC000, 0, "AB"); // :02C000004142BB
const std::string SIXTEEN = bytes_from(0x21, 16, 3);
const std::string TEN = bytes_from(0x40, 10, 5);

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

// Records of 255 bytes from 0000 up to count bytes, the last one of the rest; the
// record that starts at 10000 has its address wrapped to 0000.
std::string records_from_0000(std::size_t count) {
  std::string input;
  for (std::size_t at = 0; at < count; at += 255) {
    const auto size = static_cast<unsigned>(std::min<std::size_t>(255, count - at));
    input += record(static_cast<unsigned>(at & 0xFFFF), 0, bytes_from(7, size, 13));
  }
  return input + END_RECORD;
}

// 16-byte records from 8000 for 64 KiB, their addresses wrapped past FFFF.
std::string all_of_memory_from_8000() {
  std::string input;
  for (unsigned at = 0x8000; at < 0x18000; at += 16)
    input += record(at & 0xFFFF, 0, SIXTEEN);
  return input + END_RECORD;
}

INSTANTIATE_TEST_SUITE_P(
    Checksums, Refusal,
    ::testing::Values(no_checksum("corrupt_count", corrupt_count(), 2, 31, 33, true,
                                  image(0xC000,
                                        SIXTEEN + TEN + checksum_byte_of(record(0xC010, 0, TEN)))),
                      checksum("wrong", ":02C000004142BC\n" + END_RECORD, 1, 0xBC, 0xBB, false,
                               image(0xC000, "AB")),
                      checksum("wrong_after_data", AB + ":01C0020043BB\n" + END_RECORD, 2, 0xBB,
                               0xFA, true, image(0xC000, "ABC")),
                      checksum("wrong_in_the_end_record", AB + ":00000001FE\n", 2, 0xFE, 0xFF, true,
                               image(0xC000, "AB")),
                      checksum("wrong_in_an_address_record", ":020000040000FB\n" + AB + END_RECORD,
                               1, 0xFB, 0xFA, false, image(0xC000, "AB")),
                      no_checksum("digit_missing", ":02C000004142B\n" + END_RECORD, 1, 14, 15,
                                  false, image(0xC000, "AB")),
                      no_checksum("both_digits_missing", ":02C000004142\n" + END_RECORD, 1, 13, 15,
                                  false, image(0xC000, "AB")),
                      no_checksum("both_digits_missing_in_the_end_record", AB + ":00000001\n", 2, 9,
                                  11, true, image(0xC000, "AB"))),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    NoData, Refusal,
    ::testing::Values(no_data("lone_end_record", END_RECORD, 1),
                      // The first record's count of 0 is no stop; the next one's is.
                      no_data("records_of_count_0_only", ":00C0000040\n:00C0000040\n", 2),
                      no_data("address_records_and_an_end_record",
                              ":020000040000FA\n:04000003000000C039\n" + END_RECORD, 3)),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BeyondFFFF, Refusal,
    ::testing::Values(
        beyond("65537_bytes", records_from_0000(65537), 258, 0x10000, false, 0xFFFF, 0x10000, true),
        // After bytes that reach FFFF, a record is named at its own address.
        after_ffff("65536_bytes_from_8000", all_of_memory_from_8000(), 2049, 0x0000, false, true),
        after_ffff("one_byte_after_bytes_up_to_ffff",
                   record(0xFFF0, 0, SIXTEEN) + record(0x00F6, 0, "A") + END_RECORD, 2, 0x00F6,
                   false, true),
        // --place is no way out for a record that runs past FFFF itself, or one that a
        // base puts above it.
        after_ffff("record_across_ffff_after_bytes_up_to_ffff",
                   record(0xFFF0, 0, SIXTEEN) + record(0xFFF8, 0, SIXTEEN) + END_RECORD, 2, 0xFFF8,
                   false, false),
        after_ffff("linear_base_after_bytes_up_to_ffff",
                   record(0xFFF0, 0, SIXTEEN) + ":020000040002F8\n" + record(0x0000, 0, "AB") +
                       END_RECORD,
                   3, 0x20000, true, false),
        beyond("record_across_ffff", record(0xFFF8, 0, SIXTEEN) + END_RECORD, 1, 0x10000, false,
               0xFFF8, 0x10007, false),
        beyond("record_across_ffff_after_data",
               record(0xFFF0, 0, "01234567") + record(0xFFF8, 0, SIXTEEN) + END_RECORD, 2, 0x10000,
               false, 0xFFF8, 0x10007, true),
        // The bytes after FFFF would go at 10000, whatever address the record names.
        after_ffff("record_at_the_wrapped_address",
                   record(0xFFF0, 0, SIXTEEN) + record(0x0000, 0, SIXTEEN) + END_RECORD, 2, 0x0000,
                   false, true),
        beyond("segment_base_before_data", ":020000021000EC\n" + AB + END_RECORD, 2, 0x1C000, true,
               0x1C000, 0x1C001, false),
        beyond("linear_base_before_data", ":020000040001F9\n" + record(0, 0, "AB") + END_RECORD, 2,
               0x10000, true, 0x10000, 0x10001, false),
        beyond("linear_base_after_data",
               AB + ":020000040001F9\n" + record(0x0000, 0, "C") + END_RECORD, 3, 0x10000, true,
               0x10000, 0x10000, true),
        beyond("segment_base_with_the_data_across_ffff",
               ":020000020FFFEE\n" + record(0x0008, 0, SIXTEEN) + END_RECORD, 2, 0x10000, true,
               0xFFF8, 0x10007, false)),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    RecordTypes, Refusal,
    ::testing::Values(
        unknown_type("type_06", record(0xC000, 6, "AB") + END_RECORD, 1, 0x06, false),
        unknown_type("type_06_after_data", AB + record(0xC002, 6, "C") + END_RECORD, 2, 0x06, true),
        unknown_type("type_06_at_a_wrong_address_is_refused_for_its_type",
                     record(0, 0, "A") + record(0, 6, "B") + END_RECORD, 2, 0x06, true),
        // A record with data of a type Intel HEX lacks is refused for its type; its sum is
        // not looked at.
        unknown_type("type_06_with_a_wrong_checksum", ":01C0000641F9\n" + END_RECORD, 1, 0x06,
                     false),
        unknown_type("type_ff_without_data", record(0, 0xFF, "") + AB + END_RECORD, 1, 0xFF, false),
        wrong_count("end_record_with_data", ":02C0000100C974\n" + END_RECORD, 1, 0x01, 2, false),
        wrong_count("end_record_with_data_after_data", AB + record(0xC002, 1, "C") + END_RECORD, 2,
                    0x01, 1, true),
        wrong_count("linear_address_of_one_byte", ":0100000401FA\n" + AB + END_RECORD, 1, 0x04, 1,
                    false),
        wrong_count("segment_address_without_bytes", ":00000002FE\n" + AB + END_RECORD, 1, 0x02, 0,
                    false),
        wrong_count("segment_address_of_three_bytes", record(0, 2, "\x10\x00\x00"s) + AB, 1, 0x02,
                    3, false),
        wrong_count("start_address_of_two_bytes", ":020000030000FB\n" + AB + END_RECORD, 1, 0x03, 2,
                    false),
        wrong_count("linear_start_address_of_five_bytes",
                    AB + record(0, 5, "\x00\x00\xC0\x00\x00"s) + END_RECORD, 2, 0x05, 5, true)),
    [](const auto &info) { return std::string(info.param.name); });

// Data that begin with a load image's header: FE, then start, end and execution words,
// with start the address right after it and start <= exec <= end <= the highest byte.

struct header_case {
  const char *name;
  unsigned at;      // the data's first address
  unsigned highest; // their last
  unsigned start;   // the words the data begin with, after the type byte
  unsigned end;
  unsigned exec;
  bool refused;
  unsigned char type = 0xFE;
  unsigned first_count = 32;         // the first record's bytes; the others hold 32
  bool first_bytes_last = false;     // their record last in the file: --place and ROMs only
  std::vector<std::string> rom = {}; // the ROM's options beyond its output's name
};

void PrintTo(const header_case &test, std::ostream *out) {
  *out << test.name;
}

std::string word_bytes(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// The data: the 7 header bytes, then bytes up to the highest, with a cartridge header
// at 8000 (at 4000 for data from 0000) that starts the ROM they make.
std::string header_data(const header_case &test) {
  std::string data = static_cast<char>(test.type) + word_bytes(test.start) + word_bytes(test.end) +
                     word_bytes(test.exec);
  data += bytes_from(0x31, test.highest - test.at + 1 - 7, 7);
  const unsigned cartridge = test.at == 0 ? 0x4000 : 0x8000;
  data.replace(cartridge - test.at, 16,
               "AB" + word_bytes(cartridge + 0x10) + std::string(12, '\0'));
  return data;
}

std::string header_input(const header_case &test) {
  const std::string data = header_data(test);
  std::vector<std::string> records;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t count = std::min<std::size_t>(at ? 32 : test.first_count, data.size() - at);
    records.push_back(record(static_cast<unsigned>(test.at + at), 0, data.substr(at, count)));
    at += count;
  }
  if (test.first_bytes_last)
    std::rotate(records.begin(), records.begin() + 1, records.end());
  std::string input;
  for (const std::string &line : records)
    input += line;
  return input + END_RECORD;
}

const std::string HEADER_FIRST_LINE = "The data begin with a load image's header.\n";

std::string header_message(const header_case &test, bool rom) {
  const std::string words = " with FE and the start, end and execution addresses " +
                            hex(test.start, 4) + ", " + hex(test.end, 4) + " and " +
                            hex(test.exec, 4) + ", a load image's header: the start-up code ";
  const std::string why =
      rom ? "the ROM begins at " + hex(test.at, 4) + words +
                "writes one for BLOAD, which loads no cartridge; drop the start-up code's "
                "header, or take the bytes as they are with --no-check"
          : "the data begin at " + hex(test.at, 4) + words +
                "writes a header of its own where pelmo writes one; drop the start-up code's "
                "header, or take the bytes as they are with objcopy -I ihex -O binary";
  return HEADER_FIRST_LINE + where("in.hex") + why + ".\n";
}

// A mode: its options and output. The default mode streams the image, a tape collects
// it, --place places it, and a ROM is placed in a memory of its own.
struct header_mode {
  std::vector<std::string> options;
  const char *output;
};

const header_mode HEADER_MODES[] = {{{}, "out.bin"},
                                    {{"--place"}, "out.bin"},
                                    {{}, "out.cas"},
                                    {{"--place"}, "out.cas"},
                                    {{}, "out.rom"}};

bool is_rom(const header_mode &mode) {
  return std::string(mode.output) == "out.rom";
}

bool in_any_order(const header_mode &mode) {
  return is_rom(mode) || (!mode.options.empty() && mode.options[0] == "--place");
}

// What the mode makes of the data taken as they are.
void expect_taken(const header_case &test, const header_mode &mode, const std::string &dir,
                  const std::string &named) {
  if (!file_exists(dir + "/" + mode.output)) {
    ADD_FAILURE() << named << ": no output";
    return;
  }
  const std::string data = header_data(test);
  const std::string output = read_file(dir + "/" + mode.output);
  if (is_rom(mode))
    EXPECT_TRUE(output.compare(0, data.size(), data) == 0) << named;
  else if (std::string(mode.output) == "out.cas")
    EXPECT_NE(output.find(image(test.at, data).substr(1)), std::string::npos) << named;
  else
    EXPECT_TRUE(output == image(test.at, data)) << named;
}

class HeaderInData : public ::testing::TestWithParam<header_case> {};

// Runs each mode the case's records suit, with extra options first.
template <typename Check>
void for_each_mode(const header_case &test, const std::vector<std::string> &extra, Check check) {
  temp_dir dir;
  write_file(dir.file("in.hex"), header_input(test));
  for (const header_mode &mode : HEADER_MODES) {
    if (test.first_bytes_last && !in_any_order(mode))
      continue;
    std::vector<std::string> options = extra;
    options.insert(options.end(), mode.options.begin(), mode.options.end());
    if (is_rom(mode))
      options.insert(options.end(), test.rom.begin(), test.rom.end());
    const std::string named = (mode.options.empty() ? "" : mode.options[0] + " ") + mode.output;
    check(mode, run(dir, options, mode.output), dir.path, named);
    std::remove(dir.file(mode.output).c_str());
  }
}

TEST_P(HeaderInData, IsRefusedInEveryMode) {
  const auto &test = GetParam();
  for_each_mode(test, {},
                [&](const header_mode &mode, const program_result &result, const std::string &dir,
                    const std::string &named) {
                  if (!test.refused) {
                    EXPECT_EQ(result.status, 0) << named;
                    EXPECT_EQ(result.err, "") << named;
                    return expect_taken(test, mode, dir, named);
                  }
                  EXPECT_EQ(result.status, 1) << named;
                  EXPECT_EQ(result.err, header_message(test, is_rom(mode))) << named;
                  EXPECT_FALSE(file_exists(dir + "/" + mode.output))
                      << named << ": the output was made";
                });
}

TEST_P(HeaderInData, UnderNoCheckIsTakenAsItIs) {
  const auto &test = GetParam();
  for (const char *option : {"--no-check", "-n"})
    for_each_mode(test, {option},
                  [&](const header_mode &mode, const program_result &result, const std::string &dir,
                      const std::string &named) {
                    EXPECT_EQ(result.status, 0) << option << " " << named;
                    EXPECT_EQ(result.err, "") << option << " " << named;
                    expect_taken(test, mode, dir, named);
                  });
}

INSTANTIATE_TEST_SUITE_P(
    Refused, HeaderInData,
    ::testing::Values(
        header_case{"matches", 0x4000, 0x800F, 0x4007, 0x800F, 0x4007, true},
        header_case{"exec_at_the_end", 0x4000, 0x800F, 0x4007, 0x800F, 0x800F, true},
        header_case{"start_exec_and_end_at_one", 0x4000, 0x800F, 0x4007, 0x4007, 0x4007, true},
        // The header's bytes in two records: the image is streamed one record at a time.
        header_case{"across_two_records", 0x4000, 0x800F, 0x4007, 0x800F, 0x4007, true, 0xFE, 3},
        header_case{"in_the_last_record", 0x4000, 0x800F, 0x4007, 0x800F, 0x4007, true, 0xFE, 32,
                    true},
        // All of memory: the streamed image has written its first bytes out long before
        // the data end.
        header_case{"all_of_memory",
                    0,
                    0xFFFF,
                    0x0007,
                    0xFFFF,
                    0x0100,
                    true,
                    0xFE,
                    3,
                    false,
                    {"--rom-size", "64"}}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TakenAsTheyAre, HeaderInData,
    ::testing::Values(
        header_case{"start_one_above", 0x4000, 0x800F, 0x4008, 0x800F, 0x4008, false},
        header_case{"start_one_below", 0x4000, 0x800F, 0x4006, 0x800F, 0x4007, false},
        header_case{"exec_below_start", 0x4000, 0x800F, 0x4007, 0x800F, 0x4006, false},
        header_case{"exec_above_end", 0x4000, 0x800F, 0x4007, 0x800E, 0x800F, false},
        header_case{"end_above_the_highest_byte", 0x4000, 0x800F, 0x4007, 0x8010, 0x4007, false},
        header_case{"type_byte_fd", 0x4000, 0x800F, 0x4007, 0x800F, 0x4007, false, 0xFD},
        header_case{"all_of_memory_start_one_above",
                    0,
                    0xFFFF,
                    0x0008,
                    0xFFFF,
                    0x0100,
                    false,
                    0xFE,
                    3,
                    false,
                    {"--rom-size", "64"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The modes and formats a run can write, with the name of its output.
struct output_mode {
  const char *name;
  std::vector<std::string> options;
  std::string output;
};

const std::vector<output_mode> LOAD_IMAGE_MODES = {{"load_image", {}, "out.bin"},
                                                   {"placed", {"--place"}, "out.bin"},
                                                   {"to_standard_output", {}, "-"},
                                                   {"cas", {}, "out.cas"},
                                                   {"wav", {"--baud", "2400"}, "out.wav"}};
const std::vector<output_mode> ROM_MODES = {{"rom", {}, "out.rom"},
                                            {"megarom", {"--mapper", "ascii8"}, "out.rom"}};

// What a run gave: its status, its messages and its output's bytes (nullopt where it
// left no output file).
struct run_output {
  int status;
  std::string err;
  std::optional<std::string> bytes;
};

// Converts input in a fresh folder in the mode, with the options before the mode's.
run_output convert(const output_mode &mode, const std::string &input,
                   std::vector<std::string> options = {}) {
  temp_dir dir;
  write_file(dir.file("in.hex"), input);
  options.insert(options.end(), mode.options.begin(), mode.options.end());
  options.insert(options.end(), {"in.hex", mode.output});
  const auto result = run_program(PELMO_PATH, options, dir.path);
  std::optional<std::string> bytes;
  if (mode.output == "-")
    bytes = result.out;
  else if (file_exists(dir.file(mode.output)))
    bytes = read_file(dir.file(mode.output));
  return {result.status, result.err, bytes};
}

// An input whose records end, at the end of the input or at a 0x1A, before a record of
// count 0 ends their data, after `line`, the last line read.
struct cut_input {
  std::string name;
  std::string input;
  unsigned line;
  // The same records with their end record, as which --no-check must convert the input.
  std::string whole;
  // Where --no-check refuses the input too, its message; else empty.
  std::string unchecked_message{};
};

struct cut_case {
  cut_input cut;
  output_mode mode;
  std::string name;
};

void PrintTo(const cut_case &test, std::ostream *out) {
  *out << test.name;
}

const std::string HELLO_HEX = EXAMPLES_DIR "/hello.hex";
const std::string HELLO_BIN = EXAMPLES_DIR "/hello.bin";

// The first lines of the example, each with its newline unless `last_newline` is false.
std::string first_lines(unsigned lines, bool last_newline = true) {
  const std::string text = read_file(HELLO_HEX);
  std::size_t end = 0;
  for (unsigned line = 0; line < lines; ++line)
    end = text.find('\n', end) + 1;
  return text.substr(0, last_newline ? end : end - 1);
}

std::string without_newline(std::string line) {
  line.pop_back();
  return line;
}

// A cartridge whose header, at 4000, starts it at 4010, and the RET there; as data,
// they make a load image and a tape too.
const std::string CARTRIDGE_HEADER = record(0x4000, 0, "AB\x10\x40"s + std::string(12, '\0'));
const std::string CARTRIDGE_CODE = record(0x4010, 0, "\xC9");
const std::string CARTRIDGE = CARTRIDGE_HEADER + CARTRIDGE_CODE;
const std::string ADDRESS_RECORDS = ":020000040000FA\n:04000003000040C0F9\n";

// The example cut at each line's end before its end record, with its newline and
// without: inputs of a load image alone, as its data lie at C000.
std::vector<cut_input> example_cut() {
  std::vector<cut_input> inputs;
  for (unsigned lines = 1; lines <= 3; ++lines)
    for (const bool newline : {true, false})
      inputs.push_back(
          {"example_cut_after_line_" + std::to_string(lines) + (newline ? "" : "_less_its_newline"),
           first_lines(lines, newline), lines, first_lines(lines) + END_RECORD});
  return inputs;
}

// Inputs of a cartridge, which each mode and format takes. Made when the cases are,
// after the shared texts of test_data.cpp.
std::vector<cut_input> cartridge_cut() {
  return {{"records_then_the_end", CARTRIDGE, 2, CARTRIDGE + END_RECORD},
          {"records_then_an_address_record", CARTRIDGE + ":020000040000FA\n", 3,
           CARTRIDGE + ":020000040000FA\n" + END_RECORD},
          // Nothing after the mark is read, the end record there included.
          {"eof_mark_before_the_end_record", CARTRIDGE + "\x1a" + END_RECORD, 2,
           CARTRIDGE + END_RECORD},
          {"eof_mark_right_after_a_record",
           CARTRIDGE_HEADER + without_newline(CARTRIDGE_CODE) + "\x1a" + END_RECORD, 2,
           CARTRIDGE + END_RECORD},
          {"last_line_less_its_newline", without_newline(CARTRIDGE), 2, CARTRIDGE + END_RECORD},
          {"crlf_line_ends",
           without_newline(CARTRIDGE_HEADER) + "\r\n" + without_newline(CARTRIDGE_CODE) + "\r\n", 2,
           CARTRIDGE + END_RECORD},
          // The first record's count of 0 does not end the data.
          {"first_record_of_count_0_then_data", ":00400000C0\n" + CARTRIDGE, 3,
           ":00400000C0\n" + CARTRIDGE + END_RECORD},
          // Under --no-check, such an input holds no data.
          {"address_records_only", ADDRESS_RECORDS, 2, "",
           NOT_INTEL_HEX + where("in.hex", 2) + ADDRESS_RECORDS_ONLY + ".\n"}};
}

std::vector<cut_case> cut_cases() {
  std::vector<cut_case> cases;
  for (const cut_input &cut : example_cut())
    for (const output_mode &mode : LOAD_IMAGE_MODES)
      cases.push_back({cut, mode, cut.name + "_" + mode.name});
  for (const cut_input &cut : cartridge_cut())
    for (const auto &modes : {LOAD_IMAGE_MODES, ROM_MODES})
      for (const output_mode &mode : modes)
        cases.push_back({cut, mode, cut.name + "_" + mode.name});
  return cases;
}

class CutShort : public ::testing::TestWithParam<cut_case> {};

// Refused with both lines, and nothing written: no file where there was none, and a
// load image of an earlier run as it was.
TEST_P(CutShort, IsRefusedAndLeavesEveryFileAsItWas) {
  const auto &test = GetParam();
  const std::string message =
      ENDS_BEFORE_ITS_END_RECORD + where("in.hex", test.cut.line) + NO_END_RECORD + ".\n";
  const std::string earlier = image(0x9000, "an earlier image");
  for (const bool output_exists : {false, true}) {
    if (output_exists && test.mode.output == "-")
      continue;
    temp_dir dir;
    write_file(dir.file("in.hex"), test.cut.input);
    if (output_exists)
      write_file(dir.file(test.mode.output), earlier);
    std::vector<std::string> options = test.mode.options;
    options.insert(options.end(), {"in.hex", test.mode.output});
    const auto result = run_program(PELMO_PATH, options, dir.path);
    EXPECT_EQ(result.status, 1) << output_exists;
    EXPECT_EQ(result.err, message) << output_exists;
    EXPECT_EQ(result.out, "") << output_exists;
    const bool named = test.mode.output != "-";
    EXPECT_EQ(folder_holds(dir.path),
              ".stderr .stdout in.hex" + (output_exists ? " " + test.mode.output : ""));
    if (output_exists && named) {
      EXPECT_EQ(read_file(dir.file(test.mode.output)), earlier);
    }
  }
}

TEST_P(CutShort, UnderNoCheckIsTakenAsItIs) {
  const auto &test = GetParam();
  for (const char *option : {"--no-check", "-n"}) {
    const run_output unchecked = convert(test.mode, test.cut.input, {option});
    if (!test.cut.unchecked_message.empty()) {
      EXPECT_EQ(unchecked.status, 1) << option;
      EXPECT_EQ(unchecked.err, test.cut.unchecked_message) << option;
      EXPECT_EQ(unchecked.bytes.value_or(""), "") << option;
      continue;
    }
    const run_output whole = convert(test.mode, test.cut.whole);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(unchecked.status, 0) << option;
    EXPECT_EQ(unchecked.err, "") << option;
    EXPECT_TRUE(unchecked.bytes == whole.bytes) << option << ": not the image of its records";
  }
}

INSTANTIATE_TEST_SUITE_P(EndRecord, CutShort, ::testing::ValuesIn(cut_cases()),
                         [](const auto &info) { return info.param.name; });

// The example cut before its end record, as `head -3 examples/hello.hex > cut.hex` cuts
// it: refused, and converted by --no-check to the example's own image.
TEST(CutShort, TheExampleCutAfterItsDataGivesBothLinesExactly) {
  temp_dir dir;
  write_file(dir.file("cut.hex"), first_lines(3));
  const auto refused = run_program(PELMO_PATH, {"cut.hex", "cut.bin"}, dir.path);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "The input ends before its end record.\n"
            "cut.hex:3: the input ends after this line without an end record (a record of count "
            "0, such as :00000001FF); the file may have been cut short; --no-check takes the "
            "file as it is.\n");
  EXPECT_FALSE(file_exists(dir.file("cut.bin")));
  const auto taken = run_program(PELMO_PATH, {"--no-check", "cut.hex", "cut.bin"}, dir.path);
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(read_file(dir.file("cut.bin")), read_file(HELLO_BIN));
}

// The records that end an input's data: a record of count 0, of type 01 or of type 00,
// whatever its address, and nothing after it is read; in every mode and format each
// gives what the end-of-file record gives.
struct end_case {
  const char *name;
  std::string end; // what follows the records with data
};

void PrintTo(const end_case &test, std::ostream *out) {
  *out << test.name;
}

class EndRecord : public ::testing::TestWithParam<end_case> {};

TEST_P(EndRecord, EndsTheDataInEveryModeAndFormat) {
  const auto &test = GetParam();
  const std::string data = CARTRIDGE_HEADER + CARTRIDGE_CODE;
  EXPECT_EQ(convert(LOAD_IMAGE_MODES[0], data + test.end).bytes,
            image(0x4000, "AB\x10\x40"s + std::string(12, '\0') + "\xC9"));
  for (const auto &modes : {LOAD_IMAGE_MODES, ROM_MODES})
    for (const output_mode &mode : modes) {
      const run_output ended = convert(mode, data + test.end);
      const run_output expected = convert(mode, data + END_RECORD);
      ASSERT_EQ(expected.status, 0) << mode.name << ": " << expected.err;
      EXPECT_EQ(ended.status, 0) << mode.name;
      EXPECT_EQ(ended.err, "") << mode.name;
      EXPECT_TRUE(ended.bytes == expected.bytes) << mode.name << ": another image";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EndRecord,
    ::testing::Values(end_case{"end_of_file_record", END_RECORD},
                      end_case{"data_record_of_count_0", ":0000000000\n"},
                      end_case{"data_record_of_count_0_at_an_address", ":00C0000040\n"},
                      end_case{"end_of_file_record_at_an_address", ":00123401B9\n"},
                      end_case{"in_lower_case", ":00000001ff\n"},
                      end_case{"without_a_newline", ":00000001FF"},
                      end_case{"then_an_eof_mark", END_RECORD + "\x1a"},
                      end_case{"then_lines_that_are_not_read", END_RECORD + "junk\n:0000\n"},
                      end_case{"data_record_of_count_0_then_lines_that_are_not_read",
                               ":0000000000\njunk\n"},
                      end_case{"after_an_address_record", ":020000040000FA\n" + END_RECORD}),
    [](const auto &info) { return std::string(info.param.name); });

// A first record of count 0 does not end the data, but where nothing follows it, it is
// the record read last, and the input holds no data rather than no end.
TEST(EndRecord, AloneHoldsNoDataInEveryModeAndFormat) {
  for (const std::string &input : {END_RECORD, ":0000000000\n"s, ADDRESS_RECORDS + END_RECORD})
    for (const auto &modes : {LOAD_IMAGE_MODES, ROM_MODES})
      for (const output_mode &mode : modes) {
        const run_output result = convert(mode, input);
        const auto line = static_cast<unsigned>(std::count(input.begin(), input.end(), '\n'));
        EXPECT_EQ(result.status, 1) << mode.name;
        EXPECT_EQ(result.err, "This file holds no data.\n" + where("in.hex", line) +
                                  "no record up to this line, where the data end, writes a "
                                  "byte.\n")
            << mode.name << " " << input;
      }
}

} // namespace
