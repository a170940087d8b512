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
  // The upper 16 bits go into an extended linear address record and the lower 16 into the data
  // record's own address field. For 48000 that is a base of 0004 and a record at 8000.
  std::uint32_t address;
  // Each block becomes one record, so it must fit a record's one-byte length. A literal that holds
  // a zero byte needs the s suffix, because without it the string would end at that byte. An empty
  // string gives a record that writes no byte.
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
      // The base is stored high byte first, unlike the words of a cartridge header. Address
      // 1004000 has the base 0100, written as 01 00. The two bytes are passed as a list of
      // characters, so a zero among them is kept.
      text += record(0, 4, {static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)});
    }
    // A block is not split at a 64 KiB border: its record keeps the base of its first byte. The
    // refusal tests use that for two bytes at FFFF, the second of which lies at 10000.
    text += record(b.address & 0xFFFF, 0, b.bytes);
  }
  return text + END_RECORD;
}

// A cartridge header: AB, then INIT, STATEMENT, DEVICE and TEXT, then 6 reserved bytes.
std::string header(unsigned init, unsigned text = 0, unsigned statement = 0, unsigned device = 0) {
  // The parameters are not in the order of the bytes: TEXT comes second in the call but last of
  // the four words in the header. So header(0, 0, 0x4010) sets STATEMENT alone and header(0, 0, 0,
  // 0x4010) sets DEVICE alone.
  std::string bytes = "AB";
  // Each word is stored low byte first, as the Z80 reads it: header(0x4010) begins 41 42 10 40,
  // followed by twelve zeros.
  for (const unsigned word : {init, statement, device, text})
    bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
  // The header is thus 2 + 8 + 6 = 16 bytes. The tests count on that length when they replace 16
  // bytes of an expected image, search from offset 16 on, or expect 8192 - 16 = 8176 bytes of
  // filler.
  return bytes + std::string(6, '\0');
}

// This fits the cases whose bank 1 has its lowest byte at 16001: rounded down to an 8 KiB segment,
// the bank begins at 16000, and its offset is 1 x 2000.
const std::string BANKS_0_AND_1 =
    "bank 0 goes from offset 0 at 4000 on, and bank 1 from offset 2000 at 16000 on; ";

// What a bank's number counts, by default, for a mapper of 8 KiB segments.
std::string COUNTS_8_KIB(const std::string &mapper) {
  // The text has no full stop, since it ends a reason and the caller closes the sentence. It is
  // right only where --bank-unit is not given and the segments are 8 KiB; the cases for ascii16
  // and for --bank-unit 16 spell out their own endings.
  return "a bank's number counts " + mapper +
         "'s 8 KiB segments; --bank-unit 16 takes a number that counts 16 KiB banks";
}
// It follows the bytes and the address found in a header's place, and leaves the closing full stop
// to refuses().
const std::string ID_IS_AB = ", where a cartridge header begins with its ID, AB (41 42)";

// The plain ROM, byte for byte as srec_cat lays it out.

struct layout_case {
  // The name also becomes part of the test's name in GoogleTest, which takes letters, digits and
  // underscores there and needs each name to be unique within the suite.
  const char *name;
  std::vector<std::string> options;
  std::vector<block> blocks;
  // The start is the ROM's first address, not the lowest one written. With --rom-size 32 and bytes
  // from 8000 up, the ROM still starts at 4000, so the first written byte lies at offset 4000.
  unsigned start; // where srec_cat's fill starts, and the ROM's size
  unsigned size;
  // This goes to srec_cat alone. A case that changes it must give pelmo the same byte with --fill
  // among its options, or the two images differ in every hole.
  const char *fill = "0xFF";
  // When it is not empty, blocks is ignored. It serves records that hex_file() does not write,
  // such as segment address records of type 02.
  std::string input{}; // the records as they stand, in place of blocks
};

// GoogleTest finds this by the argument's type, so it must stay in the type's own namespace.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const layout_case &test, std::ostream *out) {
  *out << test.name;
}

// The fixture holds no state: each case makes its own temporary directory, so cases can run in any
// order.
class RomLayout : public ::testing::TestWithParam<layout_case> {};

// pelmo and srec_cat read the same in.hex, and their outputs are compared whole. The expected
// holes and filler therefore come from an independent program and not from a table kept here.
TEST_P(RomLayout, IsSrecCatsFilledImage) {
  // The check stands before pelmo is run, because this test has nothing to compare with when there
  // is no srec_cat.
  SKIP_WITHOUT_TOOL(!std::string(SREC_CAT_PATH).empty(), "srec_cat (Debian package srecord)");
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input.empty() ? hex_file(test.blocks) : test.input);
  std::vector<std::string> args = test.options;
  // The names are relative and pelmo runs in the temporary directory, which is why messages in
  // this file can name in.hex and out.rom without a path.
  args.insert(args.end(), {"in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  // A ROM that is made without trouble leaves standard error empty, so an unexpected warning fails
  // the test although the status is 0.
  EXPECT_EQ(result.err, "");
  // The end of srec_cat's fill range is exclusive. For a start of 4000 and a size of 2000 the
  // range is 0x04000 to 0x06000, and the offset of -0x04000 then moves the first byte to the start
  // of the file; without it the binary would begin with room for the addresses below. Five digits
  // are asked for because the 64 KiB case ends at 0x10000.
  const auto peer =
      run_command({SREC_CAT_PATH, "in.hex", "-intel", "-fill", test.fill, "0x" + hex(test.start, 5),
                   "0x" + hex(test.start + test.size, 5), "-offset", "-0x" + hex(test.start, 5),
                   "-o", "peer.rom", "-binary"},
                  dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  const std::string rom = read_file(dir.file("out.rom"));
  // The size is compared apart from the contents, so that a wrong size shows as two numbers.
  EXPECT_EQ(rom.size(), test.size);
  // The comparison is wrapped in EXPECT_TRUE because EXPECT_EQ would print both images, up to 64
  // KiB of binary, on a failure.
  EXPECT_TRUE(rom == read_file(dir.file("peer.rom")));
}

// Records out of order, with holes between them, the highest bytes first.
std::vector<block> scattered(unsigned at, unsigned highest) {
  // The first record is the three bytes that end at highest, 5FFD to 5FFF for 5FFF, so the reader
  // meets the top of the ROM before its header. The last record holds 17 bytes from at + 1000 on.
  // In the cases where highest is lower than that, such as 8100 for fill_e5_with_0x, this last
  // record reaches higher, to 9010, and still fits 8 KiB.
  return {{highest - 2, "\x01\x02\x03"},
          {at, header(at + 0x10)},
          {at + 0x10, "\xC9"},
          {at + 0x300, bytes_from(0x40, 40, 3)},
          {(at + 0x1000) & 0xFFF0, bytes_from(0x80, 17)}};
}

// Without --rom-size the size follows from the highest byte; with it, the ROM may be larger than
// the bytes need, as for bytes up to 5800 in a ROM of 16 KiB. In segment_addresses the record at
// 1000 lands at 5000, the header at 4000 and the last byte at 7FFF, which makes 16 KiB. The hole
// near the map's word is 4040: the 63 bytes from 4041 end at 407F, so 63 of the 64 addresses from
// 4040 on are written.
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
  // The pieces are added in rising order, so an index into memory is a CPU address. A ROM of 64
  // KiB starts at 0000, so the same index is also the ROM's offset.
  for (unsigned address = 0; address < 0x10000; address += 16)
    memory += bytes_from(address >> 4, 16, 5);
  // The ROM must still have a cartridge header at 4000 to be accepted. It takes the place of 16
  // bytes already there, so the size stays 64 KiB.
  memory.replace(0x4000, 16, header(0x4010));
  // The records go from the top address down to 0. The variable is the end of each piece and not
  // its start, so the unsigned loop can stop at 0 without passing below it: the last piece is 0000
  // to 000F, taken with address at 10.
  for (unsigned address = 0x10000; address > 0; address -= 16)
    blocks.push_back({address - 16, memory.substr(address - 16, 16)});
  write_file(dir.file("in.hex"), hex_file(blocks));
  const auto result = run_program(
      PELMO_PATH, {"-v", "-f", "rom", "--rom-size", "64", "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  // The filler count of 0 is the point of the test. It shows that each of the 65536 bytes was
  // noted as written, which the contents alone would not tell, since a written FF looks like
  // filler.
  EXPECT_EQ(result.out, "out.rom: ROM 0000-FFFF, 65536 bytes, 0 of them filler (FF)\n");
  // The file is compared with the memory the records were cut from, so a piece put at the wrong
  // address shows up too.
  EXPECT_TRUE(read_file(dir.file("out.rom")) == memory);
}

// Sizes at their edges.

struct size_case {
  // It also ends up in the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  std::vector<std::string> options;
  // The ROM's first 16 bytes are expected to be the header, so this is the address of the ROM's
  // offset 0 as well.
  std::uint32_t at;    // the header's address (a MegaROM's is 4000)
  // For a MegaROM the upper 16 bits are the bank: 7BFFF is the CPU address BFFF of bank 7.
  std::uint32_t last;  // the highest byte written
  std::size_t size;    // the ROM's size
  // In a plain ROM this is last - at. In a MegaROM it depends on the segment size: for ascii8,
  // bank 7 with its single byte at BFFF begins at A000 and offset 7 x 2000 = E000, so the byte
  // lies at FFFF. For ascii16 the same byte belongs to a bank from 8000 at offset 7 x 4000 =
  // 1C000, and lies at 1FFFF.
  std::size_t last_at; // where that byte lies in the ROM
};

void PrintTo(const size_case &test, std::ostream *out) {
  *out << test.name;
}

class RomSize : public ::testing::TestWithParam<size_case> {};

// Two records are enough: the header fixes where the ROM starts and the lone byte where it must at
// least end. The ROM is then searched to show that everything else is filler.
TEST_P(RomSize, IsTheSmallestThatHoldsTheBytes) {
  const auto &test = GetParam();
  temp_dir dir;
  // The header's INIT points 10 bytes (hexadecimal) past the header's own address, so it stays
  // inside the ROM for a header at 4000 and for one at 8000.
  write_file(dir.file("in.hex"),
             hex_file({{test.at, header(test.at + 0x10)}, {test.last, "\x5A"}}));
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  // This stops the test on a wrong size, since the index last_at used below could lie past the end
  // of a shorter ROM.
  ASSERT_EQ(rom.size(), test.size);
  EXPECT_EQ(rom.substr(0, 16), header(test.at + 0x10));
  EXPECT_EQ(rom[test.last_at], '\x5A');
  // The search starts behind the header, whose zeros are not filler. The first byte found must be
  // the lone one, so nothing else was written between the two.
  EXPECT_EQ(rom.find_first_not_of('\xFF', 16), test.last_at);
  // With the search from the end, this leaves the lone byte as the single byte after the header
  // that is not FF.
  EXPECT_EQ(rom.find_last_not_of('\xFF'), test.last_at);
}

// The cases come in pairs around a border: 5FFF still fits 8 KiB and 6000 takes 16 KiB. For a
// MegaROM without --rom-size the sizes here start at 64 KiB: ascii8's byte at 88000 lies at 8 x
// 2000 = 10000, one past that, and doubles the size to 128 KiB. The last case is bank 255 of
// ascii16, from 3FC000 to 3FFFFF, which ends at the last offset of 4 MiB.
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
  // The expected offset is written out and not computed, so the table does not repeat the rule
  // that it tests.
  std::size_t offset;
};

struct mapper_case {
  // The mapper is passed to --mapper as it stands and, with its hyphen replaced, names the test. A
  // second case for the same mapper would therefore clash with the first.
  const char *mapper;
  // The order counts: the first entry is written as the byte 01, the second as 02 and so on. No
  // two entries may share an offset, since the ROM would be refused for that.
  std::vector<offset_case> bytes;
  // The ROM's whole size, a power of two that holds the highest offset: konami's last byte lies at
  // 11FFF, so its ROM takes 20000.
  std::size_t size;
};

void PrintTo(const mapper_case &test, std::ostream *out) {
  *out << test.mapper;
}

class MegaRomOffsets : public ::testing::TestWithParam<mapper_case> {};

// A byte of its own value stands at each end of a segment, and the expected image is built from
// the table. A segment that is moved, swapped or cut short then puts at least one value at a wrong
// offset.
TEST_P(MegaRomOffsets, PutEachSegmentsFirstAndLastByteInPlace) {
  const auto &test = GetParam();
  temp_dir dir;
  // The header comes first and belongs to bank 0, which makes the ROM valid. It covers 4000 to
  // 400F, so the tables' first byte is at 4010.
  std::vector<block> blocks = {{0x4000, header(0x4010)}};
  std::string expected(test.size, '\xFF');
  expected.replace(0, 16, header(0x4010));
  // The values start at 1 and the longest table has 14 entries, so each value differs from the
  // others, from the header's zeros and from the filler FF.
  unsigned value = 1;
  for (const offset_case &byte : test.bytes) {
    blocks.push_back({byte.address, std::string(1, static_cast<char>(value))});
    // The value is raised here, after its use in the record above, so the record and the expected
    // image get the same byte.
    expected[byte.offset] = static_cast<char>(value++);
  }
  write_file(dir.file("in.hex"), hex_file(blocks));
  const auto result =
      run_program(PELMO_PATH, {"--mapper", test.mapper, "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  // The loop below indexes the ROM by the table's offsets, so a shorter ROM has to stop the test
  // here.
  ASSERT_EQ(rom.size(), test.size);
  // This loop names the address of a misplaced byte, which the comparison of the whole image after
  // it cannot do. The value expected for entry k is k + 1, matching the numbering from 1 above.
  for (std::size_t k = 0; k < test.bytes.size(); ++k)
    EXPECT_EQ(rom[test.bytes[k].offset], static_cast<char>(k + 1))
        << "address " << hex(test.bytes[k].address, 6);
  // This catches what the loop does not look at: a byte that was written to a further place, or a
  // wrong filler.
  EXPECT_TRUE(rom == expected);
}

// Bank 0 has bytes at both ends of 4000-BFFF, and bank 1 lies at offset 2000 inside that range for
// the mappers with 8 KiB segments. That is accepted because no single offset gets two bytes. The
// window does not change the offset: for ascii8, bank 4 linked at 6000 begins at 4 x 2000 = 8000,
// and bank 5 linked at 8000 begins at A000.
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
                     {0x3FA000, 0x7E000},
                     {0x3FBFFF, 0x7FFFF}},
                    0x80000}),
    [](const auto &info) {
      // GoogleTest does not take a hyphen in a test's name, and konami-scc has one, so it becomes
      // konami_scc. The option itself keeps the hyphen.
      std::string name = info.param.mapper;
      for (char &ch : name)
        ch = ch == '-' ? '_' : ch;
      return name;
    });

// A bank's records that cross from one segment's window into the next run on into the
// next segment, in the order of their addresses: the bank starts at its lowest address
// rounded down to the segment size.
TEST(MegaRom, RecordAcrossAWindowsEndRunsOnIntoTheNextSegment) {
  temp_dir dir;
  write_file(dir.file("in.hex"),
             hex_file({{0x4000, header(0x4010)}, {0x59FF8, bytes_from(1, 16)}}));
  const auto result =
      run_program(PELMO_PATH, {"--mapper", "ascii8", "in.hex", "out.rom"}, dir.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rom = read_file(dir.file("out.rom"));
  // The highest offset written is C007, so the ROM has the 64 KiB that a MegaROM gets here without
  // --rom-size.
  ASSERT_EQ(rom.size(), 0x10000u);
  std::string expected(0x10000, '\xFF');
  expected.replace(0, 16, header(0x4010));
  // Bank 5's lowest address is 9FF8, rounded down to 8000, and 8000 lies at 5 x 2000 = A000. So
  // 9FF8 goes to BFF8, and the record's second half, from A000 on, goes to C000 to C007. If each
  // window were placed by itself, that half would land at A000 instead.
  expected.replace(0xBFF8, 16, bytes_from(1, 16));
  EXPECT_TRUE(rom == expected);
}

// A MegaROM's banks, byte for byte as srec_cat lays them out with -crop and -offset: each
// bank's addresses from its base to the end of its window, moved to its offset in the
// ROM, and the rest filled with FF.

// The addresses [from, to) of a bank, which go to ROM offset `to_offset` on.
struct bank_piece {
  // The addresses carry the bank in their upper 16 bits, as in the HEX file, because srec_cat
  // crops the file by them.
  std::uint32_t from;
  // The end is exclusive, as srec_cat's -crop takes it.
  std::uint32_t to;
  // This is the offset of from itself, so from must be the start of a segment and not just the
  // first byte that was written.
  std::uint32_t to_offset;
};

// Bank n from its base on, at offset n x unit (bank 0 from 4000 at offset 0).
bank_piece bank_at(unsigned bank, unsigned base, unsigned unit) {
  // The shift binds tighter than the OR, so this is (bank << 16) | base. bank_at(5, 0xA000, KIB8)
  // gives the addresses 5A000 to 5C000 and offset A000. The base has to be the bank's lowest
  // address rounded down to the segment size: a konami bank linked at 9000 is given here with
  // 8000.
  return {bank << 16 | base, bank << 16 | 0xC000, bank * unit};
}

// Bank 0 holds the header, so each ROM that is expected to be made lists it. Its offset is 0
// whatever the bank unit is.
const bank_piece BANK_0 = {0x4000, 0xC000, 0};

struct megarom_case {
  const char *name;
  // They stand before the file names on the command line, and some cases give them in the other
  // order to show that --mapper need not come first.
  std::vector<std::string> options;
  std::vector<block> blocks; // after the header at 4000
  // Together these have to cover each block, the header included. What no piece covers is missing
  // from srec_cat's image and shows as a difference. It is empty where the ROM is refused.
  std::vector<bank_piece> banks;
  std::size_t size;
  // A text here turns the case into a refusal: srec_cat is not run, and banks and size are not
  // looked at.
  std::string refused{}; // the whole of standard error, where the ROM is refused
};

void PrintTo(const megarom_case &test, std::ostream *out) {
  *out << test.name;
}

class MegaRomLayout : public ::testing::TestWithParam<megarom_case> {};

// One test serves both outcomes, so the ROMs at a mapper's limit and those one segment past it
// stand side by side in the same table.
TEST_P(MegaRomLayout, IsSrecCatsCropAndOffset) {
  const auto &test = GetParam();
  temp_dir dir;
  std::vector<block> blocks = {{0x4000, header(0x4010)}};
  blocks.insert(blocks.end(), test.blocks.begin(), test.blocks.end());
  write_file(dir.file("in.hex"), hex_file(blocks));
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  // The refusals are checked before srec_cat is looked for, so they are tested on a machine
  // without it too.
  if (!test.refused.empty()) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, test.refused);
    // The status and the message are not enough: a refused ROM must not leave an output file
    // behind either.
    EXPECT_FALSE(file_exists(dir.file("out.rom")));
    return;
  }
  ASSERT_EQ(result.status, 0) << result.err;
  // This skip comes after the check of pelmo's status. Without srec_cat a case still fails if
  // pelmo refuses a ROM that it should make; the comparison of the bytes is what is left out.
  if (std::string(SREC_CAT_PATH).empty())
    GTEST_SKIP() << "srec_cat (Debian package srecord) not found";
  // The parentheses make one input of all the banks, so that the fill after them works on the
  // joined data. Without them the fill would apply to the last bank alone.
  std::vector<std::string> peer_args = {SREC_CAT_PATH, "("};
  // in.hex is read once for each bank, cropped to that bank's addresses and then moved. The move
  // is often downwards and is therefore computed in 64 bits with a sign: bank 0 moves by 0 - 4000,
  // which is -16384, and ascii8's bank 4 by 8000 - 48000, which is -262144. In unsigned 32-bit
  // arithmetic both would wrap.
  for (const bank_piece &bank : test.banks)
    peer_args.insert(peer_args.end(), {"in.hex", "-intel", "-crop", std::to_string(bank.from),
                                       std::to_string(bank.to), "-offset",
                                       std::to_string(std::int64_t{bank.to_offset} - bank.from)});
  // The banks already lie at their ROM offsets here, so the fill runs from 0 to the size and needs
  // no further offset.
  peer_args.insert(peer_args.end(), {")", "-fill", "0xFF", "0", std::to_string(test.size), "-o",
                                     "peer.rom", "-binary"});
  const auto peer = run_command(peer_args, dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  const std::string rom = read_file(dir.file("out.rom"));
  EXPECT_EQ(rom.size(), test.size);
  EXPECT_TRUE(rom == read_file(dir.file("peer.rom")));
}

// A bank's first and last bytes, and a record across its segments' border.
std::vector<block> bank_bytes(unsigned bank, unsigned from, unsigned to, unsigned border) {
  // The end is exclusive and the border is where the middle record's second half starts. For bank
  // 4 with 8000, C000 and A000 the records cover 48000 to 4800F, 49FF8 to 4A007 and 4BFF0 to
  // 4BFFF. Bank 0 is given with 4020 as its start, which keeps its bytes clear of the header.
  const unsigned at = bank << 16;
  return {{at | from, bytes_from(bank, 16, 3)},
          {(at | border) - 8, bytes_from(bank + 1, 16, 5)},
          {(at | to) - 16, bytes_from(bank + 2, 16, 7)}};
}

// Blocks one after the other.
std::vector<block> joined(std::initializer_list<std::vector<block>> parts) {
  // The order of the parts is kept, since it decides the order of the records and with it the
  // lines that a message names.
  std::vector<block> all;
  for (const auto &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A refusal's message, named with in.hex.
std::string refusal(const std::string &first_line, const std::string &second_line) {
  // The first line brings its own line break. The second starts with what follows the file's name,
  // a colon or a colon and a line number, and ends without a full stop, which is added here.
  return first_line + "in.hex" + second_line + ".\n";
}

// A value in as many hexadecimal digits as it takes, at least 4, as messages show it.
std::string shown_hex(unsigned value) {
  // Address 208000 still has bits left after a shift by 16 and by 20 but none after 24, so it is
  // shown with 6 digits, while 4000 stays at 4. The test for 8 digits comes first because a shift
  // of a 32-bit value by 32 bits is undefined.
  int digits = 4;
  while (digits < 8 && value >> (4 * digits) != 0)
    ++digits;
  return hex(value, digits);
}

std::string past_limit(unsigned address, unsigned offset, const char *mapper, unsigned segments,
                       unsigned line, unsigned bank, unsigned from, unsigned kib) {
  return refusal("Data at address " + shown_hex(address) + " goes to ROM offset " +
                     shown_hex(offset) + ", past the " + std::to_string(segments) + " segments (" +
                     std::to_string(segments * kib) + " KiB) that " + mapper + " selects.\n",
                 ":" + std::to_string(line) + ": bank " + std::to_string(bank) +
                     "'s bytes go from ROM offset " + shown_hex(from) +
                     " on, in the order of their addresses, and " + mapper +
                     "'s registers select segments 0 to " + std::to_string(segments - 1) + ", of " +
                     std::to_string(kib) + " KiB each");
}

// These are bytes, and are passed to bank_at() as the distance between two banks' offsets: the
// segment size by default, or 4000 under --bank-unit 16.
constexpr unsigned KIB8 = 0x2000;
constexpr unsigned KIB16 = 0x4000;

// In konami_bank_at_a000_and_one_at_9000, bank 3 counts from 8000 at offset 6000, so its bytes
// fill 7000 to 87FF and stay below bank 5 at A000. In ascii8_two_banks_in_one_word_of_the_map,
// bank 4 ends at offset A01F and bank 5 starts at A020: neighbours are accepted, a shared offset
// is not. ascii8's limit is 256 x 8 KiB; under --bank-unit 16, bank 127 reaches its last offset,
// and bank 128 already starts at 200000.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MegaRomLayout,
    ::testing::Values(
        // 16 KiB banks of 8 KiB segments: bank n at n8000-nBFFF fills segments n, n + 1.
        megarom_case{
            "ascii8_16_kib_bank",
            {"--mapper", "ascii8"},
            joined({bank_bytes(0, 0x4020, 0xC000, 0x6000), bank_bytes(4, 0x8000, 0xC000, 0xA000)}),
            {BANK_0, bank_at(4, 0x8000, KIB8)},
            0x10000},
        megarom_case{
            "konami_scc_16_kib_banks",
            {"--mapper", "konami-scc"},
            joined({bank_bytes(2, 0x8000, 0xC000, 0xA000), bank_bytes(4, 0x8000, 0xC000, 0xA000),
                    bank_bytes(6, 0x8000, 0xC000, 0xA000)}),
            {BANK_0, bank_at(2, 0x8000, KIB8), bank_at(4, 0x8000, KIB8), bank_at(6, 0x8000, KIB8)},
            0x10000},
        // A bank at A000 starts at its own segment; one linked at 9000 that runs 6 KiB,
        // to A7FF, runs on into the next segment.
        megarom_case{
            "konami_bank_at_a000_and_one_at_9000",
            {"--mapper", "konami"},
            joined({bank_bytes(5, 0xA000, 0xC000, 0xB000), bank_bytes(3, 0x9000, 0xA800, 0xA000)}),
            {BANK_0, bank_at(5, 0xA000, KIB8), bank_at(3, 0x8000, KIB8)},
            0x10000},
        // Two banks whose bytes share a word of the map of offsets, and no offset: bank 4
        // runs on to A01F, bank 5 starts at A020.
        megarom_case{
            "ascii8_two_banks_in_one_word_of_the_map",
            {"--mapper", "ascii8"},
            {{0x48000, "\x01"}, {0x49FF0, bytes_from(2, 48)}, {0x5A020, bytes_from(9, 32)}},
            {BANK_0, bank_at(4, 0x8000, KIB8), bank_at(5, 0xA000, KIB8)},
            0x10000},
        megarom_case{"konami_scc_bank_at_4000",
                     {"--mapper", "konami-scc"},
                     bank_bytes(9, 0x4000, 0xC000, 0x8000),
                     {BANK_0, bank_at(9, 0x4000, KIB8)},
                     0x20000},
        // ascii16's 16 KiB segments; a bank of 32 KiB fills two of them.
        megarom_case{
            "ascii16_banks",
            {"--mapper", "ascii16"},
            joined({bank_bytes(1, 0x4000, 0x8000, 0x6000), bank_bytes(3, 0x8000, 0xC000, 0xA000),
                    bank_bytes(5, 0x5000, 0xC000, 0x8000)}),
            {BANK_0, bank_at(1, 0x4000, KIB16), bank_at(3, 0x8000, KIB16),
             bank_at(5, 0x4000, KIB16)},
            0x20000},
        // --bank-unit 16: bank n goes to segments 2n and 2n + 1 of 8 KiB.
        megarom_case{
            "ascii8_bank_unit_16",
            {"--mapper", "ascii8", "--bank-unit", "16"},
            joined({bank_bytes(0, 0x4020, 0x8000, 0x6000), bank_bytes(1, 0x8000, 0xC000, 0xA000),
                    bank_bytes(3, 0x8000, 0xC000, 0xA000)}),
            {BANK_0, bank_at(1, 0x8000, KIB16), bank_at(3, 0x8000, KIB16)},
            0x10000},
        megarom_case{"konami_bank_unit_16",
                     {"--bank-unit", "16", "--mapper", "konami"},
                     bank_bytes(2, 0x6000, 0xC000, 0xA000),
                     {BANK_0, bank_at(2, 0x6000, KIB16)},
                     0x10000},
        megarom_case{"ascii16_bank_unit_16",
                     {"--mapper", "ascii16", "--bank-unit", "16"},
                     bank_bytes(2, 0x8000, 0xC000, 0xA000),
                     {BANK_0, bank_at(2, 0x8000, KIB16)},
                     0x10000},
        // Each mapper's limit: a last byte at the limit's last offset makes a ROM of the
        // limit's size.
        megarom_case{"konami_at_its_limit",
                     {"--mapper", "konami"},
                     bank_bytes(30, 0x8000, 0xC000, 0xA000),
                     {BANK_0, bank_at(30, 0x8000, KIB8)},
                     0x40000},
        megarom_case{"konami_scc_at_its_limit",
                     {"--mapper", "konami-scc"},
                     bank_bytes(63, 0xA000, 0xC000, 0xB000),
                     {BANK_0, bank_at(63, 0xA000, KIB8)},
                     0x80000},
        megarom_case{"ascii8_at_its_limit",
                     {"--mapper", "ascii8"},
                     bank_bytes(255, 0x6000, 0x8000, 0x7000),
                     {BANK_0, bank_at(255, 0x6000, KIB8)},
                     0x200000},
        megarom_case{"ascii16_at_its_limit",
                     {"--mapper", "ascii16"},
                     bank_bytes(255, 0x8000, 0xC000, 0xA000),
                     {BANK_0, bank_at(255, 0x8000, KIB16)},
                     0x400000},
        megarom_case{"ascii8_bank_unit_16_at_its_limit",
                     {"--mapper", "ascii8", "--bank-unit", "16"},
                     bank_bytes(127, 0x8000, 0xC000, 0xA000),
                     {BANK_0, bank_at(127, 0x8000, KIB16)},
                     0x200000},
        // One segment past the limit: a bank that starts there, or one whose bytes run
        // on into it.
        megarom_case{"konami_bank_past_its_limit",
                     {"--mapper", "konami"},
                     {{0x208000, "\x01"}},
                     {},
                     0,
                     past_limit(0x208000, 0x40000, "konami", 32, 3, 32, 0x40000, 8)},
        megarom_case{"konami_run_on_past_its_limit",
                     {"--mapper", "konami"},
                     bank_bytes(31, 0x8000, 0xC000, 0xA000),
                     {},
                     0,
                     past_limit(0x1FA000, 0x40000, "konami", 32, 4, 31, 0x3E000, 8)},
        megarom_case{"konami_scc_bank_past_its_limit",
                     {"--mapper", "konami-scc"},
                     {{0x406000, "\x01"}},
                     {},
                     0,
                     past_limit(0x406000, 0x80000, "konami-scc", 64, 3, 64, 0x80000, 8)},
        megarom_case{"ascii8_bank_past_its_limit",
                     {"--mapper", "ascii8"},
                     {{0x1004000, "\x01"}},
                     {},
                     0,
                     past_limit(0x1004000, 0x200000, "ascii8", 256, 3, 256, 0x200000, 8)},
        megarom_case{"ascii8_run_on_past_its_limit",
                     {"--mapper", "ascii8"},
                     {{0xFF8000, "\x01"}, {0xFF9FFF, "\x02"}, {0xFFA000, "\x03"}},
                     {},
                     0,
                     past_limit(0xFFA000, 0x200000, "ascii8", 256, 5, 255, 0x1FE000, 8)},
        megarom_case{"ascii8_bank_unit_16_past_its_limit",
                     {"--mapper", "ascii8", "--bank-unit", "16"},
                     {{0x808000, "\x01"}},
                     {},
                     0,
                     past_limit(0x808000, 0x200000, "ascii8", 256, 3, 128, 0x200000, 8)},
        megarom_case{"ascii16_bank_past_its_limit",
                     {"--mapper", "ascii16"},
                     {{0x1008000, "\x01"}},
                     {},
                     0,
                     past_limit(0x1008000, 0x400000, "ascii16", 256, 3, 256, 0x400000, 16)},
        // --rom-size with --mapper, before or after it.
        megarom_case{"ascii8_rom_size_32",
                     {"--mapper", "ascii8", "--rom-size", "32"},
                     bank_bytes(0, 0x4020, 0xC000, 0x8000),
                     {BANK_0},
                     0x8000},
        megarom_case{"ascii16_rom_size_16",
                     {"--rom-size", "16", "--mapper", "ascii16"},
                     bank_bytes(0, 0x4020, 0x8000, 0x6000),
                     {BANK_0},
                     0x4000},
        megarom_case{"konami_scc_rom_size_at_its_limit",
                     {"--mapper", "konami-scc", "--rom-size", "512"},
                     bank_bytes(2, 0x8000, 0xC000, 0xA000),
                     {BANK_0, bank_at(2, 0x8000, KIB8)},
                     0x80000},
        megarom_case{"ascii16_rom_size_64_too_small",
                     {"--mapper", "ascii16", "--rom-size", "64"},
                     {{0x48000, "\x01"}},
                     {},
                     0,
                     refusal("The bytes do not fit in a ROM of 64 KiB.\n",
                             ": bank 4's byte at 48000 goes to ROM offset 10000, and 64 KiB end "
                             "at offset FFFF; a larger --rom-size, or none, fits them")},
        // Two banks at one offset, with equal bytes too: bank 4 of ascii8 at 8000-BFFF
        // fills segments 4 and 5, where bank 5 lies.
        megarom_case{"ascii8_two_banks_at_one_offset",
                     {"--mapper", "ascii8"},
                     {{0x48000, "\x01"}, {0x4A000, "\x01"}, {0x5A000, "\x01"}},
                     {},
                     0,
                     refusal("Banks 4 and 5 both put a byte at ROM offset A000.\n",
                             ":6: this record puts bank 5's byte at 5A000 at ROM offset A000, "
                             "where line 4 put bank 4's byte at 4A000; bank 4 goes from offset "
                             "8000 at 48000 on, and bank 5 from offset A000 at 5A000 on; " +
                                 COUNTS_8_KIB("ascii8"))},
        megarom_case{"ascii8_bank_unit_16_two_banks_at_one_offset",
                     {"--mapper", "ascii8", "--bank-unit", "16"},
                     {{0x8000, "\x01"}, {0x18000, "\x02"}},
                     {},
                     0,
                     refusal("Banks 0 and 1 both put a byte at ROM offset 4000.\n",
                             ":4: this record puts bank 1's byte at 18000 at ROM offset 4000, "
                             "where line 2 put bank 0's byte at 8000; bank 0 goes from offset 0 "
                             "at 4000 on, and bank 1 from offset 4000 at 18000 on; a bank's number "
                             "counts 16 KiB banks, as --bank-unit 16 asks; without it, it counts "
                             "ascii8's 8 KiB segments")},
        megarom_case{"ascii16_two_banks_at_one_offset",
                     {"--mapper", "ascii16"},
                     {{0x24000, "\x01"}, {0x28000, "\x02"}, {0x38000, "\x02"}},
                     {},
                     0,
                     refusal("Banks 2 and 3 both put a byte at ROM offset C000.\n",
                             ":6: this record puts bank 3's byte at 38000 at ROM offset C000, "
                             "where line 4 put bank 2's byte at 28000; bank 2 goes from offset "
                             "8000 at 24000 on, and bank 3 from offset C000 at 38000 on; a bank's "
                             "number counts ascii16's 16 KiB segments")}),
    [](const auto &info) { return std::string(info.param.name); });

// From a pipe, which cannot be read again, the lines of a refusal found once the input
// was read stay unknown: two banks at one offset are named with their bytes and the
// offset, and a byte run on past the limit with its address.
TEST(MegaRom, RefusalsFromAPipeNameTheBytesWithoutLines) {
  // In the first case bank 2 begins at 2 x 2000 = 4000 with its byte at 28000, and bank 0's byte
  // at 8000 lies 4000 past the start of the ROM: both go to offset 4000. In the second, bank 255
  // begins at 1FE000, and FFA000 lies 2000 further on, at the end of ascii8's 256 segments.
  const struct {
    std::vector<block> blocks;
    std::string message;
  } cases[] = {
      {{{0x4000, header(0x4010)}, {0x8000, "\x01"}, {0x28000, "\x01"}},
       "Banks 0 and 2 both put a byte at ROM offset 4000.\n-: bank 0's byte at 8000 and bank 2's "
       "at 28000 both go to ROM offset 4000; bank 0 goes from offset 0 at 4000 on, and bank 2 "
       "from offset 4000 at 28000 on; " +
           COUNTS_8_KIB("ascii8") + ".\n"},
      {{{0x4000, header(0x4010)}, {0xFF8000, "\x01"}, {0xFFA000, "\x02"}},
       "Data at address FFA000 goes to ROM offset 200000, past the 256 segments (2048 KiB) that "
       "ascii8 selects.\n-: bank 255's bytes go from ROM offset 1FE000 on, in the order of their "
       "addresses, and ascii8's registers select segments 0 to 255, of 8 KiB each.\n"}};
  for (const auto &test : cases) {
    temp_dir dir;
    write_file(dir.file("in.hex"), hex_file(test.blocks));
    // The shell takes the word after the script as $0 and the rest as "$@", so the second sh is a
    // placeholder that keeps pelmo's own words complete. The quotes keep each of those words in
    // one piece.
    std::vector<std::string> words = {"sh", "-c", "cat in.hex | \"$@\"", "sh"};
    // The input is named -, so pelmo reads the pipe, and its messages begin with -: where they
    // otherwise say in.hex.
    const auto pelmo = wrapped_command(PELMO_PATH, {"--mapper", "ascii8", "-", "out.rom"});
    words.insert(words.end(), pelmo.begin(), pelmo.end());
    const auto result = run_command(words, dir.path);
    // The shell reports the status of the last command in the pipe, which is pelmo's and not
    // cat's.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, test.message);
    EXPECT_FALSE(file_exists(dir.file("out.rom")));
  }
}

// Refusals.

struct refusal_case {
  // It becomes part of the test's name and must be unique among the ROM's and the command line's
  // refusals, which share one suite.
  const char *name;
  std::vector<std::string> options;
  // This is the text of in.hex and not a list of blocks, so that a case can hold a record with a
  // character that is no digit.
  std::string input;
  std::string message;      // the whole of standard error
  bool after_names = false; // the options after the names, as a last one without a value
};

void PrintTo(const refusal_case &test, std::ostream *out) {
  *out << test.name;
}

class RomRefusal : public ::testing::TestWithParam<refusal_case> {};

// The status, both output streams and the absence of the file are all checked, so a case fails if
// pelmo refuses for a reason other than the one expected.
TEST_P(RomRefusal, SaysWhyAndWritesNoFile) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  // The options normally come first. With after_names the names are put in front instead, so that
  // an option without its value is the last word and cannot take in.hex as that value.
  std::vector<std::string> args = test.options;
  // A name whose ending asks for no format, so that the options alone decide.
  args.insert(test.after_names ? args.begin() : args.end(), {"in.hex", "out.img"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, test.message);
  // The same name as in the arguments above, out.img: no output may be left behind by a refusal.
  EXPECT_FALSE(file_exists(dir.file("out.img")));
}

// The options' refusals use this input because it makes a valid ROM of 8 KiB with -f rom alone.
// The message that a case gets is then due to its options and not to the data.
const std::string GOOD_HEADER = hex_file({{0x4000, header(0x4010)}});

// The ROM's refusals, named with in.hex.
refusal_case refuses(const char *name, std::vector<std::string> options,
                     const std::vector<block> &blocks, const std::string &first_line,
                     const std::string &second_line) {
  // The first line must end with a line break, and the second starts right after in.hex, so it
  // begins with a colon; the full stop is added here. Line numbers in the second count the base
  // records that hex_file() puts in.
  return {name, std::move(options), hex_file(blocks), first_line + "in.hex" + second_line + ".\n"};
}

// The command line's refusals, made before any file is read.
refusal_case refuses_option(const char *name, std::vector<std::string> options,
                            const std::string &message, bool after_names = false) {
  // The message names no file and has one line, so the caller gives it with its full stop and only
  // the line break is added.
  return {name, std::move(options), GOOD_HEADER, message + "\n", after_names};
}

// line with the character at index replaced by ch.
std::string replaced(std::string line, std::size_t index, char ch) {
  // The line is taken by value, so the record passed in is left as it was. The index counts from
  // 0, while the columns in messages count from 1.
  line[index] = ch;
  return line;
}

// The refusal of line of in.hex for the 'G' at column, in the data.
std::string no_data_digit(unsigned line, std::size_t column) {
  // In a record the data start at index 9, after the colon, the length, the address and the type.
  // Index 10 is the second digit of the first data byte and column 11 in the message. In
  // digit_in_two_pieces, index 40 is the last digit of the 16th byte, which lies at A007, in the
  // second of the two windows.
  return NOT_INTEL_HEX + where("in.hex", line) + no_digit("'G'", column, "data") + ".\n";
}

const std::string HEADER_RECORD = record(0x4000, 0, header(0x4010));

const std::string RUN_FROM = ": the record's bytes, with the base added, run from ";
// Line line's record's bytes, as the reasons name them.
std::string span_on(unsigned line, unsigned first, unsigned last, bool based) {
  // The cases pass true for based where the record follows an extended address record, and false
  // where its addresses are its own.
  return ":" + std::to_string(line) + ": " + record_span(first, last, based);
}
// This follows the range of a record that reaches past BFFF, in a plain ROM and in a MegaROM's
// bank. A record below 4000 gets another explanation, since RAM data are not the likely cause
// there.
const std::string RAM_DATA =
    "; either SDCC's variables are linked there (--data-loc 0xC000), and a cartridge holds no "
    "RAM data, or SDCC linked its _GSINIT/_GSFINAL code after _DATA, as it does when the C file "
    "comes before the start-up code: linking the start-up code's .rel first moves that code into "
    "the ROM";
// It also stands for a ROM that has a header elsewhere: one at 0000 of 48 KiB, or one at 8000 of a
// MegaROM, where only segment 0 at 4000 counts.
const std::string NO_ID = "No cartridge header at 4000 or 8000.\n";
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
        // INIT where power-on shows segment 0: ascii8's 6000-BFFF, ascii16's 8000-BFFF.
        refuses("init_at_6000_of_ascii8", {"--mapper", "ascii8"},
                {{0x4000, header(0x6000)}, {0x6000, "\xC9"}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT is 6000, in 6000-BFFF, where ascii8 shows segment 0 at power-on: the "
                "BIOS would call segment 0's bytes there; INIT belongs in 4000-5FFF"),
        refuses("init_at_bfff_of_ascii8", {"--mapper", "ascii8"}, {{0x4000, header(0xBFFF)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT is BFFF, in 6000-BFFF, where ascii8 shows segment 0 at power-on: the "
                "BIOS would call segment 0's bytes there; INIT belongs in 4000-5FFF"),
        refuses("init_at_8000_of_ascii16", {"--mapper", "ascii16"}, {{0x4000, header(0x8000)}},
                "Cartridge header at 4000 is wrong.\n",
                ": its INIT is 8000, in 8000-BFFF, where ascii16 shows segment 0 at power-on: the "
                "BIOS would call segment 0's bytes there; INIT belongs in 4000-7FFF"),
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
                span_on(2, 0xBFFE, 0xC000, false) + RAM_DATA),
        refuses("a_byte_at_3fff", {"-f", "rom"}, {{0x4000, header(0x4010)}, {0x3FFF, "\x01"}},
                "Data at address 3FFF lies outside the cartridge (4000-BFFF).\n",
                span_on(2, 0x3FFF, 0x3FFF, false) +
                    "; a cartridge is read from 4000 up, and from 0000 with --rom-size 48 or 64"),
        refuses("bytes_below_4000", {"-f", "rom"}, {{0x4000, header(0x4010)}, {0x3FFE, "\x01\x02"}},
                "Data at address 3FFE lies outside the cartridge (4000-BFFF).\n",
                ":2: the record's bytes run from 3FFE to 3FFF; a cartridge is read from 4000 up, "
                "and from 0000 with --rom-size 48 or 64"),
        refuses("a_byte_at_c000_of_48_kib", {"-f", "rom", "--rom-size", "48"},
                {{0x4000, header(0x4010)}, {0xC000, "\x01"}},
                "Data at address C000 lies outside the cartridge (0000-BFFF).\n",
                span_on(2, 0xC000, 0xC000, false) + RAM_DATA),
        refuses("beyond_ffff", {"-f", "rom"}, {{0x4000, header(0x4010)}, {0x18000, "\x01"}},
                "Data at address 18000 lies beyond FFFF.\n",
                span_on(3, 0x18000, 0x18000, true) +
                    ", above FFFF, where a ROM without --mapper ends; a MegaROM's segments take "
                    "--mapper"),
        // Its first byte at 10000: beyond FFFF, not past the window's end.
        refuses("beyond_ffff_at_10000", {"-f", "rom"},
                {{0x4000, header(0x4010)}, {0x10000, "\x01"}},
                "Data at address 10000 lies beyond FFFF.\n",
                span_on(3, 0x10000, 0x10000, true) +
                    ", above FFFF, where a ROM without --mapper ends; a MegaROM's segments take "
                    "--mapper"),
        refuses("beyond_ffff_of_64_kib", {"-f", "rom", "--rom-size", "64"},
                {{0x4000, header(0x4010)}, {0xFFFF, "\x01\x02"}},
                "Data at address 10000 lies beyond FFFF.\n",
                ":2: the record's bytes run from FFFF to 10000, above FFFF, where a ROM "
                "without --mapper ends; a MegaROM's segments take --mapper"),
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
        // The lines named are those of the records that wrote the two bytes: not the
        // first record, of no bytes, nor the one that ends right before one; one of a
        // single byte, there, is. The later line is the one the failure belongs to.
        refuses("banks_at_one_offset_first_written_by_one_byte", {"--mapper", "ascii8"},
                {{0x4000, ""},
                 {0x4000, header(0x4010)},
                 {0x6000, "\x01"},
                 {0x6001, "\x02"},
                 {0x16001, "\x03"}},
                "Banks 0 and 1 both put a byte at ROM offset 2001.\n",
                ":6: this record puts bank 1's byte at 16001 at ROM offset 2001, where line 4 "
                "put bank 0's byte at 6001; " +
                    BANKS_0_AND_1 + COUNTS_8_KIB("ascii8")),
        // Equal bytes of two banks are refused all the same; the earlier bank's record
        // may come later in the file.
        refuses("banks_at_one_offset_with_equal_bytes", {"--mapper", "konami"},
                {{0x4000, header(0x4010)}, {0x16001, "\x02"}, {0x6000, "\x01\x02"}},
                "Banks 0 and 1 both put a byte at ROM offset 2001.\n",
                ":5: this record puts bank 0's byte at 6001 at ROM offset 2001, where line 3 "
                "put bank 1's byte at 16001; " +
                    BANKS_0_AND_1 + COUNTS_8_KIB("konami")),
        refuses("written_twice_in_a_bank", {"--mapper", "ascii8"},
                {{0x4000, header(0x4010)}, {0x16000, "\x01\x02"}, {0x16001, "\x03"}},
                "Address 16001 is written twice with different bytes.\n",
                ":4: this record writes 03 at 16001, where line 3 wrote 02"),
        refuses("no_data", {"-f", "rom"}, {{0x4000, ""}}, "This file holds no data.\n",
                ":2: no record up to this line, where the data end, writes a byte"),
        refuses("konami_segment_at_4000", {"--mapper", "konami"},
                {{0x4000, header(0x4010)}, {0x35FFF, "\x01"}},
                "Data at address 35FFF lies in 4000-5FFF, where konami shows only segment 0.\n",
                ":3: the record's byte, with the base added, is at 35FFF, in segment 3; link it "
                "at 6000-BFFF, where konami selects a segment"),
        refuses("konami_segment_1_at_5fff", {"--mapper", "konami"},
                {{0x4000, header(0x4010)}, {0x15FFF, "\x01"}},
                "Data at address 15FFF lies in 4000-5FFF, where konami shows only segment 0.\n",
                span_on(3, 0x15FFF, 0x15FFF, true) +
                    ", in segment 1; link it at 6000-BFFF, where konami selects a segment"),
        refuses("bank_past_255", {"--mapper", "ascii16"},
                {{0x4000, header(0x4010)}, {0x1008000, "\x01"}},
                "Data at address 1008000 goes to ROM offset 400000, past the 256 segments (4096 "
                "KiB) that ascii16 selects.\n",
                ":3: bank 256's bytes go from ROM offset 400000 on, in the order of their "
                "addresses, and ascii16's registers select segments 0 to 255, of 16 KiB each"),
        refuses("segment_below_its_window", {"--mapper", "ascii8"},
                {{0x4000, header(0x4010)}, {0x53FFF, "\x01"}},
                "Data at address 53FFF lies outside the cartridge (4000-BFFF).\n",
                span_on(3, 0x53FFF, 0x53FFF, true) +
                    "; a MegaROM's segments are read at 4000-BFFF, the CPU address in the "
                    "address's lower 16 bits"),
        refuses("segment_past_its_window", {"--mapper", "konami-scc"},
                {{0x4000, header(0x4010)}, {0x5BFFF, "\x01\x02"}},
                "Data at address 5C000 lies outside the cartridge (4000-BFFF).\n",
                ":3" + RUN_FROM + "5BFFF to 5C000" + RAM_DATA),
        // A record whose digit is none is refused for that on its own line: one that lies
        // outside the cartridge, one inside, and one in two pieces across a segment's
        // window.
        refusal_case{"digit_outside_the_cartridge",
                     {"-f", "rom"},
                     HEADER_RECORD + replaced(record(0xC000, 0, "\x01\x02"), 10, 'G') + END_RECORD,
                     no_data_digit(2, 11)},
        refusal_case{"digit_inside_the_cartridge",
                     {"-f", "rom"},
                     HEADER_RECORD + replaced(record(0x4020, 0, "\x01\x02"), 10, 'G') + END_RECORD,
                     no_data_digit(2, 11)},
        refusal_case{"digit_in_two_pieces",
                     {"--mapper", "ascii8"},
                     HEADER_RECORD + ":020000040005F5\n" +
                         replaced(record(0x9FF8, 0, bytes_from(1, 16)), 40, 'G') + END_RECORD,
                     no_data_digit(3, 41)},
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
        // A MegaROM's size is a power of two from 16 KiB up to what its mapper selects,
        // whichever of the two options comes first.
        refuses_option("rom_size_48_for_ascii8", {"--rom-size", "48", "--mapper", "ascii8"},
                       "ROM size '48' is not a power of two from 16 to 2048 KiB for ascii8."),
        refuses_option("rom_size_8_for_a_megarom", {"--mapper", "ascii16", "--rom-size", "8"},
                       "ROM size '8' is not a power of two from 16 to 4096 KiB for ascii16."),
        refuses_option("rom_size_past_konamis_limit", {"--mapper", "konami", "--rom-size", "512"},
                       "ROM size '512' is not a power of two from 16 to 256 KiB for konami."),
        refuses_option("rom_size_past_konami_sccs_limit",
                       {"--rom-size", "1024", "--mapper", "konami-scc"},
                       "ROM size '1024' is not a power of two from 16 to 512 KiB for konami-scc."),
        refuses_option("rom_size_of_016_for_a_megarom", {"--mapper", "ascii8", "--rom-size", "016"},
                       "ROM size '016' is not a power of two from 16 to 2048 KiB for ascii8."),
        refuses_option("rom_size_of_a_mapper_after_the_names",
                       {"--mapper", "ascii8", "--rom-size", "3"},
                       "ROM size '3' is not a power of two from 16 to 2048 KiB for ascii8.", true),
        refuses_option("bank_unit_without_a_mapper", {"-f", "rom", "--bank-unit", "16"},
                       "Option --bank-unit is for --mapper."),
        refuses_option("bank_unit_with_bload", {"--bank-unit", "8"},
                       "Option --bank-unit is for --mapper."),
        refuses_option("bank_unit_8_for_ascii16", {"--bank-unit", "8", "--mapper", "ascii16"},
                       "Option --bank-unit 8 is not for ascii16: its segments are 16 KiB."),
        refuses_option("bank_unit_of_32", {"--mapper", "ascii8", "--bank-unit", "32"},
                       "Bank unit '32' is not 8 or 16."),
        refuses_option("bank_unit_of_016", {"--mapper", "ascii8", "--bank-unit", "016"},
                       "Bank unit '016' is not 8 or 16."),
        refuses_option("bank_unit_without_value", {"--bank-unit"},
                       "Option --bank-unit needs a size.", true),
        refuses_option("rom_size_of_12", {"-f", "rom", "--rom-size", "12"},
                       "ROM size '12' is not 8, 16, 32, 48 or 64."),
        refuses_option("rom_size_of_016", {"-f", "rom", "--rom-size", "016"},
                       "ROM size '016' is not 8, 16, 32, 48 or 64."),
        refuses_option("fill_of_three_digits", {"-f", "rom", "--fill", "100"},
                       "Filler '100' is not 1 or 2 hexadecimal digits."),
        refuses_option("fill_of_no_digit", {"-f", "rom", "--fill", "0x"},
                       "Filler '0x' is not 1 or 2 hexadecimal digits."),
        refuses_option("fill_of_a_non_digit", {"-f", "rom", "--fill", "0G"},
                       "Filler '0G' is not 1 or 2 hexadecimal digits."),
        refuses_option("mapper_unknown", {"--mapper", "scc"},
                       "Mapper 'scc' is not ascii8, ascii16, konami or konami-scc."),
        // openMSX's names, of any case, are taken; a name of neither is not.
        refuses_option("mapper_with_an_underscore", {"--mapper", "konami_scc"},
                       "Mapper 'konami_scc' is not ascii8, ascii16, konami or konami-scc."),
        refuses_option("mapper_of_openmsx_alias", {"--mapper", "KONAMI5"},
                       "Mapper 'KONAMI5' is not ascii8, ascii16, konami or konami-scc."),
        refuses_option("mapper_cut_short", {"--mapper", "ASCII"},
                       "Mapper 'ASCII' is not ascii8, ascii16, konami or konami-scc."),
        refuses_option("mapper_without_value", {"--mapper"}, "Option --mapper needs a mapper.",
                       true),
        refuses_option("rom_size_without_value", {"--rom-size"}, "Option --rom-size needs a size.",
                       true),
        refuses_option("fill_without_value", {"--fill"}, "Option --fill needs a byte.", true)),
    [](const auto &info) { return std::string(info.param.name); });

// What -v says.

struct verbose_case {
  const char *name;
  // The option -v is added by the test itself, so a case lists only what differs.
  std::vector<std::string> options;
  std::vector<block> blocks;
  // The whole of standard output: the ROM's line first, then for a MegaROM one line for each bank,
  // and last the note on INIT or on power-on where one is due.
  std::string out;
};

void PrintTo(const verbose_case &test, std::ostream *out) {
  *out << test.name;
}

class RomVerbose : public ::testing::TestWithParam<verbose_case> {};

// The expected text is compared in full, so a note that appears where it should not fails the case
// just as a missing one does.
TEST_P(RomVerbose, NamesTheRangeOrSegmentsSizeAndFiller) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), hex_file(test.blocks));
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"-v", "in.hex", "out.rom"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 0);
  // With the ROM going to a file, the lines and the notes belong on standard output, and standard
  // error stays empty.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, test.out);
}

// The table expects this note for 32 KiB ROMs with bytes from 8000 up whose INIT lies in
// 4000-7FFF, both ends included. It is not expected with INIT at 8000, without an INIT, or for the
// 48 KiB ROM that holds nothing but its header.
std::string page_2_note(unsigned init) {
  return "out.rom: INIT, " + hex(init, 4) +
         ", lies in 4000-7FFF, the only page in which the BIOS selects the cartridge's slot: the "
         "program must select it in 8000-BFFF itself\n";
}

const std::string PAGE_2_NOTE = page_2_note(0x4010);

// The segments come with their noun, as segment 1 or segments 1-3, because the function does not
// choose between singular and plural. The range is that of bank 0's bytes outside the window where
// segment 0 belongs.
std::string power_on_note(const std::string &range, const std::string &segments,
                          const std::string &mapper) {
  return "out.rom: bank 0's bytes at " + range + " lie in " + segments + ", which " + mapper +
         " does not show there at power-on, when it shows segment 0 in every window: the "
         "start-up code must select their segments before it runs them\n";
}
// The header is the only thing written: 8192 - 16 = 8176 bytes of filler.
const std::string ROM_8_KIB = "out.rom: ROM 4000-5FFF, 8192 bytes, 8176 of them filler (FF)\n";
// The header and one more byte are written: 32768 - 16 - 1 = 32751. A case that uses this with a
// byte of 00 shows that a written zero is not counted as filler.
const std::string ROM_32_KIB = "out.rom: ROM 4000-BFFF, 32768 bytes, 32751 of them filler (FF)\n";

// A MegaROM of segment 0 alone, for the mapper named as --mapper takes it; -v names the
// mapper taken as pelmo names it.
verbose_case named_mapper(const char *name, const char *option, const char *taken) {
  // The two names differ so that a case can give KonamiSCC and expect konami-scc in the output. A
  // MegaROM of one segment still has 65536 bytes without --rom-size, of which 65536 - 16 = 65520
  // are filler.
  return {name,
          {"--mapper", option},
          {{0x4000, header(0x4010)}},
          "out.rom: MegaROM for " + std::string(taken) +
              ", segment 0, 65536 bytes, 65520 of them filler (FF)\nout.rom: bank 0 at "
              "4000-400F fills segment 0\n"};
}

// The ROM's line lists the segments that hold a written byte, while a bank's line gives the span
// from its first to its last one. In ascii8_bank_0_past_its_first_segment, bytes at 4000, 6000 and
// BFFF make segments 0-1 and 3 in the first and 0-3 in the second. The filler is the size less the
// bytes written, here 65536 - 16 - 2 = 65518. Under --bank-unit 16, bank 1 from 18000 to 1BFFF
// fills segments 2-3.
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
        // openMSX's names for its ROM types, and pelmo's own, of any case.
        named_mapper("mapper_openmsx_ascii8", "ASCII8", "ascii8"),
        named_mapper("mapper_openmsx_ascii16", "ASCII16", "ascii16"),
        named_mapper("mapper_openmsx_konami", "Konami", "konami"),
        named_mapper("mapper_openmsx_konami_scc", "KonamiSCC", "konami-scc"),
        named_mapper("mapper_konamiscc_in_lower_case", "konamiscc", "konami-scc"),
        named_mapper("mapper_konami_scc_in_capitals", "KONAMI-SCC", "konami-scc"),
        named_mapper("mapper_of_mixed_case", "aScIi8", "ascii8"),
        verbose_case{"megarom_one_segment",
                     {"--mapper", "ascii16"},
                     {{0x4000, header(0x4010)}},
                     "out.rom: MegaROM for ascii16, segment 0, 65536 bytes, 65520 of them filler "
                     "(FF)\nout.rom: bank 0 at 4000-400F fills segment 0\n"},
        verbose_case{"megarom_segments",
                     {"--mapper", "konami-scc"},
                     {{0x4000, header(0x4010)},
                      {0x6000, "\x01"},
                      {0x48000, "\x02"},
                      {0x5A000, "\x03"},
                      {0x98000, "\x04"}},
                     "out.rom: MegaROM for konami-scc, segments 0-1, 4-5, 9, 131072 bytes, 131052 "
                     "of them filler (FF)\nout.rom: bank 0 at 4000-6000 fills segments 0-1\n"
                     "out.rom: bank 4 at 48000-48000 fills segment 4\n"
                     "out.rom: bank 5 at 5A000-5A000 fills segment 5\n"
                     "out.rom: bank 9 at 98000-98000 fills segment 9\n"},
        // A segment whose last byte alone was written.
        verbose_case{"megarom_segment_of_its_last_byte",
                     {"--mapper", "ascii8"},
                     {{0x4000, header(0x4010)}, {0x17FFF, "\x01"}},
                     "out.rom: MegaROM for ascii8, segments 0-1, 65536 bytes, 65519 of them filler "
                     "(FF)\nout.rom: bank 0 at 4000-400F fills segment 0\n"
                     "out.rom: bank 1 at 17FFF-17FFF fills segment 1\n"},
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
                     "2097132 of them filler (FF)\nout.rom: bank 0 at 4000-400F fills segment 0\n"
                     "out.rom: bank 63 at 3F6000-3F6000 fills segment 63\n"
                     "out.rom: bank 64 at 406000-406000 fills segment 64\n"
                     "out.rom: bank 66 at 426000-426000 fills segment 66\n"
                     "out.rom: bank 255 at FF6000-FF6000 fills segment 255\n"},
        // What each bank fills: under --bank-unit 16 bank n fills segments 2n and 2n + 1.
        verbose_case{"megarom_banks_of_16_kib",
                     {"--mapper", "ascii8", "--bank-unit", "16"},
                     {{0x4000, header(0x4010)}, {0x18000, "\x01"}, {0x1BFFF, "\x02"}},
                     "out.rom: MegaROM for ascii8, segments 0, 2-3, 65536 bytes, 65518 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-400F fills segment 0\n"
                     "out.rom: bank 1 at 18000-1BFFF fills segments 2-3\n"},
        // At power-on ascii8 shows segment 0 at 6000-BFFF, and ascii16 at 8000-BFFF: bank
        // 0's bytes there are not where they were linked. Konami shows segments 0 to 3.
        verbose_case{"ascii8_bank_0_past_its_first_segment",
                     {"--mapper", "ascii8"},
                     {{0x4000, header(0x4010)}, {0x6000, "\x01"}, {0xBFFF, "\x02"}},
                     "out.rom: MegaROM for ascii8, segments 0-1, 3, 65536 bytes, 65518 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-BFFF fills segments 0-3\n" +
                         power_on_note("6000-BFFF", "segments 1-3", "ascii8")},
        verbose_case{"ascii8_bank_0_in_its_first_segment",
                     {"--mapper", "ascii8"},
                     {{0x4000, header(0x5FFF)}, {0x5FFF, "\xC9"}},
                     "out.rom: MegaROM for ascii8, segment 0, 65536 bytes, 65519 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-5FFF fills segment 0\n"},
        verbose_case{"ascii16_bank_0_past_its_first_segment",
                     {"--mapper", "ascii16"},
                     {{0x4000, header(0x7FFF)}, {0x7FFF, "\xC9"}, {0x8000, "\x01"}},
                     "out.rom: MegaROM for ascii16, segments 0-1, 65536 bytes, 65518 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-8000 fills segments 0-1\n" +
                         power_on_note("8000-8000", "segment 1", "ascii16")},
        verbose_case{"ascii16_bank_0_at_6000",
                     {"--mapper", "ascii16"},
                     {{0x4000, header(0x4010)}, {0x6000, "\x01"}},
                     "out.rom: MegaROM for ascii16, segment 0, 65536 bytes, 65519 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-6000 fills segment 0\n"},
        verbose_case{"konami_bank_0_past_its_first_segment",
                     {"--mapper", "konami"},
                     {{0x4000, header(0x8000)}, {0x8000, "\xC9"}, {0xBFFF, "\x01"}},
                     "out.rom: MegaROM for konami, segments 0, 2-3, 65536 bytes, 65518 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-BFFF fills segments 0-3\n"},
        verbose_case{"konami_scc_bank_0_past_its_first_segment",
                     {"--mapper", "konami-scc"},
                     {{0x4000, header(0x4010)}, {0x6000, "\x01"}},
                     "out.rom: MegaROM for konami-scc, segments 0-1, 65536 bytes, 65519 of them "
                     "filler (FF)\nout.rom: bank 0 at 4000-6000 fills segments 0-1\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The output.

// An existing ROM, with AB at offset 0 or (a 48 or 64 KiB ROM) at 4000, is replaced.
TEST(Rom, ReplacesAnExistingRom) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  // The old files have 16 KiB and 48 KiB, both more than the 8 KiB written over them, so a file
  // that was not cut to its new length would keep a tail of the old one.
  for (const std::string &old : {"AB" + std::string(0x3FFE, '\xFF'),
                                 std::string(0x4000, '\xFF') + "AB" + std::string(0x7FFE, '\0')}) {
    write_file(dir.file("out.rom"), old);
    const auto result = run_program(PELMO_PATH, {"-f", "rom", "in.hex", "out.rom"}, dir.path);
    EXPECT_EQ(result.status, 0) << result.err;
    // The header's 16 bytes and 1FF0 of filler make the 2000 bytes of an 8 KiB ROM, compared as a
    // whole.
    EXPECT_EQ(read_file(dir.file("out.rom")), header(0x4010) + std::string(0x1FF0, '\xFF'));
  }
}

// The ROM on standard output, and -v's line then on standard error.
TEST(Rom, GoesToStandardOutput) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  // The output is named -, and that is also the name under which -v reports it.
  const auto result = run_program(PELMO_PATH, {"-v", "-f", "rom", "in.hex", "-"}, dir.path);
  EXPECT_EQ(result.status, 0);
  // Standard output must hold the ROM and nothing else. A line of text mixed in would make the
  // file that a user redirects it to useless, which is why -v's line has to go to the other
  // stream.
  EXPECT_EQ(result.out, header(0x4010) + std::string(0x1FF0, '\xFF'));
  EXPECT_EQ(result.err, "-: ROM 4000-5FFF, 8192 bytes, 8176 of them filler (FF)\n");
}

// A name ending in .rom, of either case, asks for a ROM; --mapper is taken with it.
TEST(Rom, IsWhatANameEndingInRomAsksFor) {
  temp_dir dir;
  write_file(dir.file("in.hex"), GOOD_HEADER);
  // No --format is given in this test, so a ROM of exactly these bytes shows that the ending chose
  // the format, with the default size and filler.
  const std::string rom = header(0x4010) + std::string(0x1FF0, '\xFF');
  for (const char *output : {"game.rom", "GAME.ROM", "game.Rom"}) {
    const auto result = run_program(PELMO_PATH, {"in.hex", output}, dir.path);
    EXPECT_EQ(result.status, 0) << output << ": " << result.err;
    EXPECT_EQ(read_file(dir.file(output)), rom) << output;
  }
  const auto mapped =
      run_program(PELMO_PATH, {"--mapper", "ascii16", "in.hex", "mega.rom"}, dir.path);
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  // The size is enough to tell the two kinds apart: the same input makes 8 KiB as a plain ROM and
  // 64 KiB with a mapper.
  EXPECT_EQ(read_file(dir.file("mega.rom")).size(), 0x10000u);
}

// Checksums are looked at for a ROM too: a record in one piece, and one that a MegaROM
// splits between two places; --no-check takes them as they are.
TEST(Rom, ChecksTheChecksums) {
  const struct {
    std::vector<std::string> options;
    // The record has two bytes. At 4100 both lie in the same window, while at 59FFF the second one
    // lies at 5A000, in the next window of ascii8's 8 KiB segments.
    std::uint32_t address;
  } cases[] = {{{"-f", "rom"}, 0x4100}, {{"--mapper", "ascii8"}, 0x59FFF}};
  for (const auto &test : cases) {
    temp_dir dir;
    std::string input = hex_file({{0x4000, header(0x4010)}, {test.address, "\x01\x02"}});
    // The first digit of the data record's checksum.
    const std::size_t sum = input.size() - END_RECORD.size() - 3;
    // The digit is replaced by another valid one, 0 by 1 and any other by 0, so it is sure to
    // change and the record fails for its checksum, not for a character that is no digit. The
    // position counts back from the end record over the line break and the checksum's two digits.
    input[sum] = input[sum] == '0' ? '1' : '0';
    write_file(dir.file("in.hex"), input);
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {"in.hex", "out.rom"});
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 1);
    // Only the first line of the message is compared here; the address is added to a failure's
    // output to tell the two cases apart.
    EXPECT_EQ(split_message(result.err).first, "Checksum error.\n") << hex(test.address, 5);
    EXPECT_FALSE(file_exists(dir.file("out.rom")));
    // The same command is run again on the same file with this option in front. The check that no
    // ROM was written stands before it, since this run is expected to succeed.
    args.insert(args.begin(), "--no-check");
    EXPECT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0) << hex(test.address, 5);
  }
}

} // namespace
