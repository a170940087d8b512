// The disk's layout: a boot sector of pelmo's own, two FAT12 tables, a root folder of
// two files, and their clusters.
#include "disk_file.h"

#include "file_name.h"

#include "load_image_file.h"

#include <cstdio>
#include <cstring>

namespace {

// disk_geometry is what tells the two layouts apart; both have 80 tracks of 9 sectors,
// clusters of 2 sectors, 1 reserved sector, 2 FATs and 112 root entries.
struct disk_geometry {
  std::uint16_t sectors;
  unsigned char media;
  unsigned char fat_sectors;
  unsigned char sides;
};

// Size of one allocation unit, 1024 bytes. The padding and the cluster counts below rest on it,
// and the boot sector states it as 2 sectors.
constexpr std::size_t CLUSTER_SIZE = 2 * SECTOR_SIZE;
constexpr std::size_t ROOT_ENTRIES = 112;
constexpr std::size_t ENTRY_SIZE = 32;
// 112 entries of 32 bytes fill 3584 bytes, exactly 7 sectors, so the folder leaves no part of a
// sector over.
constexpr std::size_t ROOT_SECTORS = ROOT_ENTRIES * ENTRY_SIZE / SECTOR_SIZE;
// Sizes the FAT buffer for the larger layout; the 360 KiB disk uses 2 of the 3 sectors.
constexpr std::size_t MAX_FAT_SECTORS = 3;
constexpr unsigned char ARCHIVE = 0x20;
// FAT entries 0 and 1 stand for no cluster, so the data area's first cluster is number 2.
constexpr unsigned FIRST_CLUSTER = 2;
constexpr unsigned LAST_IN_CHAIN = 0xFFF;

disk_geometry geometry_of(disk_kind kind) {
  if (kind == disk_kind::dd360)
    return {720, 0xF8, 2, 1};
  return {1440, 0xF9, 3, 2};
}

// The root folder follows the boot sector and both FATs: sector 5 on the 360 KiB disk, sector 7 on
// the 720 KiB one.
std::size_t root_sector(const disk_geometry &disk) {
  return 1 + 2 * std::size_t{disk.fat_sectors};
}

// Low byte first, as FAT stores its numbers, whatever the byte order of the machine that runs
// this.
void put_word(unsigned char *at, unsigned word) {
  at[0] = static_cast<unsigned char>(word & 0xFF);
  at[1] = static_cast<unsigned char>((word >> 8) & 0xFF);
}

void put_long(unsigned char *at, std::uint32_t value) {
  put_word(at, value & 0xFFFF);
  put_word(at + 2, value >> 16);
}

// boot_sector is pelmo's own: a jump, the parameter block the layout asks for, and at
// 1Eh a RET, which the disk ROM calls at boot and which returns to Disk BASIC.
void boot_sector(const disk_geometry &disk, unsigned char (&sector)[SECTOR_SIZE]) {
  // Fields not set below must be 00: holds_own_disk builds this sector again and compares all 512
  // bytes, so the result may depend on the layout alone.
  std::memset(sector, 0, sizeof sector);
  static const unsigned char jump[] = {0xEB, 0xFE, 0x90};
  std::memcpy(sector, jump, sizeof jump);
  std::memcpy(sector + 0x03, "PELMO   ", 8);
  put_word(sector + 0x0B, SECTOR_SIZE);
  sector[0x0D] = CLUSTER_SIZE / SECTOR_SIZE;
  put_word(sector + 0x0E, 1);
  sector[0x10] = 2;
  put_word(sector + 0x11, ROOT_ENTRIES);
  put_word(sector + 0x13, disk.sectors);
  sector[0x15] = disk.media;
  put_word(sector + 0x16, disk.fat_sectors);
  put_word(sector + 0x18, 9);
  put_word(sector + 0x1A, disk.sides);
  sector[0x1E] = 0xC9;
  sector[0x26] = 0x29;
  // A fixed serial number rather than one drawn per disk, since a varying one would make
  // holds_own_disk's comparison fail.
  put_long(sector + 0x27, 0x19800101);
  std::memcpy(sector + 0x2B, "NO NAME    ", 11);
  std::memcpy(sector + 0x36, "FAT12   ", 8);
}

// Rounds up: 1024 bytes take 1 cluster, 1025 take 2, and 0 take none.
unsigned clusters_of(std::size_t size) {
  return static_cast<unsigned>((size + CLUSTER_SIZE - 1) / CLUSTER_SIZE);
}

// set_fat_entry puts a 12-bit entry into the table: two entries share three bytes.
void set_fat_entry(unsigned char *fat, unsigned entry, unsigned value) {
  // Entry 2 begins at byte 3 and entry 3 at byte 4, whose halves they share. An even entry has the
  // low half of the shared byte, an odd one the high half, and the masks keep the neighbour's
  // half. Entry 2 = 003 and entry 3 = FFF give the bytes 03 F0 FF.
  unsigned char *at = fat + entry * 3 / 2;
  if (entry % 2 == 0) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((at[1] & 0xF0) | (value >> 8));
  } else {
    at[0] = static_cast<unsigned char>((at[0] & 0x0F) | ((value & 0x0F) << 4));
    at[1] = static_cast<unsigned char>(value >> 4);
  }
}

// chain links a file's clusters from first on, the last one ending the chain.
void chain(unsigned char *fat, unsigned first, unsigned clusters) {
  // From 3 with 2 clusters, entry 3 becomes 4 and entry 4 becomes FFF. clusters must be at least
  // 1: with 0, the last line would write to the entry before first.
  for (unsigned cluster = first; cluster + 1 < first + clusters; ++cluster)
    set_fat_entry(fat, cluster, cluster + 1);
  set_fat_entry(fat, first + clusters - 1, LAST_IN_CHAIN);
}

// name is 8 characters and ending 3, padded and without need of a terminator. The entry must come
// in zeroed, as the bytes not set here are left alone.
void root_entry(unsigned char *entry, const char *name, const char *ending, fat_stamp stamp,
                unsigned cluster, std::size_t size) {
  std::memcpy(entry, name, DISK_NAME_SIZE);
  std::memcpy(entry + 8, ending, 3);
  entry[0x0B] = ARCHIVE;
  put_word(entry + 0x16, stamp.time);
  put_word(entry + 0x18, stamp.date);
  put_word(entry + 0x1A, cluster);
  put_long(entry + 0x1C, static_cast<std::uint32_t>(size));
}

bool write_zeros(output_file &output, std::uint64_t count) {
  static const unsigned char zeros[CLUSTER_SIZE] = {};
  // The step takes off the same piece that was just written, so count ends at exactly 0: 2500 goes
  // out as 1024, 1024 and 452.
  for (; count > 0; count -= count < CLUSTER_SIZE ? count : CLUSTER_SIZE)
    if (!write_bytes(output, zeros, count < CLUSTER_SIZE ? count : CLUSTER_SIZE))
      return false;
  return true;
}

// The FAT and the root folder of a disk whose files are so large.
struct disk_tables {
  // Both tables start as zeros, which mean a free cluster in the FAT and a never used entry in the
  // root folder, so only what is in use has to be filled in.
  unsigned char fat[MAX_FAT_SECTORS * SECTOR_SIZE] = {};
  unsigned char root[ROOT_SECTORS * SECTOR_SIZE] = {};
};

void fill_tables(const disk_geometry &disk, const disk_request &request, std::size_t text_size,
                 std::size_t image_size, disk_tables &tables) {
  // These three bytes are entries 0 and 1: with media byte F9, entry 0 reads FF9 and entry 1 FFF.
  tables.fat[0] = disk.media;
  tables.fat[1] = 0xFF;
  tables.fat[2] = 0xFF;
  const unsigned text_clusters = clusters_of(text_size);
  chain(tables.fat, FIRST_CLUSTER, text_clusters);
  // The image's chain starts right behind the text's, which is the order in which write_disk puts
  // out the files; changing one means changing the other.
  chain(tables.fat, FIRST_CLUSTER + text_clusters, clusters_of(image_size));
  root_entry(tables.root, "AUTOEXEC", "BAS", request.stamp, FIRST_CLUSTER, text_size);
  root_entry(tables.root + ENTRY_SIZE, request.name, "BIN", request.stamp,
             FIRST_CLUSTER + text_clusters, image_size);
}

// The padding after a file of size bytes, to the end of its last cluster.
std::size_t cluster_padding(std::size_t size) {
  return clusters_of(size) * CLUSTER_SIZE - size;
}

bool is_leap(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Whether an MSX-DOS file name may hold the character: printable ASCII but the space and
// the marks that MSX-DOS gives a meaning of their own.
bool is_name_character(char ch) {
  // The range test comes first because strchr would also find a 00 byte, at the end of its list.
  // Bytes from 80h up fail it whether char is signed or not.
  return ch > 0x20 && ch < 0x7F && !std::strchr(".\"/\\[]:;|=,+*?<>", ch);
}

// Compares all 8 characters, padding included, so CON is a device and CONS is not. The name must
// already be in capitals.
bool is_device(const char (&name)[DISK_NAME_SIZE]) {
  static const char *const devices[] = {"AUX     ", "CON     ", "LST     ", "NUL     ", "PRN     "};
  for (const char *device : devices)
    if (std::memcmp(name, device, DISK_NAME_SIZE) == 0)
      return true;
  return false;
}

// The characters from text to end, of which there are 1 to 8, as the name in capitals.
disk_name_fault take_characters(const char *text, const char *end, char (&name)[DISK_NAME_SIZE],
                                char &refused) {
  if (text == end)
    return disk_name_fault::empty;
  if (static_cast<std::size_t>(end - text) > DISK_NAME_SIZE)
    return disk_name_fault::too_long;
  // Built apart from name, so that a refusal halfway leaves the caller's name as it was.
  char taken[DISK_NAME_SIZE];
  std::memset(taken, ' ', DISK_NAME_SIZE);
  for (const char *ch = text; ch < end; ++ch) {
    if (!is_name_character(*ch)) {
      refused = *ch;
      return disk_name_fault::other_character;
    }
    taken[ch - text] = *ch >= 'a' && *ch <= 'z' ? static_cast<char>(*ch - 'a' + 'A') : *ch;
  }
  if (is_device(taken))
    return disk_name_fault::device;
  std::memcpy(name, taken, DISK_NAME_SIZE);
  return disk_name_fault::none;
}

// Whether a root entry is in use: neither never used (00) nor deleted (E5).
bool is_live(const unsigned char *entry) {
  return entry[0] != 0x00 && entry[0] != 0xE5;
}

// Whether the root folder's live entries are AUTOEXEC.BAS and one .BIN, no more.
bool holds_own_files(const unsigned char *root) {
  unsigned autoexec = 0;
  unsigned images = 0;
  for (std::size_t at = 0; at < ROOT_ENTRIES * ENTRY_SIZE; at += ENTRY_SIZE) {
    const unsigned char *entry = root + at;
    if (!is_live(entry))
      continue;
    // The entry holds name and ending side by side, without a dot. Sizes, stamps and clusters are
    // not compared, since they differ from disk to disk.
    if (std::memcmp(entry, "AUTOEXECBAS", 11) == 0)
      ++autoexec;
    else if (std::memcmp(entry + 8, "BIN", 3) == 0)
      ++images;
    else
      return false;
  }
  return autoexec == 1 && images == 1;
}

} // namespace

disk_name_fault take_disk_name(const char *text, char (&name)[DISK_NAME_SIZE], char &refused) {
  return take_characters(text, text + std::strlen(text), name, refused);
}

disk_name_fault disk_name_from_file(const char *path, char (&name)[DISK_NAME_SIZE], char &refused) {
  if (std::strcmp(path, "-") == 0)
    return disk_name_fault::no_file_name;
  const char *base = path + base_name_at(path);
  // The first dot, not the last: game.v2.dsk gives GAME, and a name that begins with a dot gives
  // the fault empty.
  const char *end = std::strchr(base, '.');
  if (!end)
    end = base + std::strlen(base);
  // Cut before the check, so too_long cannot come from here and characters past the eighth are not
  // looked at.
  if (static_cast<std::size_t>(end - base) > DISK_NAME_SIZE)
    end = base + DISK_NAME_SIZE;
  return take_characters(base, end, name, refused);
}

bool holds_own_disk(const unsigned char *sectors, std::size_t size, std::uint64_t file_size) {
  static const disk_kind kinds[] = {disk_kind::dd720, disk_kind::dd360};
  for (const disk_kind kind : kinds) {
    const disk_geometry disk = geometry_of(kind);
    const std::size_t root_end = (root_sector(disk) + ROOT_SECTORS) * SECTOR_SIZE;
    // The exact file size picks the layout, and the test of size keeps the reads below within
    // sectors. The larger layout needs (7 + 7) * 512 = 7168 bytes, which is OWN_DISK_HEAD.
    if (file_size != disk_file_size(kind) || size < root_end)
      continue;
    unsigned char sector[SECTOR_SIZE];
    boot_sector(disk, sector);
    if (std::memcmp(sectors, sector, SECTOR_SIZE) == 0 &&
        holds_own_files(sectors + root_sector(disk) * SECTOR_SIZE))
      return true;
  }
  return false;
}

fat_stamp fat_stamp_of(std::int64_t seconds) {
  constexpr std::int64_t FIRST = 315532800;   // 1980-01-01 00:00:00
  constexpr std::int64_t LAST = 4354819198LL; // 2107-12-31 23:59:58
  // Clamping comes before the divisions: it keeps the remainder from being negative and year -
  // 1980 within 0 to 127, the 7 bits the date word has for it.
  seconds = seconds < FIRST ? FIRST : seconds > LAST ? LAST : seconds;
  std::int64_t days = seconds / 86400;
  const auto in_day = static_cast<unsigned>(seconds % 86400);
  unsigned year = 1970;
  for (; days >= (is_leap(year) ? 366 : 365); ++year)
    days -= is_leap(year) ? 366 : 365;
  static const unsigned char month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned month = 0;
  // month counts from 0, so 1 is February, which gets its leap day here. The loop stops within the
  // table because days is already less than the year's length.
  for (; days >= month_days[month] + (month == 1 && is_leap(year)); ++month)
    days -= month_days[month] + (month == 1 && is_leap(year));
  fat_stamp stamp;
  // Year from 1980 in the top 7 bits, month in 4, day in 5: 2024-02-29 gives 585D.
  stamp.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((month + 1) << 5) |
                                          (static_cast<unsigned>(days) + 1));
  // Hours in 5 bits, minutes in 6, seconds halved in 5: 13:45:31 gives 6DAF, which reads back as
  // 13:45:30.
  stamp.time = static_cast<std::uint16_t>(((in_day / 3600) << 11) | ((in_day / 60 % 60) << 5) |
                                          (in_day % 60 / 2));
  return stamp;
}

std::uint64_t disk_file_size(disk_kind kind) {
  return std::uint64_t{geometry_of(kind).sectors} * SECTOR_SIZE;
}

std::size_t autoexec_text(const disk_request &request, const finished_image &image,
                          char (&text)[64]) {
  char name[DISK_NAME_SIZE + 1] = {};
  std::memcpy(name, request.name, DISK_NAME_SIZE);
  // Drops the padding, which would otherwise stand inside the quoted file name: "GAME    " becomes
  // GAME.BIN.
  for (std::size_t at = DISK_NAME_SIZE; at > 0 && name[at - 1] == ' '; --at)
    name[at - 1] = '\0';
  // An image at D000 gives CLEAR 200,&HCFFF, the address just below it. The longest line is 44
  // characters, so text holds it with its terminator, which the returned length leaves out. The
  // final 1A is the end-of-file mark of a text file.
  const int length =
      image.start >= 0xC000
          ? std::snprintf(text, sizeof text, "10 CLEAR 200,&H%04X:BLOAD\"%s.BIN\",R\r\n\x1A",
                          unsigned{image.start} - 1, name)
          : std::snprintf(text, sizeof text, "10 BLOAD\"%s.BIN\",R\r\n\x1A", name);
  return static_cast<std::size_t>(length);
}

bool write_disk(output_file &output, const disk_request &request, const finished_image &image) {
  const disk_geometry disk = geometry_of(request.kind);
  char text[64];
  const std::size_t text_size = autoexec_text(request, image, text);
  const std::size_t image_size = HEADER_SIZE + image.size;
  unsigned char sector[SECTOR_SIZE];
  boot_sector(disk, sector);
  disk_tables tables;
  fill_tables(disk, request, text_size, image_size, tables);
  // Only the layout's own FAT sectors go out, not the whole buffer, or the root folder would land
  // a sector late on the 360 KiB disk.
  const std::size_t fat_size = std::size_t{disk.fat_sectors} * SECTOR_SIZE;
  // Everything before the final run of zeros. It must not exceed the disk's size, or the unsigned
  // subtraction below would wrap; an image within 16-bit addresses stays far below even 368,640
  // bytes.
  const std::uint64_t used = (root_sector(disk) + ROOT_SECTORS) * SECTOR_SIZE +
                             (clusters_of(text_size) + clusters_of(image_size)) * CLUSTER_SIZE;
  // The order of the writes is the layout itself, as nothing seeks. Each file is padded to a
  // cluster's end so that the next begins where its root entry says, and the first failed write
  // stops the rest.
  return write_bytes(output, sector, sizeof sector) && write_bytes(output, tables.fat, fat_size) &&
         write_bytes(output, tables.fat, fat_size) &&
         write_bytes(output, tables.root, sizeof tables.root) &&
         write_bytes(output, reinterpret_cast<const unsigned char *>(text), text_size) &&
         write_zeros(output, cluster_padding(text_size)) && write_load_image(output, image) &&
         write_zeros(output, cluster_padding(image_size)) &&
         write_zeros(output, disk_file_size(request.kind) - used);
}
