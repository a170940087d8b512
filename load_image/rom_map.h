// The cartridge's byte mapping: where a record's bytes may lie and where they go in the
// ROM (a plain ROM of 8 to 64 KiB, or a MegaROM's segments, bank by bank). Building
// decides where each byte goes; formats/rom_file sizes the finished ROM and lays it out
// in a file.
#pragma once

#include "format_refusal.h"
#include "rom_file.h"

#include <cstddef>
#include <cstdint>

// ROM_MEMORY_SIZE is the most a MegaROM holds, and so the memory it is laid out in:
// LAST_SEGMENT + 1 segments of at most 16 KiB, 4 MiB.
constexpr unsigned LAST_SEGMENT = 255;
constexpr std::size_t ROM_MEMORY_SIZE = std::size_t{LAST_SEGMENT + 1} * 16 * 1024;

// BANKS, BANK_BYTES and BANK_MEMORY_SIZE: a MegaROM's bank is the number above its
// addresses' lower 16 bits; its bytes lie at 4000-BFFF, 32 KiB. Until the whole input
// is read they are held by bank and CPU address, bank x 8000h + (address - 4000h), in a
// memory of every bank: 8 MiB. A plain ROM's bytes are held there by CPU address.
constexpr unsigned BANKS = LAST_SEGMENT + 1;
constexpr std::uint32_t BANK_BYTES = 0x8000;
constexpr std::size_t BANK_MEMORY_SIZE = std::size_t{BANKS} * BANK_BYTES;

// segment_size is the bytes of a MegaROM's segment: 8 KiB, or 16 KiB for ascii16.
std::uint32_t segment_size(rom_mapper mapper);

// segment_limit is the segments a mapper's chip selects, and rom_limit their bytes: 32
// for konami, 64 for konami-scc, 256 for ascii8 and ascii16. A MegaROM holds at most
// that many segments' bytes.
unsigned segment_limit(rom_mapper mapper);
std::uint32_t rom_limit(rom_mapper mapper);

// bank_unit is what a bank's number counts, in bytes: --bank-unit's, or the mapper's
// segment size.
std::uint32_t bank_unit(const rom_request &request);

// bank_origin is where a bank's bytes go in the ROM: the byte at CPU address base to
// offset, the others after it in the order of their addresses. Bank 0's base is 4000
// and its offset 0; bank n's offset is n x the bank unit, and its base its lowest
// address rounded down to the segment size, so that a bank that fills 16 KiB of 8 KiB
// segments fills two of them.
struct bank_origin {
  std::uint32_t offset = 0;
  std::uint16_t base = 0;
};
bank_origin origin_of_bank(const rom_request &request, unsigned bank, std::uint16_t lowest);

inline std::uint32_t offset_in_bank(bank_origin origin, std::uint16_t address) {
  return origin.offset + (address - origin.base);
}

// window_of gives the CPU addresses a record's bytes may lie at: 4000-BFFF, or from
// 0000 for a plain ROM of 48 or 64 KiB.
struct rom_window {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
rom_window window_of(const rom_request &request);

// hold_rom_bytes tells where the count bytes from address first on (the base added) are
// held until the input is read: a plain ROM's at their CPU address, a MegaROM's by bank
// and CPU address. Returns the fault, with the first byte refused and the window in
// refused, when a byte may not lie there. beyond_ffff: a byte of a plain ROM above
// FFFF, which refused.address names. past_limit: a bank whose first offset lies past
// what the mapper selects.
enum class rom_fault { none, beyond_ffff, outside, fixed_segment, past_limit };
rom_fault hold_rom_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                         std::uint32_t &held_at, cartridge_refusal &refused);

// bank_place is a MegaROM's bank as the ROM holds it: whether it holds a byte, its
// lowest and highest CPU address, and where its bytes go.
struct bank_place {
  bool used = false;
  std::uint16_t low = 0;
  std::uint16_t high = 0;
  bank_origin origin;
};

// rom_summary is what -v tells of a ROM: how many of its bytes are filler, which
// segments of a MegaROM a record wrote to, the header's INIT (0 without one), each
// bank's place, and the lowest and highest bank 0 address that power-on does not show
// (0 for none).
struct rom_summary {
  std::uint32_t filler = 0;
  std::uint64_t segments[(LAST_SEGMENT + 1) / 64] = {}; // bit s % 64 of word s / 64
  std::uint16_t init = 0;
  bank_place banks[BANKS] = {};
  std::uint16_t unshown_low = 0;
  std::uint16_t unshown_high = 0;
};
