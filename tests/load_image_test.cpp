// Tests of the load-image writer on real files, a pipe, a socket and a full device.
#include "load_image_file.h"
#include "placed_run.h"
#include "record_walk.h"
#include "streamed_run.h"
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

TEST(LoadImage, HeaderDataAndPatchedEndAddress) {
  temp_dir dir;
  static output_file output;
  ASSERT_TRUE(open_output(output, dir.file("out").c_str()));
  ASSERT_TRUE(write_header(output, 0xC000, 0xC000, 0xC000));
  ASSERT_TRUE(put_data_bytes("41424344", output, 2));
  ASSERT_TRUE(put_data_bytes("ff", output, 1));
  ASSERT_TRUE(put_data_bytes("", output, 0));
  EXPECT_EQ(patch_end_address(output, 0xC002), patch_result::done);
  ASSERT_TRUE(close_output(output));
  EXPECT_EQ(read_file(dir.file("out")), "\xFE\x00\xC0\x02\xC0\x00\xC0"
                                        "AB\xFF"s);
}

// The writer knows nothing of addresses (the records' rules keep the data below FFFF):
// bytes past what one buffer holds all go out, and the end address still lands in the
// header.
TEST(LoadImage, MoreThanOneBufferKeepsEveryByteAndTheEndAddress) {
  temp_dir dir;
  static output_file output;
  ASSERT_TRUE(open_output(output, dir.file("out").c_str()));
  const std::string record(510, '5');
  ASSERT_TRUE(write_header(output, 0x0100, 0x0100, 0x0100));
  const unsigned records = 300; // 76,500 bytes: more than a buffer
  for (unsigned n = 0; n < records; ++n)
    ASSERT_TRUE(put_data_bytes(record.c_str(), output, 255));
  ASSERT_EQ(patch_end_address(output, 0xBEEF), patch_result::done);
  ASSERT_TRUE(close_output(output));
  const std::string bytes = read_file(dir.file("out"));
  ASSERT_EQ(bytes.size(), 7 + 255u * records);
  EXPECT_EQ(bytes.substr(0, 7), "\xFE\x00\x01\xEF\xBE\x00\x01"s);
  EXPECT_EQ(bytes.find_first_not_of('\x55', 7), std::string::npos);
}

TEST(LoadImage, PatchReportsAnOutputThatCannotSeek) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  static output_file output;
  output.fd = ends[1];
  ASSERT_TRUE(write_header(output, 0, 0, 0));
  EXPECT_EQ(patch_end_address(output, 0), patch_result::seek_failed);
  close_output(output);
  char header[8];
  EXPECT_EQ(read(ends[0], header, sizeof header), 7) << "the header went out before the seek";
  close(ends[0]);
}

TEST(LoadImage, WriteFailuresAreReported) {
  SKIP_WITHOUT_FULL_DEVICE();
  static output_file output;
  ASSERT_TRUE(open_output(output, "/dev/full"));
  ASSERT_TRUE(write_header(output, 0, 0, 0)) << "still buffered";
  EXPECT_EQ(patch_end_address(output, 0), patch_result::write_failed);
  EXPECT_FALSE(put_data_bytes("00", output, 1)) << "the failure sticks";
  EXPECT_FALSE(close_output(output));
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

// Runs one after another in one process, through the same input and output objects, as
// the driver keeps them in static storage: each run of the default mode reads its input
// and writes its image as if it were the first, whatever the run before it ended in.
struct in_process_case {
  const char *name;
  std::string first_input;
  std::string first_output; // "": a file in the test's folder
  std::string input;
  input_failure status;
  std::size_t line;                 // of the failure, else 0
  std::uint64_t data_bytes;         // what --verbose counts, after a success
  std::optional<std::string> image; // what the second run leaves in its output; none: no
                                    // output file
};

void PrintTo(const in_process_case &test, std::ostream *out) {
  *out << test.name;
}

// One run of the default mode, as the driver makes it: the input open, one walk over
// the records with their checksums checked, which opens the output at the first data
// record, both closed: the output put in place after a success, discarded after a
// failure.
// lines_read, when given, receives how many lines of the input the run read.
outcome streamed(const std::string &input_path, const std::string &output_path,
                 std::size_t *lines_read = nullptr) {
  static input_file input;
  static output_file output;
  static std::vector<char> line_buffer(LINE_BUFFER_SIZE);
  outcome result;
  if (!open_input(input, input_path.c_str())) {
    ADD_FAILURE() << "cannot open " << input_path;
    return result;
  }
  output.fd = -1;
  streamed_run run{output, {output_path.c_str(), nullptr, false}, {}};
  walk_records<true>(input, line_buffer.data(), run, result);
  if (lines_read)
    *lines_read = last_line(input);
  close_input(input);
  if (has_failed(result))
    discard_output(output);
  else if (output.fd >= 0 && !close_output(output))
    write_failed(result.file, output);
  return result;
}

class InProcess : public ::testing::TestWithParam<in_process_case> {};

TEST_P(InProcess, ARunAfterAnotherGivesWhatItGivesAlone) {
  const auto &test = GetParam();
  if (test.first_output == FULL_DEVICE)
    SKIP_WITHOUT_FULL_DEVICE();
  temp_dir dir;
  write_file(dir.file("first.hex"), test.first_input);
  write_file(dir.file("in.hex"), test.input);
  streamed(dir.file("first.hex"),
           test.first_output.empty() ? dir.file("first.bin") : test.first_output);
  const outcome result = streamed(dir.file("in.hex"), dir.file("out.bin"));
  EXPECT_EQ(result.input.status, test.status);
  EXPECT_EQ(has_failed(result), test.status != input_failure::none);
  EXPECT_EQ(result.line, test.line);
  EXPECT_EQ(result.summary.data_bytes, test.data_bytes);
  if (test.image)
    EXPECT_EQ(read_file(dir.file("out.bin")), *test.image);
  else
    EXPECT_FALSE(file_exists(dir.file("out.bin"))) << "the output was made";
}

const std::string TWO_BYTES = record(0xC000, 0, "AB") + END_RECORD;
// A record of 255 bytes, then filler up to 3,009 characters without a newline: the run
// ends inside the rest of its first line.
const std::string LONG_FIRST_LINE = record_of_length(0, std::string(255, '\xAA'), 3009, "");

INSTANTIATE_TEST_SUITE_P(
    LoadImage, InProcess,
    ::testing::Values(
        // --verbose's count is that of this run's bytes alone.
        in_process_case{"after_a_larger_image",
                        record(0x8000, 0, std::string(48, 'Z')) + END_RECORD, "", TWO_BYTES,
                        input_failure::none, 0, 2, image(0xC000, "AB")},
        // A write that failed is the last output's failure, not this one's.
        in_process_case{"after_an_output_that_could_not_be_written", TWO_BYTES, "/dev/full",
                        TWO_BYTES, input_failure::none, 0, 2, image(0xC000, "AB")},
        // The last input ended inside the rest of a long first line: this one, empty,
        // ends before its first line as any empty input.
        in_process_case{"empty_input_after_one_that_ended_in_a_cut_piece", LONG_FIRST_LINE, "", "",
                        input_failure::no_record, 0, 0, std::nullopt},
        in_process_case{"line_numbers_after_one_that_ended_in_a_cut_piece", LONG_FIRST_LINE, "",
                        record(0xC000, 0, "AB") + "\n" + END_RECORD, input_failure::not_intel_hex,
                        2, 0, std::nullopt},
        // An input that ends before its end record is the input's failure, after its last
        // line, and leaves no output; the next run knows nothing of it.
        in_process_case{"cut_before_its_end_record", TWO_BYTES, "", record(0xC000, 0, "AB"),
                        input_failure::no_end_record, 1, 0, std::nullopt},
        in_process_case{"after_one_cut_before_its_end_record", record(0x8000, 0, "XY"), "",
                        TWO_BYTES, input_failure::none, 0, 2, image(0xC000, "AB")}),
    [](const auto &info) { return std::string(info.param.name); });

// The default mode ends at the first record where its output cannot be opened, or (a
// socket, here as the standard output) cannot go back for the end address: the input is
// read no further, even where that record has no bytes and the next follows on from it.
TEST(LoadImage, AnOutputThatCannotBeOpenedOrGoBackEndsTheRunAtTheFirstRecord) {
  for (const bool socket_output : {false, true}) {
    temp_dir dir;
    write_file(dir.file("in.hex"), ":00C0000040\n" + record(0xC000, 0, "AB") + END_RECORD);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::fflush(stdout);
    const int saved = dup(1);
    ASSERT_GE(saved, 0);
    if (socket_output)
      dup2(ends[1], 1);
    std::size_t lines_read = 0;
    const outcome result = streamed(
        dir.file("in.hex"), socket_output ? "-" : dir.file("no_folder/out.bin"), &lines_read);
    dup2(saved, 1);
    close(saved);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(result.file.status,
              socket_output ? file_failure::seek_error : file_failure::output_open)
        << socket_output;
    EXPECT_EQ(result.file.error, socket_output ? ESPIPE : ENOENT) << socket_output;
    EXPECT_EQ(lines_read, 1u) << socket_output;
  }
}

} // namespace
