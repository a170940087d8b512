// End-to-end tests of edges the rest of the suite passed by: where a character that is
// no digit stands and how the message shows it, the data digits of a 16-byte run,
// checksums that hold on records refused for what they mean, address records in every
// mode, the default mode's order at the top of memory, a ROM record's digits, the tape's
// block marker at the execution address's high byte, the WAV's sizes, the output's
// descriptors (a limit of one free descriptor, descriptor 0 reused).
#include "fsk_decoder.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using words = std::vector<std::string>;

// The mode that does not read checksums: no option while checking is not the default,
// --no-check once the help offers it.
const words &unchecked() {
  static const words options = [] {
    temp_dir dir;
    const auto help = run_program(PELMO_PATH, {"--help"}, dir.path);
    return help.out.find("--no-check") != std::string::npos ? words{"--no-check"} : words{};
  }();
  return options;
}

words with(words options, const words &more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// line with the character at index replaced by ch.
std::string replaced(std::string line, std::size_t index, char ch) {
  line[index] = ch;
  return line;
}

std::string refused_line(unsigned line, const std::string &reason) {
  return NOT_INTEL_HEX + where("in.hex", line) + reason + ".\n";
}

// A run of pelmo on in.hex into out.bin: what it prints on standard error, and, when it
// converts, what out.bin then holds.
struct run_case {
  const char *name;
  std::vector<words> modes; // each run in turn, in.hex and out.bin after the options
  std::string input;
  std::string err;                   // the whole of standard error; empty: it converts
  std::optional<std::string> output; // when it converts: out.bin; nullopt: not looked at
};

void PrintTo(const run_case &test, std::ostream *out) {
  *out << test.name;
}

class Edges : public ::testing::TestWithParam<run_case> {};

TEST_P(Edges, RunAsTheyShould) {
  const auto &test = GetParam();
  for (const words &mode : test.modes) {
    temp_dir dir;
    write_file(dir.file("in.hex"), test.input);
    const auto result = run_program(PELMO_PATH, with(mode, {"in.hex", "out.bin"}), dir.path);
    std::string shown;
    for (const auto &word : mode)
      shown += word + " ";
    EXPECT_EQ(result.err, test.err) << shown;
    EXPECT_EQ(result.status, test.err.empty() ? 0 : 1) << shown;
    if (test.err.empty() && test.output) {
      EXPECT_EQ(read_file(dir.file("out.bin")), *test.output) << shown;
    }
  }
}

const std::string AB_RECORD = record(0xC000, 0, "\xAB\xCD");

run_case field_digit(const char *name, std::size_t index, char ch, const std::string &shown,
                     const char *field) {
  return {name,
          {unchecked(), {"--check"}, {"--place"}},
          replaced(AB_RECORD, index, ch) + END_RECORD,
          refused_line(1, no_digit(shown, index + 1, field)),
          std::nullopt};
}

// Each field's first and last digit is named as standing in that field; the character
// is quoted from 20 to 7E, and given by its code outside.
INSTANTIATE_TEST_SUITE_P(
    HeaderFields, Edges,
    ::testing::Values(field_digit("count_first", 1, 'G', "'G'", "byte count"),
                      field_digit("count_last", 2, 'G', "'G'", "byte count"),
                      field_digit("address_first", 3, 'G', "'G'", "address"),
                      field_digit("address_last", 6, 'G', "'G'", "address"),
                      field_digit("type_first", 7, 'G', "'G'", "record type"),
                      field_digit("type_last", 8, 'G', "'G'", "record type"),
                      field_digit("below_space", 1, '\x1F', "byte 1F", "byte count"),
                      field_digit("space", 1, ' ', "' '", "byte count"),
                      field_digit("tilde", 1, '~', "'~'", "byte count"),
                      field_digit("delete", 1, '\x7F', "byte 7F", "byte count")),
    [](const auto &info) { return std::string(info.param.name); });

// Sixteen data bytes are decoded in one step where the machine allows it; the characters
// next to the digits ('/' and ':' about 0-9, '@', '`', 'G' and 'g' about A-F and a-f)
// are no digits there either.
const std::string SIXTEEN_RECORD = record(0xC000, 0, bytes_from(0x10, 16, 0x0B));

run_case data_digit(const char *name, std::size_t digit, char ch) {
  return {name,
          {unchecked(), {"--check"}, {"--place"}, {"-f", "cas"}, {"-c", "-p", "-f", "wav"}},
          replaced(SIXTEEN_RECORD, 9 + digit, ch) + END_RECORD,
          refused_line(1, no_digit(std::string{'\'', ch, '\''}, 10 + digit, "data")),
          std::nullopt};
}

INSTANTIATE_TEST_SUITE_P(
    SixteenDataBytes, Edges,
    ::testing::Values(data_digit("slash_first", 0, '/'), data_digit("colon_first", 0, ':'),
                      data_digit("colon_last", 31, ':'), data_digit("at_sign", 5, '@'),
                      data_digit("upper_g", 17, 'G'), data_digit("upper_g_last", 31, 'G'),
                      data_digit("backquote", 12, '`'), data_digit("lower_g", 20, 'g')),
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

// A record whose checksum holds is refused for what it means (a gap, a byte beyond
// FFFF), not for its sum; one whose sum is wrong, or whose digits are none, for that,
// even where its bytes run beyond FFFF.
INSTANTIATE_TEST_SUITE_P(
    ChecksumsThatHold, Edges,
    ::testing::Values(
        run_case{"at_odd_addresses",
                 {{"--check"}, {"-cp"}, {"-c", "-f", "cas"}},
                 record(0xC001, 0, ODD_SUM) + record(0xC004, 0, "\x45") + END_RECORD,
                 "",
                 std::nullopt},
        run_case{"at_odd_addresses_the_image",
                 {{"--check"}, {"-cp"}},
                 record(0xC001, 0, ODD_SUM) + record(0xC004, 0, "\x45") + END_RECORD,
                 "",
                 image(0xC001, ODD_SUM + "\x45")},
        run_case{"gap",
                 {{"--check"}, {"-c", "-f", "cas"}, {"-c", "-f", "wav"}},
                 record(0xC000, 0, ODD_SUM) + record(0xD001, 0, ODD_SUM) + END_RECORD,
                 gap_message(0xD001, 0xC003, 2),
                 std::nullopt},
        run_case{"beyond_ffff",
                 {{"-cp"}},
                 record(0xFFFE, 0, ODD_SUM) + END_RECORD,
                 "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 1) +
                     "the record's bytes run from FFFE to 10000, above FFFF, where a load "
                     "image ends.\n",
                 std::nullopt},
        run_case{"wrong_sum_beyond_ffff",
                 {{"-cp"}},
                 replaced(record(0xFFFE, 0, "\x11\x22\x33\x44"), 18, '6') + END_RECORD,
                 "Checksum error.\n" + where("in.hex", 1) +
                     "the record's checksum is 56, where its bytes ask for 55; --no-check takes "
                     "the file as it is.\n",
                 std::nullopt},
        run_case{"no_digit_beyond_ffff",
                 {with(unchecked(), {"-p"}), {"-cp"}},
                 replaced(record(0xFFFE, 0, "\x11\x22\x33\x44"), 16, 'G') + END_RECORD,
                 refused_line(1, no_digit("'G'", 17, "data")),
                 std::nullopt},
        run_case{"no_digit_above_the_base_10000",
                 {with(unchecked(), {"-p"}), {"-cp"}},
                 ":020000040001F9\n" + replaced(record(0, 0, "\x11\x22"), 10, 'G') + END_RECORD,
                 refused_line(2, no_digit("'G'", 11, "data")),
                 std::nullopt},
        // The data digits come before the missing checksum.
        run_case{"no_digit_and_no_checksum",
                 {{"--check"}, {"-cp"}},
                 ":01000000G1\n" + END_RECORD,
                 refused_line(1, no_digit("'G'", 10, "data")),
                 std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// An extended address record's value is read as far as its count goes, and no further:
// a record of two bytes may lack its checksum where checksums are not read. Its count is
// checked before its digits.
INSTANTIATE_TEST_SUITE_P(
    AddressRecordValues, Edges,
    ::testing::Values(
        run_case{"two_bytes_without_checksum",
                 {with(unchecked(), {"-p"})},
                 ":020000020000\n" + AB_RECORD + END_RECORD,
                 "",
                 image(0xC000, "\xAB\xCD")},
        run_case{
            "one_byte",
            {with(unchecked(), {"-p"}), {"-cp"}},
            ":0100000400FB\n" + AB_RECORD + END_RECORD,
            refused_line(1, "a record of type 04 holds 2 bytes, and this one's byte count is 01"),
            std::nullopt},
        run_case{"second_byte_whose_last_digit_is_none",
                 {with(unchecked(), {"-p"}),
                  {"-cp"},
                  with(unchecked(), {"-f", "cas"}),
                  with(unchecked(), {"-f", "rom"})},
                 ":02000004000GF0\n" + AB_RECORD + END_RECORD,
                 refused_line(1, no_digit("'G'", 13, "data")),
                 std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

std::string beyond_message(unsigned address, unsigned line) {
  return "Data at address " + hex(address, 5) + " lies beyond FFFF.\n" + where("in.hex", line) +
         beyond_ffff_reason(address, address, true) + ".\n";
}

// The default mode's order at the top of memory: a record at FFFF, or one after bytes
// that end at FFFE, is a gap, not a byte beyond FFFF; a record above FFFF after bytes
// that end at FFFE is refused at its own address; and a first record at 10000 has no
// room at all.
const std::string FIFTEEN_TO_FFFE = record(0xFFF0, 0, bytes_from(1, 15));

INSTANTIATE_TEST_SUITE_P(
    OrderAtTheTop, Edges,
    ::testing::Values(run_case{"record_at_ffff_after_others",
                               {{}, {"-f", "cas"}},
                               record(0x8000, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD,
                               gap_message(0xFFFF, 0x8001, 2),
                               std::nullopt},
                      run_case{"record_elsewhere_after_bytes_up_to_fffe",
                               {{}, {"-f", "cas"}},
                               FIFTEEN_TO_FFFE + record(0x1000, 0, "A") + END_RECORD,
                               gap_message(0x1000, 0xFFFF, 2),
                               std::nullopt},
                      run_case{"record_above_ffff_after_bytes_up_to_fffe",
                               {{}, {"-f", "cas"}},
                               FIFTEEN_TO_FFFE + ":020000040001F9\n" + record(0x0005, 0, "A") +
                                   END_RECORD,
                               beyond_message(0x10005, 3),
                               std::nullopt},
                      run_case{"first_record_at_10000",
                               {{}, {"-f", "cas"}},
                               ":020000040001F9\n" + record(0, 0, "A") + END_RECORD,
                               beyond_message(0x10000, 2),
                               std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A ROM's record whose digit is none is refused for that on its own line: one that lies
// outside the cartridge, one inside, and one in two pieces across a segment's window.
const std::string ROM_HEADER = record(0x4000, 0, "AB\x10\x40"s + std::string(12, '\0'));

INSTANTIATE_TEST_SUITE_P(
    RomDigits, Edges,
    ::testing::Values(
        run_case{"outside_the_cartridge",
                 {{"-f", "rom"}},
                 ROM_HEADER + replaced(record(0xC000, 0, "\x01\x02"), 10, 'G') + END_RECORD,
                 refused_line(2, no_digit("'G'", 11, "data")),
                 std::nullopt},
        run_case{"inside_the_cartridge",
                 {{"-f", "rom"}},
                 ROM_HEADER + replaced(record(0x4020, 0, "\x01\x02"), 10, 'G') + END_RECORD,
                 refused_line(2, no_digit("'G'", 11, "data")),
                 std::nullopt},
        run_case{"in_two_pieces",
                 {{"--mapper", "ascii8"}},
                 ROM_HEADER + ":020000040005F5\n" +
                     replaced(record(0x9FF8, 0, bytes_from(1, 16)), 40, 'G') + END_RECORD,
                 refused_line(3, no_digit("'G'", 41, "data")),
                 std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Address records of base 0, and start address records, carry no bytes in any mode or
// format: the output is the one the same records give without them.
TEST(AddressRecords, ChangeNothingWithoutPlaceInAnyFormat) {
  const std::string data = record(0xC000, 0, "\xAB\xCD") + record(0xC002, 0, "\xEF");
  const std::string with_addresses = ":020000040000FA\n:020000020000FC\n" +
                                     record(0xC000, 0, "\xAB\xCD") + ":0400000500000000F7\n" +
                                     record(0xC002, 0, "\xEF") + END_RECORD;
  for (const words &mode : {words{}, words{"-p"}, words{"-f", "cas"}, words{"-f", "wav"},
                            words{"-n"}, words{"-n", "-f", "cas"}}) {
    temp_dir dir;
    write_file(dir.file("plain.hex"), data + END_RECORD);
    write_file(dir.file("in.hex"), with_addresses);
    const auto plain = run_program(PELMO_PATH, with(mode, {"plain.hex", "plain.out"}), dir.path);
    const auto result = run_program(PELMO_PATH, with(mode, {"in.hex", "plain.out2"}), dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The tape's name comes from the output's name, which both share up to the '.'.
    EXPECT_EQ(read_file(dir.file("plain.out2")), read_file(dir.file("plain.out")))
        << (mode.empty() ? "" : mode.back());
  }
}

const std::string MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"s;

std::string addresses_hold_marker(const std::string &addresses) {
  return "The image's addresses hold the tape's block marker.\n" + where("in.hex") +
         "the start, end and execution address (" + addresses +
         ") and the first data bytes hold the bytes 1F A6 DE BA CC 13 7D 74, which a .cas file "
         "reads as a block's beginning; --format wav has no markers.\n";
}

// A marker in the .cas's data block, wherever it begins: at the execution address's low
// byte (offset 4) or high byte (offset 5), running on into the data, or at the first
// data byte (offset 6). No .cas is made; a WAV has no markers.
TEST(BlockMarker, IsRefusedWhereverItBeginsInTheDataBlock) {
  const struct {
    const char *exec;
    std::string data;
    std::string message;
  } cases[] = {
      {"A61F", MARKER.substr(2) + "\x01", addresses_hold_marker("C000, C006, A61F")},
      {"1F00", MARKER.substr(1), addresses_hold_marker("C000, C006, 1F00")},
      {"1F00", MARKER.substr(1) + "\x01\x02", addresses_hold_marker("C000, C008, 1F00")},
      {"C000", MARKER,
       "The image holds the tape's block marker at address C000.\n" + where("in.hex") +
           "the bytes from C000 on are 1F A6 DE BA CC 13 7D 74, which a .cas file reads as a "
           "block's beginning; --format wav has no markers.\n"},
  };
  for (const auto &test : cases)
    for (const words &mode : {words{"-f", "cas"}, words{"-p", "-f", "cas"}}) {
      temp_dir dir;
      write_file(dir.file("in.hex"), record(0xC000, 0, test.data) + END_RECORD);
      const auto result =
          run_program(PELMO_PATH, with(mode, {"-x", test.exec, "in.hex", "out.cas"}), dir.path);
      EXPECT_EQ(result.status, 1) << test.exec << " " << mode[0];
      EXPECT_EQ(result.err, test.message) << mode[0];
      EXPECT_FALSE(file_exists(dir.file("out.cas")));
      const auto wav = run_program(
          PELMO_PATH, with(mode, {"-x", test.exec, "-f", "wav", "in.hex", "out.wav"}), dir.path);
      EXPECT_EQ(wav.status, 0) << wav.err;
    }
}

// The header's two chunk sizes are those of the file, at sizes whose words use every
// bit: 200 bytes make a data chunk past 9 * 65536 samples at both speeds.
TEST(WavHeader, SizesAreTheFilesOwn) {
  for (const unsigned size : {1u, 200u})
    for (const char *baud : {"1200", "2400"}) {
      temp_dir dir;
      write_file(dir.file("in.hex"), record(0x8000, 0, bytes_from(0x31, size, 7)) + END_RECORD);
      const auto result =
          run_program(PELMO_PATH, {"-f", "wav", "--baud", baud, "in.hex", "out.wav"}, dir.path);
      ASSERT_EQ(result.status, 0) << result.err;
      const std::string wav = read_file(dir.file("out.wav"));
      ASSERT_GE(wav.size(), 44u);
      const wav_header header = read_wav_header(wav);
      EXPECT_EQ(header.riff_size, wav.size() - 8) << size << " bytes at " << baud;
      EXPECT_EQ(header.data_size, wav.size() - 44) << size << " bytes at " << baud;
      const unsigned bit = std::string(baud) == "1200" ? 40 : 20;
      EXPECT_EQ(header.data_size, 3 * 48000 + 320000 + 80000 + (22 + size) * 11 * bit);
    }
}

// With one descriptor free beside the standard three, a run that holds its image in
// memory still converts: the input gives its descriptor back before the output, or the
// look at what an existing output holds (an older image of pelmo's), takes it.
TEST(Descriptors, OneFreeDescriptorIsEnoughForAnImageHeldInMemory) {
  if (std::getenv("PELMO_WRAPPER"))
    GTEST_SKIP() << "a wrapper needs descriptors of its own";
  for (const words &mode : {words{"-p"}, words{"-f", "cas"}, words{"-p", "-f", "wav"}})
    for (const bool output_exists : {false, true}) {
      temp_dir dir;
      write_file(dir.file("in.hex"), AB_RECORD + END_RECORD);
      write_file(dir.file("reference.hex"), AB_RECORD + END_RECORD);
      write_file(dir.file("older.hex"), record(0xD000, 0, "\x01") + END_RECORD);
      ASSERT_EQ(run_program(PELMO_PATH, with(mode, {"reference.hex", "out"}), dir.path).status, 0);
      const std::string expected = read_file(dir.file("out"));
      if (!output_exists)
        std::remove(dir.file("out").c_str());
      else
        ASSERT_EQ(run_program(PELMO_PATH, with(mode, {"older.hex", "out"}), dir.path).status, 0);
      words command = {"sh", "-c", "exec 3>&-; ulimit -n 4 && exec \"$@\"", "sh", PELMO_PATH};
      for (const auto &word : with(mode, {"in.hex", "out"}))
        command.push_back(word);
      const auto result = run_command(command, dir.path);
      EXPECT_EQ(result.status, 0) << mode.back() << " " << output_exists << ": " << result.err;
      EXPECT_EQ(read_file(dir.file("out")), expected) << mode.back();
    }
}

// With standard input closed, the input takes descriptor 0 and, under --place or for a
// tape, gives it back before the output is looked at: an output that holds Intel HEX is
// still refused, and left as it was.
TEST(Descriptors, OutputHoldingIntelHexIsRefusedWhenItsLookTakesDescriptorZero) {
  for (const words &mode : {words{"-p"}, words{"-f", "cas"}, words{"-p", "-f", "wav"}}) {
    temp_dir dir;
    write_file(dir.file("in.hex"), AB_RECORD + END_RECORD);
    write_file(dir.file("out.hex"), END_RECORD);
    const auto result = run_program(PELMO_PATH, with(mode, {"in.hex", "out.hex"}), dir.path, {},
                                    standard_input::closed);
    EXPECT_EQ(result.status, 1) << mode.back();
    EXPECT_EQ(result.err, "Can't open output file out.hex .\nout.hex: holds Intel HEX text, which "
                          "pelmo does not write over: it may be an input, named in the wrong "
                          "place.\n");
    EXPECT_EQ(read_file(dir.file("out.hex")), END_RECORD);
  }
}

} // namespace
