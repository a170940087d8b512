// End-to-end tests of --format cas and wav: the example's .cas to the byte, the WAV as
// Python's wave module reads it, the tape in either mode, the refusals (the block
// marker, more than 64 KiB, the name) with no output file after them, and a pipe.
#include "fsk_decoder.h"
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

const std::string END_RECORD = ":00000001FF\n";
const std::string HELLO_HEX = EXAMPLES_DIR "/hello.hex";
const std::string MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"s;

std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// The .cas of a binary file, from the layout: marker, ten D0 and the name, marker, the
// three words, the data, 00 up to a multiple of 8.
std::string cas_of(unsigned start, const std::string &data, const std::string &name,
                   unsigned exec) {
  std::string cas = MARKER + std::string(10, '\xD0') + name + MARKER + word(start) +
                    word(start + static_cast<unsigned>(data.size()) - 1) + word(exec) + data;
  return cas + std::string((8 - cas.size() % 8) % 8, '\0');
}

std::string cas_of(unsigned start, const std::string &data) {
  return cas_of(start, data, "out   ", start);
}

// The example's .cas, written out: the name is that of hello.cas.
const std::string HELLO_CAS = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74\xD0\xD0\xD0\xD0\xD0\xD0\xD0\xD0"
                              "\xD0\xD0\x68\x65\x6C\x6C\x6F\x20\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"
                              "\x00\xC0\x2F\xC0\x00\xC0\x21\x0C\xC0\x7E\xB7\xC8\xCD\xA2\x00\x23"
                              "\x18\xF7\x48\x65\x6C\x6C\x6F\x20\x66\x72\x6F\x6D\x20\x70\x65\x6C"
                              "\x6D\x6F\x21\x20\x4C\x6F\x61\x64\x65\x64\x20\x61\x74\x20\x43\x30"
                              "\x30\x30\x2E\x0D\x0A\x00\x00\x00"s;

TEST(Tape, TheExampleAsCasInBothModes) {
  for (const auto &options :
       {std::vector<std::string>{"-f", "cas"}, std::vector<std::string>{"--place", "--format=cas"},
        std::vector<std::string>{"--format", "cas", "--name", "hello"}}) {
    temp_dir dir;
    std::vector<std::string> args = options;
    args.push_back(HELLO_HEX);
    args.push_back("hello.cas");
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(dir.file("hello.cas")), HELLO_CAS) << options[0];
  }
}

// Python's wave module reads the header as its own; its figures are the ones expected.
TEST(Tape, TheExampleAsWavReadsInPythonsWaveModule) {
  for (const char *baud : {"1200", "2400"}) {
    temp_dir dir;
    if (run_command({"python3", "-c", "import wave"}, dir.path).status != 0)
      GTEST_SKIP() << "python3 with its wave module not found";
    const auto result =
        run_program(PELMO_PATH, {"-f", "wav", "--baud", baud, HELLO_HEX, "hello.wav"}, dir.path);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto read = run_command(
        {"python3", "-c",
         "import sys, wave\n"
         "w = wave.open(sys.argv[1])\n"
         "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype(),\n"
         "      w.getnframes() == len(w.readframes(w.getnframes())), w.getnframes())",
         dir.file("hello.wav")},
        dir.path);
    EXPECT_EQ(read.status, 0) << read.err;
    // 3 s of silence, the headers (6 2/3 s and 1 2/3 s) and 16 + 6 + 48 bytes of 11 bits.
    const unsigned bit = std::string(baud) == "1200" ? 40 : 20;
    const unsigned frames = 3 * 48000 + 320000 + 80000 + 70 * 11 * bit;
    EXPECT_EQ(read.out, "1 1 48000 NONE True " + std::to_string(frames) + "\n") << baud;
  }
}

struct tape_case {
  const char *name;
  std::vector<std::string> options; // in.hex and out.cas follow them
  std::string input;
  std::optional<std::string> output; // nullopt: refused, and no out.cas is made
  std::string message;               // the whole of standard error
};

void PrintTo(const tape_case &test, std::ostream *out) {
  *out << test.name;
}

tape_case converts(const char *name, std::vector<std::string> options, std::string input,
                   std::string output) {
  return {name, std::move(options), std::move(input), std::move(output), ""};
}

tape_case refuses(const char *name, std::vector<std::string> options, std::string input,
                  std::string message) {
  return {name, std::move(options), std::move(input), std::nullopt, std::move(message)};
}

tape_case marker_refused(const char *name, std::vector<std::string> options,
                         const std::string &data, unsigned address) {
  return refuses(name, std::move(options), record(0xC000, 0, data) + END_RECORD,
                 "The image holds the tape's block marker at address " + hex(address, 4) + ".\n" +
                     where("in.hex") + "the bytes from " + hex(address, 4) +
                     " on are 1F A6 DE BA CC 13 7D 74, which a .cas file reads as a block's "
                     "beginning; --format wav has no markers.\n");
}

class TapeRun : public ::testing::TestWithParam<tape_case> {};

TEST_P(TapeRun, GivesThisFileOrRefusesWithoutOne) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  args.push_back("in.hex");
  args.push_back("out.cas");
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, test.output ? 0 : 1);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, "");
  if (test.output) {
    EXPECT_EQ(read_file(dir.file("out.cas")), *test.output);
  } else {
    EXPECT_FALSE(file_exists(dir.file("out.cas")));
  }
}

const std::string FILLER = "0123456789";
const std::vector<std::string> CAS = {"-f", "cas"};

// Records of 255 bytes from 0000, which run to count bytes, and a last record of the
// rest; addresses wrap as the default mode's do.
std::string records_of(std::size_t count, std::string &data) {
  std::string input;
  data.clear();
  for (std::size_t at = 0; at < count; at += 255) {
    const std::size_t size = std::min<std::size_t>(255, count - at);
    std::string bytes;
    for (std::size_t k = 0; k < size; ++k)
      bytes += static_cast<char>((at + k) * 13 >> 3);
    input += record(static_cast<unsigned>(at & 0xFFFF), 0, bytes);
    data += bytes;
  }
  return input + END_RECORD;
}

tape_case all_of_memory() {
  std::string data;
  const std::string input = records_of(65536, data);
  return converts("default_mode_65536_bytes_fill_a_tape", CAS, input, cas_of(0, data));
}

tape_case one_byte_more() {
  std::string data;
  const std::string input = records_of(65537, data);
  return refuses("default_mode_65537_bytes_are_refused", CAS, input,
                 "The image is longer than the 65536 bytes a tape file holds.\n" +
                     where("in.hex", 258) + "with this record the data would reach 65537 bytes.\n");
}

const std::string NAME_HEADING = "Can't take a tape name from the output file name.\n";

INSTANTIATE_TEST_SUITE_P(
    Tapes, TapeRun,
    ::testing::Values(
        converts("default_mode_records_follow_on", CAS,
                 record(0x8000, 0, "AB") + record(0x8002, 0, "C") + END_RECORD,
                 cas_of(0x8000, "ABC")),
        converts("placed_records_in_any_order", {"--place", "-f", "cas"},
                 record(0x8002, 0, "C") + record(0x8000, 0, "A") + END_RECORD,
                 cas_of(0x8000, "A\0C"s)),
        converts("execution_address_and_name", {"-f", "cas", "-x", "8001", "--name", "GAME"},
                 record(0x8000, 0, "AB") + END_RECORD, cas_of(0x8000, "AB", "GAME  ", 0x8001)),
        converts("no_data_in_the_default_mode", CAS, END_RECORD, cas_of(0, "")),
        refuses("gap_in_the_default_mode", CAS,
                record(0x8000, 0, "AB") + record(0x8003, 0, "C") + END_RECORD,
                "Gap or overlap at record address 8003 (expected 8002); --place puts each "
                "record at its own address.\n" +
                    where("in.hex", 2) +
                    "the record starts at 8003, but the image has reached 8002, where the "
                    "next record must start.\n"),
        marker_refused("marker_at_the_first_offset", CAS, MARKER + FILLER, 0xC000),
        marker_refused("marker_at_the_last_offset", CAS, FILLER + MARKER, 0xC00A),
        marker_refused("marker_under_place", {"--place", "-f", "cas"}, FILLER + MARKER, 0xC00A),
        converts("marker_cut_by_the_end", CAS,
                 record(0xC000, 0, FILLER + MARKER.substr(0, 7)) + END_RECORD,
                 cas_of(0xC000, FILLER + MARKER.substr(0, 7))),
        refuses("marker_in_the_addresses", {"-f", "cas", "-x", "A61F"},
                record(0xC000, 0, "\xDE\xBA\xCC\x13\x7D\x74"s) + END_RECORD,
                "The image's addresses hold the tape's block marker.\n" + where("in.hex") +
                    "the start, end and execution address (C000, C005, A61F) and the first "
                    "data bytes hold the bytes 1F A6 DE BA CC 13 7D 74, which a .cas file "
                    "reads as a block's beginning; --format wav has no markers.\n"),
        all_of_memory(), one_byte_more(),
        refuses("a_digit_that_is_none", CAS, ":02C000004G41B5\n" + END_RECORD,
                "This file isn't intel hex file.\n" + where("in.hex", 1) +
                    "'G' at column 11, in the data, is no hexadecimal digit.\n"),
        refuses("a_checksum_under_check", {"-c", "-f", "wav"}, ":02C0000041410000\n" + END_RECORD,
                "Checksum error.\n" + where("in.hex", 1) +
                    "the record's checksum is 00, where its bytes ask for BC.\n"),
        converts("a_checksum_without_check", CAS, ":02C0000041410000\n" + END_RECORD,
                 cas_of(0xC000, "AA")),
        refuses("name_longer_than_6", {"-f", "cas", "--name", "ABCDEFG"}, END_RECORD,
                "Tape name ABCDEFG is not 1 to 6 printable ASCII characters.\n"),
        refuses("name_empty", {"-f", "cas", "--name="}, END_RECORD,
                "Tape name  is not 1 to 6 printable ASCII characters.\n"),
        refuses("name_not_ascii", {"-f", "wav", "--name", "\xC3\xA9t\xC3\xA9"}, END_RECORD,
                "Tape name \xC3\xA9t\xC3\xA9 is not 1 to 6 printable ASCII characters.\n"),
        refuses("name_for_a_load_image", {"--name", "GAME"}, END_RECORD,
                "Option --name is for --format cas and wav.\n"),
        refuses("baud_for_a_cas", {"-f", "cas", "--baud", "1200"}, END_RECORD,
                "Option --baud is for --format wav.\n"),
        refuses("baud_before_a_cas", {"--baud=2400", "-fcas"}, END_RECORD,
                "Option --baud is for --format wav.\n"),
        refuses("baud_neither", {"-f", "wav", "--baud", "4800"}, END_RECORD,
                "Baud rate 4800 is not 1200 or 2400.\n"),
        refuses("format_unknown", {"--format", "tap"}, END_RECORD,
                "Format tap is not bload, cas, wav or rom.\n"),
        refuses("format_of_the_wrong_case", {"--format", "CAS"}, END_RECORD,
                "Format CAS is not bload, cas, wav or rom.\n")));

// The tape's name from the output's name, and the refusals that point to --name.
struct output_name_case {
  const char *output;
  std::optional<std::string> name; // nullopt: refused
  std::string reason;
};

void PrintTo(const output_name_case &test, std::ostream *out) {
  *out << test.output;
}

class OutputName : public ::testing::TestWithParam<output_name_case> {};

TEST_P(OutputName, GivesTheTapeItsNameOrIsRefused) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x8000, 0, "A") + END_RECORD);
  const auto result = run_program(PELMO_PATH, {"-f", "cas", "in.hex", test.output}, dir.path);
  if (test.name) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.file(test.output)), cas_of(0x8000, "A", *test.name, 0x8000));
    return;
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, NAME_HEADING + test.output + ": " + test.reason +
                            "; give the tape's name with --name.\n");
  EXPECT_FALSE(file_exists(dir.file(test.output)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputName,
    ::testing::Values(output_name_case{"game.cas", "game  ", ""},
                      output_name_case{"abcdef.cas", "abcdef", ""},
                      output_name_case{"abcdefghij.cas", "abcdef", ""},
                      output_name_case{"a.b.cas", "a     ", ""},
                      output_name_case{".cas", std::nullopt,
                                       "the base name has no character before its first '.'"},
                      output_name_case{"\xC3\xA9t\xC3\xA9.cas", std::nullopt,
                                       "the base name, up to its first '.' and cut to 6 "
                                       "characters, holds one outside printable ASCII (20-7E)"},
                      output_name_case{"-", std::nullopt, "standard output has no name"}));

TEST(Tape, ARefusalLeavesAnExistingFileAsItWas) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, MARKER) + END_RECORD);
  write_file(dir.file("out.cas"), "old");
  const auto result = run_program(PELMO_PATH, {"-f", "cas", "in.hex", "out.cas"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(dir.file("out.cas")), "old");
  const auto wav = run_program(PELMO_PATH, {"-f", "wav", "in.hex", "out.wav"}, dir.path);
  EXPECT_EQ(wav.status, 0) << "a WAV has no marker to refuse: " << wav.err;
}

// Written in one go, a tape goes into a pipe as into a file; its name is then given.
TEST(Tape, IntoAPipe) {
  temp_dir dir;
  const auto made = run_program(PELMO_PATH, {"-f", "wav", HELLO_HEX, "hello.wav"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char *output : {"/dev/stdout", "-"}) {
    // The program's words, PELMO_WRAPPER's first, go to the shell as "$@"; the shell
    // keeps the program's status.
    std::vector<std::string> words = {"sh", "-c", "{ \"$@\"; echo $? >status; } | cat > piped.wav",
                                      "sh"};
    for (const auto &word :
         wrapped_command(PELMO_PATH, {"-f", "wav", "--name", "hello", HELLO_HEX, output}))
      words.push_back(word);
    const auto piped = run_command(words, dir.path);
    EXPECT_EQ(read_file(dir.file("status")), "0\n") << piped.err;
    EXPECT_EQ(read_file(dir.file("piped.wav")), read_file(dir.file("hello.wav"))) << output;
  }
}

TEST(Tape, VerboseAndAFullDevice) {
  SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  const auto verbose =
      run_program(PELMO_PATH, {"-v", "-f", "wav", HELLO_HEX, "hello.wav"}, dir.path);
  EXPECT_EQ(verbose.out, "hello.wav: C000-C02F, 48 bytes, run at C000\n");
  const auto full =
      run_program(PELMO_PATH, {"-f", "wav", "--name", "X", HELLO_HEX, "/dev/full"}, dir.path);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "File write error.\n/dev/full: No space left on device.\n");
}

} // namespace
