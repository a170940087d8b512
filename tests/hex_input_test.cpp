// Tests of the line reader's text rules and of the digit decoding.
#include "hex_digits.h"
#include "line_reader.h"
#include "record_walk.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Every line read_line returns from the bytes, until it returns null, with each read
// asking for block_size bytes.
std::vector<std::string> lines_of(const std::string &bytes, std::size_t size = 1024,
                                  std::size_t block_size = INPUT_BUFFER_SIZE) {
  temp_dir dir;
  write_file(dir.file("in"), bytes);
  static input_file input;
  EXPECT_TRUE(open_input(input, dir.file("in").c_str()));
  input.block_size = block_size;
  std::vector<char> buffer(size);
  std::vector<std::string> lines;
  std::size_t length = 0;
  while (read_line(buffer.data(), size, input, &length)) {
    EXPECT_EQ(buffer[length], '\0');
    lines.emplace_back(buffer.data(), length);
  }
  EXPECT_FALSE(input.failed);
  EXPECT_EQ(read_line(buffer.data(), size, input), nullptr) << "the end must stay the end";
  close_input(input);
  return lines;
}

using lines = std::vector<std::string>;

struct text_case {
  const char *name;
  std::string bytes;
  lines expected;
};

void PrintTo(const text_case &test, std::ostream *out) {
  *out << test.name;
}

// Each case at several read sizes: the program's own block, and small ones that put a
// block's edge everywhere in a line, as a pipe or a terminal may.
class TextRules : public ::testing::TestWithParam<std::tuple<text_case, std::size_t>> {};

TEST_P(TextRules, GivesTheseLinesWhateverTheReadSize) {
  const auto &[test, block_size] = GetParam();
  EXPECT_EQ(lines_of(test.bytes, 1024, block_size), test.expected);
}

const std::string nul(1, '\0');

const std::string LONG_LINE = ":" + std::string(1100, '7');

// Lines of 15 characters that fill the program's block exactly, each newline included.
const std::string LINE_OF_15 = "0123456789ABCDE";
const std::string FULL_BLOCK = [] {
  std::string block;
  while (block.size() < INPUT_BUFFER_SIZE)
    block += LINE_OF_15 + "\n";
  return block;
}();
const lines FULL_BLOCK_LINES(INPUT_BUFFER_SIZE / 16, LINE_OF_15);

lines and_then(lines first, const std::string &last) {
  first.push_back(last);
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    ReadLine, TextRules,
    ::testing::Combine(
        ::testing::Values(text_case{"lf", ":01\n:02\n", {":01", ":02"}},
                          text_case{"cr_lf", ":01\r\n:02\r\n", {":01", ":02"}},
                          text_case{"last_line_without_newline", ":01\n:02", {":01", ":02"}},
                          text_case{"empty_lines_are_lines", "\n\r\n:01\n", {"", "", ":01"}},
                          text_case{"cr_inside_a_line_is_dropped", ":0\r1\r\r\n", {":01"}},
                          // The first line always takes the general path; later ones can
                          // be taken in one step, which must see the carriage return.
                          text_case{"cr_inside_a_later_line_is_dropped",
                                    ":01\n:010001004\r2BC\n:03\n",
                                    {":01", ":0100010042BC", ":03"}},
                          text_case{"long_line_is_cut_after_1023_characters",
                                    ":01\n" + LONG_LINE + "\n",
                                    {":01", LONG_LINE.substr(0, 1023), LONG_LINE.substr(1023)}},
                          text_case{"cr_alone_joins_lines", ":01\r:02\r", {":01:02"}},
                          // Read 7 at a time, the last block is "e\nf\r", and the byte
                          // after it in the block is still a newline of the block before:
                          // a carriage return at the end of the bytes read is no CR LF.
                          text_case{"cr_at_the_end_of_a_short_last_block",
                                    "abc\n\nx\ne\nf\r",
                                    {"abc", "", "x", "e", "f"}},
                          text_case{"cr_only_is_no_line", "\r\r\r", {}},
                          text_case{"empty_file_is_no_line", "", {}},
                          text_case{"eof_mark_after_last_line", ":01\r\n\x1a", {":01"}},
                          text_case{"eof_mark_first", "\x1a:01\n", {}},
                          text_case{"eof_mark_after_crs", "\r\r\x1a:01\n", {}},
                          text_case{"eof_mark_cuts_a_line",
                                    ":01\n:0\x1a"
                                    "2\n:03\n",
                                    {":01", ":0"}},
                          text_case{
                              "zero_byte_is_a_character", ":0" + nul + "1\n", {":0" + nul + "1"}},
                          text_case{"newline_as_the_last_byte_of_a_block", FULL_BLOCK + ":01\n",
                                    and_then(FULL_BLOCK_LINES, ":01")},
                          // The block ends in the carriage return; its newline opens the next.
                          text_case{"cr_lf_across_the_end_of_a_block",
                                    FULL_BLOCK.substr(0, INPUT_BUFFER_SIZE - 1) + "\r\n:01\n",
                                    and_then(FULL_BLOCK_LINES, ":01")}),
        ::testing::Values(INPUT_BUFFER_SIZE, 1, 2, 3, 7, 1024)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param).name) + "_read_" +
             std::to_string(std::get<1>(info.param));
    });

TEST(ReadLine, CutsLongLinesAfterSizeLessOneCharacters) {
  const std::string exact(1023, 'A');
  EXPECT_EQ(lines_of(exact + "\n:01\n"), (lines{exact, "", ":01"}));
  EXPECT_EQ(lines_of(exact + "BC\n"), (lines{exact, "BC"}));
  // Carriage returns do not count against the limit.
  EXPECT_EQ(lines_of(std::string(1021, 'A') + "\r\r\rB\n"), (lines{std::string(1021, 'A') + "B"}));
  EXPECT_EQ(lines_of("abc\n", 2), (lines{"a", "b", "c", ""}));
}

TEST(ReadLine, LinesAcrossBlockBoundariesComeBackWhole) {
  std::string bytes;
  lines expected;
  for (int n = 0; bytes.size() < 3 * INPUT_BUFFER_SIZE + 100; ++n) {
    std::string line = ":" + std::to_string(n) + std::string(n % 97, 'F');
    bytes += line + (n % 2 ? "\r\n" : "\n");
    expected.push_back(line);
  }
  EXPECT_EQ(lines_of(bytes), expected);
}

// A read that returned nothing (a terminal's Ctrl-D, a pipe whose writer closed) is the
// end, even if more would come later.
TEST(ReadLine, TheEndStaysTheEnd) {
  temp_dir dir;
  write_file(dir.file("in"), ":01\n");
  static input_file input;
  ASSERT_TRUE(open_input(input, dir.file("in").c_str()));
  char buffer[16];
  ASSERT_NE(read_line(buffer, sizeof buffer, input), nullptr);
  ASSERT_EQ(read_line(buffer, sizeof buffer, input), nullptr);
  write_file(dir.file("in"), ":01\n:02\n");
  EXPECT_EQ(read_line(buffer, sizeof buffer, input), nullptr) << "read again after the end";
  close_input(input);
}

// A read interrupted by a signal is asked again, and when that one returns nothing, the
// input has ended, though errno still tells of the interruption: a terminal gives its
// Ctrl-D once, and what is typed after it is no part of the input.
TEST(ReadLine, AnEndAfterAnInterruptedReadIsTheEnd) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
    GTEST_SKIP() << "no pseudo-terminal here";
  static input_file input;
  ASSERT_TRUE(open_input(input, ptsname(terminal)));
  termios modes{};
  ASSERT_EQ(tcgetattr(input.fd, &modes), 0);
  modes.c_lflag = (modes.c_lflag | ICANON) & ~tcflag_t{ECHO};
  modes.c_cc[VEOF] = 4;
  ASSERT_EQ(tcsetattr(input.fd, TCSANOW, &modes), 0);
  const std::string typed = ":01\n\x04:02\n";
  ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  char buffer[16];
  ASSERT_NE(read_line(buffer, sizeof buffer, input), nullptr);
  EXPECT_EQ(std::string(buffer), ":01");
  errno = EINTR;
  const char *after_the_end = read_line(buffer, sizeof buffer, input);
  EXPECT_EQ(after_the_end, nullptr) << "took \"" << buffer << "\" typed after the end";
  EXPECT_FALSE(input.failed);
  close_input(input);
  close(terminal);
}

// An input opened while descriptor 0 was free takes it, and closing the input gives it
// back. The modes close the input twice, once before the output is opened and again at
// the end of the run: the second close must leave alone whatever took the number since.
TEST(CloseInput, GivesBackDescriptor0AndClosesOnlyOnce) {
  temp_dir dir;
  write_file(dir.file("in"), ":01\n");
  const int standard_input = dup(0);
  close(0);
  static input_file input;
  const bool opened_on_0 = open_input(input, dir.file("in").c_str()) && input.fd == 0;
  close_input(input);
  const bool closed = fcntl(0, F_GETFD) == -1;
  const int later = open(dir.file("in").c_str(), O_RDONLY);
  close_input(input);
  const bool later_open = fcntl(later, F_GETFD) != -1;
  close(later);
  if (standard_input >= 0) {
    dup2(standard_input, 0);
    close(standard_input);
  }
  ASSERT_TRUE(opened_on_0);
  EXPECT_TRUE(closed) << "descriptor 0 was kept";
  EXPECT_TRUE(later_open) << "the second close closed descriptor " << later;
}

TEST(ReadLine, ReadErrorIsNotTheEnd) {
  temp_dir dir;
  static input_file input;
  ASSERT_TRUE(open_input(input, dir.path.c_str()));
  char buffer[16];
  EXPECT_EQ(read_line(buffer, sizeof buffer, input), nullptr);
  EXPECT_TRUE(input.failed);
  close_input(input);
}

// Each piece read_line returns, with the number of its line and whether it is the rest
// of a line cut before it.
struct numbered_piece {
  std::string text;
  std::size_t line;
  bool continues;
  bool operator==(const numbered_piece &other) const {
    return text == other.text && line == other.line && continues == other.continues;
  }
};

void PrintTo(const numbered_piece &piece, std::ostream *out) {
  *out << '"' << piece.text << "\" line " << piece.line << (piece.continues ? " rest" : "");
}

std::vector<numbered_piece> numbered_pieces(const std::string &bytes, std::size_t size,
                                            std::size_t block_size) {
  temp_dir dir;
  write_file(dir.file("in"), bytes);
  static input_file input;
  EXPECT_TRUE(open_input(input, dir.file("in").c_str()));
  EXPECT_EQ(last_line(input), 0u) << "before the first piece";
  input.block_size = block_size;
  std::vector<char> buffer(size);
  std::vector<numbered_piece> pieces;
  std::size_t length = 0;
  while (read_line(buffer.data(), size, input, &length))
    pieces.push_back(
        {std::string(buffer.data(), length), last_line(input), continues_a_line(input)});
  if (!pieces.empty()) {
    EXPECT_EQ(last_line(input), pieces.back().line) << "the end moves no count";
  }
  close_input(input);
  return pieces;
}

struct numbering_case {
  const char *name;
  std::string bytes;
  std::size_t size; // of the buffer: pieces of size - 1 characters at most
  std::vector<numbered_piece> expected;
};

void PrintTo(const numbering_case &test, std::ostream *out) {
  *out << test.name;
}

class LineNumbers : public ::testing::TestWithParam<std::tuple<numbering_case, std::size_t>> {};

TEST_P(LineNumbers, CountNewlinesAndKeepALinesNumberInEachPiece) {
  const auto &[test, block_size] = GetParam();
  EXPECT_EQ(numbered_pieces(test.bytes, test.size, block_size), test.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ReadLine, LineNumbers,
    ::testing::Combine(
        ::testing::Values(
            numbering_case{
                "first_and_last_line", "ab\ncd\n", 5, {{"ab", 1, false}, {"cd", 2, false}}},
            numbering_case{
                "last_line_without_newline", "ab\ncd", 5, {{"ab", 1, false}, {"cd", 2, false}}},
            numbering_case{"empty_lines_and_cr_lf",
                           "\r\n\n\r\n",
                           5,
                           {{"", 1, false}, {"", 2, false}, {"", 3, false}}},
            // A piece that fills the buffer exactly leaves its newline to an empty rest.
            numbering_case{"piece_exactly_full",
                           "abcd\nef\n",
                           5,
                           {{"abcd", 1, false}, {"", 1, true}, {"ef", 2, false}}},
            numbering_case{
                "line_in_three_pieces",
                "abcdefghij\nk\n",
                5,
                {{"abcd", 1, false}, {"efgh", 1, true}, {"ij", 1, true}, {"k", 2, false}}},
            numbering_case{"last_line_exactly_full_without_newline",
                           "ab\nabcd",
                           5,
                           {{"ab", 1, false}, {"abcd", 2, false}}},
            numbering_case{
                "cr_alone_is_one_line", "ab\rcd\ref\r", 5, {{"abcd", 1, false}, {"ef", 1, true}}},
            numbering_case{"nothing_but_crs_is_no_line", "\r\r", 5, {}}),
        ::testing::Values(INPUT_BUFFER_SIZE, 1, 3)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param).name) + "_read_" +
             std::to_string(std::get<1>(info.param));
    });

// Read again from the start, the count starts again too; a pipe cannot go back.
TEST(ReadLine, RewindStartsTheCountAgain) {
  temp_dir dir;
  write_file(dir.file("in"), "ab\ncd\n");
  static input_file input;
  ASSERT_TRUE(open_input(input, dir.file("in").c_str()));
  char buffer[16];
  while (read_line(buffer, sizeof buffer, input))
    ;
  ASSERT_EQ(last_line(input), 2u);
  ASSERT_TRUE(rewind_input(input));
  EXPECT_EQ(last_line(input), 0u);
  ASSERT_NE(read_line(buffer, sizeof buffer, input), nullptr);
  EXPECT_EQ(std::string(buffer), "ab");
  EXPECT_EQ(last_line(input), 1u);
  close_input(input);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  input.fd = ends[0];
  EXPECT_FALSE(rewind_input(input));
  close_input(input);
  close(ends[1]);
}

// A standard input that a shell has read from before the run begins where the shell left
// it, and is read again from there.
TEST(ReadLine, RewindGoesBackToWhereTheInputBegan) {
  temp_dir dir;
  write_file(dir.file("in"), "ab\ncd\nef\n");
  const int file = open(dir.file("in").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(lseek(file, 3, SEEK_SET), 3);
  const int standard_input = dup(0);
  ASSERT_GE(standard_input, 0);
  static input_file input;
  const bool opened = dup2(file, 0) == 0 && open_input(input, "-");
  dup2(standard_input, 0);
  close(standard_input);
  close(file);
  ASSERT_TRUE(opened);
  char buffer[16];
  for (int walk = 0; walk < 2; ++walk) {
    ASSERT_NE(read_line(buffer, sizeof buffer, input), nullptr) << walk;
    EXPECT_EQ(std::string(buffer), "cd") << walk;
    EXPECT_EQ(last_line(input), 1u) << walk;
    while (read_line(buffer, sizeof buffer, input))
      ;
    EXPECT_EQ(last_line(input), 2u) << walk;
    ASSERT_TRUE(walk == 1 || rewind_input(input));
  }
  close_input(input);
}

TEST(HexValue, DigitsOfBothCases) {
  const std::string upper = "0123456789ABCDEF";
  const std::string lower = "0123456789abcdef";
  for (unsigned value = 0; value < 16; ++value) {
    EXPECT_EQ(hex_value(upper[value]), value) << upper[value];
    EXPECT_EQ(hex_value(lower[value]), value) << lower[value];
  }
}

TEST(HexValue, EverythingElseIsZero) {
  const std::string digits = "0123456789ABCDEFabcdef";
  for (int ch = 0; ch < 256; ++ch) {
    if (digits.find(static_cast<char>(ch)) == std::string::npos) {
      EXPECT_EQ(hex_value(static_cast<char>(ch)), 0u) << "character " << ch;
    }
  }
}

TEST(HexValue, BytesAndWordsHighDigitFirst) {
  EXPECT_EQ(hex_byte("7B"), 0x7Bu);
  EXPECT_EQ(hex_byte("ff"), 0xFFu);
  EXPECT_EQ(hex_byte("G1"), 0x01u);
  EXPECT_EQ(hex_word("C000"), 0xC000u);
  EXPECT_EQ(hex_word("abcd"), 0xABCDu);
  EXPECT_EQ(hex_word("12\0"), 0x1200u) << "the terminating zero reads as 0";
}

// A digit's value by the plainest rule, to hold the decoders against: -1 for a
// character that is no digit.
int digit_of(char ch) {
  static const char DIGITS[] = "0123456789abcdef";
  const char lower = ch >= 'A' && ch <= 'F' ? static_cast<char>(ch - 'A' + 'a') : ch;
  for (int value = 0; value < 16; ++value)
    if (DIGITS[value] == lower)
      return value;
  return -1;
}

TEST(HexBytes, DecodeAndCheckRunsForEveryCharacterAtEveryPlace) {
  // Runs of every length up to 40 bytes cover the 16-byte steps and the tails; the
  // rotations put each of the 256 characters at each place, and the runs of digits
  // alone show each value at each place in a run that passes the check.
  for (unsigned rotation = 0; rotation < 512; ++rotation) {
    std::string text(80, '\0');
    for (unsigned place = 0; place < text.size(); ++place)
      text[place] = rotation < 256 ? static_cast<char>((rotation + place * 7) & 0xFF)
                                   : "0123456789abcdefABCDEF"[(rotation + place * 5) % 22];
    for (std::size_t count = 0; count <= 40; ++count) {
      std::vector<unsigned char> bytes(count + 1, 0xEE);
      const bool valid = hex_bytes(text.data(), bytes.data(), count);
      bool all_digits = true;
      for (std::size_t k = 0; k < 2 * count; ++k)
        all_digits = all_digits && digit_of(text[k]) >= 0;
      ASSERT_EQ(valid, all_digits) << "rotation " << rotation << " count " << count;
      unsigned expected_sum = 0;
      for (std::size_t k = 0; all_digits && k < count; ++k) {
        const auto byte =
            static_cast<unsigned>(digit_of(text[2 * k]) * 16 + digit_of(text[2 * k + 1]));
        ASSERT_EQ(bytes[k], byte) << "rotation " << rotation << " byte " << k;
        expected_sum += byte;
      }
      if (all_digits) {
        // The sum the bytes make holds, and no other.
        std::vector<unsigned char> again(count + 1);
        ASSERT_TRUE(hex_bytes(text.data(), again.data(), count, expected_sum & 0xFF))
            << "rotation " << rotation << " count " << count;
        ASSERT_FALSE(hex_bytes(text.data(), again.data(), count, (expected_sum + 1) & 0xFF))
            << "rotation " << rotation << " count " << count;
        ASSERT_FALSE(hex_bytes(text.data(), again.data(), count, (expected_sum + 0x80) & 0xFF));
      } else {
        ASSERT_FALSE(hex_bytes(text.data(), bytes.data(), count, 0));
      }
      ASSERT_EQ(bytes[count], 0xEE) << "wrote past the run";
    }
  }
}

TEST(HexBytes, TheFirstNonDigitOfARun) {
  EXPECT_EQ(first_non_digit("0aF9", 4), 4u);
  EXPECT_EQ(first_non_digit("G0", 2), 0u);
  EXPECT_EQ(first_non_digit("00g", 3), 2u);
  EXPECT_EQ(first_non_digit("0 ", 2), 1u);
  EXPECT_EQ(first_non_digit("", 0), 0u);
  EXPECT_EQ(first_non_digit("0aF9F", 4), 4u) << "looked past the run";
}

// A record's longest data, 255 bytes, is 15 steps of 16 and a tail of 15: a character
// that is no digit in any place of the last step or of the tail fails the run, with or
// without a sum to check.
TEST(HexBytes, LongestRecordWithOneNonDigitInAnyPlaceOfItsLastStepOrTail) {
  std::string text;
  unsigned sum = 0;
  for (unsigned k = 0; k < 255; ++k) {
    text += hex((k * 37 + 11) & 0xFF, 2);
    sum += (k * 37 + 11) & 0xFF;
  }
  std::vector<unsigned char> bytes(255);
  ASSERT_TRUE(hex_bytes(text.data(), bytes.data(), 255, sum & 0xFF));
  for (unsigned k = 0; k < 255; ++k)
    ASSERT_EQ(bytes[k], (k * 37 + 11) & 0xFF) << "byte " << k;
  // The last step and the tail, 16 + 15 bytes of two digits: from byte 224 on.
  const std::size_t last_step = text.size() - 62;
  for (std::size_t place = last_step; place < text.size(); ++place) {
    std::string wrong = text;
    wrong[place] = 'g';
    EXPECT_FALSE(hex_bytes(wrong.data(), bytes.data(), 255)) << "at " << place;
    EXPECT_FALSE(hex_bytes(wrong.data(), bytes.data(), 255, sum & 0xFF)) << "at " << place;
  }
}

TEST(RecordFields, DecodeAndCheckEveryCharacterAtEveryPlace) {
  // A buffer of exactly nine characters, so that the sanitizer build catches a read
  // past position 8.
  std::vector<char> line(9, ':');
  for (unsigned rotation = 0; rotation < 512; ++rotation) {
    bool all_digits = true;
    for (unsigned place = 1; place < line.size(); ++place) {
      line[place] = rotation < 256 ? static_cast<char>((rotation + place * 37) & 0xFF)
                                   : "0123456789abcdefABCDEF"[(rotation + place * 3) % 22];
      all_digits = all_digits && digit_of(line[place]) >= 0;
    }
    record_fields fields;
    ASSERT_EQ(decode_record_fields(line.data(), fields), all_digits) << "rotation " << rotation;
    if (!all_digits)
      continue;
    const auto value = [&](unsigned from, unsigned digits) {
      unsigned made = 0;
      for (unsigned k = 0; k < digits; ++k)
        made = made * 16 + static_cast<unsigned>(digit_of(line[from + k]));
      return made;
    };
    ASSERT_EQ(fields.count, value(1, 2)) << "rotation " << rotation;
    ASSERT_EQ(fields.address, value(3, 4)) << "rotation " << rotation;
    ASSERT_EQ(fields.type, value(7, 2)) << "rotation " << rotation;
  }
}

TEST(RecordFields, EveryCharacterAtEveryPlaceIsItsDigitInItsField) {
  // A buffer of exactly nine characters, so that the sanitizer build catches a read
  // past position 8. Around the one character tried, the digits are 0; a character that
  // is no digit fails the line, wherever it stands.
  std::vector<char> line(9, '0');
  line[0] = ':';
  for (int ch = 0; ch < 256; ++ch) {
    for (unsigned place = 1; place < line.size(); ++place) {
      line[place] = static_cast<char>(ch);
      const int digit = digit_of(static_cast<char>(ch));
      record_fields fields;
      ASSERT_EQ(decode_record_fields(line.data(), fields), digit >= 0)
          << "character " << ch << " at " << place;
      line[place] = '0';
      if (digit < 0)
        continue;
      const auto value = static_cast<unsigned>(digit);
      // Each field's digits stand high digit first: count at 1-2, address at 3-6, type
      // at 7-8.
      const unsigned count = place <= 2 ? value << 4 * (2 - place) : 0;
      const unsigned address = place >= 3 && place <= 6 ? value << 4 * (6 - place) : 0;
      const unsigned type = place >= 7 ? value << 4 * (8 - place) : 0;
      ASSERT_EQ(fields.count, count) << "character " << ch << " at " << place;
      ASSERT_EQ(fields.address, address) << "character " << ch << " at " << place;
      ASSERT_EQ(fields.type, type) << "character " << ch << " at " << place;
    }
  }
}

TEST(RecordFields, OfARecordLine) {
  record_fields fields;
  ASSERT_TRUE(decode_record_fields(":10c0F00400", fields));
  EXPECT_EQ(fields.count, 0x10u);
  EXPECT_EQ(fields.address, 0xC0F0u);
  EXPECT_EQ(fields.type, 0x04u);
}

TEST(HexBytes, MixedCaseData) {
  const std::string text = "00ff7Fa0Bc9955AAaa0123456789abcdefABCDEF";
  std::vector<unsigned char> bytes(20);
  hex_bytes(text.data(), bytes.data(), bytes.size());
  const std::vector<unsigned char> expected = {0x00, 0xFF, 0x7F, 0xA0, 0xBC, 0x99, 0x55,
                                               0xAA, 0xAA, 0x01, 0x23, 0x45, 0x67, 0x89,
                                               0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(bytes, expected);
}

// The mark is taken out of a line with the line's terminating zero and nothing after
// it: a line read into a buffer that ends right after its zero, before a page that no
// one may read, is read no further.
TEST(ByteOrderMark, IsTakenOutOfALineReadingNothingPastItsZero) {
  const std::string text = "\xEF\xBB\xBF:00000001FF";
  temp_dir dir;
  write_file(dir.file("in"), text + "\n");
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void *pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  char *page_end = static_cast<char *>(pages) + page;
  ASSERT_EQ(mprotect(page_end, page, PROT_NONE), 0);
  char *line = page_end - (text.size() + 1);
  static input_file input;
  ASSERT_TRUE(open_input(input, dir.file("in").c_str()));
  std::size_t length = 0;
  ASSERT_NE(read_line(line, text.size() + 1, input, &length), nullptr);
  ASSERT_EQ(length, text.size());
  EXPECT_TRUE(pass_over_byte_order_mark(line, length, input));
  EXPECT_EQ(length, text.size() - 3);
  EXPECT_EQ(std::string(line), text.substr(3));
  close_input(input);
  munmap(pages, 2 * page);
}

} // namespace
