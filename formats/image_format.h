// The formats an image is laid out in, and the one place that picks the format's writer:
// the load image, a .cas, a WAV, a cartridge's ROM, an MSX disk or an MSX-DOS program.
#pragma once

#include "disk_file.h"
#include "finished_image.h"
#include "format_refusal.h"
#include "output_file.h"
#include "rom_file.h"
#include "tape_name.h"

enum class image_format { bload, cas, wav, rom, dsk, com };

// How the image is to be written: the format, and for a tape the name in its file
// header block (padded with spaces) and, for a WAV, the baud rate, 1200 or 2400; for a
// ROM its mapper, size and filler; for a disk its size, the load image's name on it and
// the files' time.
struct image_request {
  image_format format = image_format::bload;
  char name[TAPE_NAME_SIZE] = {' ', ' ', ' ', ' ', ' ', ' '};
  unsigned baud = 1200;
  rom_request rom;
  disk_request disk;
};

// The format's name, as --format takes it and messages name it.
const char *format_name(image_format format);

// The format named text, in any case; false when none is.
bool format_named(const char *text, image_format &format);

// The mapper named text, in any case: ascii8, ascii16, konami or konami-scc, or
// openMSX's name for it (KonamiSCC, of any case); false when none is.
bool mapper_named(const char *text, rom_mapper &mapper);

// The format an output file's name asks for by its ending (".cas", ".wav", ".rom",
// ".dsk", ".com"), in any case; false when its ending names none.
bool format_of_name(const char *path, image_format &format);

// Refuses an image that the format cannot hold (a .cas whose data holds the block
// marker, a ROM without a cartridge header that starts it, a program with a byte below
// 0100h); false, with the refusal filled in.
bool check_image(const image_request &request, const finished_image &image,
                 format_refusal &refused);

// Writes the image in the asked format through output; false once a write has failed.
bool write_image(output_file &output, const image_request &request, const finished_image &image);

// Whether an existing file holds what pelmo writes, which a run may replace: a load
// image, a .cas, a WAV, a cartridge ROM or a disk, each as its own test knows it by its
// layout and size.
bool holds_own_image(const file_head &head);

// The test of an existing output that a run in the format may replace: holds_own_image,
// but for an MSX-DOS program named .com (in any case), which has no layout to know it
// by and is replaced whatever it holds, but for Intel HEX text.
own_file_test own_file_test_of(image_format format, const char *path);
