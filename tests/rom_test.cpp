// End-to-end tests of the cartridge's ROM: the plain ROM's layout held against
// srec_cat's, the sizes at their edges, a MegaROM's segments at their offsets, the
// refusals, and what -v says.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// Bytes at a 32-bit address, the base included.
struct block {
  std::uint32_t address;
  std::string bytes;
};

// The blocks as records, in the order given, each preceded by an extended linear address
// record where its upper 16 bits differ from the record before it; then the end record.
std::string hex_file(const std::vector<block> &blocks) {
  std::string text;
  std::uint32_t upper = 0;
  for (const block &b : blocks) {
    if (b.address >> 16 != upper) {
      upper = b.address >> 16;
      text += record(0, 4, {static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)});
    }
    text += record(b.address & 0xFFFF, 0, b.bytes);
  }
  return text + END_RECORD;
}

// A cartridge header: AB, then INIT, STATEMENT, DEVICE and TEXT, then 6 reserved bytes.
std::string header(unsigned init, unsigned text = 0, unsigned statement = 0, unsigned device = 0) {
  std::string bytes = "AB";
  for (const unsigned word : {init, statement, device, text})
    bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
  return bytes + std::string(6, '\0');
}

// The plain ROM, byte for byte as srec_cat lays it out.

struct layout_case {
  const char *name;
  std::vector<std::string> options;
  std::vector<block> blocks;
  unsigned start; // where srec_cat's fill starts, and the ROM's size
  unsigned size;
  const char *fill = "0xFF";
  std::string input{}; // the records as they stand, in place of blocks
};

void PrintTo(const layout_case &test, std::ostream *out) {
  *out << test.name;
}

class RomLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(RomLayout, IsSrecCatsFilledImage) {
  if (std::string(SREC_CAT_PATH).empty())
    GTEST_SKIP() << "srec_cat (Debian package srecord) not found";
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input.empty() ? hex_file(test.blocks) : test.input);
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto peer =
      run_command({SREC_CAT_PATH, "in.hex", "-intel", "-fill", test.fill, "0x" + hex(test.start, 5),
                   "0x" + hex(test.start + test.size, 5), "-offset", "-0x" + hex(test.start, 5),
                   "-o", "peer.rom", "-binary"},
                  dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  const std::string rom = read_file(dir.file("out.rom"));
  EXPECT_EQ(rom.size(), test.size);
  EXPECT_TRUE(rom == read_file(dir.file("peer.rom")));
}

// Records out of order, with holes between them, the highest bytes first.
std::vector<block> scattered(unsigned at, unsigned highest) {
  return {{highest - 2, "\x01\x02\x03"},
          {at, header(at + 0x10)},
          {at + 0x10, "\xC9"},
          {at + 0x300, bytes_from(0x40, 40, 3)},
          {(at + 0x1000) & 0xFFF0, bytes_from(0x80, 17)}};
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RomLayout,
    ::testing::Values(
        layout_case{"8_kib_at_4000", {"-f", "rom"}, scattered(0x4000, 0x5FFF), 0x4000, 0x2000},
        layout_case{"16_kib_at_4000", {"-f", "rom"}, scattered(0x4000, 0x7FFF), 0x4000, 0x4000},
        layout_case{
            "32_kib_at_4000", {"--format", "rom"}, scattered(0x4000, 0xBFFF), 0x4000, 0x8000},
        layout_case{"8_kib_at_8000", {"-f", "rom"}, scattered(0x8000, 0x9FFF), 0x8000, 0x2000},
        layout_case{"16_kib_at_8000", {"-f", "rom"}, scattered(0x8000, 0xBFFF), 0x8000, 0x4000},
        layout_case{"rom_size_16_for_8_kib_of_bytes",
                    {"-f", "rom", "--rom-size", "16"},
                    scattered(0x4000, 0x5800),
                    0x4000,
                    0x4000},
        layout_case{"rom_size_32_for_bytes_from_8000",
                    {"-f", "rom", "--rom-size", "32"},
                    scattered(0x8000, 0x9800),
                    0x4000,
                    0x8000},
        layout_case{"rom_size_16_at_8000",
                    {"-f", "rom", "--rom-size", "16"},
                    scattered(0x8000, 0x8800),
                    0x8000,
                    0x4000},
        layout_case{"rom_size_48",
                    {"-f", "rom", "--rom-size", "48"},
                    {{0, "\x00\x01"s}, {0x4000, header(0x4010)}, {0xBFFF, "\x77"}},
                    0,
                    0xC000},
        layout_case{"rom_size_64",
                    {"-f", "rom", "--rom-size", "64"},
                    {{0xFFF0, bytes_from(1, 16)}, {0x4000, header(0x4010)}, {0, "\x03"}},
                    0,
                    0x10000},
        layout_case{"fill_00",
                    {"-f", "rom", "--fill", "00"},
                    scattered(0x4000, 0x7000),
                    0x4000,
                    0x4000,
                    "0x00"},
        layout_case{"fill_e5_with_0x",
                    {"-f", "rom", "--fill", "0xe5"},
                    scattered(0x8000, 0x8100),
                    0x8000,
                    0x2000,
                    "0xE5"},
        // Segment address records: the base 4000 (segment 0400), then 0 again.
        layout_case{"segment_addresses",
                    {"-f", "rom"},
                    {},
                    0x4000,
                    0x4000,
                    "0xFF",
                    record(0, 2, "\x04\x00"s) + record(0x1000, 0, "\x11\x22") +
                        record(0, 0, header(0x4010)) + record(0, 2, "\x00\x00"s) +
                        record(0x7FFF, 0, "\x33") + END_RECORD},
        // A word of the map of bytes written with all its bytes but the first: that
        // one is a hole all the same.
        layout_case{"hole_at_the_first_byte_of_a_word_of_the_map",
                    {"-f", "rom"},
                    {{0x4000, header(0x4010)}, {0x4041, bytes_from(1, 63)}},
                    0x4000,
                    0x2000}),
    [](const auto &info) { return std::string(info.param.name); });

// Every byte of 64 KiB written: no filler at all, the map full to its last bit.
TEST(Rom, AllOf64KiBWrittenHoldsNoFiller) {
  temp_dir dir;
  std::vector<block> blocks;
  std::string memory;
  for (unsigned address = 0; address < 0x10000; address += 16)
    memory += bytes_from(address >> 4, 16, 5);
  memory.replace(0x4000, 16, header(0x4010));
  for (unsigned address = 0x10000; address > 0; address -= 16)
    blocks.push_back({address - 16, memory.substr(address - 16, 16)});
  write_file(dir.file("in.hex"), hex_file(blocks));
  const auto result = run_program(
      PELMO_PATH, {"-v", "-f", "rom", "--rom-size", "64", "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "out.rom: ROM 0000-FFFF, 65536 bytes, 0 of them filler (FF)\n");
  EXPECT_TRUE(read_file(dir.file("out.rom")) == memory);
}

// Sizes at their edges.

struct size_case {
  const char *name;
  std::vector<std::string> options;
  std::uint32_t at;    // the header's address (a MegaROM's is 4000)
  std::uint32_t last;  // the highest byte written
  std::size_t size;    // the ROM's size
  std::size_t last_at; // where that byte lies in the ROM
};

void PrintTo(const size_case &test, std::ostream *out) {
  *out << test.name;
}

class RomSize : public ::testing::TestWithParam<size_case> {};

TEST_P(RomSize, IsTheSmallestThatHoldsTheBytes) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"),
             hex_file({{test.at, header(test.at + 0x10)}, {test.last, "\x5A"}}));
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  ASSERT_EQ(rom.size(), test.size);
  EXPECT_EQ(rom.substr(0, 16), header(test.at + 0x10));
  EXPECT_EQ(rom[test.last_at], '\x5A');
  EXPECT_EQ(rom.find_first_not_of('\xFF', 16), test.last_at);
  EXPECT_EQ(rom.find_last_not_of('\xFF'), test.last_at);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RomSize,
    ::testing::Values(
        size_case{"plain_5fff_is_8_kib", {"-f", "rom"}, 0x4000, 0x5FFF, 0x2000, 0x1FFF},
        size_case{"plain_6000_is_16_kib", {"-f", "rom"}, 0x4000, 0x6000, 0x4000, 0x2000},
        size_case{"plain_7fff_is_16_kib", {"-f", "rom"}, 0x4000, 0x7FFF, 0x4000, 0x3FFF},
        size_case{"plain_8000_is_32_kib", {"-f", "rom"}, 0x4000, 0x8000, 0x8000, 0x4000},
        size_case{"plain_bfff_is_32_kib", {"-f", "rom"}, 0x4000, 0xBFFF, 0x8000, 0x7FFF},
        size_case{"from_8000_9fff_is_8_kib", {"-f", "rom"}, 0x8000, 0x9FFF, 0x2000, 0x1FFF},
        size_case{"from_8000_a000_is_16_kib", {"-f", "rom"}, 0x8000, 0xA000, 0x4000, 0x2000},
        size_case{
            "rom_size_8_full", {"-f", "rom", "--rom-size", "8"}, 0x4000, 0x5FFF, 0x2000, 0x1FFF},
        size_case{
            "rom_size_16_full", {"-f", "rom", "--rom-size", "16"}, 0x4000, 0x7FFF, 0x4000, 0x3FFF},
        size_case{
            "megarom_ffff_is_64_kib", {"--mapper", "ascii8"}, 0x4000, 0x7BFFF, 0x10000, 0xFFFF},
        size_case{"megarom_one_byte_past_64_kib_is_128",
                  {"--mapper", "ascii8"},
                  0x4000,
                  0x88000,
                  0x20000,
                  0x10000},
        size_case{
            "megarom_1ffff_is_128_kib", {"--mapper", "ascii16"}, 0x4000, 0x7BFFF, 0x20000, 0x1FFFF},
        size_case{
            "megarom_20000_is_256_kib", {"--mapper", "ascii16"}, 0x4000, 0x88000, 0x40000, 0x20000},
        size_case{"megarom_last_byte_of_the_last_segment",
                  {"--mapper", "ascii16"},
                  0x4000,
                  0xFFBFFF,
                  0x400000,
                  0x3FFFFF}),
    [](const auto &info) { return std::string(info.param.name); });

// A MegaROM's segments at their offsets.

// A byte at a record's 32-bit address (segment x 10000 + CPU address), and the ROM's
// offset it must land at.
struct offset_case {
  std::uint32_t address;
  std::size_t offset;
};

struct mapper_case {
  const char *mapper;
  std::vector<offset_case> bytes;
  std::size_t size;
};

void PrintTo(const mapper_case &test, std::ostream *out) {
  *out << test.mapper;
}

class MegaRomOffsets : public ::testing::TestWithParam<mapper_case> {};

TEST_P(MegaRomOffsets, PutEachSegmentsFirstAndLastByteInPlace) {
  const auto &test = GetParam();
  temp_dir dir;
  std::vector<block> blocks = {{0x4000, header(0x4010)}};
  std::string expected(test.size, '\xFF');
  expected.replace(0, 16, header(0x4010));
  unsigned value = 1;
  for (const offset_case &byte : test.bytes) {
    blocks.push_back({byte.address, std::string(1, static_cast<char>(value))});
    expected[byte.offset] = static_cast<char>(value++);
  }
  write_file(dir.file("in.hex"), hex_file(blocks));
  const auto result =
      run_program(PELMO_PATH, {"--mapper", test.mapper, "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  ASSERT_EQ(rom.size(), test.size);
  for (std::size_t k = 0; k < test.bytes.size(); ++k)
    EXPECT_EQ(rom[test.bytes[k].offset], static_cast<char>(k + 1))
        << "address " << hex(test.bytes[k].address, 6);
  EXPECT_TRUE(rom == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mappers, MegaRomOffsets,
    ::testing::Values(
        // 8 KiB segments: segment n at n x 2000 whichever window it is linked for.
        mapper_case{"ascii8",
                    {{0x4010, 0x10},
                     {0xBFFF, 0x7FFF},
                     {0x14000, 0x2000},
                     {0x15FFF, 0x3FFF},
                     {0x46000, 0x8000},
                     {0x47FFF, 0x9FFF},
                     {0x58000, 0xA000},
                     {0x59FFF, 0xBFFF},
                     {0x7A000, 0xE000},
                     {0x7BFFF, 0xFFFF},
                     {0x208000, 0x40000},
                     {0x209FFF, 0x41FFF},
                     {0xFFA000, 0x1FE000},
                     {0xFFBFFF, 0x1FFFFF}},
                    0x200000},
        // 16 KiB segments: segment n at n x 4000.
        mapper_case{"ascii16",
                    {{0x4010, 0x10},
                     {0xBFFF, 0x7FFF},
                     {0x24000, 0x8000},
                     {0x27FFF, 0xBFFF},
                     {0x38000, 0xC000},
                     {0x3BFFF, 0xFFFF},
                     {0x108000, 0x40000},
                     {0x10BFFF, 0x43FFF},
                     {0xFF8000, 0x3FC000},
                     {0xFFBFFF, 0x3FFFFF}},
                    0x400000},
        // Segment 0 fixed at 4000-5FFF; the others from 6000 up.
        mapper_case{"konami",
                    {{0x4000 + 0x10, 0x10},
                     {0x5FFF, 0x1FFF},
                     {0x16000, 0x2000},
                     {0x17FFF, 0x3FFF},
                     {0x78000, 0xE000},
                     {0x79FFF, 0xFFFF},
                     {0x8A000, 0x10000},
                     {0x8BFFF, 0x11FFF}},
                    0x20000},
        mapper_case{"konami-scc",
                    {{0x4010, 0x10},
                     {0x14000, 0x2000},
                     {0x15FFF, 0x3FFF},
                     {0x36000, 0x6000},
                     {0x37FFF, 0x7FFF},
                     {0x88000, 0x10000},
                     {0x89FFF, 0x11FFF},
                     {0xFFA000, 0x1FE000},
                     {0xFFBFFF, 0x1FFFFF}},
                    0x200000}),
    [](const auto &info) {
      std::string name = info.param.mapper;
      for (char &ch : name)
        ch = ch == '-' ? '_' : ch;
      return name;
    });

// A segment's records that cross from one segment's window into the next window keep to
// their segment: the bytes past its end come round to its start.
TEST(MegaRom, RecordAcrossAWindowsEndStaysInItsSegment) {
  temp_dir dir;
  write_file(dir.file("in.hex"),
             hex_file({{0x4000, header(0x4010)}, {0x59FF8, bytes_from(1, 16)}}));
  const auto result =
      run_program(PELMO_PATH, {"--mapper", "ascii8", "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  ASSERT_EQ(rom.size(), 0x10000u);
  EXPECT_EQ(rom.substr(0xBFF8, 8), bytes_from(1, 8));
  EXPECT_EQ(rom.substr(0xA000, 8), bytes_from(9, 8));
  EXPECT_EQ(rom[0xA008], '\xFF');
  // Nothing past the segment's end, where the next segment begins.
  std::string expected(0x10000, '\xFF');
  expected.replace(0, 16, header(0x4010));
  expected.replace(0xBFF8, 8, bytes_from(1, 8));
  expected.replace(0xA000, 8, bytes_from(9, 8));
  EXPECT_TRUE(rom == expected);
}

// Refusals.

struct refusal_case {
  const char *name;
  std::vector<std::string> options;
  std::string input;
  std::string message;      // the whole of standard error
  bool after_names = false; // the options after the names, as a last one without a value
};

void PrintTo(const refusal_case &test, std::ostream *out) {
  *out << test.name;
}

class RomRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(RomRefusal, SaysWhyAndWritesNoFile) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  // A name whose ending asks for no format, so that the options alone decide.
  args.insert(test.after_names ? args.begin() : args.end(), {"in.hex", "out.img"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, test.message);
  EXPECT_FALSE(file_exists(dir.file("out.img")));
}

const std::string GOOD_HEADER = hex_file({{0x4000, header(0x4010)}});

// The ROM's refusals, named with in.hex.
refusal_case refuses(const char *name, std::vector<std::string> options,
                     const std::vector<block> &blocks, const std::string &first_line,
                     const std::string &second_line) {
  return {name, std::move(options), hex_file(blocks), first_line + "in.hex" + second_line + ".\n"};
}

// The command line's refusals, made before any file is read.
refusal_case refuses_option(const char *name, std::vector<std::string> options,
                            const std::string &message, bool after_names = false) {
  return {name, std::move(options), GOOD_HEADER, message + "\n", after_names};
}

const std::string RUN_FROM = ": the record's bytes, with the base added, run from ";
const std::string RAM_DATA =
    "; either SDCC's variables are linked there (--data-loc 0xC000), and a cartridge holds no "
    "RAM data, or SDCC linked its _GSINIT/_GSFINAL code after _DATA, as it does when the C file "
    "comes before the start-up code: linking the start-up code's .rel first moves that code into "
    "the ROM";
const std::string NO_ID = "No cartridge header at 4000 or 8000.\n";
const std::string ID_IS_AB = ", where a cartridge header begins with its ID, AB (41 42)";

INSTANTIATE_TEST_SUITE_P(
    Refused, RomRefusal,
    ::testing::Values(
        refuses("no_header", {"-f", "rom"}, {{0x4000, "\x41\x41\x10\x40"}}, NO_ID,
                ": the ROM holds 41 41 at 4000" + ID_IS_AB),
        refuses("no_header_at_4000_or_8000", {"-f", "rom"}, {{0x4000, "\xFF"}, {0x8000, "AC"}},
                NO_ID, ": the ROM holds FF FF at 4000 and 41 43 at 8000" + ID_IS_AB),
        // 16 KiB from 4000 end at 7FFF: 8000 is no place of theirs.
        refuses("no_header_in_16_kib", {"-f", "rom"}, {{0x4000, "\xFF"}, {0x7FFF, "\x01"}}, NO_ID,
                ": the ROM holds FF FF at 4000" + ID_IS_AB),
        refuses("header_at_0000_is_none", {"-f", "rom", "--rom-size", "48"}, {{0, header(0x0010)}},
                NO_ID, ": the ROM holds FF FF at 4000 and FF FF at 8000" + ID_IS_AB),
        refuses("megarom_header_in_segment_0_only", {"--mapper", "ascii8"},
                {{0x4000, "\xC9"}, {0x8000, header(0x8010)}}, NO_ID,
                ": segment 0 holds C9 FF at 4000" + ID_IS_AB),
        // Segment 0 is read at 4000: its bytes up to offset F are the CPU's up to 400F.
        refuses("megarom_begins_with_a_load_image_header", {"--mapper", "ascii8"},
                {{0x4000, "\xFE\x07\x40\x0F\x40\x07\x40" + std::string(9, '\xC9')}},
                "The data begin with a load image's header.\n",
                ": the ROM begins at 4000 with FE and the start, end and execution addresses "
                "4007, 400F and 4007, a load image's header: the start-up code writes one for "
                "BLOAD, which loads no cartridge; drop the start-up code's header, or take the "
                "bytes as they are with --no-check"),
        refuses("megarom_load_image_header_past_its_bytes", {"--mapper", "ascii8"},
                {{0x4000, "\xFE\x07\x40\x10\x40\x07\x40" + std::string(9, '\xC9')}}, NO_ID,
                ": segment 0 holds FE 07 at 4000" + ID_IS_AB),
        refuses("header_words_all_0", {"-f", "rom"}, {{0x4000, header(0)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT, STATEMENT, DEVICE and TEXT are all 0000, so the BIOS finds nothing "
                "to call"),
        refuses("init_ffff", {"-f", "rom"}, {{0x4000, header(0xFFFF)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT is FFFF, outside the ROM (4000-5FFF), where the BIOS calls it"),
        refuses("init_past_a_16_kib_rom", {"-f", "rom"}, {{0x4000, header(0x8000)}, {0x7FFF, "!"}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT is 8000, outside the ROM (4000-7FFF), where the BIOS calls it"),
        refuses("init_below_a_rom_at_8000", {"-f", "rom"}, {{0x8000, header(0x7FFF)}},
                "Cartridge header at 8000 is wrong.\n",
                ": its INIT is 7FFF, outside the ROM (8000-9FFF), where the BIOS calls it"),
        refuses("text_below_8000", {"-f", "rom"}, {{0x4000, header(0, 0x7FFF)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its TEXT is 7FFF, outside 8000-BFFF, where a BASIC program in a cartridge "
                "must lie"),
        refuses("text_past_bfff", {"-f", "rom"}, {{0x4000, header(0x4010, 0xC000)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its TEXT is C000, outside 8000-BFFF, where a BASIC program in a cartridge "
                "must lie"),
        refuses("a_byte_at_c000", {"-f", "rom"},
                {{0x4000, header(0x4010)}, {0xBFFE, "\x01\x02\x03"}},
                "Data at address C000 lies outside the cartridge (4000-BFFF).\n",
                ":2" + RUN_FROM + "BFFE to C000" + RAM_DATA),
        refuses("a_byte_at_3fff", {"-f", "rom"}, {{0x4000, header(0x4010)}, {0x3FFF, "\x01"}},
                "Data at address 3FFF lies outside the cartridge (4000-BFFF).\n",
                ":2" + RUN_FROM +
                    "3FFF to 3FFF; a cartridge is read from 4000 up, and from 0000 with "
                    "--rom-size 48 or 64"),
        refuses("a_byte_at_c000_of_48_kib", {"-f", "rom", "--rom-size", "48"},
                {{0x4000, header(0x4010)}, {0xC000, "\x01"}},
                "Data at address C000 lies outside the cartridge (0000-BFFF).\n",
                ":2" + RUN_FROM + "C000 to C000" + RAM_DATA),
        refuses("beyond_ffff", {"-f", "rom"}, {{0x4000, header(0x4010)}, {0x18000, "\x01"}},
                "Data at address 18000 lies beyond FFFF.\n",
                ":3" + RUN_FROM +
                    "18000 to 18000, above FFFF, where a ROM without --mapper ends; a MegaROM's "
                    "segments take --mapper"),
        // Its first byte at 10000: beyond FFFF, not past the window's end.
        refuses("beyond_ffff_at_10000", {"-f", "rom"},
                {{0x4000, header(0x4010)}, {0x10000, "\x01"}},
                "Data at address 10000 lies beyond FFFF.\n",
                ":3" + RUN_FROM +
                    "10000 to 10000, above FFFF, where a ROM without --mapper ends; a MegaROM's "
                    "segments take --mapper"),
        refuses("beyond_ffff_of_64_kib", {"-f", "rom", "--rom-size", "64"},
                {{0x4000, header(0x4010)}, {0xFFFF, "\x01\x02"}},
                "Data at address 10000 lies beyond FFFF.\n",
                ":2" + RUN_FROM +
                    "FFFF to 10000, above FFFF, where a ROM without --mapper ends; a MegaROM's "
                    "segments take --mapper"),
        refuses("rom_size_too_small", {"-f", "rom", "--rom-size", "16"},
                {{0x4000, header(0x4010)}, {0x8000, "\x01"}},
                "The bytes do not fit in a ROM of 16 KiB.\n",
                ": the bytes run from 4000 to 8000, and 16 KiB from 4000 end at 7FFF; a larger "
                "--rom-size, or none, fits them"),
        refuses("rom_size_8_from_8000_too_small", {"-f", "rom", "--rom-size", "8"},
                {{0x8000, header(0x8010)}, {0xA000, "\x01"}},
                "The bytes do not fit in a ROM of 8 KiB.\n",
                ": the bytes run from 8000 to A000, and 8 KiB from 8000 end at 9FFF; a larger "
                "--rom-size, or none, fits them"),
        refuses("written_twice", {"-f", "rom"},
                {{0x4000, header(0x4010)}, {0x4020, "\x01\x02"}, {0x4021, "\x03"}},
                "Address 4021 is written twice with different bytes.\n",
                ":3: this record writes 03 at 4021, where line 2 wrote 02"),
        refuses("written_twice_past_the_records_first_byte", {"-f", "rom"},
                {{0x4000, header(0x4010)}, {0x4020, "\x01\x02"}, {0x4020, "\x01\x03"}},
                "Address 4021 is written twice with different bytes.\n",
                ":3: this record writes 03 at 4021, where line 2 wrote 02"),
        // The line named is that of the record that wrote the offset: not the first
        // record, of no bytes, nor the one that ends right before it; one of a single
        // byte, there, is.
        refuses("written_twice_in_a_segment_first_written_by_one_byte", {"--mapper", "ascii8"},
                {{0x4000, ""},
                 {0x4000, header(0x4010)},
                 {0x6000, "\x01"},
                 {0x6001, "\x02"},
                 {0x16001, "\x03"}},
                "Address 16001 is written twice with different bytes.\n",
                ":6: this record writes 03 at 16001, offset 2001 in the ROM, where line 4 wrote "
                "02"),
        refuses("written_twice_in_a_segment", {"--mapper", "ascii8"},
                {{0x4000, header(0x4010)}, {0x6000, "\x01\x02"}, {0x16001, "\x03"}},
                "Address 16001 is written twice with different bytes.\n",
                ":4: this record writes 03 at 16001, offset 2001 in the ROM, where line 2 wrote "
                "02"),
        refuses("no_data", {"-f", "rom"}, {{0x4000, ""}}, "This file holds no data.\n",
                ":2: no record up to this line, where the data end, writes a byte"),
        refuses("konami_segment_at_4000", {"--mapper", "konami"},
                {{0x4000, header(0x4010)}, {0x35FFF, "\x01"}},
                "Data at address 35FFF lies in 4000-5FFF, where konami shows only segment 0.\n",
                ":3" + RUN_FROM +
                    "35FFF to 35FFF, in segment 3; link it at 6000-BFFF, where konami selects a "
                    "segment"),
        refuses("konami_segment_1_at_5fff", {"--mapper", "konami"},
                {{0x4000, header(0x4010)}, {0x15FFF, "\x01"}},
                "Data at address 15FFF lies in 4000-5FFF, where konami shows only segment 0.\n",
                ":3" + RUN_FROM +
                    "15FFF to 15FFF, in segment 1; link it at 6000-BFFF, where konami selects a "
                    "segment"),
        refuses("segment_past_255", {"--mapper", "ascii16"},
                {{0x4000, header(0x4010)}, {0x1008000, "\x01"}},
                "Data at address 1008000 lies in segment 256, past 255.\n",
                ":3" + RUN_FROM +
                    "1008000 to 1008000; the segment is the address above its lower 16 bits, and "
                    "a mapper's registers select segments 0 to 255"),
        refuses("segment_below_its_window", {"--mapper", "ascii8"},
                {{0x4000, header(0x4010)}, {0x53FFF, "\x01"}},
                "Data at address 53FFF lies outside the cartridge (4000-BFFF).\n",
                ":3" + RUN_FROM +
                    "53FFF to 53FFF; a MegaROM's segments are read at 4000-BFFF, the CPU address "
                    "in the address's lower 16 bits"),
        refuses("segment_past_its_window", {"--mapper", "konami-scc"},
                {{0x4000, header(0x4010)}, {0x5BFFF, "\x01\x02"}},
                "Data at address 5C000 lies outside the cartridge (4000-BFFF).\n",
                ":3" + RUN_FROM + "5BFFF to 5C000" + RAM_DATA),
        refuses_option("exec_with_rom", {"-f", "rom", "-x", "4010"},
                       "Option --exec is not for --format rom: the BIOS starts a cartridge at its "
                       "header's INIT."),
        refuses_option("exec_with_a_mapper", {"--exec", "4010", "--mapper", "ascii8"},
                       "Option --exec is not for --format rom: the BIOS starts a cartridge at its "
                       "header's INIT."),
        refuses_option("name_with_rom", {"-f", "rom", "--name", "GAME"},
                       "Option --name is for --format cas, wav and dsk."),
        refuses_option("baud_with_rom", {"--baud", "2400", "-f", "rom"},
                       "Option --baud is for --format wav."),
        refuses_option("mapper_with_bload", {"-f", "bload", "--mapper", "ascii8"},
                       "Option --mapper is for --format rom."),
        refuses_option("mapper_with_cas", {"--mapper", "konami", "-f", "cas"},
                       "Option --mapper is for --format rom."),
        refuses_option("rom_size_without_rom", {"--rom-size", "16"},
                       "Option --rom-size is for --format rom."),
        refuses_option("rom_size_with_wav", {"--rom-size", "16", "-f", "wav"},
                       "Option --rom-size is for --format rom."),
        refuses_option("fill_without_rom", {"--fill", "00"}, "Option --fill is for --format rom."),
        refuses_option("fill_with_place", {"-p", "--fill", "00"},
                       "Option --fill is for --format rom."),
        refuses_option("rom_size_with_a_mapper", {"--mapper", "ascii8", "--rom-size", "64"},
                       "Option --rom-size is not for --mapper: a MegaROM's size follows its "
                       "segments."),
        refuses_option("rom_size_of_12", {"-f", "rom", "--rom-size", "12"},
                       "ROM size 12 is not 8, 16, 32, 48 or 64."),
        refuses_option("rom_size_of_016", {"-f", "rom", "--rom-size", "016"},
                       "ROM size 016 is not 8, 16, 32, 48 or 64."),
        refuses_option("fill_of_three_digits", {"-f", "rom", "--fill", "100"},
                       "Filler 100 is not 1 or 2 hexadecimal digits."),
        refuses_option("fill_of_no_digit", {"-f", "rom", "--fill", "0x"},
                       "Filler 0x is not 1 or 2 hexadecimal digits."),
        refuses_option("fill_of_a_non_digit", {"-f", "rom", "--fill", "0G"},
                       "Filler 0G is not 1 or 2 hexadecimal digits."),
        refuses_option("mapper_unknown", {"--mapper", "scc"},
                       "Mapper scc is not ascii8, ascii16, konami or konami-scc."),
        refuses_option("mapper_without_value", {"--mapper"}, "Option --mapper needs a mapper.",
                       true),
        refuses_option("rom_size_without_value", {"--rom-size"}, "Option --rom-size needs a size.",
                       true),
        refuses_option("fill_without_value", {"--fill"}, "Option --fill needs a byte.", true)),
    [](const auto &info) { return std::string(info.param.name); });

// What -v says.

struct verbose_case {
  const char *name;
  std::vector<std::string> options;
  std::vector<block> blocks;
  std::string out;
};

void PrintTo(const verbose_case &test, std::ostream *out) {
  *out << test.name;
}

class RomVerbose : public ::testing::TestWithParam<verbose_case> {};

TEST_P(RomVerbose, NamesTheRangeOrSegmentsSizeAndFiller) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), hex_file(test.blocks));
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"-v", "in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, test.out);
}

std::string page_2_note(unsigned init) {
  return "out.rom: INIT, " + hex(init, 4) +
         ", lies in 4000-7FFF, the only page in which the BIOS selects the cartridge's slot: the "
         "program must select it in 8000-BFFF itself\n";
}

const std::string PAGE_2_NOTE = page_2_note(0x4010);
const std::string ROM_8_KIB = "out.rom: ROM 4000-5FFF, 8192 bytes, 8176 of them filler (FF)\n";
const std::string ROM_32_KIB = "out.rom: ROM 4000-BFFF, 32768 bytes, 32751 of them filler (FF)\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, RomVerbose,
    ::testing::Values(
        verbose_case{"16_kib",
                     {"-f", "rom"},
                     {{0x4000, header(0x4010)}, {0x7FFF, "\x01"}},
                     "out.rom: ROM 4000-7FFF, 16384 bytes, 16367 of them filler (FF)\n"},
        verbose_case{"8_kib_at_8000_filled_with_00",
                     {"-f", "rom", "--fill", "0"},
                     {{0x8000, header(0x8010)}},
                     "out.rom: ROM 8000-9FFF, 8192 bytes, 8176 of them filler (00)\n"},
        verbose_case{"8_kib_at_8000_filled_with_upper_case_0x",
                     {"-f", "rom", "--fill", "0XE5"},
                     {{0x8000, header(0x8010)}},
                     "out.rom: ROM 8000-9FFF, 8192 bytes, 8176 of them filler (E5)\n"},
        verbose_case{"32_kib_started_in_page_1",
                     {"-f", "rom"},
                     {{0x4000, header(0x4010)}, {0x8000, "\x01"}},
                     "out.rom: ROM 4000-BFFF, 32768 bytes, 32751 of them filler (FF)\n" +
                         PAGE_2_NOTE},
        verbose_case{"32_kib_started_in_page_2",
                     {"-f", "rom"},
                     {{0x4000, header(0x8000)}, {0x8000, "\xC9"}},
                     "out.rom: ROM 4000-BFFF, 32768 bytes, 32751 of them filler (FF)\n"},
        // Page 1's first and last address, and a ROM without INIT, which the BIOS does
        // not start.
        verbose_case{"32_kib_started_at_4000",
                     {"-f", "rom"},
                     {{0x4000, header(0x4000)}, {0x8000, "\x01"}},
                     ROM_32_KIB + page_2_note(0x4000)},
        verbose_case{"32_kib_started_at_7fff",
                     {"-f", "rom"},
                     {{0x4000, header(0x7FFF)}, {0x8000, "\x01"}},
                     ROM_32_KIB + page_2_note(0x7FFF)},
        verbose_case{"32_kib_without_init",
                     {"-f", "rom"},
                     {{0x4000, header(0, 0, 0x4010)}, {0x8000, "\x01"}},
                     ROM_32_KIB},
        // INIT at the ROM's last byte; a header whose only word is DEVICE; TEXT at the
        // first and last address of 8000-BFFF.
        verbose_case{
            "8_kib_started_at_its_last_byte", {"-f", "rom"}, {{0x4000, header(0x5FFF)}}, ROM_8_KIB},
        verbose_case{"8_kib_with_only_device",
                     {"-f", "rom"},
                     {{0x4000, header(0, 0, 0, 0x4010)}},
                     ROM_8_KIB},
        verbose_case{"32_kib_with_text_at_8000",
                     {"-f", "rom"},
                     {{0x4000, header(0, 0x8000)}, {0x8000, "\x00"s}},
                     ROM_32_KIB},
        verbose_case{"32_kib_with_text_at_bfff",
                     {"-f", "rom"},
                     {{0x4000, header(0, 0xBFFF)}, {0xBFFF, "\x00"s}},
                     ROM_32_KIB},
        verbose_case{"48_kib_started_in_page_1",
                     {"-f", "rom", "--rom-size", "48"},
                     {{0x4000, header(0x4010)}},
                     "out.rom: ROM 0000-BFFF, 49152 bytes, 49136 of them filler (FF)\n"},
        verbose_case{"megarom_one_segment",
                     {"--mapper", "ascii16"},
                     {{0x4000, header(0x4010)}},
                     "out.rom: MegaROM for ascii16, segment 0, 65536 bytes, 65520 of them filler "
                     "(FF)\n"},
        verbose_case{"megarom_segments",
                     {"--mapper", "konami-scc"},
                     {{0x4000, header(0x4010)},
                      {0x6000, "\x01"},
                      {0x48000, "\x02"},
                      {0x5A000, "\x03"},
                      {0x98000, "\x04"}},
                     "out.rom: MegaROM for konami-scc, segments 0-1, 4-5, 9, 131072 bytes, 131052 "
                     "of them filler (FF)\n"},
        // A segment whose last byte alone was written.
        verbose_case{"megarom_segment_of_its_last_byte",
                     {"--mapper", "ascii8"},
                     {{0x4000, header(0x4010)}, {0x17FFF, "\x01"}},
                     "out.rom: MegaROM for ascii8, segments 0-1, 65536 bytes, 65519 of them filler "
                     "(FF)\n"},
        // Segments on both sides of a word of the segments' map, up to the last; INIT
        // odd, so that a look at a segment past the last finds a bit that is set.
        verbose_case{"megarom_segments_up_to_the_last",
                     {"--mapper", "ascii8"},
                     {{0x4000, header(0x4011)},
                      {0x3F6000, "\x01"},
                      {0x406000, "\x02"},
                      {0x426000, "\x03"},
                      {0xFF6000, "\x04"}},
                     "out.rom: MegaROM for ascii8, segments 0, 63-64, 66, 255, 2097152 bytes, "
                     "2097132 of them filler (FF)\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The output.

// An existing ROM, with AB at offset 0 or (a 48 or 64 KiB ROM) at 4000, is replaced.
TEST(Rom, ReplacesAnExistingRom) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  for (const std::string &old : {"AB" + std::string(0x3FFE, '\xFF'),
                                 std::string(0x4000, '\xFF') + "AB" + std::string(0x7FFE, '\0')}) {
    write_file(dir.file("out.rom"), old);
    const auto result = run_program(PELMO_PATH, {"-f", "rom", "in.hex", "out.rom"}, dir.path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.file("out.rom")), header(0x4010) + std::string(0x1FF0, '\xFF'));
  }
}

// The ROM on standard output, and -v's line then on standard error.
TEST(Rom, GoesToStandardOutput) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  const auto result = run_program(PELMO_PATH, {"-v", "-f", "rom", "in.hex", "-"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, header(0x4010) + std::string(0x1FF0, '\xFF'));
  EXPECT_EQ(result.err, "-: ROM 4000-5FFF, 8192 bytes, 8176 of them filler (FF)\n");
}

// A name ending in .rom, of either case, asks for a ROM; --mapper is taken with it.
TEST(Rom, IsWhatANameEndingInRomAsksFor) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  const std::string rom = header(0x4010) + std::string(0x1FF0, '\xFF');
  for (const char *output : {"game.rom", "GAME.ROM", "game.Rom"}) {
    const auto result = run_program(PELMO_PATH, {"in.hex", output}, dir.path);
    EXPECT_EQ(result.status, 0) << output << ": " << result.err;
    EXPECT_EQ(read_file(dir.file(output)), rom) << output;
  }
  const auto mapped =
      run_program(PELMO_PATH, {"--mapper", "ascii16", "in.hex", "mega.rom"}, dir.path);
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_EQ(read_file(dir.file("mega.rom")).size(), 0x10000u);
}

// Checksums are looked at for a ROM too: a record in one piece, and one that a MegaROM
// splits between two places; --no-check takes them as they are.
TEST(Rom, ChecksTheChecksums) {
  const struct {
    std::vector<std::string> options;
    std::uint32_t address;
  } cases[] = {{{"-f", "rom"}, 0x4100}, {{"--mapper", "ascii8"}, 0x59FFF}};
  for (const auto &test : cases) {
    temp_dir dir;
    std::string input = hex_file({{0x4000, header(0x4010)}, {test.address, "\x01\x02"}});
    // The first digit of the data record's checksum.
    const std::size_t sum = input.size() - END_RECORD.size() - 3;
    input[sum] = input[sum] == '0' ? '1' : '0';
    write_file(dir.file("in.hex"), input);
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {"in.hex", "out.rom"});
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(split_message(result.err).first, "Checksum error.\n") << hex(test.address, 5);
    EXPECT_FALSE(file_exists(dir.file("out.rom")));
    args.insert(args.begin(), "--no-check");
    EXPECT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0) << hex(test.address, 5);
  }
}

} // namespace
