// The ROM's records placed, each refusal named with the record's bytes, and the ROM
// filled in once the input is read: a MegaROM's banks laid out then, each where its
// lowest address puts it.
#include "rom_run.h"

#include "header_in_data.h"
#include "record_walk.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BANK_WORDS = BANK_BYTES / 64;

// A record whose bytes may not lie where they would go: its digits come first, as
// under --place.
bool refuse_bytes(rom_fault fault, const cartridge_refusal &refused, record_fields fields,
                  const char *data, outcome &result) {
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  if (fault == rom_fault::beyond_ffff) {
    result.image.status = image_failure::beyond_ffff;
    result.image.placement = {static_cast<std::uint32_t>(refused.address), refused.first,
                              refused.last};
    result.image.placement.based = refused.based;
    return false;
  }
  result.image.status = fault == rom_fault::outside         ? image_failure::outside_cartridge
                        : fault == rom_fault::fixed_segment ? image_failure::fixed_segment
                                                            : image_failure::past_limit;
  result.image.cartridge = refused;
  return false;
}

// Bytes that could not be placed: a digit that is none, or a byte over another of the
// same address.
bool refuse_placed(place_result placed, const place_refusal &refused, std::uint64_t first,
                   std::uint32_t held_at, record_fields fields, const char *data, outcome &result) {
  if (placed == place_result::not_hex)
    return refuse_data(result.input, data, fields);
  result.image.status = image_failure::written_twice;
  const auto address = static_cast<std::uint32_t>(first + (refused.address - held_at));
  result.image.placement = {
      address, first, first + fields.count - 1, refused.byte, refused.earlier_byte, 0, 0};
  return false;
}

// Fills the bytes of [from, from + size) that no record wrote; both are multiples of 64.
// Returns how many it filled.
template <typename Memory>
std::uint32_t fill_holes(Memory &rom, std::uint32_t from, std::uint32_t size, unsigned char fill) {
  std::uint32_t filled = 0;
  for (std::uint32_t word = from / 64; word < (from + size) / 64; ++word) {
    const std::uint64_t bits = rom.written[word];
    filled += 64 - count_bits(bits);
    for (unsigned k = 0; k < 64 && bits != ~std::uint64_t{0}; ++k)
      if ((bits >> k & 1) == 0)
        rom.memory[word * 64 + k] = fill;
  }
  return filled;
}

// The segments of a MegaROM that a record wrote a byte of.
void note_segments(const laid_out_rom &rom, const rom_request &request, std::uint32_t size,
                   rom_summary &summary) {
  const std::uint32_t segment = segment_size(request.mapper);
  for (std::uint32_t at = 0; at < size; at += segment)
    if (any_placed(rom, at, at + segment - 1))
      summary.segments[at / segment / 64] |= std::uint64_t{1} << (at / segment % 64);
}

// Where a bank's byte at a CPU address is held.
std::size_t held_at(unsigned bank, unsigned address) {
  return std::size_t{bank} * BANK_BYTES + (address - CARTRIDGE_START);
}

// The first address from `address` on that the bank holds a byte at; the bank must
// hold one there or above.
std::uint16_t first_held_from(const rom_memory &rom, unsigned bank, unsigned address) {
  while (!was_placed(rom, static_cast<unsigned>(held_at(bank, address))))
    ++address;
  return static_cast<std::uint16_t>(address);
}

// The bank's lowest and highest address, from the map of the bytes held; false when it
// holds none.
bool find_bank(const rom_memory &rom, unsigned bank, bank_place &place) {
  const std::size_t first = bank * BANK_WORDS;
  std::size_t low = first;
  while (low < first + BANK_WORDS && rom.written[low] == 0)
    ++low;
  if (low == first + BANK_WORDS)
    return false;
  std::size_t high = first + BANK_WORDS - 1;
  while (rom.written[high] == 0)
    --high;
  unsigned top = 63;
  while ((rom.written[high] >> top & 1) == 0)
    --top;
  place.used = true;
  place.low =
      first_held_from(rom, bank, static_cast<unsigned>(CARTRIDGE_START + (low - first) * 64));
  place.high = static_cast<std::uint16_t>(CARTRIDGE_START + (high - first) * 64 + top);
  return true;
}

// The byte of a bank that lies past the mapper's limit, once the bank's origin is known.
bool refuse_past_limit(const rom_memory &rom, unsigned bank, const bank_place &place,
                       std::uint32_t limit, image_refusal &refused) {
  const unsigned from = place.origin.base + (limit - place.origin.offset);
  const std::uint16_t address = first_held_from(rom, bank, from);
  refused.status = image_failure::past_limit;
  refused.cartridge.address = std::uint64_t{bank} << 16 | address;
  refused.cartridge.offset = offset_in_bank(place.origin, address);
  refused.cartridge.laid_out = true;
  return false;
}

// Each bank's place, and the highest offset of all (its address in highest_at); false
// at the first bank whose bytes run past the mapper's limit.
bool find_banks(const rom_memory &rom, const rom_request &request, rom_summary &summary,
                std::uint32_t &highest, std::uint32_t &highest_at, image_refusal &refused) {
  const std::uint32_t limit = rom_limit(request.mapper);
  highest = 0;
  for (unsigned bank = 0; bank < BANKS; ++bank) {
    bank_place &place = summary.banks[bank];
    if (!find_bank(rom, bank, place))
      continue;
    place.origin = origin_of_bank(request, bank, place.low);
    const std::uint32_t last = offset_in_bank(place.origin, place.high);
    if (last >= limit)
      return refuse_past_limit(rom, bank, place, limit, refused);
    if (last >= highest) {
      highest = last;
      highest_at = bank << 16 | place.high;
    }
  }
  return true;
}

// The bank below `bank` whose byte lies at the offset, and that byte's address.
std::uint32_t earlier_byte_at(const rom_memory &rom, const rom_summary &summary, unsigned bank,
                              std::uint32_t offset, unsigned &earlier) {
  for (earlier = 0; earlier < bank; ++earlier) {
    const bank_place &place = summary.banks[earlier];
    const std::uint32_t address = offset - place.origin.offset + place.origin.base;
    if (place.used && offset >= place.origin.offset && address >= place.low &&
        address <= place.high && was_placed(rom, static_cast<unsigned>(held_at(earlier, address))))
      return earlier << 16 | address;
  }
  return 0;
}

// Two banks' bytes at one offset, the first the bank's own bytes met.
bool refuse_overlap(const rom_memory &rom, const rom_summary &summary, unsigned bank,
                    std::uint32_t offset, image_refusal &refused) {
  cartridge_refusal &overlap = refused.cartridge;
  const bank_place &place = summary.banks[bank];
  refused.status = image_failure::banks_overlap;
  overlap.offset = offset;
  overlap.byte_at[0] = earlier_byte_at(rom, summary, bank, offset, overlap.bank[0]);
  overlap.bank[1] = bank;
  overlap.byte_at[1] = bank << 16 | (offset - place.origin.offset + place.origin.base);
  return false;
}

unsigned lowest_bit(std::uint64_t bits) {
  unsigned k = 0;
  while ((bits >> k & 1) == 0)
    ++k;
  return k;
}

// Copies a bank's bytes to their offsets, a word of the map at a time: the bytes held
// and their offsets lie alike in a word, as both the bank's place and its origin are
// multiples of 64. False at the first offset that an earlier bank's byte holds.
bool lay_out_bank(rom_memory &rom, const rom_summary &summary, unsigned bank,
                  image_refusal &refused) {
  const bank_place &place = summary.banks[bank];
  const std::size_t first = held_at(bank, place.low) / 64;
  const std::size_t last = held_at(bank, place.high) / 64;
  const std::size_t to =
      offset_in_bank(place.origin, static_cast<std::uint16_t>(place.low & ~63u)) / 64;
  for (std::size_t word = first; word <= last; ++word) {
    const std::uint64_t bits = rom.written[word];
    std::uint64_t &taken = rom.rom.written[to + (word - first)];
    if ((taken & bits) != 0)
      return refuse_overlap(
          rom, summary, bank,
          static_cast<std::uint32_t>((to + (word - first)) * 64 + lowest_bit(taken & bits)),
          refused);
    unsigned char *bytes = rom.rom.memory + (to + (word - first)) * 64;
    if (bits != 0 && taken == 0)
      std::memcpy(bytes, rom.memory + word * 64, 64);
    else
      for (unsigned k = 0; k < 64 && bits != 0; ++k)
        if ((bits >> k & 1) != 0)
          bytes[k] = rom.memory[word * 64 + k];
    taken |= bits;
  }
  return true;
}

// Bank 0's bytes that power-on does not show where they were linked.
void note_unshown(const rom_memory &rom, const rom_request &request, rom_summary &summary) {
  const std::uint16_t from = unshown_at_power_on(request.mapper);
  const bank_place &bank_0 = summary.banks[0];
  if (from == 0 || !bank_0.used || bank_0.high < from)
    return;
  summary.unshown_low = first_held_from(rom, 0, from > bank_0.low ? from : bank_0.low);
  summary.unshown_high = bank_0.high;
}

// A MegaROM: each bank's place found, the banks laid out, then the size; read_to is
// the highest byte written as the CPU reads segment 0, from 4000.
bool finish_megarom(rom_run &run, outcome &result, std::uint32_t &read_to) {
  rom_memory &rom = run.memory;
  rom_summary &summary = result.rom;
  std::uint32_t highest = 0;
  std::uint32_t highest_at = 0;
  if (!find_banks(rom, run.request, summary, highest, highest_at, result.image))
    return false;
  for (unsigned bank = 0; bank < BANKS; ++bank)
    if (summary.banks[bank].used && !lay_out_bank(rom, summary, bank, result.image))
      return false;
  rom_layout layout;
  if (!lay_out_rom(run.request, 0, highest, highest_at, layout, result.format))
    return false;
  summary.filler = fill_holes(rom.rom, 0, layout.size, run.request.fill);
  note_segments(rom.rom, run.request, layout.size, summary);
  note_unshown(rom, run.request, summary);
  run.image = {rom.rom.memory, layout.size, layout.start, layout.end, 0};
  read_to = std::min<std::uint32_t>(layout.start + highest, layout.end);
  return true;
}

// A plain ROM from its first CPU address; read_to is the highest byte written.
bool finish_plain_rom(rom_run &run, outcome &result, std::uint32_t &read_to) {
  rom_memory &rom = run.memory;
  rom_layout layout;
  if (!lay_out_rom(run.request, rom.lowest, rom.highest, rom.highest, layout, result.format))
    return false;
  result.rom.filler = fill_holes(rom, layout.from, layout.size, run.request.fill);
  run.image = {rom.memory + layout.from, layout.size, layout.start, layout.end, 0};
  read_to = std::min<std::uint32_t>(layout.start + (rom.highest - layout.from), layout.end);
  return true;
}

// The header's INIT, for -v, and the addresses the summary gives.
void note_image(const rom_run &run, outcome &result) {
  const cartridge_header header = find_header(run.request, run.image);
  result.rom.init = header.found ? header.word[0] : 0;
  result.summary.start = run.image.start;
  result.summary.end = run.image.end;
  result.summary.data_bytes = run.image.size;
}

} // namespace

bool rom_run::take_bytes(record_fields fields, const char *data, outcome &result) {
  if (fields.count == 0)
    return true;
  const std::uint64_t first = std::uint64_t{base} + fields.address;
  std::uint32_t held = 0;
  cartridge_refusal refused;
  const rom_fault fault = hold_rom_bytes(request, first, fields.count, held, refused);
  refused.based = base != 0;
  if (fault != rom_fault::none)
    return refuse_bytes(fault, refused, fields, data, result);
  place_refusal overwritten;
  const place_result placed =
      place_bytes(memory, held, data, fields.count, overwritten, fields.wanted_sum);
  if (placed != place_result::done)
    return refuse_placed(placed, overwritten, first, held, fields, data, result);
  return true;
}

bool rom_run::lay_out(outcome &result) {
  if (!memory.placed) {
    result.image.status = image_failure::no_data;
    return false;
  }
  std::uint32_t read_to = 0;
  const bool laid_out = request.mapper != rom_mapper::none
                            ? finish_megarom(*this, result, read_to)
                            : finish_plain_rom(*this, result, read_to);
  if (!laid_out)
    return false;
  if (check_header &&
      begins_with_header(result.image, image.data, image.size, image.start, read_to))
    return false;
  note_image(*this, result);
  return true;
}
