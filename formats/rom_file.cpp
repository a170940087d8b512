// The cartridge's header, which the BIOS looks for at power-on, and the ROM written
// whole.
#include "rom_file.h"

#include <initializer_list>

namespace {

constexpr std::uint32_t KIB = 1024;
constexpr unsigned char ID[] = {0x41, 0x42}; // "AB"

// The places the BIOS looks for the header at, that the ROM covers. The ROM runs in whole
// 8 KiB from 0000, 4000 or 8000 (a MegaROM's from 4000), so a place it covers holds all
// of the header.
unsigned header_places(const rom_request &request, const finished_image &image,
                       std::uint16_t (&places)[2]) {
  // The places are listed in ascending order, which lets find_header take 4000 before 8000.
  // Entries past the count are left as the caller had them.
  unsigned count = 0;
  for (const std::uint16_t at : {CARTRIDGE_START, PAGE_2}) {
    // A place below the ROM's start comes round to an offset past its size.
    const bool inside = std::size_t{at} - std::size_t{image.start} < image.size;
    if (inside && (request.mapper == rom_mapper::none || at == CARTRIDGE_START))
      places[count++] = at;
  }
  return count;
}

unsigned word_at(const unsigned char *bytes) {
  // The low byte comes first: 10 40 reads as 4010.
  return bytes[0] | unsigned{bytes[1]} << 8;
}

// Whether bytes begin with the cartridge header's ID.
bool is_id(const unsigned char *bytes) {
  return bytes[0] == ID[0] && bytes[1] == ID[1];
}

bool refuse_header(format_refusal &refused, std::uint16_t at, header_field field, unsigned value) {
  refused.status = format_failure::wrong_header;
  refused.cartridge.at[0] = at;
  refused.cartridge.field = field;
  refused.cartridge.value = value;
  return false;
}

constexpr std::uint32_t SMALLEST_MEGAROM = 64 * KIB;

// A MegaROM from offset 0: --rom-size's size, or the smallest power of two, at least
// 64 KiB, that holds its highest offset.
bool lay_out_megarom(const rom_request &request, std::uint32_t highest, std::uint32_t highest_at,
                     rom_layout &layout, format_refusal &refused) {
  // The size has to exceed the highest offset, since offsets count from 0: FFFF still fits 64 KiB,
  // while 10000 doubles it to 128 KiB.
  std::uint32_t size = SMALLEST_MEGAROM;
  while (size <= highest)
    size *= 2;
  // The CPU addresses are the whole cartridge range whatever the size. An asked size overrides the
  // computed one, and only an asked size can fail the test below.
  layout = {0, request.size ? request.size * KIB : size, CARTRIDGE_START, CARTRIDGE_END};
  if (layout.size > highest)
    return true;
  refused.status = format_failure::rom_too_small;
  refused.cartridge.size = request.size;
  refused.cartridge.offset = highest;
  refused.cartridge.address = highest_at;
  return false;
}

} // namespace

const char *mapper_name(rom_mapper mapper) {
  switch (mapper) {
  case rom_mapper::ascii8:
    return "ascii8";
  case rom_mapper::ascii16:
    return "ascii16";
  case rom_mapper::konami:
    return "konami";
  case rom_mapper::konami_scc:
    return "konami-scc";
  case rom_mapper::none:
    break;
  }
  return "";
}

std::uint16_t unshown_at_power_on(rom_mapper mapper) {
  if (mapper == rom_mapper::ascii8)
    return 0x6000;
  return mapper == rom_mapper::ascii16 ? PAGE_2 : 0;
}

cartridge_header find_header(const rom_request &request, const finished_image &image) {
  cartridge_header header;
  std::uint16_t places[2];
  const unsigned count = header_places(request, image, places);
  // The first place with an ID ends the loop, so an ID at 8000 counts only when there is none at
  // 4000.
  for (unsigned k = 0; k < count && !header.found; ++k) {
    const unsigned char *bytes = image.data + (places[k] - image.start);
    if (!is_id(bytes))
      continue;
    header.found = true;
    header.at = places[k];
    const unsigned char *word_bytes = bytes + 2;
    for (std::uint16_t &word : header.word) {
      word = static_cast<std::uint16_t>(word_at(word_bytes));
      word_bytes += 2;
    }
  }
  return header;
}

bool check_rom(const rom_request &request, const finished_image &image, format_refusal &refused) {
  const cartridge_header header = find_header(request, image);
  if (!header.found) {
    refused.status = format_failure::no_header;
    const unsigned count = header_places(request, image, refused.cartridge.at);
    for (unsigned k = 0; k < count; ++k) {
      const unsigned char *bytes = image.data + (refused.cartridge.at[k] - image.start);
      // The first byte goes high, so that the value reads in file order: AB gives 4142, unlike the
      // header's little-endian words.
      refused.cartridge.id[k] = unsigned{bytes[0]} << 8 | bytes[1];
    }
    return false;
  }
  const unsigned init = header.word[0];
  const unsigned text = header.word[3];
  if ((init | header.word[1] | header.word[2] | text) == 0)
    return refuse_header(refused, header.at, header_field::words, 0);
  refused.cartridge.low = image.start;
  refused.cartridge.high = image.end;
  // INIT may be 0, as another word is known to be set by now.
  if (init != 0 && (init < image.start || init > image.end))
    return refuse_header(refused, header.at, header_field::init, init);
  const std::uint16_t unshown = unshown_at_power_on(request.mapper);
  // An unshown of 0 means no limit and must skip the test, as any INIT is at least 0. For ascii8,
  // 5FFF passes and 6000 is refused.
  if (unshown && init >= unshown)
    return refuse_header(refused, header.at, header_field::init_unshown, init);
  if (text != 0 && (text < PAGE_2 || text > CARTRIDGE_END))
    return refuse_header(refused, header.at, header_field::text, text);
  return true;
}

bool holds_rom(const file_head &head) {
  // A multiple of 8 KiB that holds an ID is 8 KiB at least.
  const std::uint64_t size = head.size;
  constexpr std::uint64_t KIB_64 = KIB;
  // A ROM from 0000 has CPU address 8000 at offset 8000. In a 32 KiB ROM from 4000 that address
  // lies at offset 4000, and in a ROM from 8000 at offset 0, which the other two tests cover.
  const bool from_0000 = size == 48 * KIB_64 || size == 64 * KIB_64;
  return size % (8 * KIB_64) == 0 &&
         (is_id(head.first) || is_id(head.at_4000) || (from_0000 && is_id(head.at_8000)));
}

bool write_rom(output_file &output, const finished_image &image) {
  return write_bytes(output, image.data, image.size);
}

bool lay_out_rom(const rom_request &request, std::uint32_t lowest, std::uint32_t highest,
                 std::uint32_t highest_at, rom_layout &layout, format_refusal &refused) {
  if (request.mapper != rom_mapper::none)
    return lay_out_megarom(request, highest, highest_at, layout, refused);
  // These two sizes start at 0000: 48 gives 0000 to BFFF, and 64 gives 0000 to FFFF, the last
  // address 16 bits hold.
  if (request.size == 48 || request.size == 64) {
    layout = {0, request.size * KIB, 0, static_cast<std::uint16_t>(request.size * KIB - 1)};
    return true;
  }
  const std::uint32_t size = request.size * KIB;
  // With no size asked, size is 0 and lowest alone decides. An asked size starts at 8000 only if
  // it ends by BFFF: 16 KiB reaches C000 and may stay, while 32 KiB would reach 10000 and starts
  // at 4000.
  const std::uint16_t start =
      lowest >= PAGE_2 && PAGE_2 + size <= CARTRIDGE_END + 1u ? PAGE_2 : CARTRIDGE_START;
  // From 4000 with the highest byte at 8000, 8 KiB stops short of 6000 and 16 KiB short of 8000,
  // so the loop goes on to 32 KiB.
  std::uint32_t fitting = 8 * KIB;
  while (start + fitting <= highest)
    fitting *= 2;
  layout = {start, request.size ? size : fitting, start,
            static_cast<std::uint16_t>(start + (request.size ? size : fitting) - 1)};
  // The fitting size has passed highest by now, so only an asked size can be refused: 8 KiB from
  // 4000 ends at 5FFF, too small for a byte at 6000.
  if (start + layout.size > highest)
    return true;
  refused.status = format_failure::rom_too_small;
  refused.cartridge.size = request.size;
  refused.cartridge.low = layout.start;
  refused.cartridge.high = layout.end;
  refused.cartridge.first = lowest;
  refused.cartridge.last = highest;
  return false;
}
