// Tests of the disk's layout: the boot sector, both FATs and the root folder of each
// size, byte by byte; the AUTOEXEC.BAS line; the FAT time stamp at its edges; the
// load image's name on the disk; and what counts as a disk pelmo wrote.
#include "disk_file.h"
#include "load_image_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using namespace std::string_literals;

// The image borrows the bytes of data, so the string must outlive it. A temporary such as
// image_of("ABC", 0xC000) works only because it lives until the full expression, call included,
// has ended. The end address is inclusive: three bytes at 0x9000 give 0x9002.
finished_image image_of(const std::string &data, unsigned start) {
  finished_image image;
  image.data = reinterpret_cast<const unsigned char *>(data.data());
  image.size = data.size();
  image.start = static_cast<std::uint16_t>(start);
  image.end = static_cast<std::uint16_t>(start + data.size() - 1);
  image.exec = static_cast<std::uint16_t>(start);
  return image;
}

// The default stamp is a constant, so the bytes of a disk don't depend on the clock. A name that
// take_disk_name refuses is reported as a failure of the calling test, which still goes on.
disk_request request_of(disk_kind kind, const char *name, fat_stamp stamp = {0x5C21, 0x6820}) {
  disk_request request;
  request.kind = kind;
  char refused = 0;
  EXPECT_EQ(take_disk_name(name, request.name, refused), disk_name_fault::none);
  request.stamp = stamp;
  return request;
}

// Makes a whole disk through the real output path and returns its bytes. The output is closed
// before the file is read back, and the returned string is built before dir is destroyed. The one
// static output_file is opened and closed anew on each call.
std::string written(const disk_request &request, const finished_image &image) {
  temp_dir dir;
  static output_file output;
  EXPECT_TRUE(open_output(output, dir.file("disk").c_str()));
  EXPECT_TRUE(write_disk(output, request, image));
  EXPECT_TRUE(close_output(output));
  return read_file(dir.file("disk"));
}

// The cast keeps a byte from 0x80 up positive where char is signed; without it the media byte 0xF9
// would turn into a huge unsigned value.
unsigned byte_at(const std::string &disk, std::size_t at) {
  return static_cast<unsigned char>(disk[at]);
}

// Words on the disk are little-endian: the bytes 00 02 read as 0x0200, or 512.
unsigned word_at(const std::string &disk, std::size_t at) {
  return byte_at(disk, at) | byte_at(disk, at + 1) << 8;
}

// The 12-bit FAT entry n of the table that begins at fat.
unsigned fat_entry(const std::string &disk, std::size_t fat, unsigned n) {
  // Two entries share three bytes, and fat is a byte offset. Entry 2 starts at byte 3 and is the
  // low 12 bits of the word there; entry 3 starts in the middle of byte 4, so the word's low four
  // bits belong to entry 2 and are shifted out.
  const unsigned pair = word_at(disk, fat + n * 3 / 2);
  return n % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

// The expected geometry of one disk size. The fields depend on each other: root is 1 boot sector
// plus two FATs, and data is root plus the 7 sectors that 112 entries of 32 bytes fill. With 3
// sectors to a FAT that gives 7 and 14, with 2 it gives 5 and 12.
struct layout_case {
  const char *name;
  disk_kind kind;
  std::size_t size;
  unsigned sectors;
  // Expected twice on the disk: in the boot sector at 0x15 and as the first byte of each FAT.
  unsigned media;
  unsigned fat_sectors;
  unsigned sides;
  std::size_t root; // the root folder's first sector
  std::size_t data; // the first data sector, cluster 2
};

// GoogleTest finds this by its name and argument type, and prints the case's name in messages in
// place of the struct's raw bytes.
void PrintTo(const layout_case &test, std::ostream *out) {
  *out << test.name;
}

class DiskLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(DiskLayout, BootSectorHoldsTheParameterBlockOfItsSize) {
  const layout_case &test = GetParam();
  const std::string disk = written(request_of(test.kind, "game"), image_of("ABC", 0xC000));
  ASSERT_EQ(disk.size(), test.size);
  // A three-byte jump field, then the system name padded with spaces to eight characters.
  EXPECT_EQ(disk.substr(0, 11), "\xEB\xFE\x90PELMO   "s);
  EXPECT_EQ(word_at(disk, 0x0B), 512u);
  EXPECT_EQ(byte_at(disk, 0x0D), 2u);
  EXPECT_EQ(word_at(disk, 0x0E), 1u);
  EXPECT_EQ(byte_at(disk, 0x10), 2u);
  EXPECT_EQ(word_at(disk, 0x11), 112u);
  EXPECT_EQ(word_at(disk, 0x13), test.sectors);
  EXPECT_EQ(byte_at(disk, 0x15), test.media);
  EXPECT_EQ(word_at(disk, 0x16), test.fat_sectors);
  EXPECT_EQ(word_at(disk, 0x18), 9u);
  EXPECT_EQ(word_at(disk, 0x1A), test.sides);
  EXPECT_EQ(word_at(disk, 0x1C), 0u);
  EXPECT_EQ(byte_at(disk, 0x1E), 0xC9u); // RET
  EXPECT_EQ(byte_at(disk, 0x26), 0x29u);
  // The serial is stored low byte first, so these four bytes are 0x19800101.
  EXPECT_EQ(disk.substr(0x27, 4), "\x01\x01\x80\x19"s) << "the serial, 1980-0101";
  EXPECT_EQ(disk.substr(0x2B, 11), "NO NAME    ");
  EXPECT_EQ(disk.substr(0x36, 8), "FAT12   ");
  // The first byte after 0x3E that isn't zero must be the media byte opening the first FAT at 512.
  // One search thus checks the padding and where the FAT begins.
  EXPECT_EQ(disk.find_first_not_of('\0', 0x3E), 512u) << "the rest of the sector is zero";
}

TEST_P(DiskLayout, BothFatsChainEachFileAndMarkNothingElse) {
  const layout_case &test = GetParam();
  // A load image of 2,048 bytes fills two clusters exactly; one of 1,025 bytes takes a
  // second cluster for its last byte; one of 2,049 bytes ends its chain in an odd entry.
  const struct {
    std::size_t image_size;
    unsigned clusters;
  } sizes[] = {{2048, 2}, {1025, 2}, {2049, 3}};
  for (const auto &size : sizes) {
    // The load image has a 7-byte header before its data, so the data is made 7 bytes shorter to
    // reach the wanted file size: 2,041 bytes for 2,048.
    const std::string data(size.image_size - 7, 'x');
    const std::string disk = written(request_of(test.kind, "game"), image_of(data, 0x8000));
    const std::size_t fat_size = std::size_t{test.fat_sectors} * 512;
    const std::string first = disk.substr(512, fat_size);
    EXPECT_EQ(disk.substr(512 + fat_size, fat_size), first) << "the second FAT";
    // Entries 0 and 1 stand for no cluster; they hold the media byte followed by set bits.
    EXPECT_EQ(first.substr(0, 3), std::string{static_cast<char>(test.media)} + "\xFF\xFF");
    EXPECT_EQ(fat_entry(disk, 512, 2), 0xFFFu) << "AUTOEXEC.BAS, one cluster";
    // The load image starts at cluster 3, right after the one cluster of AUTOEXEC.BAS. Two
    // clusters end at entry 4, three at entry 5.
    const unsigned last = 3 + size.clusters - 1;
    for (unsigned entry = 3; entry < last; ++entry)
      EXPECT_EQ(fat_entry(disk, 512, entry), entry + 1) << size.image_size;
    EXPECT_EQ(fat_entry(disk, 512, last), 0xFFFu) << "the load image's last cluster";
    EXPECT_EQ(fat_entry(disk, 512, last + 1), 0u);
    // Entry last + 1 was just checked, so the search starts at the byte where entry last + 2
    // begins. For last = 5 that is byte 10, whose low half still belongs to entry 6, already known
    // to be zero.
    EXPECT_EQ(first.find_first_not_of('\0', (last + 2) * 3 / 2), std::string::npos)
        << "the entries after the chain";
  }
}

TEST_P(DiskLayout, RootFolderHoldsBothFilesAndTheirClustersTheirBytes) {
  const layout_case &test = GetParam();
  const std::string data = "\x01\x02\x03"s;
  const fat_stamp stamp{0x5C21, 0x6820};
  const std::string disk = written(request_of(test.kind, "game", stamp), image_of(data, 0x9000));
  const std::size_t root = test.root * 512;
  // The twelfth byte is the attribute, 0x20 for archive, straight after the 8 + 3 characters of
  // the name, which are stored without a dot.
  EXPECT_EQ(disk.substr(root, 12), "AUTOEXECBAS\x20");
  EXPECT_EQ(disk.substr(root + 32, 12), "GAME    BIN\x20");
  const std::string text = "10 BLOAD\"GAME.BIN\",R\r\n\x1A";
  for (std::size_t entry : {root, root + 32}) {
    EXPECT_EQ(disk.substr(entry + 12, 10), std::string(10, '\0'));
    EXPECT_EQ(word_at(disk, entry + 0x16), stamp.time);
    EXPECT_EQ(word_at(disk, entry + 0x18), stamp.date);
  }
  EXPECT_EQ(word_at(disk, root + 0x1A), 2u);
  EXPECT_EQ(word_at(disk, root + 0x1C), text.size());
  EXPECT_EQ(word_at(disk, root + 32 + 0x1A), 3u);
  // The size in the folder counts the header too: 7 + 3 bytes of data.
  EXPECT_EQ(word_at(disk, root + 32 + 0x1C), 10u);
  // A zero first byte ends a FAT folder, so a reader stops here.
  EXPECT_EQ(byte_at(disk, root + 64), 0u) << "no third entry";
  const std::size_t cluster_2 = test.data * 512;
  EXPECT_EQ(disk.substr(cluster_2, text.size()), text);
  // Cluster 3 lies 1,024 bytes after cluster 2. The header is 0xFE, then the start 0x9000, the
  // inclusive end 0x9002 and the exec address 0x9000, each low byte first.
  EXPECT_EQ(disk.substr(cluster_2 + 1024, 10), "\xFE\x00\x90\x02\x90\x00\x90\x01\x02\x03"s);
  EXPECT_EQ(disk.find_first_not_of('\0', cluster_2 + 1034), std::string::npos);
}

// An existing file of a disk's size has its first sectors read, for holds_own_disk.
TEST_P(DiskLayout, IsOfASizeWhoseFirstSectorsAFileHeadHolds) {
  const layout_case &test = GetParam();
  EXPECT_EQ(disk_file_size(test.kind), test.size);
  EXPECT_NE(std::find(std::begin(DISK_SIZES), std::end(DISK_SIZES), test.size),
            std::end(DISK_SIZES));
  // The root folder ends at byte 7,168 on the larger disk and 6,144 on the smaller; a shorter head
  // would cut off entries that holds_own_disk has to see.
  EXPECT_LE((test.root + 7) * 512, DISK_HEAD_SIZE) << "the root folder's end";
}

// The lambda makes each case's name part of the test's name, so names must be unique within a
// suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DiskLayout,
    ::testing::Values(layout_case{"dd720", disk_kind::dd720, 737280, 1440, 0xF9, 3, 2, 7, 14},
                      layout_case{"dd360", disk_kind::dd360, 368640, 720, 0xF8, 2, 1, 5, 12}),
    [](const auto &info) { return std::string{info.param.name}; });

struct autoexec_case {
  const char *name;
  unsigned start;
  const char *text;
};

class AutoexecLine : public ::testing::TestWithParam<autoexec_case> {};

TEST_P(AutoexecLine, ClearsBasicsMemoryBelowAnImageFromC000) {
  const autoexec_case &test = GetParam();
  char text[64];
  // The text is compared by the returned size, so the test needs no terminating zero in the
  // buffer.
  const std::size_t size =
      autoexec_text(request_of(disk_kind::dd720, "hello"), image_of("x", test.start), text);
  EXPECT_EQ(std::string(text, size), test.text);
}

// The address after CLEAR is one below the image's start, so 0xC000 gives &HBFFF. The cases 0xC000
// and 0xBFFF sit on both sides of the limit from which the CLEAR appears.
INSTANTIATE_TEST_SUITE_P(
    Starts, AutoexecLine,
    ::testing::Values(
        autoexec_case{"at_C000", 0xC000, "10 CLEAR 200,&HBFFF:BLOAD\"HELLO.BIN\",R\r\n\x1A"},
        autoexec_case{"at_FFFF", 0xFFFF, "10 CLEAR 200,&HFFFE:BLOAD\"HELLO.BIN\",R\r\n\x1A"},
        autoexec_case{"below_C000", 0xBFFF, "10 BLOAD\"HELLO.BIN\",R\r\n\x1A"},
        autoexec_case{"at_0000", 0x0000, "10 BLOAD\"HELLO.BIN\",R\r\n\x1A"}),
    [](const auto &info) { return std::string{info.param.name}; });

// The seconds count from 1970 in UTC; the other fields are the date and time expected after
// rounding and clamping.
struct stamp_case {
  const char *name;
  std::int64_t seconds;
  unsigned year, month, day, hour, minute, second;
};

class FatStamp : public ::testing::TestWithParam<stamp_case> {};

// The date packs years since 1980, month and day into 7, 4 and 5 bits; the time packs hour, minute
// and two-second units into 5, 6 and 5. An odd second is therefore lost: 01:01:01 is read back as
// 01:01:00.
TEST_P(FatStamp, IsUtcRoundedDownToTwoSecondsWithinFatsYears) {
  const stamp_case &test = GetParam();
  const fat_stamp stamp = fat_stamp_of(test.seconds);
  EXPECT_EQ(stamp.date >> 9, test.year - 1980);
  EXPECT_EQ(stamp.date >> 5 & 0xF, test.month);
  EXPECT_EQ(stamp.date & 0x1F, test.day);
  EXPECT_EQ(stamp.time >> 11, test.hour);
  EXPECT_EQ(stamp.time >> 5 & 0x3F, test.minute);
  EXPECT_EQ((stamp.time & 0x1F) * 2, test.second);
}

// Times outside 1980 to 2107 are clamped to the nearest end instead of wrapping in the 7-bit year.
// The year 2100 is no leap year, so the day after its 28 February must be 1 March.
INSTANTIATE_TEST_SUITE_P(
    Times, FatStamp,
    ::testing::Values(stamp_case{"before_1980", 0, 1980, 1, 1, 0, 0, 0},
                      stamp_case{"first_second", 315532800, 1980, 1, 1, 0, 0, 0},
                      stamp_case{"odd_second", 315532800 + 3661, 1980, 1, 1, 1, 1, 0},
                      stamp_case{"leap_day", 1709208000, 2024, 2, 29, 12, 0, 0},
                      stamp_case{"day_after_leap_day", 1709251199 + 1, 2024, 3, 1, 0, 0, 0},
                      stamp_case{"new_years_eve", 1735689599, 2024, 12, 31, 23, 59, 58},
                      stamp_case{"year_2100_no_leap", 4107542400, 2100, 3, 1, 0, 0, 0},
                      stamp_case{"last_second", 4354819199, 2107, 12, 31, 23, 59, 58},
                      stamp_case{"after_2107", 4354819200 + 86400, 2107, 12, 31, 23, 59, 58}),
    [](const auto &info) { return std::string{info.param.name}; });

struct name_case {
  const char *name;
  const char *text;
  bool from_file;
  disk_name_fault fault;
  // On a fault this is what the buffer held before the call.
  const char *taken; // 8 characters, when taken
  char refused;
};

class DiskName : public ::testing::TestWithParam<name_case> {};

TEST_P(DiskName, IsOneToEightCharactersOfAnMsxDosNameInCapitals) {
  const name_case &test = GetParam();
  // Filled beforehand so that the test can tell a refused name leaves the caller's buffer
  // untouched.
  char name[DISK_NAME_SIZE] = {'K', 'E', 'P', 'T', ' ', ' ', ' ', ' '};
  char refused = 0;
  const disk_name_fault fault = test.from_file ? disk_name_from_file(test.text, name, refused)
                                               : take_disk_name(test.text, name, refused);
  EXPECT_EQ(fault, test.fault);
  EXPECT_EQ(std::string(name, DISK_NAME_SIZE), test.taken);
  EXPECT_EQ(refused, test.refused);
}

// The same rules apply to both functions, but a file's name is first stripped of its folder and
// cut at its first dot and at eight characters, where a name given directly is refused as too
// long. A device name counts only as a whole and in either case: "nul" is refused, "NULL" is
// taken.
INSTANTIATE_TEST_SUITE_P(
    Names, DiskName,
    ::testing::Values(
        name_case{"lower_case", "game", false, disk_name_fault::none, "GAME    ", 0},
        name_case{"eight", "ABCDEFGH", false, disk_name_fault::none, "ABCDEFGH", 0},
        name_case{"nine", "ABCDEFGHI", false, disk_name_fault::too_long, "KEPT    ", 0},
        name_case{"empty", "", false, disk_name_fault::empty, "KEPT    ", 0},
        name_case{"marks_taken", "A-B_C$!#", false, disk_name_fault::none, "A-B_C$!#", 0},
        name_case{"space", "A B", false, disk_name_fault::other_character, "KEPT    ", ' '},
        name_case{"dot", "A.B", false, disk_name_fault::other_character, "KEPT    ", '.'},
        name_case{"star", "A*", false, disk_name_fault::other_character, "KEPT    ", '*'},
        name_case{"last_mark", ">", false, disk_name_fault::other_character, "KEPT    ", '>'},
        name_case{"high_byte", "A\xE9", false, disk_name_fault::other_character, "KEPT    ",
                  '\xE9'},
        name_case{"device", "nul", false, disk_name_fault::device, "KEPT    ", 0},
        name_case{"device_prefix", "NULL", false, disk_name_fault::none, "NULL    ", 0},
        name_case{"file_cut_to_eight", "dir/longgamename.dsk", true, disk_name_fault::none,
                  "LONGGAME", 0},
        name_case{"file_up_to_first_dot", "x/my.game.dsk", true, disk_name_fault::none, "MY      ",
                  0},
        name_case{"file_without_base", "dir/.dsk", true, disk_name_fault::empty, "KEPT    ", 0},
        name_case{"file_device", "con.dsk", true, disk_name_fault::device, "KEPT    ", 0},
        name_case{"standard_output", "-", true, disk_name_fault::no_file_name, "KEPT    ", 0}),
    [](const auto &info) { return std::string{info.param.name}; });

// A disk as pelmo writes it, with the bytes at `at` changed to `bytes`.
std::string changed_disk(disk_kind kind, std::size_t at, const std::string &bytes) {
  std::string disk = written(request_of(kind, "game"), image_of("ABC", 0xC000));
  // As many bytes are replaced as are put in, so the disk keeps its size; an empty string leaves
  // it as written.
  disk.replace(at, bytes.size(), bytes);
  return disk;
}

struct own_case {
  const char *name;
  std::string disk;
  bool own;
};

class OwnDisk : public ::testing::TestWithParam<own_case> {};

TEST_P(OwnDisk, IsPelmosBootSectorAndARootOfItsTwoFiles) {
  const own_case &test = GetParam();
  const auto *bytes = reinterpret_cast<const unsigned char *>(test.disk.data());
  // Only the head of the disk is handed over, as for a real file, while the full size goes in
  // separately. A disk shorter than the head passes just the bytes it has.
  const std::size_t head = test.disk.size() < OWN_DISK_HEAD ? test.disk.size() : OWN_DISK_HEAD;
  EXPECT_EQ(holds_own_disk(bytes, head, test.disk.size()), test.own);
}

// Byte offsets of the two root folders, matching the root sectors in layout_case.
const std::size_t ROOT_720 = std::size_t{7} * 512;
const std::size_t ROOT_360 = std::size_t{5} * 512;

// Dates and the load image's name may differ, and an entry starting with 0xE5 is deleted and
// doesn't count. A live third entry is refused even in the last of the 112 slots, number 111.
// Strings holding zero bytes need the s suffix, since a plain literal would end at the first zero.
// The disk with one sector added has the size of neither kind.
INSTANTIATE_TEST_SUITE_P(
    Disks, OwnDisk,
    ::testing::Values(
        own_case{"dd720", changed_disk(disk_kind::dd720, 0, ""), true},
        own_case{"dd360", changed_disk(disk_kind::dd360, 0, ""), true},
        own_case{"other_date", changed_disk(disk_kind::dd720, ROOT_720 + 0x16, "\0\0\0\0"s), true},
        own_case{"other_bin", changed_disk(disk_kind::dd720, ROOT_720 + 32, "OTHER   "), true},
        own_case{"deleted_third_file",
                 changed_disk(disk_kind::dd720, ROOT_720 + 64, "\xE5OTES   TXT"s), true},
        own_case{"third_file", changed_disk(disk_kind::dd720, ROOT_720 + 64, "NOTES   TXT"), false},
        own_case{"third_file_last_entry",
                 changed_disk(disk_kind::dd720, ROOT_720 + std::size_t{111} * 32, "NOTES   TXT"),
                 false},
        own_case{"third_file_360", changed_disk(disk_kind::dd360, ROOT_360 + 64, "NOTES   TXT"),
                 false},
        own_case{"second_bin", changed_disk(disk_kind::dd720, ROOT_720 + 64, "TWO     BIN"), false},
        own_case{"no_autoexec", changed_disk(disk_kind::dd720, ROOT_720, "\xE5"s), false},
        own_case{"other_boot_code", changed_disk(disk_kind::dd720, 0x1E, "\x18"s), false},
        own_case{"last_boot_byte", changed_disk(disk_kind::dd720, 511, "\x55"s), false},
        own_case{"pc_boot_sector", changed_disk(disk_kind::dd720, 3, "MSDOS5.0"), false},
        own_case{"size_of_the_other",
                 changed_disk(disk_kind::dd360, 0, "") + std::string(512, '\0'), false},
        own_case{"a_byte_short", changed_disk(disk_kind::dd720, 0, "").substr(0, 737279), false},
        own_case{"cut_in_the_root", changed_disk(disk_kind::dd720, 0, "").substr(0, ROOT_720 + 64),
                 false}),
    [](const auto &info) { return std::string{info.param.name}; });

} // namespace
