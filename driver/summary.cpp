// The -v answer: what the image holds, in the words of its format.
#include "summary.h"

#include "com_file.h"
#include "disk_file.h"
#include "load_image_file.h"
#include "message.h"
#include "tape_name.h"
#include "wav_file.h"

#include <cinttypes>

namespace {

// plural is the ending of a noun after a number: none for 1.
const char *plural(std::size_t number) {
  return number == 1 ? "" : "s";
}

// put_details writes what --verbose says beyond the addresses: the filler under --place, and a
// tape's name, with a WAV's speed and playing time. Returns the characters written.
int put_details(char *text, std::size_t size, const image_summary &image,
                const command_line &line) {
  int used = 0;
  if (image.placed)
    used += std::snprintf(text, size, "; %" PRIu64 " byte%s of filler, which no record wrote",
                          image.filler_bytes, plural(image.filler_bytes));
  const image_request &request = line.image;
  if (request.format != image_format::cas && request.format != image_format::wav)
    return used;
  const int name_length = static_cast<int>(tape_name_length(request.name));
  used += std::snprintf(text + used, size - static_cast<std::size_t>(used), "; tape name %.*s",
                        name_length, request.name);
  if (request.format == image_format::wav)
    used += std::snprintf(text + used, size - static_cast<std::size_t>(used), ", %u baud, %.1f s",
                          request.baud, wav_seconds(image.data_bytes, request.baud));
  return used;
}

// put_disk_files writes a disk's files and their sizes, after the image's addresses. Returns the
// characters written.
int put_disk_files(char *text, std::size_t size, const image_summary &image,
                   const disk_request &disk) {
  finished_image placed;
  placed.start = image.start;
  char autoexec[64];
  const std::size_t autoexec_size = autoexec_text(disk, placed, autoexec);
  int name_length = 0;
  while (name_length < static_cast<int>(DISK_NAME_SIZE) && disk.name[name_length] != ' ')
    ++name_length;
  return std::snprintf(text, size,
                       "; %s KiB disk: AUTOEXEC.BAS, %zu bytes, and %.*s.BIN, %" PRIu64 " bytes",
                       disk.kind == disk_kind::dd360 ? "360" : "720", autoexec_size, name_length,
                       disk.name, image.data_bytes + HEADER_SIZE);
}

// com_line is -v's line for an MSX-DOS program: from 0100 to its end, and the filler of the holes,
// which counts the bytes from 0100 up to the lowest written.
void com_line(const image_summary &image, char *text, std::size_t size) {
  const std::uint64_t bytes = std::uint64_t{image.end} - PROGRAM_START + 1;
  const std::uint64_t filler = image.filler_bytes + (image.start - PROGRAM_START);
  std::snprintf(text, size,
                ": MSX-DOS program %04X-%04X, %" PRIu64 " byte%s; %" PRIu64
                " byte%s of filler, which no record wrote\n",
                unsigned{PROGRAM_START}, unsigned{image.end}, bytes, plural(bytes), filler,
                plural(filler));
}

// holds_segment tells whether a record wrote to the segment.
bool holds_segment(const rom_summary &rom, unsigned segment) {
  return (rom.segments[segment / 64] >> (segment % 64) & 1) != 0;
}

// segments_written counts the segments records wrote to.
std::size_t segments_written(const rom_summary &rom) {
  std::size_t count = 0;
  for (unsigned segment = 0; segment <= LAST_SEGMENT; ++segment)
    count += holds_segment(rom, segment) ? 1 : 0;
  return count;
}

// put_segments writes the segments a record wrote to, as ranges ("segments 0-3, 5"), from
// text[used] on.
int put_segments(const rom_summary &rom, char *text, std::size_t size, int used) {
  bool shown = false;
  for (unsigned segment = 0; segment <= LAST_SEGMENT; ++segment) {
    if (!holds_segment(rom, segment) || (segment > 0 && holds_segment(rom, segment - 1)))
      continue;
    unsigned last = segment;
    while (last < LAST_SEGMENT && holds_segment(rom, last + 1))
      ++last;
    const char *before = shown ? ", " : "";
    used += last > segment ? std::snprintf(text + used, size - static_cast<std::size_t>(used),
                                           "%s%u-%u", before, segment, last)
                           : std::snprintf(text + used, size - static_cast<std::size_t>(used),
                                           "%s%u", before, segment);
    shown = true;
  }
  return used;
}

// put_rom_extent writes a ROM's range, or a MegaROM's mapper and segments. Returns the characters
// written.
int put_rom_extent(const run_end &result, rom_mapper mapper, char *text, std::size_t size) {
  if (mapper == rom_mapper::none)
    return std::snprintf(text, size, ": ROM %04X-%04X", unsigned{result.summary.start},
                         unsigned{result.summary.end});
  const int used = std::snprintf(text, size, ": MegaROM for %s, segment%s ", mapper_name(mapper),
                                 segments_written(result.rom) == 1 ? "" : "s");
  return put_segments(result.rom, text, size, used);
}

// rom_line is -v's line for a ROM, after its name: its range or its segments, its size and filler.
void rom_line(const run_end &result, const command_line &line, char *text, std::size_t size) {
  const int used = put_rom_extent(result, line.image.rom.mapper, text, size);
  std::snprintf(text + used, size - static_cast<std::size_t>(used),
                ", %" PRIu64 " bytes, %u of them filler (%02X)\n", result.summary.data_bytes,
                unsigned{result.rom.filler}, unsigned{line.image.rom.fill});
}

// needs_page_2_note tells a 32 KiB ROM started in 4000-7FFF, which must select its
// slot in 8000-BFFF itself: the BIOS selects it only in INIT's page.
bool needs_page_2_note(const run_end &result, const command_line &line) {
  const unsigned init = result.rom.init;
  return line.image.rom.mapper == rom_mapper::none && result.summary.start == 0x4000 &&
         result.summary.data_bytes == 0x8000 && init >= 0x4000 && init <= 0x7FFF;
}

// put_disk_notes writes what -v notes of a disk's image: that it overwrites the BASIC program that
// loaded it, and that it reaches into the room of the disk's work area. MSX2 Technical Handbook,
// chapter 2: a program on a machine with disk drives lies within 8000-DE3F, as the disk
// work area lies below F380.
int put_disk_notes(const image_summary &image, const char *name, std::FILE *to,
                   std::FILE *messages) {
  char text[256];
  if (image.start < 0xC000 && image.end >= 0x8000) {
    std::snprintf(text, sizeof text,
                  ": the image starts at %04X, below C000, and overlaps BASIC's own area from "
                  "8000, where AUTOEXEC.BAS runs: the program must not return to BASIC\n",
                  unsigned{image.start});
    if (const int status = answer(to, messages, "", name, text))
      return status;
  }
  if (image.end <= 0xDE3F)
    return 0;
  std::snprintf(text, sizeof text,
                ": the image ends at %04X, above DE3F: a machine with disk drives may keep its "
                "disk work area there, below F380, and a program should lie within 8000-DE3F\n",
                unsigned{image.end});
  return answer(to, messages, "", name, text);
}

// put_segment_range writes the segments from first to last, as "segment 4" or "segments 4-5", from
// text[used] on.
int put_segment_range(unsigned first, unsigned last, char *text, std::size_t size, int used) {
  if (first == last)
    return used +
           std::snprintf(text + used, size - static_cast<std::size_t>(used), "segment %u", first);
  return used + std::snprintf(text + used, size - static_cast<std::size_t>(used), "segments %u-%u",
                              first, last);
}

// put_banks writes -v's line for each bank of a MegaROM: its addresses and the segments they fill,
// so that a bank number counted in the wrong unit shows.
int put_banks(const run_end &result, const command_line &line, std::FILE *to, std::FILE *messages) {
  const std::uint32_t segment = segment_size(line.image.rom.mapper);
  char text[128];
  for (unsigned bank = 0; bank < BANKS; ++bank) {
    const bank_place &place = result.rom.banks[bank];
    if (!place.used)
      continue;
    int used = std::snprintf(text, sizeof text, ": bank %u at %04X-%04X fills ", bank,
                             bank << 16 | place.low, bank << 16 | place.high);
    used = put_segment_range(offset_in_bank(place.origin, place.low) / segment,
                             offset_in_bank(place.origin, place.high) / segment, text, sizeof text,
                             used);
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "\n");
    if (answer(to, messages, "", line.output_name, text) != 0)
      return 1;
  }
  return 0;
}

// put_power_on_note notes bank 0's bytes linked past its first segment: at power-on
// ascii8 and ascii16 show segment 0 in every window, so the start-up code would not
// run them where they were linked.
int put_power_on_note(const run_end &result, const command_line &line, std::FILE *to,
                      std::FILE *messages) {
  const rom_summary &rom = result.rom;
  if (rom.unshown_low == 0)
    return 0;
  const std::uint32_t segment = segment_size(line.image.rom.mapper);
  char text[320];
  int used = std::snprintf(text, sizeof text, ": bank 0's bytes at %04X-%04X lie in ",
                           unsigned{rom.unshown_low}, unsigned{rom.unshown_high});
  used = put_segment_range((rom.unshown_low - 0x4000u) / segment,
                           (rom.unshown_high - 0x4000u) / segment, text, sizeof text, used);
  std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                ", which %s does not show there at power-on, when it shows segment 0 in every "
                "window: the start-up code must select their segments before it runs them\n",
                mapper_name(line.image.rom.mapper));
  return answer(to, messages, "", line.output_name, text);
}

// put_rom_lines writes -v's lines for a ROM: its range or segments, size and filler; then a
// MegaROM's banks and its power-on note, or a plain ROM's page 2 note.
int put_rom_lines(const run_end &result, const command_line &line, std::FILE *to,
                  std::FILE *messages) {
  char text[1536];
  rom_line(result, line, text, sizeof text);
  if (answer(to, messages, "", line.output_name, text) != 0)
    return 1;
  if (line.image.rom.mapper != rom_mapper::none)
    return put_banks(result, line, to, messages) || put_power_on_note(result, line, to, messages);
  if (!needs_page_2_note(result, line))
    return 0;
  std::snprintf(text, sizeof text,
                ": INIT, %04X, lies in 4000-7FFF, the only page in which the BIOS selects "
                "the cartridge's slot: the program must select it in 8000-BFFF itself\n",
                unsigned{result.rom.init});
  return answer(to, messages, "", line.output_name, text);
}

} // namespace

int answer_summary(const run_end &result, const command_line &line, std::FILE *answers,
                   std::FILE *messages) {
  const image_summary &image = result.summary;
  // An image on standard output keeps its bytes to itself.
  std::FILE *to = image.on_standard_output ? messages : answers;
  if (line.image.format == image_format::rom)
    return put_rom_lines(result, line, to, messages);
  char text[1536];
  if (line.image.format == image_format::com) {
    com_line(image, text, sizeof text);
    return answer(to, messages, "", line.output_name, text);
  }
  int used = std::snprintf(text, sizeof text, ": %04X-%04X, %" PRIu64 " byte%s, run at %04X",
                           unsigned{image.start}, unsigned{image.end}, image.data_bytes,
                           plural(image.data_bytes), unsigned{image.exec});
  used += put_details(text + used, sizeof text - static_cast<std::size_t>(used), image, line);
  if (line.image.format == image_format::dsk)
    used += put_disk_files(text + used, sizeof text - static_cast<std::size_t>(used), image,
                           line.image.disk);
  std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "\n");
  const int status = answer(to, messages, "", line.output_name, text);
  if (status != 0 || line.image.format != image_format::dsk)
    return status;
  return put_disk_notes(image, line.output_name, to, messages);
}
