// The cartridge's byte mapping: the window it is read in, where a MegaROM's banks go
// and how many segments its mapper selects, and the sizes.
#include "rom_map.h"

namespace {

constexpr std::uint32_t KIB = 1024;
// FIXED_WINDOW_END ends konami's 4000-5FFF, which always shows segment 0.
constexpr std::uint16_t FIXED_WINDOW_END = 0x5FFF;

rom_fault refuse(rom_fault fault, std::uint64_t address, cartridge_refusal &refused) {
  refused.address = address;
  return fault;
}

// A plain ROM: each byte at its CPU address, inside the window.
rom_fault hold_plain_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                           std::uint32_t &held_at, cartridge_refusal &refused) {
  const std::uint64_t last = first + count - 1;
  if (first > 0xFFFF)
    return refuse(rom_fault::beyond_ffff, first, refused);
  const rom_window window = window_of(request);
  if (first < window.low)
    return refuse(rom_fault::outside, first, refused);
  if (last > window.high)
    return refuse(window.high == 0xFFFF ? rom_fault::beyond_ffff : rom_fault::outside,
                  window.high + 1u, refused);
  held_at = static_cast<std::uint32_t>(first);
  return rom_fault::none;
}

// A MegaROM: each byte by bank and CPU address, inside the window; konami's 4000-5FFF
// holds bank 0 alone. A bank whose first offset lies past the mapper's limit holds no
// byte the mapper selects; one whose later bytes run past it is refused once its lowest
// address, and so its origin, is known.
rom_fault hold_bank_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                          std::uint32_t &held_at, cartridge_refusal &refused) {
  const std::uint64_t bank = first >> 16;
  const auto cpu = static_cast<std::uint32_t>(first & 0xFFFF);
  if (bank > 0 && (bank >= BANKS || bank * bank_unit(request) >= rom_limit(request.mapper))) {
    refused.offset = static_cast<std::uint32_t>(bank * bank_unit(request));
    return refuse(rom_fault::past_limit, first, refused);
  }
  if (cpu < CARTRIDGE_START || cpu > CARTRIDGE_END)
    return refuse(rom_fault::outside, first, refused);
  const std::uint64_t window_end = (bank << 16) | CARTRIDGE_END;
  if (first + count - 1 > window_end)
    return refuse(rom_fault::outside, window_end + 1, refused);
  if (request.mapper == rom_mapper::konami && bank > 0 && cpu <= FIXED_WINDOW_END)
    return refuse(rom_fault::fixed_segment, first, refused);
  held_at = static_cast<std::uint32_t>(bank) * BANK_BYTES + (cpu - CARTRIDGE_START);
  return rom_fault::none;
}

} // namespace

std::uint32_t segment_size(rom_mapper mapper) {
  return mapper == rom_mapper::ascii16 ? 16 * KIB : 8 * KIB;
}

unsigned segment_limit(rom_mapper mapper) {
  switch (mapper) {
  case rom_mapper::konami:
    return 32;
  case rom_mapper::konami_scc:
    return 64;
  case rom_mapper::ascii8:
  case rom_mapper::ascii16:
  case rom_mapper::none:
    break;
  }
  return LAST_SEGMENT + 1;
}

std::uint32_t rom_limit(rom_mapper mapper) {
  return segment_limit(mapper) * segment_size(mapper);
}

std::uint32_t bank_unit(const rom_request &request) {
  return request.bank_unit ? request.bank_unit * KIB : segment_size(request.mapper);
}

bank_origin origin_of_bank(const rom_request &request, unsigned bank, std::uint16_t lowest) {
  if (bank == 0)
    return {0, CARTRIDGE_START};
  const std::uint32_t segment = segment_size(request.mapper);
  return {bank * bank_unit(request), static_cast<std::uint16_t>(lowest / segment * segment)};
}

rom_window window_of(const rom_request &request) {
  if (request.mapper == rom_mapper::none && request.size == 48)
    return {0, CARTRIDGE_END};
  if (request.mapper == rom_mapper::none && request.size == 64)
    return {0, 0xFFFF};
  return {CARTRIDGE_START, CARTRIDGE_END};
}

rom_fault hold_rom_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                         std::uint32_t &held_at, cartridge_refusal &refused) {
  refused.first = first;
  refused.last = first + count - 1;
  const rom_window window = window_of(request);
  refused.low = window.low;
  refused.high = window.high;
  if (request.mapper == rom_mapper::none)
    return hold_plain_bytes(request, first, count, held_at, refused);
  return hold_bank_bytes(request, first, count, held_at, refused);
}
