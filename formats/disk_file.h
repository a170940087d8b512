// The MSX disk: a 720 KiB (2DD) or 360 KiB (1DD) FAT12 image whose root folder holds an
// AUTOEXEC.BAS, which Disk BASIC runs at boot, and the load image it loads and runs.
#pragma once

#include "finished_image.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t DISK_NAME_SIZE = 8;
constexpr std::size_t SECTOR_SIZE = 512;

// The two layouts, by their size in KiB.
enum class disk_kind { dd720, dd360 };

// The file and folder time stamp of FAT: a date and a time word.
struct fat_stamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// fat_stamp_of gives seconds since 1970 in UTC as FAT's words, rounded down to 2
// seconds and clamped to the years FAT can hold, 1980 to 2107.
fat_stamp fat_stamp_of(std::int64_t seconds);

// What the disk holds: the load image's base name (upper case, padded with spaces), the
// layout, and the time stamp of both files.
struct disk_request {
  disk_kind kind = disk_kind::dd720;
  char name[DISK_NAME_SIZE] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  fat_stamp stamp;
};

// disk_name_fault says why a name cannot be the load image's on an MSX-DOS disk.
enum class disk_name_fault {
  none,
  empty,           // no character
  too_long,        // more than 8 (from --name; a file's name is cut to 8)
  other_character, // a character no MSX-DOS file name holds
  device,          // AUX, CON, LST, NUL or PRN, which MSX-DOS takes for a device
  no_file_name     // the output is standard output ("-")
};

// take_disk_name takes text as the name, upper-cased; name is left as it was unless it
// is taken. A refused character is left in refused.
disk_name_fault take_disk_name(const char *text, char (&name)[DISK_NAME_SIZE], char &refused);

// disk_name_from_file takes the output file's base name up to its first '.', cut to 8.
disk_name_fault disk_name_from_file(const char *path, char (&name)[DISK_NAME_SIZE], char &refused);

// disk_file_size is the image's size: 737,280 or 368,640 bytes.
std::uint64_t disk_file_size(disk_kind kind);

// autoexec_text is the AUTOEXEC.BAS that loads and runs NAME.BIN, its size returned: the
// line clears BASIC's memory below an image that starts at C000h or above.
std::size_t autoexec_text(const disk_request &request, const finished_image &image,
                          char (&text)[64]);

// write_disk lays the disk out: boot sector, both FATs, the root folder, AUTOEXEC.BAS
// and NAME.BIN (the load image), the rest of the disk zero. False once a write failed.
bool write_disk(output_file &output, const disk_request &request, const finished_image &image);

// holds_own_disk tells whether a file's first sectors are a disk as pelmo writes one:
// its boot sector, and a root folder that holds only AUTOEXEC.BAS and one .BIN.
// sectors holds the file's first `size` bytes.
bool holds_own_disk(const unsigned char *sectors, std::size_t size, std::uint64_t file_size);

// OWN_DISK_HEAD is how many of a file's first bytes holds_own_disk reads: up to the end
// of the larger layout's root folder.
constexpr std::size_t OWN_DISK_HEAD = 14 * SECTOR_SIZE;
