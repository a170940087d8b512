// The format's writer picked, after the format's own refusals.
#include "image_format.h"

#include "cas_file.h"
#include "com_file.h"
#include "disk_file.h"
#include "load_image_file.h"
#include "rom_file.h"
#include "tape_blocks.h"
#include "wav_file.h"

#include <cstring>

namespace {

// Each format's name and the ending of the file names that ask for it.
struct known_format {
  image_format format;
  const char *name;
  const char *ending;
};

constexpr known_format FORMATS[] = {
    {image_format::bload, "bload", nullptr}, {image_format::cas, "cas", ".cas"},
    {image_format::wav, "wav", ".wav"},      {image_format::rom, "rom", ".rom"},
    {image_format::dsk, "dsk", ".dsk"},      {image_format::com, "com", ".com"}};

char lower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether text and lower_case are the same letters, whatever the case of text's. Where
// lower_case ends first, its terminator differs from text's letter.
bool same_letters(const char *text, const char *lower_case) {
  for (; *text; ++text, ++lower_case)
    if (lower(*text) != *lower_case)
      return false;
  // Text has ended, so lower_case must end here too: "ca" against "cas" stops at 's' and gives
  // false.
  return *lower_case == '\0';
}

// Whether the name ends in the ending, in any case.
bool ends_in(const char *path, const char *ending) {
  const std::size_t length = std::strlen(path);
  const std::size_t size = std::strlen(ending);
  // The length test comes first, since for a path shorter than the ending the pointer would fall
  // before its first character. For "GAME.CAS", 8 - 4 starts the comparison at ".CAS".
  return length >= size && same_letters(path + length - size, ending);
}

// Any file, for an MSX-DOS program named .com: the output's name says what it is.
bool holds_anything(const file_head &) {
  return true;
}

} // namespace

const char *format_name(image_format format) {
  for (const auto &known : FORMATS)
    if (known.format == format)
      return known.name;
  return "";
}

// format is written only on a match, so after false it still holds the caller's value.
bool format_named(const char *text, image_format &format) {
  for (const auto &known : FORMATS)
    if (same_letters(text, known.name)) {
      format = known.format;
      return true;
    }
  return false;
}

bool mapper_named(const char *text, rom_mapper &mapper) {
  // Two spellings lead to konami_scc; none has no entry, so it cannot be asked for by name.
  const struct {
    const char *name;
    rom_mapper mapper;
  } mappers[] = {{"ascii8", rom_mapper::ascii8},
                 {"ascii16", rom_mapper::ascii16},
                 {"konami", rom_mapper::konami},
                 {"konami-scc", rom_mapper::konami_scc},
                 {"konamiscc", rom_mapper::konami_scc}};
  for (const auto &known : mappers)
    if (same_letters(text, known.name)) {
      mapper = known.mapper;
      return true;
    }
  return false;
}

bool format_of_name(const char *path, image_format &format) {
  // A null ending, as bload has, must be skipped before ends_in, which takes its length.
  for (const auto &known : FORMATS)
    if (known.ending && ends_in(path, known.ending)) {
      format = known.format;
      return true;
    }
  return false;
}

bool check_image(const image_request &request, const finished_image &image,
                 format_refusal &refused) {
  if (request.format == image_format::rom)
    return check_rom(request.rom, image, refused);
  if (request.format == image_format::com)
    return check_com(image, refused);
  // Only a .cas is searched for the marker; a load image, a WAV and a disk pass here untested.
  if (request.format != image_format::cas)
    return true;
  const std::size_t marker = find_block_marker(image);
  if (marker == NO_MARKER)
    return true;
  refused.status = format_failure::block_marker;
  refused.offset = marker;
  // The offset counts the address words that precede the data, so their size comes off to reach a
  // memory address: with 6 bytes of words, offset 16 in an image from C000 gives C000 + 10 = C00A.
  refused.address = static_cast<std::uint16_t>(image.start + (marker - ADDRESS_WORDS_SIZE));
  return false;
}

// Nothing is refused here: what the format cannot hold is told by check_image, which has to be
// called first.
bool write_image(output_file &output, const image_request &request, const finished_image &image) {
  switch (request.format) {
  case image_format::bload:
    return write_load_image(output, image);
  case image_format::cas:
    return write_cas(output, request.name, image);
  case image_format::wav:
    return write_wav(output, request.name, image, request.baud);
  case image_format::rom:
    return write_rom(output, image);
  case image_format::dsk:
    return write_disk(output, request.disk, image);
  case image_format::com:
    return write_com(output, image);
  }
  return false;
}

static_assert(OWN_DISK_HEAD <= DISK_HEAD_SIZE, "a file's head holds a disk's first sectors");

bool holds_own_image(const file_head &head) {
  return holds_load_image(head) || holds_cas(head) || holds_wav(head) || holds_rom(head) ||
         holds_own_disk(head.first, head.first_read, head.size);
}

// The result is the test itself, not its outcome. The name counts only for com: a program written
// under another ending gets holds_own_image, which has no test for programs.
own_file_test own_file_test_of(image_format format, const char *path) {
  return format == image_format::com && ends_in(path, ".com") ? holds_anything : holds_own_image;
}
