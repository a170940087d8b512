// Tests of the load-image writer on real files, a pipe and a full device, and of the
// default mode's runs through the driver, one after another and into outputs that cannot
// be opened or cannot go back.
#include "conversion.h"
#include "load_image_file.h"
#include "placed_run.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// The writer lays out the header, then the data, whatever their size: a piece of the
// data just below the size that goes out straight from memory, one of that size, one
// larger than the buffer, and all of memory.
TEST(LoadImage, HeaderThenEveryByteOfTheData) {
  for (const std::size_t size : {std::size_t{1}, DIRECT_WRITE_SIZE - 1, DIRECT_WRITE_SIZE,
                                 OUTPUT_BUFFER_SIZE + 1, std::size_t{0x10000}}) {
    temp_dir dir;
    static output_file output;
    ASSERT_TRUE(open_output(output, dir.file("out").c_str()));
    const std::string data = bytes_from(0x41, static_cast<unsigned>(size), 7);
    const auto end = static_cast<std::uint16_t>(size - 1);
    const finished_image made{reinterpret_cast<const unsigned char *>(data.data()), size, 0, end,
                              0xBEEF};
    ASSERT_TRUE(write_load_image(output, made)) << size;
    ASSERT_TRUE(close_output(output)) << size;
    EXPECT_EQ(read_file(dir.file("out")), image(0, data, 0xBEEF)) << size;
  }
}

// The image goes out whole, in order, to an output that cannot go back: a pipe.
TEST(LoadImage, APipeTakesTheImageInOrder) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  static output_file output;
  output.fd = ends[1];
  output.failed = false;
  output.filled = 0;
  output.beside = false;
  const std::string data(DIRECT_WRITE_SIZE, 'Q');
  const finished_image made{reinterpret_cast<const unsigned char *>(data.data()), data.size(),
                            0xC000, static_cast<std::uint16_t>(0xC000 + data.size() - 1), 0xC000};
  // The pipe holds more than the image, so that the writes end before the reads start.
  ASSERT_TRUE(write_load_image(output, made));
  ASSERT_TRUE(close_output(output));
  std::string taken;
  char piece[1024];
  for (ssize_t got; (got = read(ends[0], piece, sizeof piece)) > 0;)
    taken.append(piece, static_cast<std::size_t>(got));
  close(ends[0]);
  EXPECT_EQ(taken, image(0xC000, data));
}

TEST(LoadImage, WriteFailuresAreReported) {
  SKIP_WITHOUT_FULL_DEVICE();
  static output_file output;
  for (const std::size_t size : {std::size_t{2}, DIRECT_WRITE_SIZE}) {
    ASSERT_TRUE(open_output(output, "/dev/full"));
    const std::string data(size, 'Q');
    const finished_image made{reinterpret_cast<const unsigned char *>(data.data()), size, 0,
                              static_cast<std::uint16_t>(size - 1), 0};
    // A small image stays in the buffer until the close, a large one goes out at once,
    // and then the failure sticks.
    const bool buffered = size < DIRECT_WRITE_SIZE;
    EXPECT_EQ(write_load_image(output, made), buffered) << size;
    EXPECT_EQ(write_bytes(output, made.data, 1), buffered) << size;
    EXPECT_FALSE(close_output(output)) << size;
    EXPECT_EQ(output.error, ENOSPC) << size;
  }
}

// The image is kept from run to run in-process; clearing it leaves nothing of the last
// run: neither its bytes nor their marks.
TEST(PlacedImage, ClearedImageHoldsNothingOfTheLastRun) {
  static placed_memory image;
  place_refusal refused;
  clear_placed_memory(image);
  ASSERT_EQ(place_data_bytes(image, 0x1000, "4142", 2, refused), place_result::done);
  ASSERT_EQ(place_data_bytes(image, 0x2040, "43", 1, refused), place_result::done);
  clear_placed_memory(image);
  EXPECT_FALSE(image.placed);
  ASSERT_EQ(place_data_bytes(image, 0x1001, "58", 1, refused), place_result::done)
      << "a byte of the last run still counted as placed";
  ASSERT_EQ(place_data_bytes(image, 0x1003, "59", 1, refused), place_result::done);
  EXPECT_EQ(image.lowest, 0x1001);
  EXPECT_EQ(image.highest, 0x1003);
  EXPECT_EQ(image.memory[0x1000], 0) << "a byte of the last run is still in memory";
  EXPECT_EQ(image.memory[0x1002], 0) << "a hole holds more than 00";
  EXPECT_EQ(image.memory[0x2040], 0);
  static output_file output;
  temp_dir dir;
  ASSERT_TRUE(open_output(output, dir.file("out").c_str()));
  const finished_image placed{image.memory + image.lowest, 3, image.lowest, image.highest, 0x1234};
  ASSERT_TRUE(write_load_image(output, placed));
  ASSERT_TRUE(close_output(output));
  EXPECT_EQ(read_file(dir.file("out")), "\xFE\x01\x10\x03\x10\x34\x12"
                                        "X\0Y"s);
}

// Clearing takes every mark of the last run out of the map, from its first byte to its
// last: other bytes then land at each place it wrote, at either end of a word of the map.
TEST(PlacedImage, ClearedImageTakesOtherBytesWhereTheLastRunPlacedSome) {
  static placed_memory image;
  place_refusal refused;
  clear_placed_memory(image);
  const std::string ones = [] {
    std::string digits;
    for (unsigned k = 0; k < 0x81; ++k)
      digits += "41";
    return digits;
  }();
  ASSERT_EQ(place_data_bytes(image, 0, "41", 1, refused), place_result::done);
  ASSERT_EQ(place_data_bytes(image, 0xFF7F, ones.c_str(), 0x81, refused), place_result::done);
  clear_placed_memory(image);
  for (const unsigned address : {0x0000u, 0xFF7Fu, 0xFF80u, 0xFFBFu, 0xFFC0u, 0xFFFFu}) {
    EXPECT_EQ(place_data_bytes(image, address, "42", 1, refused), place_result::done)
        << std::hex << address;
    EXPECT_EQ(image.memory[address], 0x42) << std::hex << address;
  }
  EXPECT_EQ(image.memory[0xFF81], 0) << "a byte of the last run is still in memory";
  EXPECT_EQ(placed_count(image), 6u);
}

// Runs one after another in one process, through the driver, which keeps its input and
// output objects in static storage: each run of the default mode reads its input and
// writes its image as if it were the first, whatever the run before it ended in.
struct in_process_case {
  const char *name;
  std::string first_input;
  std::string first_output; // "": a file in the test's folder
  std::string input;
  std::string first_line;           // of the second run's message; "": it converts
  unsigned line;                    // of the failure, else 0
  const char *verbose;              // what --verbose tells after the output's name
  std::optional<std::string> image; // what the second run leaves in its output; none: no
                                    // output file
};

void PrintTo(const in_process_case &test, std::ostream *out) {
  *out << test.name;
}

// One run of the whole program in-process, under --verbose.
struct run_result {
  int status;
  std::string answers;
  std::string messages;
};

run_result run_verbose(const std::string &input, const std::string &output) {
  const char *argv[] = {"pelmo", "-v", input.c_str(), output.c_str()};
  const stream_file answers;
  const stream_file messages;
  const int status = run_conversion(4, argv, answers.file, messages.file);
  return {status, answers.text(), messages.text()};
}

class InProcess : public ::testing::TestWithParam<in_process_case> {};

TEST_P(InProcess, ARunAfterAnotherGivesWhatItGivesAlone) {
  const auto &test = GetParam();
  if (test.first_output == FULL_DEVICE)
    SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  const std::string in = dir.file("in.hex");
  const std::string out = dir.file("out.bin");
  write_file(dir.file("first.hex"), test.first_input);
  write_file(in, test.input);
  run_verbose(dir.file("first.hex"),
              test.first_output.empty() ? dir.file("first.bin") : test.first_output);
  const run_result result = run_verbose(in, out);
  const message_lines lines = split_message(result.messages);
  EXPECT_EQ(result.status, test.first_line.empty() ? 0 : 1);
  EXPECT_EQ(lines.first, test.first_line);
  if (!test.first_line.empty()) {
    EXPECT_EQ(lines.second.rfind(where(in, test.line), 0), 0u) << lines.second;
  }
  EXPECT_EQ(result.answers, test.verbose ? out + test.verbose : "");
  if (test.image)
    EXPECT_EQ(read_file(out), *test.image);
  else
    EXPECT_FALSE(file_exists(out)) << "the output was made";
}

const std::string TWO_BYTES = record(0xC000, 0, "AB") + END_RECORD;
const char *const TWO_BYTES_TOLD = ": C000-C001, 2 bytes, run at C000\n";
// A record of 255 bytes, then filler up to 3,009 characters without a newline: the run
// ends inside the rest of its first line.
const std::string LONG_FIRST_LINE = record_of_length(0, std::string(255, '\xAA'), 3009, "");

INSTANTIATE_TEST_SUITE_P(
    LoadImage, InProcess,
    ::testing::Values(
        // --verbose's count is that of this run's bytes alone.
        in_process_case{"after_a_larger_image",
                        record(0x8000, 0, std::string(48, 'Z')) + END_RECORD, "", TWO_BYTES, "", 0,
                        TWO_BYTES_TOLD, image(0xC000, "AB")},
        // A write that failed is the last output's failure, not this one's.
        in_process_case{"after_an_output_that_could_not_be_written", TWO_BYTES, FULL_DEVICE,
                        TWO_BYTES, "", 0, TWO_BYTES_TOLD, image(0xC000, "AB")},
        // The last input ended inside the rest of a long first line: this one, empty,
        // ends before its first line as any empty input.
        in_process_case{"empty_input_after_one_that_ended_in_a_cut_piece", LONG_FIRST_LINE, "", "",
                        NOT_INTEL_HEX, 0, nullptr, std::nullopt},
        in_process_case{"line_numbers_after_one_that_ended_in_a_cut_piece", LONG_FIRST_LINE, "",
                        record(0xC000, 0, "AB") + "\n" + END_RECORD, NOT_INTEL_HEX, 2, nullptr,
                        std::nullopt},
        // An input that ends before its end record is the input's failure, after its last
        // line, and leaves no output; the next run knows nothing of it.
        in_process_case{"cut_before_its_end_record", TWO_BYTES, "", record(0xC000, 0, "AB"),
                        ENDS_BEFORE_ITS_END_RECORD, 1, nullptr, std::nullopt},
        in_process_case{"after_one_cut_before_its_end_record", record(0x8000, 0, "XY"), "",
                        TWO_BYTES, "", 0, TWO_BYTES_TOLD, image(0xC000, "AB")}),
    [](const auto &info) { return std::string(info.param.name); });

// The output is looked at only once the input has been read and accepted: an input
// refused on its last line is the run's failure even where its output cannot be opened,
// and an output that cannot go back (a socket, here as the standard output) takes the
// image whole.
struct output_order_case {
  const char *name;
  bool socket_output; // else an output in a folder that does not exist
  std::string input;
  // "": it converts; for the output's refusal, the words before the output's name.
  std::string first_line;
  unsigned line; // of the failure, 0 for the output's
};

void PrintTo(const output_order_case &test, std::ostream *out) {
  *out << test.name;
}

class OutputAfterInput : public ::testing::TestWithParam<output_order_case> {};

TEST_P(OutputAfterInput, IsOpenedOnlyOnceTheInputIsAccepted) {
  const auto &test = GetParam();
  temp_dir dir;
  const std::string in = dir.file("in.hex");
  write_file(in, test.input);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  if (test.socket_output)
    dup2(ends[1], 1);
  const std::string out = test.socket_output ? "-" : dir.file("no_folder/out.bin");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  const stream_file messages;
  const int status = run_conversion(3, argv, stdout, messages.file);
  dup2(saved, 1);
  close(saved);
  close(ends[1]);
  std::string taken;
  char piece[256];
  for (ssize_t got; (got = read(ends[0], piece, sizeof piece)) > 0;)
    taken.append(piece, static_cast<std::size_t>(got));
  close(ends[0]);
  const message_lines lines = split_message(messages.text());
  EXPECT_EQ(status, test.first_line.empty() ? 0 : 1);
  const bool output_refused = test.line == 0 && !test.first_line.empty();
  EXPECT_EQ(lines.first, output_refused ? test.first_line + out + " .\n" : test.first_line);
  if (!test.first_line.empty()) {
    EXPECT_EQ(lines.second.rfind(where(output_refused ? out : in, test.line), 0), 0u)
        << lines.second;
  }
  EXPECT_EQ(taken, test.first_line.empty() ? image(0xC000, "AB") : "");
}

// A first record without bytes, which the next follows on from.
const std::string EMPTY_FIRST = ":00C0000040\n" + record(0xC000, 0, "AB");

INSTANTIATE_TEST_SUITE_P(
    LoadImage, OutputAfterInput,
    ::testing::Values(output_order_case{"socket_takes_the_image", true, EMPTY_FIRST + END_RECORD,
                                        "", 0},
                      output_order_case{"missing_folder", false, EMPTY_FIRST + END_RECORD,
                                        "Can't open output file ", 0},
                      output_order_case{"missing_folder_and_a_wrong_checksum", false,
                                        EMPTY_FIRST + ":00000001FE\n", "Checksum error.\n", 3},
                      output_order_case{"missing_folder_and_no_end_record", false, EMPTY_FIRST,
                                        ENDS_BEFORE_ITS_END_RECORD, 2}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
