// Unit tests of a run's one failure and of the rooms' words: the room the driver takes
// the failure from, the second line's text at its edges, and how a file begins that
// pelmo writes.
#include "format_reason.h"
#include "run_end.h"
#include "tape_blocks.h"
#include "worded_failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the three rooms report goes in, and the one room that failure_of must name comes out. More
// than one status may be set, which is how the order of the rooms is tested.
struct failure_case {
  const char *name;
  input_failure input;
  image_failure image;
  format_failure format;
  // none when all three statuses are none, so that a run without a failure is not blamed on a
  // room.
  failed_room room;
};

class FailureOf : public testing::TestWithParam<failure_case> {};

// The walk's refusal ends a run before the builder's, and the builder's image before
// the ROM's lay-out: the driver takes the first, and the line with it.
TEST_P(FailureOf, TakesTheRoomThatFailedAndItsLine) {
  const failure_case &c = GetParam();
  // Filled in by hand, with just the statuses and the line, so no input has to be read or image
  // built to reach each combination.
  outcome built;
  built.input.status = c.input;
  built.image.status = c.image;
  built.format.status = c.format;
  // Any number but 0 would do: 0 stands for no line, and a line that was not passed on could then
  // go unnoticed.
  built.line = 7;
  const run_failure failure = failure_of(built);
  EXPECT_EQ(failure.room, c.room);
  EXPECT_EQ(failure.line, 7u);
  // Only the refusal of the room that failed is looked at, as the others say nothing about this
  // failure. With none, the room and the line are all there is to check.
  if (c.room == failed_room::input) {
    EXPECT_EQ(failure.refused.input.status, c.input);
  }
  if (c.room == failed_room::image) {
    EXPECT_EQ(failure.refused.image.status, c.image);
  }
  if (c.room == failed_room::format) {
    EXPECT_EQ(failure.refused.format.status, c.format);
  }
}

// The first four cases set one status at most; the last two set two at once, and the earlier room
// must win.
INSTANTIATE_TEST_SUITE_P(
    Rooms, FailureOf,
    testing::Values(failure_case{"none", input_failure::none, image_failure::none,
                                 format_failure::none, failed_room::none},
                    failure_case{"input", input_failure::checksum, image_failure::none,
                                 format_failure::none, failed_room::input},
                    failure_case{"image", input_failure::none, image_failure::banks_overlap,
                                 format_failure::none, failed_room::image},
                    failure_case{"format", input_failure::none, image_failure::none,
                                 format_failure::rom_too_small, failed_room::format},
                    failure_case{"input_before_image", input_failure::not_intel_hex,
                                 image_failure::gap, format_failure::none, failed_room::input},
                    failure_case{"image_before_format", input_failure::none, image_failure::no_data,
                                 format_failure::no_header, failed_room::image}),
    [](const testing::TestParamInfo<failure_case> &info) { return std::string(info.param.name); });

// A file's failure doesn't come from a line of the input, so its line must be 0, which leaves the
// number out of the message.
TEST(FileFailed, IsTheFilesRoomWithItsRefusalWhole) {
  const run_failure failure = file_failed({file_failure::owner_only, 13, 0, "dir"});
  EXPECT_EQ(failure.room, failed_room::file);
  EXPECT_EQ(failure.refused.file.status, file_failure::owner_only);
  EXPECT_EQ(failure.refused.file.error, 13);
  EXPECT_STREQ(failure.refused.file.folder, "dir");
  EXPECT_EQ(failure.line, 0u);
}

// The text starts with the colon because the file's name is printed before it. The last check
// shows that the arguments are formatted like printf's: A is padded to 0A.
TEST(WhereAndWhy, NamesTheLineOnlyWhereThereIsOne) {
  EXPECT_STREQ(where_and_why(0, "%s", "why").text, ": why.\n");
  EXPECT_STREQ(where_and_why(12, "%s", "why").text, ":12: why.\n");
  EXPECT_STREQ(where_and_why(1, "%02X at %04X", 0xAu, 0xC000u).text, ":1: 0A at C000.\n");
}

// A reason as long as the text holds is cut, and stays one string within it.
TEST(WhereAndWhy, CutsAReasonTooLongForItsText) {
  // sizeof counts the four characters of ": .\n" and the terminating zero, so this reason fills
  // the text to its last byte.
  const std::string fits(REASON_SIZE - sizeof ": .\n", 'x');
  EXPECT_EQ(std::string(where_and_why(0, "%s", fits.c_str()).text), ": " + fits + ".\n");
  // One character more and the closing ".\n" no longer fits. It is dropped as a whole, although
  // the full stop alone would still have room.
  const std::string one_more(fits.size() + 1, 'x');
  EXPECT_EQ(std::string(where_and_why(0, "%s", one_more.c_str()).text), ": " + one_more);
  // Here the reason itself is cut: REASON_SIZE - 1 characters stay, the last byte is the
  // terminating zero, and the opening ": " is kept.
  const std::string longer(2 * REASON_SIZE, 'x');
  const reason cut = where_and_why(0, "%s", longer.c_str());
  EXPECT_EQ(std::strlen(cut.text), REASON_SIZE - 1);
  EXPECT_EQ(std::string(cut.text, 2), ": ");
}

struct start_case {
  const char *name;
  // A std::string, since some starts hold zero bytes; these are built with an explicit length.
  std::string bytes;
  const char *shown; // nullptr: no file of pelmo's begins so
  const char *kind;
};

class FileStartOf : public testing::TestWithParam<start_case> {};

// Without an expected kind the test ends after checking that none was found, and the bytes to show
// are not looked at.
TEST_P(FileStartOf, TellsTheFilesPelmoWrites) {
  const start_case &c = GetParam();
  // The size goes along with the pointer, so a zero byte doesn't end the start early.
  const file_start start = file_start_of(c.bytes.data(), c.bytes.size());
  if (!c.kind) {
    EXPECT_EQ(start.kind, nullptr);
    return;
  }
  ASSERT_NE(start.kind, nullptr);
  EXPECT_STREQ(start.kind, c.kind);
  EXPECT_STREQ(start.bytes, c.shown);
}

// The marker is an array of bytes without a terminating zero, hence the explicit size.
std::string block_marker() {
  return std::string(reinterpret_cast<const char *>(BLOCK_MARKER), BLOCK_MARKER_SIZE);
}

// Near misses stand beside the real starts: a marker without its last byte and a lone A must give
// nothing. A WAV is known with WAVE at offset 8, and also at 7, where it moves when the reader
// drops a 0D from the size.
INSTANTIATE_TEST_SUITE_P(
    Starts, FileStartOf,
    testing::Values(start_case{"load_image", std::string("\xFE\x00\xC0", 3), "FE", "a load image"},
                    start_case{"cas", block_marker() + "\xD0",
                               "the block marker 1F A6 DE BA CC 13 7D 74", "a .cas file"},
                    start_case{"cas_cut_short", block_marker().substr(0, BLOCK_MARKER_SIZE - 1),
                               nullptr, nullptr},
                    start_case{"wav", std::string("RIFF\x24\x10\x00\x00WAVE", 12),
                               "RIFF, then WAVE", "a WAV file"},
                    start_case{"wav_size_byte_dropped", std::string("RIFF\x24\x10\x00WAVE", 11),
                               "RIFF, then WAVE", "a WAV file"},
                    start_case{"rom", "AB\x10\x40", "AB", "a cartridge ROM"},
                    start_case{"a_alone", "A", nullptr, nullptr},
                    start_case{"boot_sector_eb", "\xEB\xFE\x90", "EB", "a disk's boot sector"},
                    start_case{"boot_sector_e9", std::string("\xE9\x00\x00", 3), "E9",
                               "a disk's boot sector"},
                    start_case{"text", "hello", nullptr, nullptr}),
    [](const testing::TestParamInfo<start_case> &info) { return std::string(info.param.name); });

} // namespace
