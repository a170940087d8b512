// Tests of the tape files: the block marker's search, the .cas layout at each padding,
// the WAV read back by the tests' own decoder, and the tape name's rules.
#include "cas_file.h"
#include "fsk_decoder.h"
#include "tape_blocks.h"
#include "tape_name.h"
#include "test_files.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// Runs the tape writers against hand-built images and compares the bytes read back from a
// temporary file with an expected layout. image_of wraps a string as an image, written lends a
// writer an open output and returns the file's content, and word spells an address as the file
// stores it. The WAV goes through the tests' own decoder, so its blocks are checked as bytes and
// cycle counts rather than raw samples. The marker search and the name rules run on tables of
// cases without any file.
const std::string MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74"s;

// The image points at the string's own bytes, so the string must outlive it. The end address is
// that of the last byte: 48 bytes at C000 end at C02F. Empty data gives start - 1, so C000 ends at
// BFFF.
finished_image image_of(const std::string &data, unsigned start, unsigned exec) {
  finished_image image;
  image.data = reinterpret_cast<const unsigned char *>(data.data());
  image.size = data.size();
  image.start = static_cast<std::uint16_t>(start);
  image.end = static_cast<std::uint16_t>(start + data.size() - 1);
  image.exec = static_cast<std::uint16_t>(exec);
  return image;
}

// Low byte first: C02F becomes 2F C0. Bits above the sixteenth are dropped.
std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// What write_cas and write_wav write, read back from a file.
template <typename Write> std::string written(Write write) {
  temp_dir dir;
  // Each lambda type instantiates its own copy of this function and so its own output object. A
  // loop that passes the same lambda opens that one object again on every turn, which also tests
  // that nothing of the last run stays in it.
  static output_file output;
  EXPECT_TRUE(open_output(output, dir.file("tape").c_str()));
  EXPECT_TRUE(write(output));
  // Closed before reading, since bytes still in the output's buffer may reach the file only now.
  EXPECT_TRUE(close_output(output));
  return read_file(dir.file("tape"));
}

// Padded with blanks to the full size and without a closing NUL, so it must be handled by its size
// and not as a C string.
const char NAME[TAPE_NAME_SIZE] = {'G', 'A', 'M', 'E', ' ', ' '};

struct marker_case {
  const char *name;
  std::string data;
  unsigned start;
  unsigned exec;
  std::size_t found; // from the data block's start, the words at 0 to 5; or NO_MARKER
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of a dump
// of its bytes.
void PrintTo(const marker_case &test, std::ostream *out) {
  *out << test.name;
}

class BlockMarker : public ::testing::TestWithParam<marker_case> {};

TEST_P(BlockMarker, IsFoundWhereItStandsWhole) {
  const auto &test = GetParam();
  EXPECT_EQ(find_block_marker(image_of(test.data, test.start, test.exec)), test.found);
}

// 55 is no byte of the marker, so the filler can neither begin nor complete a match.
const std::string FILLER(40, '\x55');

// Offsets count the six bytes of address words first, so data offset 0 is 6 and a marker after the
// filler is at 46. For in_all_three_words the data length sets the end address: 2 bytes and BADE -
// A61F - 1 zeros make BADE - A61F + 1 bytes, which end at BADE. Stored low byte first, the words
// then read 1F A6 DE BA CC 13, and the data adds 7D 74.
INSTANTIATE_TEST_SUITE_P(
    Data, BlockMarker,
    ::testing::Values(
        marker_case{"none", FILLER, 0xC000, 0xC000, NO_MARKER},
        marker_case{"no_data", "", 0xC000, 0xC000, NO_MARKER},
        marker_case{"the_whole_data", MARKER, 0xC000, 0xC000, 6},
        marker_case{"at_the_first_offset", MARKER + FILLER, 0xC000, 0xC000, 6},
        marker_case{"at_the_last_offset", FILLER + MARKER, 0xC000, 0xC000, 6 + 40},
        marker_case{"cut_by_the_end", FILLER + MARKER.substr(0, 7), 0xC000, 0xC000, NO_MARKER},
        marker_case{"short_data_cut_by_the_end", MARKER.substr(0, 7), 0xC000, 0xC000, NO_MARKER},
        marker_case{"one_byte_wrong", FILLER + MARKER.substr(0, 7) + "\x75", 0xC000, 0xC000,
                    NO_MARKER},
        marker_case{"twice_the_first_counts", FILLER + MARKER + MARKER, 0xC000, 0xC000, 6 + 40},
        // Begun by the addresses: start A61F, end BADE, execution 13CC, then 7D 74.
        marker_case{"in_all_three_words", "\x7D\x74" + std::string(0xBADE - 0xA61F - 1, '\0'),
                    0xA61F, 0x13CC, 0},
        // The execution address A61F, then DE BA CC 13 7D 74 as the first data bytes.
        marker_case{"in_the_execution_address", "\xDE\xBA\xCC\x13\x7D\x74"s + FILLER, 0xC000,
                    0xA61F, 4},
        marker_case{"in_the_words_but_data_too_short", "\xDE\xBA\xCC\x13\x7D"s, 0xC000, 0xA61F,
                    NO_MARKER}));

// The example's data bytes: 48 of them, as examples/hello.bin holds them.
const std::string HELLO_DATA = "\x21\x0C\xC0\x7E\xB7\xC8\xCD\xA2\x00\x23\x18\xF7"
                               "Hello from pelmo! Loaded at C000.\r\n\0"s;

TEST(Cas, LayoutOfTheExample) {
  const std::string cas = written([](output_file &output) {
    return write_cas(output, NAME, image_of(HELLO_DATA, 0xC000, 0xC000));
  });
  // 8 marker bytes, 10 of D0, 6 of name, 8 of marker, 6 of addresses and 48 of data make 86; two
  // zeros bring that to 88.
  const std::string expected = MARKER + std::string(10, '\xD0') + "GAME  " + MARKER +
                               "\x00\xC0\x2F\xC0\x00\xC0"s + HELLO_DATA + std::string(2, '\0');
  EXPECT_EQ(cas, expected);
  EXPECT_EQ(cas.size(), 88u);
  EXPECT_EQ(cas_file_size(HELLO_DATA.size()), 88u);
}

// 38 bytes come before the data: each data size from 0 to 8 meets another padding.
TEST(Cas, PaddedWithZerosToAMultipleOf8ForEachSize) {
  for (std::size_t size = 0; size <= 10; ++size) {
    // FF bytes, so that a padding zero cannot pass for data.
    const std::string data(size, '\xFF');
    const std::string cas = written([&](output_file &output) {
      return write_cas(output, NAME, image_of(data, 0x8000, 0x8001));
    });
    const std::size_t unpadded = 38 + size;
    // Rounds up to the next multiple of 8 and leaves a multiple as it is: 38 gives 40, 40 stays
    // 40, and 41 gives 48 with seven zeros.
    const std::size_t padded = (unpadded + 7) / 8 * 8;
    std::string expected = MARKER + std::string(10, '\xD0') + "GAME  ";
    expected += MARKER;
    expected += word(0x8000);
    // For size 0 this is 7FFF, the same start - 1 that image_of puts in the image.
    expected += word(0x8000 + size - 1);
    expected += word(0x8001);
    expected += data;
    expected += std::string(padded - unpadded, '\0');
    EXPECT_EQ(cas, expected) << size << " data bytes";
    EXPECT_EQ(cas_file_size(size), padded) << size << " data bytes";
  }
}

TEST(Cas, AWriteFailureIsReported) {
  static output_file output;
  ASSERT_TRUE(open_output(output, "/dev/full"));
  // Large enough that the failure shows during write_cas and not first at the close. From start 0
  // these 65536 bytes end at FFFF, the last address a word can hold.
  const std::string data(65536, '\1');
  EXPECT_FALSE(write_cas(output, NAME, image_of(data, 0, 0)))
      << "a full buffer went out and failed";
  // The close after a failed write must report failure too.
  EXPECT_FALSE(close_output(output));
}

// The WAV read back by the tests' decoder, at both speeds, with a data byte whose first
// bit only is set, one whose last only is, 00 and FF.
class Wav : public ::testing::TestWithParam<unsigned> {};

TEST_P(Wav, HeaderFieldsAndBlocksReadBack) {
  const unsigned baud = GetParam();
  const std::string data = "\x01\x80\x00\xFF"s + HELLO_DATA;
  const std::string wav = written([&](output_file &output) {
    return write_wav(output, NAME, image_of(data, 0xC000, 0xC010), baud);
  });
  ASSERT_GE(wav.size(), 44u);
  const wav_header header = read_wav_header(wav);
  EXPECT_EQ(header.riff, "RIFF");
  EXPECT_EQ(header.riff_size, wav.size() - 8);
  EXPECT_EQ(header.wave, "WAVE");
  EXPECT_EQ(header.fmt, "fmt ");
  EXPECT_EQ(header.fmt_size, 16u);
  EXPECT_EQ(header.format, 1u) << "PCM";
  EXPECT_EQ(header.channels, 1u);
  EXPECT_EQ(header.sample_rate, 48000u);
  EXPECT_EQ(header.byte_rate, 48000u);
  EXPECT_EQ(header.block_align, 1u);
  EXPECT_EQ(header.bits, 8u);
  EXPECT_EQ(header.data, "data");
  EXPECT_EQ(header.data_size, wav.size() - 44);
  EXPECT_EQ(wav_file_size(data.size(), baud), wav.size());
  // What --verbose gives as the playing time: every sample after the header.
  EXPECT_DOUBLE_EQ(wav_seconds(data.size(), baud), static_cast<double>(wav.size() - 44) / 48000);

  const decoded_tape tape = decode_tape(wav.substr(44));
  EXPECT_EQ(tape.fault, "");
  ASSERT_EQ(tape.blocks.size(), 2u);
  const std::size_t speed = baud / 1200; // 1 or 2
  const std::size_t half = 10 / speed;   // a 1's half-cycle: 2400 or 4800 Hz
  EXPECT_EQ(tape.blocks[0].silence, 48000u);
  EXPECT_EQ(tape.blocks[0].half_cycle, half);
  EXPECT_EQ(tape.blocks[0].header_cycles, 16000 * speed) << "a long header";
  EXPECT_EQ(tape.blocks[0].bytes, std::string(10, '\xD0') + "GAME  ");
  EXPECT_EQ(tape.blocks[1].silence, 48000u);
  EXPECT_EQ(tape.blocks[1].half_cycle, half);
  EXPECT_EQ(tape.blocks[1].header_cycles, 4000 * speed) << "a short header";
  EXPECT_EQ(tape.blocks[1].bytes,
            word(0xC000) + word(0xC000 + data.size() - 1) + word(0xC010) + data);
  EXPECT_EQ(tape.silence_after, 48000u);
}

INSTANTIATE_TEST_SUITE_P(Bauds, Wav, ::testing::Values(1200u, 2400u));

// The byte table is made for the rate of each run: a 2400-baud run after a 1200-baud
// one (and back) must not keep the other's samples.
TEST(Wav, EachRunAtItsOwnRate) {
  const std::string data = "AB";
  for (unsigned baud : {1200u, 2400u, 1200u}) {
    const std::string wav = written([&](output_file &output) {
      return write_wav(output, NAME, image_of(data, 0x9000, 0x9000), baud);
    });
    const decoded_tape tape = decode_tape(wav.substr(44));
    EXPECT_EQ(tape.fault, "") << baud;
    ASSERT_EQ(tape.blocks.size(), 2u) << baud;
    // 10 samples at 1200 baud and 5 at 2400.
    EXPECT_EQ(tape.blocks[1].half_cycle, 12000 / baud) << baud;
    // The first six bytes are the start, end and execution addresses.
    EXPECT_EQ(tape.blocks[1].bytes.substr(6), data) << baud;
  }
}

// Shared by two suites. NameFromFile takes path as a file's path and ignores name when a fault is
// expected; GivenName takes path as the tape name itself and compares name in either case.
struct name_case {
  const char *path;
  tape_name_fault fault;
  const char *name; // when taken
};

void PrintTo(const name_case &test, std::ostream *out) {
  *out << test.path;
}

class NameFromFile : public ::testing::TestWithParam<name_case> {};

TEST_P(NameFromFile, GivesThisNameOrFault) {
  const auto &test = GetParam();
  // Filled with x, so that the blanks expected after a short name must have been written by the
  // call.
  char name[TAPE_NAME_SIZE] = {'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_EQ(tape_name_from_file(test.path, name), test.fault);
  if (test.fault == tape_name_fault::none) {
    EXPECT_EQ(std::string(name, TAPE_NAME_SIZE), test.name);
  }
}

// A name from a file is in capitals, as BLOAD "CAS:NAME" is typed; only its letters
// change.
INSTANTIATE_TEST_SUITE_P(
    Names, NameFromFile,
    ::testing::Values(name_case{"game.cas", tape_name_fault::none, "GAME  "},
                      name_case{"dir/sub/game.cas", tape_name_fault::none, "GAME  "},
                      name_case{"a", tape_name_fault::none, "A     "},
                      name_case{"abcdef.wav", tape_name_fault::none, "ABCDEF"},
                      name_case{"abcdefg.wav", tape_name_fault::none, "ABCDEF"},
                      name_case{"longer than six.cas", tape_name_fault::none, "LONGER"},
                      name_case{"a.b.c", tape_name_fault::none, "A     "},
                      name_case{"dir.x/ab", tape_name_fault::none, "AB    "},
                      name_case{" ~", tape_name_fault::none, " ~    "},
                      name_case{"abcdef\xC3\xA9.cas", tape_name_fault::none, "ABCDEF"},
                      name_case{"Hi.CAS", tape_name_fault::none, "HI    "},
                      name_case{"az@[`{09.cas", tape_name_fault::none, "AZ@[`{"},
                      name_case{"a b.cas", tape_name_fault::none, "A B   "},
                      name_case{".cas", tape_name_fault::empty, ""},
                      name_case{"dir/", tape_name_fault::empty, ""},
                      name_case{"", tape_name_fault::empty, ""},
                      name_case{" .cas", tape_name_fault::spaces_only, ""},
                      name_case{"dir/      x.cas", tape_name_fault::spaces_only, ""},
                      name_case{"a\"b.cas", tape_name_fault::quote, ""},
                      name_case{"abcde\".cas", tape_name_fault::quote, ""},
                      // Cut first: a quote past the sixth character goes nowhere.
                      name_case{"abcdef\".cas", tape_name_fault::none, "ABCDEF"},
                      name_case{"\xC3\xA9t\xC3\xA9.cas", tape_name_fault::other_character, ""},
                      name_case{"ab\x7F", tape_name_fault::other_character, ""},
                      name_case{"ab\x1F", tape_name_fault::other_character, ""},
                      name_case{"-", tape_name_fault::no_file_name, ""},
                      name_case{"./-", tape_name_fault::none, "-     "}));

class GivenName : public ::testing::TestWithParam<name_case> {};

TEST_P(GivenName, IsTakenOrRefused) {
  const auto &test = GetParam();
  char name[TAPE_NAME_SIZE] = {'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_EQ(take_tape_name(test.path, name), test.fault);
  // Checked for refusals as well: the x filling must still be there, so a caller's earlier name
  // survives a bad one.
  EXPECT_EQ(std::string(name, TAPE_NAME_SIZE), test.name) << "a refused name leaves it";
}

// --name is taken as given, in its own case.
INSTANTIATE_TEST_SUITE_P(
    Names, GivenName,
    ::testing::Values(name_case{"GAME", tape_name_fault::none, "GAME  "},
                      name_case{"game", tape_name_fault::none, "game  "},
                      name_case{"A", tape_name_fault::none, "A     "},
                      name_case{"ABCDEF", tape_name_fault::none, "ABCDEF"},
                      name_case{" ~.x/-", tape_name_fault::none, " ~.x/-"},
                      name_case{" A", tape_name_fault::none, " A    "},
                      name_case{"A     ", tape_name_fault::none, "A     "},
                      name_case{"ABCDEFG", tape_name_fault::too_long, "xxxxxx"},
                      name_case{"", tape_name_fault::empty, "xxxxxx"},
                      name_case{" ", tape_name_fault::spaces_only, "xxxxxx"},
                      name_case{"      ", tape_name_fault::spaces_only, "xxxxxx"},
                      name_case{"\"", tape_name_fault::quote, "xxxxxx"},
                      name_case{"a\"b", tape_name_fault::quote, "xxxxxx"},
                      name_case{"ABCDE\"", tape_name_fault::quote, "xxxxxx"},
                      name_case{"\xC3\xA9", tape_name_fault::other_character, "xxxxxx"},
                      name_case{"AB\x7F", tape_name_fault::other_character, "xxxxxx"},
                      name_case{"\x1F", tape_name_fault::other_character, "xxxxxx"}));

// The name without the spaces that pad it, as --verbose gives it: spaces inside or
// before it stay.
TEST(TapeName, LengthLeavesOutOnlyTheTrailingSpaces) {
  const struct {
    const char *name;
    std::size_t length;
  } cases[] = {{"ABCDEF", 6}, {"A     ", 1}, {"A B   ", 3}, {"  A   ", 3},
               {"     A", 6}, {"ABCDE ", 5}, {"      ", 0}};
  for (const auto &test : cases) {
    char name[TAPE_NAME_SIZE];
    std::memcpy(name, test.name, TAPE_NAME_SIZE);
    EXPECT_EQ(tape_name_length(name), test.length) << '"' << test.name << '"';
  }
}

// The count stops at the name's first character: a space in the memory before it is no
// padding of the name's.
TEST(TapeName, LengthStopsAtTheNamesFirstCharacter) {
  const char memory[2 + TAPE_NAME_SIZE] = {'x', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const auto &name = *reinterpret_cast<const char(*)[TAPE_NAME_SIZE]>(memory + 2);
  EXPECT_EQ(tape_name_length(name), 0u);
}

} // namespace
