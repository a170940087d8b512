// End-to-end tests of --format cas and wav: the example's .cas to the byte, the WAV as
// Python's wave module reads it, the tape in either mode, the refusals (the block
// marker, data beyond FFFF, the name) with no output file after them, the WAV header's
// sizes, the format from the output's name, --verbose's fields and a pipe.
#include "fsk_decoder.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using words = std::vector<std::string>;

words with(words options, const words &more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

const std::string END_RECORD = ":00000001FF\n";
// Joined by literal concatenation, so EXAMPLES_DIR has to be a macro that expands to a string
// literal.
const std::string HELLO_HEX = EXAMPLES_DIR "/hello.hex";
// Appears twice in what cas_of builds, and in the inputs that must be refused because their data
// would imitate it.
const std::string MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"s;

// Low byte first: C02F becomes 2F C0. Bits above the sixteenth are dropped, which cas_of relies on
// when there is no data.
std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// The .cas of a binary file, from the layout: marker, ten D0 and the name, marker, the
// three words, the data, 00 up to a multiple of 8.
std::string cas_of(unsigned start, const std::string &data, const std::string &name,
                   unsigned exec) {
  // The second word is the address of the last byte, start + size - 1. With no data at address 0
  // the unsigned subtraction wraps and word keeps FFFF, the same end as for 65536 bytes from 0000.
  std::string cas = MARKER + std::string(10, '\xD0') + name + MARKER + word(start) +
                    word(start + static_cast<unsigned>(data.size()) - 1) + word(exec) + data;
  // The fixed part takes 8 + 10 + 6 + 8 + 6 = 38 bytes, so 48 bytes of data make 86 and need 2 of
  // padding. The outer % 8 turns the 8 that an exact multiple would give into 0.
  return cas + std::string((8 - cas.size() % 8) % 8, '\0');
}

std::string cas_of(unsigned start, const std::string &data) {
  return cas_of(start, data, "OUT   ", start);
}

// The example's .cas, written out: the name is that of hello.cas, in capitals.
const std::string HELLO_CAS = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74\xD0\xD0\xD0\xD0\xD0\xD0\xD0\xD0"
                              "\xD0\xD0\x48\x45\x4C\x4C\x4F\x20\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"
                              "\x00\xC0\x2F\xC0\x00\xC0\x21\x0C\xC0\x7E\xB7\xC8\xCD\xA2\x00\x23"
                              "\x18\xF7\x48\x65\x6C\x6C\x6F\x20\x66\x72\x6F\x6D\x20\x70\x65\x6C"
                              "\x6D\x6F\x21\x20\x4C\x6F\x61\x64\x65\x64\x20\x61\x74\x20\x43\x30"
                              "\x30\x30\x2E\x0D\x0A\x00\x00\x00"s;

TEST(Tape, TheExampleAsCasInBothModes) {
  // --name is taken as given, in its own case: only the name's six bytes differ.
  std::string named_hello_cas = HELLO_CAS;
  named_hello_cas.replace(18, 6, "hello ");
  const struct {
    std::vector<std::string> options;
    const std::string &cas;
  } runs[] = {{{}, HELLO_CAS},
              {{"-f", "cas"}, HELLO_CAS},
              {{"--place", "--format=cas"}, HELLO_CAS},
              {{"--format", "cas", "--name", "HELLO"}, HELLO_CAS},
              {{"--name", "hello"}, named_hello_cas}};
  for (const auto &run : runs) {
    temp_dir dir;
    std::vector<std::string> args = run.options;
    args.push_back(HELLO_HEX);
    args.push_back("hello.cas");
    const auto result = run_program(PELMO_PATH, args, dir.path);
    const std::string named = run.options.empty() ? "no option" : run.options[0];
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(dir.file("hello.cas")), run.cas) << named;
  }
}

// Python's wave module reads the header as its own; its figures are the ones expected.
TEST(Tape, TheExampleAsWavReadsInPythonsWaveModule) {
  for (const char *baud : {"1200", "2400"}) {
    temp_dir dir;
    SKIP_WITHOUT_TOOL(run_command({"python3", "-c", "import wave"}, dir.path).status == 0,
                      "python3 with its wave module (Debian package python3)");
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
  std::vector<std::string> options; // in.hex and the output's name follow them
  std::string input;
  std::optional<std::string> output; // nullopt: refused, and no output file is made
  std::string message;               // the whole of standard error
  std::string output_name = "out.cas";
};

void PrintTo(const tape_case &test, std::ostream *out) {
  *out << test.name;
}

tape_case converts(const char *name, std::vector<std::string> options, std::string input,
                   std::string output) {
  return {name, std::move(options), std::move(input), std::move(output), ""};
}

tape_case refuses(const char *name, std::vector<std::string> options, std::string input,
                  std::string message, std::string output_name = "out.cas") {
  return {name,         std::move(options), std::move(input),
          std::nullopt, std::move(message), std::move(output_name)};
}

// Puts the data in a single record at C000, so `address` must be C000 plus the marker's offset in
// it. The address appears in both lines of the message.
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
  args.push_back(test.output_name);
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, test.output ? 0 : 1);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, "");
  if (test.output) {
    EXPECT_EQ(read_file(dir.file(test.output_name)), *test.output);
  } else {
    EXPECT_FALSE(file_exists(dir.file(test.output_name)));
  }
}

// Ten characters, so a marker placed after them starts at C000 + 10, which is C00A.
const std::string FILLER = "0123456789";
const std::vector<std::string> CAS = {"-f", "cas"};

// Records of 255 bytes from 0000, which run to count bytes, and a last record of the
// rest; the record that would run past FFFF has its address wrapped.
std::string records_of(std::size_t count, std::string &data) {
  std::string input;
  // `data` is a result: it is emptied here and receives the same bytes that go into the records,
  // for the caller to build the expected tape from.
  data.clear();
  for (std::size_t at = 0; at < count; at += 255) {
    // 65536 is 257 * 255 + 1, so that count gives 257 full records and a last one of a single
    // byte.
    const std::size_t size = std::min<std::size_t>(255, count - at);
    std::string bytes;
    // The product is taken before the shift, so neighbouring bytes differ by 1 or 2 modulo 256.
    // The marker's first step, 1F to A6, can therefore never occur, and the long image is not
    // refused for the wrong reason.
    for (std::size_t k = 0; k < size; ++k)
      bytes += static_cast<char>((at + k) * 13 >> 3);
    // The mask keeps the address within the four digits a record has for it.
    input += record(static_cast<unsigned>(at & 0xFFFF), 0, bytes);
    data += bytes;
  }
  return input + END_RECORD;
}

tape_case all_of_memory() {
  std::string data;
  // A statement of its own because it fills `data`: inside the call below, the order in which the
  // arguments are evaluated would be unspecified, and cas_of could see an empty string.
  const std::string input = records_of(65536, data);
  return converts("default_mode_65536_bytes_fill_a_tape", CAS, input, cas_of(0, data));
}

tape_case one_byte_more() {
  std::string data;
  const std::string input = records_of(65537, data);
  return refuses("default_mode_65537_bytes_are_refused", CAS, input,
                 "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 258) +
                     "the record's bytes run from FFFF to 10000, above FFFF, where a load image "
                     "ends.\n");
}

// First line of each refusal in which the output's name yields no tape name; the reason follows on
// the second.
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
        refuses("no_data_in_the_default_mode", CAS, END_RECORD,
                "This file holds no data.\n" + where("in.hex", 1) +
                    "no record up to this line, where the data end, writes a byte.\n"),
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
        refuses("a_checksum", CAS, ":02C0000041410000\n" + END_RECORD,
                "Checksum error.\n" + where("in.hex", 1) +
                    "the record's checksum is 00, where its bytes ask for BC; --no-check takes "
                    "the file as it is.\n"),
        refuses("a_checksum_on_a_wav", {"-f", "wav"}, ":02C0000041410000\n" + END_RECORD,
                "Checksum error.\n" + where("in.hex", 1) +
                    "the record's checksum is 00, where its bytes ask for BC; --no-check takes "
                    "the file as it is.\n",
                "out.wav"),
        converts("a_checksum_without_check", {"-n"}, ":02C0000041410000\n" + END_RECORD,
                 cas_of(0xC000, "AA")),
        // The default mode adds an extended address record's base, as it does for a load
        // image.
        converts("default_mode_with_a_segment_base", CAS,
                 ":020000020100FB\n" + record(0x0010, 0, "AB") + END_RECORD, cas_of(0x1010, "AB")),
        refuses("default_mode_with_a_linear_base", CAS,
                ":020000040001F9\n" + record(0x0000, 0, "AB") + END_RECORD,
                "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 2) +
                    "the record's bytes, with the base added, run from 10000 to 10001, above "
                    "FFFF, where a load image ends.\n"),
        refuses("record_of_type_06", CAS, record(0xC000, 0, "AB") + record(0xC002, 6, "C"),
                "This file isn't intel hex file.\n" + where("in.hex", 2) +
                    "the record type is 06, and Intel HEX has types 00 (data), 01 (end of "
                    "file), 02 and 04 (extended address) and 03 and 05 (start address).\n"),
        refuses("name_longer_than_6", {"-f", "cas", "--name", "ABCDEFG"}, END_RECORD,
                "Tape name 'ABCDEFG' is not 1 to 6 printable ASCII characters.\n"),
        refuses("name_empty", {"-f", "cas", "--name="}, END_RECORD,
                "Tape name '' is not 1 to 6 printable ASCII characters.\n"),
        refuses("name_not_ascii", {"-f", "wav", "--name", "\xC3\xA9t\xC3\xA9"}, END_RECORD,
                "Tape name '\xC3\xA9t\xC3\xA9' is not 1 to 6 printable ASCII characters.\n",
                "out.wav"),
        // BLOAD "CAS:NAME" names no tape of spaces only, and its quotes hold no quote.
        refuses("name_of_one_space", {"--name", " "}, END_RECORD,
                "Tape name ' ' has no character but spaces.\n"),
        refuses("name_of_six_spaces", {"--name", "      "}, END_RECORD,
                "Tape name '      ' has no character but spaces.\n"),
        refuses("name_with_a_quote", {"--name", "a\"b"}, END_RECORD,
                "Tape name 'a\"b' holds a '\"', which BASIC's quotes cannot hold.\n"),
        refuses("name_of_a_quote_alone", {"-f", "wav", "--name=\""}, END_RECORD,
                "Tape name '\"' holds a '\"', which BASIC's quotes cannot hold.\n", "out.wav"),
        converts("name_with_spaces_around_a_character", {"--name", " A "},
                 record(0x8000, 0, "AB") + END_RECORD, cas_of(0x8000, "AB", " A    ", 0x8000)),
        refuses("name_for_a_load_image", {"--name", "GAME"}, END_RECORD,
                "Option --name is for --format cas, wav and dsk.\n", "out.bin"),
        refuses("baud_for_a_cas", {"-f", "cas", "--baud", "1200"}, END_RECORD,
                "Option --baud is for --format wav.\n"),
        refuses("baud_before_a_cas", {"--baud=2400", "-fcas"}, END_RECORD,
                "Option --baud is for --format wav.\n"),
        refuses("baud_neither", {"-f", "wav", "--baud", "4800"}, END_RECORD,
                "Baud rate '4800' is not 1200 or 2400.\n", "out.wav"),
        refuses("format_unknown", {"--format", "tap"}, END_RECORD,
                "Format 'tap' is not bload, cas, wav, rom, dsk or com.\n"),
        refuses("format_unknown_in_capitals", {"--format", "TAP"}, END_RECORD,
                "Format 'TAP' is not bload, cas, wav, rom, dsk or com.\n"),
        refuses("format_of_a_name_too_long", {"--format", "cass"}, END_RECORD,
                "Format 'cass' is not bload, cas, wav, rom, dsk or com.\n"),
        refuses("format_of_a_name_too_short", {"--format", "ca"}, END_RECORD,
                "Format 'ca' is not bload, cas, wav, rom, dsk or com.\n"),
        converts("format_in_capitals", {"--format", "CAS"}, record(0x8000, 0, "AB") + END_RECORD,
                 cas_of(0x8000, "AB")),
        converts("format_of_mixed_case", {"-f", "cAs"}, record(0x8000, 0, "AB") + END_RECORD,
                 cas_of(0x8000, "AB"))));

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

// The tape's name from the output's name, and the refusals that point to --name.
struct output_name_case {
  const char *output;
  // The full six characters as they stand on the tape, padding spaces included.
  std::optional<std::string> name; // nullopt: refused
  std::string reason;
};

void PrintTo(const output_name_case &test, std::ostream *out) {
  *out << test.output;
}

class OutputName : public ::testing::TestWithParam<output_name_case> {};

// Runs without --name, so the outcome depends on the output's name alone.
TEST_P(OutputName, GivesTheTapeItsNameOrIsRefused) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x8000, 0, "A") + END_RECORD);
  const auto result = run_program(PELMO_PATH, {"-f", "cas", "in.hex", test.output}, dir.path);
  if (test.name) {
    EXPECT_EQ(result.status, 0) << result.err;
    // The output's name changes from case to case, so this needs the longer cas_of; the execution
    // address is passed as the start, which is what pelmo uses without -x.
    EXPECT_EQ(read_file(dir.file(test.output)), cas_of(0x8000, "A", *test.name, 0x8000));
    return;
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, NAME_HEADING + test.output + ": " + test.reason +
                            "; give the tape's name with --name.\n");
  // For the output "-" this also makes sure that no file of that name was created.
  EXPECT_FALSE(file_exists(dir.file(test.output)));
}

// An empty base name is told from one of spaces alone.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputName,
    ::testing::Values(
        output_name_case{"game.cas", "GAME  ", ""}, output_name_case{"Game.CAS", "GAME  ", ""},
        output_name_case{"abcdef.cas", "ABCDEF", ""},
        output_name_case{"abcdefghij.cas", "ABCDEF", ""}, output_name_case{"a.b.cas", "A     ", ""},
        output_name_case{"a b.cas", "A B   ", ""},
        output_name_case{".cas", std::nullopt, "the base name, up to its first '.', is empty"},
        output_name_case{"sub/.cas", std::nullopt, "the base name, up to its first '.', is empty"},
        output_name_case{"sub/", std::nullopt, "the base name, up to its first '.', is empty"},
        output_name_case{"   .cas", std::nullopt,
                         "the base name has no character but spaces before its "
                         "first '.'"},
        output_name_case{"a\"b.cas", std::nullopt,
                         "the base name, up to its first '.' and cut to 6 "
                         "characters, holds a '\"', which BASIC's quotes cannot "
                         "hold"},
        output_name_case{"\xC3\xA9t\xC3\xA9.cas", std::nullopt,
                         "the base name, up to its first '.' and cut to 6 "
                         "characters, holds one outside printable ASCII (20-7E)"},
        output_name_case{"-", std::nullopt, "standard output has no name"}));

// The marker is found only by looking at the data, so this shows that the output is not opened for
// writing before that check has passed.
TEST(Tape, ARefusalLeavesAnExistingFileAsItWas) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0xC000, 0, MARKER) + END_RECORD);
  write_file(dir.file("out.cas"), "old");
  const auto result = run_program(PELMO_PATH, {"-f", "cas", "in.hex", "out.cas"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(dir.file("out.cas")), "old");
  // The same input as a WAV must convert, which ties the refusal to the .cas format and not to the
  // data.
  const auto wav = run_program(PELMO_PATH, {"-f", "wav", "in.hex", "out.wav"}, dir.path);
  EXPECT_EQ(wav.status, 0) << "a WAV has no marker to refuse: " << wav.err;
}

// Written in one go, a tape goes into a pipe as into a file; its name is then given, as
// the file's name gives it (in capitals).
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
         wrapped_command(PELMO_PATH, {"-f", "wav", "--name", "HELLO", HELLO_HEX, output}))
      words.push_back(word);
    const auto piped = run_command(words, dir.path);
    EXPECT_EQ(read_file(dir.file("status")), "0\n") << piped.err;
    // Compared whole, not printed: a WAV is half a megabyte.
    EXPECT_TRUE(read_file(dir.file("piped.wav")) == read_file(dir.file("hello.wav"))) << output;
  }
}

TEST(Tape, AFullDevice) {
  SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  const auto full =
      run_program(PELMO_PATH, {"-f", "wav", "--name", "X", HELLO_HEX, "/dev/full"}, dir.path);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "File write error.\n/dev/full: No space left on device.\n");
}

// The format follows the output's name, in any case, unless --format is given: .cas a
// tape file, .wav its sound, any other name a load image.
enum class written_as { load_image, cas, wav_1200, wav_2400 };

struct name_format_case {
  const char *name;
  std::vector<std::string> options; // in.hex and the output follow them
  std::string output;               // a folder dir.cas stands beside in.hex
  written_as format;
  std::string tape_name = "GAME  ";
};

void PrintTo(const name_format_case &test, std::ostream *out) {
  *out << test.name;
}

class FormatFromTheName : public ::testing::TestWithParam<name_format_case> {};

TEST_P(FormatFromTheName, WritesTheFormatItsEndingAsksFor) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x8000, 0, "AB") + END_RECORD);
  ASSERT_EQ(mkdir(dir.file("dir.cas").c_str(), 0755), 0);
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", test.output});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string written = read_file(dir.file(test.output));
  switch (test.format) {
  case written_as::load_image:
    EXPECT_EQ(written, image(0x8000, "AB"));
    return;
  case written_as::cas:
    EXPECT_EQ(written, cas_of(0x8000, "AB", test.tape_name, 0x8000));
    return;
  case written_as::wav_1200:
  case written_as::wav_2400:
    break;
  }
  ASSERT_GE(written.size(), 44u);
  EXPECT_EQ(written.substr(0, 4), "RIFF");
  const decoded_tape tape = decode_tape(written.substr(44));
  EXPECT_EQ(tape.fault, "");
  ASSERT_EQ(tape.blocks.size(), 2u);
  EXPECT_EQ(tape.blocks[0].bytes, std::string(10, '\xD0') + test.tape_name);
  EXPECT_EQ(tape.blocks[1].bytes, word(0x8000) + word(0x8001) + word(0x8000) + "AB");
  EXPECT_EQ(tape.blocks[1].half_cycle, test.format == written_as::wav_1200 ? 10u : 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FormatFromTheName,
    ::testing::Values(
        name_format_case{"cas", {}, "game.cas", written_as::cas},
        name_format_case{"cas_in_capitals", {}, "GAME.CAS", written_as::cas},
        name_format_case{"cas_of_mixed_case", {}, "game.cAs", written_as::cas},
        name_format_case{"wav", {}, "game.wav", written_as::wav_1200},
        name_format_case{"wav_in_capitals", {}, "GAME.WAV", written_as::wav_1200},
        name_format_case{"bin", {}, "game.bin", written_as::load_image},
        name_format_case{"no_ending", {}, "game", written_as::load_image},
        // Only the last ending counts, with its dot, and only the file's own.
        name_format_case{"cas_before_the_ending", {}, "game.cas.bin", written_as::load_image},
        name_format_case{"cas_without_its_dot", {}, "gamecas", written_as::load_image},
        name_format_case{"longer_ending", {}, "game.cass", written_as::load_image},
        name_format_case{"cas_in_the_folder", {}, "dir.cas/game", written_as::load_image},
        // The ending alone is a whole name, of a tape that --name names.
        name_format_case{"ending_alone", {"--name", "X"}, ".cas", written_as::cas, "X     "},
        // Given the options that belong to a tape, the name still tells the format.
        name_format_case{"wav_at_2400", {"--baud", "2400"}, "game.wav", written_as::wav_2400},
        name_format_case{"cas_with_a_name", {"--name", "X"}, "game.cas", written_as::cas, "X     "},
        // --format where the ending names no format, or the same one.
        name_format_case{"format_cas_for_a_bin", {"-f", "cas"}, "game.bin", written_as::cas},
        name_format_case{
            "format_wav_without_an_ending", {"-f", "wav"}, "game", written_as::wav_1200},
        name_format_case{
            "format_bload_for_a_bin", {"-f", "bload"}, "game.bin", written_as::load_image},
        name_format_case{
            "format_bload_in_capitals", {"-f", "BLOAD"}, "game", written_as::load_image},
        name_format_case{
            "format_agreeing_with_the_ending", {"--format=cas"}, "game.CAS", written_as::cas},
        name_format_case{"format_in_capitals_agreeing_with_the_ending",
                         {"-f", "WAV"},
                         "game.wav",
                         written_as::wav_1200}),
    [](const auto &info) { return std::string(info.param.name); });

// A --format that the output's ending contradicts, and the options of a format the name
// does not ask for, are refused before any file is opened: the input is not looked for,
// and the output is left as it was.
struct name_refusal_case {
  const char *name;
  std::vector<std::string> options;
  std::string output;
  std::string message;
};

void PrintTo(const name_refusal_case &test, std::ostream *out) {
  *out << test.name;
}

class FormatAgainstTheName : public ::testing::TestWithParam<name_refusal_case> {};

TEST_P(FormatAgainstTheName, IsRefusedBeforeAnyFileIsOpened) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file(test.output), "earlier");
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"missing.hex", test.output});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir.file(test.output)), "earlier");
}

std::string contradiction(const std::string &format, const std::string &output) {
  return "Format " + format + " does not match the output name " + output + ".\n" + output +
         ": its ending asks for another format; name the output for the format, or leave "
         "--format out to write what its ending asks for.\n";
}

INSTANTIATE_TEST_SUITE_P(
    Names, FormatAgainstTheName,
    ::testing::Values(
        name_refusal_case{
            "wav_for_a_cas", {"-f", "wav"}, "game.cas", contradiction("wav", "game.cas")},
        name_refusal_case{
            "bload_for_a_cas", {"--format=bload"}, "game.cas", contradiction("bload", "game.cas")},
        name_refusal_case{
            "cas_for_a_wav", {"-f", "cas"}, "game.wav", contradiction("cas", "game.wav")},
        // The format as the messages name it, the output as it was given.
        name_refusal_case{
            "format_in_capitals", {"-f", "CAS"}, "GAME.WAV", contradiction("cas", "GAME.WAV")},
        name_refusal_case{"bload_for_a_wav_with_its_options",
                          {"-f", "bload", "--baud", "2400"},
                          "game.wav",
                          contradiction("bload", "game.wav")},
        name_refusal_case{"baud_for_a_cas",
                          {"--baud", "2400"},
                          "game.cas",
                          "Option --baud is for --format wav.\n"},
        name_refusal_case{"baud_for_a_bin",
                          {"--baud", "1200"},
                          "game.bin",
                          "Option --baud is for --format wav.\n"},
        name_refusal_case{
            "cas_for_a_rom", {"-f", "cas"}, "game.rom", contradiction("cas", "game.rom")},
        // --mapper asks for a ROM as --format rom does.
        name_refusal_case{"mapper_for_a_cas",
                          {"--mapper", "konami"},
                          "game.cas",
                          contradiction("rom", "game.cas")},
        name_refusal_case{"name_for_a_rom",
                          {"--name", "GAME"},
                          "game.rom",
                          "Option --name is for --format cas, wav and dsk.\n"},
        name_refusal_case{"name_for_a_bin",
                          {"--name", "GAME"},
                          "game.bin",
                          "Option --name is for --format cas, wav and dsk.\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// --verbose on a tape: the tape's name as it stands on the tape, without the spaces that
// pad it, and for a WAV its speed and how long it plays, to a tenth of a second.
struct tape_verbose_case {
  const char *name;
  std::vector<std::string> options; // the example and the output follow them
  std::string output;
  std::string line;
};

void PrintTo(const tape_verbose_case &test, std::ostream *out) {
  *out << test.name;
}

class TapeVerbose : public ::testing::TestWithParam<tape_verbose_case> {};

TEST_P(TapeVerbose, NamesTheTapeAndHowLongItPlays) {
  const auto &test = GetParam();
  temp_dir dir;
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {HELLO_HEX, test.output});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, test.line);
  EXPECT_TRUE(file_exists(dir.file(test.output)));
}

const std::string HELLO_LINE = ": C000-C02F, 48 bytes, run at C000";

INSTANTIATE_TEST_SUITE_P(
    Summary, TapeVerbose,
    ::testing::Values(
        tape_verbose_case{
            "cas", {"-v"}, "hello.cas", "hello.cas" + HELLO_LINE + "; tape name HELLO\n"},
        // 3 s of silence, 8 1/3 s of headers and 70 bytes of 11 bits: 11.975 s at 1200
        // baud, 11.654 s at 2400.
        tape_verbose_case{"wav",
                          {"-v"},
                          "hello.wav",
                          "hello.wav" + HELLO_LINE + "; tape name HELLO, 1200 baud, 12.0 s\n"},
        tape_verbose_case{"wav_at_2400_baud",
                          {"-v", "--baud", "2400"},
                          "hello.wav",
                          "hello.wav" + HELLO_LINE + "; tape name HELLO, 2400 baud, 11.7 s\n"},
        // The last --baud given holds.
        tape_verbose_case{"wav_at_1200_baud_given_last",
                          {"-v", "--baud", "2400", "--baud", "1200"},
                          "hello.wav",
                          "hello.wav" + HELLO_LINE + "; tape name HELLO, 1200 baud, 12.0 s\n"},
        tape_verbose_case{"name_of_six",
                          {"-v", "--name", "ABCDEF"},
                          "hello.cas",
                          "hello.cas" + HELLO_LINE + "; tape name ABCDEF\n"},
        // The spaces inside and before it stay; the file's own padding does not show.
        tape_verbose_case{"name_with_spaces",
                          {"-v", "--name", " a b"},
                          "hello.cas",
                          "hello.cas" + HELLO_LINE + "; tape name  a b\n"},
        tape_verbose_case{"placed",
                          {"-pv", "-f", "wav"},
                          "hello",
                          "hello" + HELLO_LINE +
                              "; 0 bytes of filler, which no record wrote; tape name HELLO, 1200 "
                              "baud, 12.0 s\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// With the tape on standard output, the line goes to standard error.
TEST(TapeVerbose, LineGoesToStandardErrorWhenTheTapeIsOnStandardOutput) {
  temp_dir dir;
  const auto result =
      run_program(PELMO_PATH, {"-v", "-f", "cas", "--name", "HELLO", HELLO_HEX, "-"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, HELLO_CAS);
  EXPECT_EQ(result.err, "-" + HELLO_LINE + "; tape name HELLO\n");
}

} // namespace
