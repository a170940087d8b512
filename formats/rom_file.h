// The cartridge's ROM as a file: what --mapper, --rom-size, --bank-unit and --fill ask
// for, the ROM's size and where it is read, the cartridge header that the BIOS looks
// for, and the ROM written whole. Where each byte goes in it is load_image/rom_map's.
#pragma once

#include "finished_image.h"
#include "format_refusal.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

enum class rom_mapper { none, ascii8, ascii16, konami, konami_scc };

// rom_request is what --mapper, --rom-size (in KiB; 0 when the size follows the bytes),
// --bank-unit (in KiB; 0 for the mapper's segment size) and --fill.
struct rom_request {
  rom_mapper mapper = rom_mapper::none;
  unsigned size = 0;
  unsigned bank_unit = 0;
  unsigned char fill = 0xFF;
};

// CARTRIDGE_START to CARTRIDGE_END are the CPU addresses a cartridge is read at;
// PAGE_2 is where its second page, and the BIOS's second look for a header, begins.
constexpr std::uint16_t CARTRIDGE_START = 0x4000;
constexpr std::uint16_t CARTRIDGE_END = 0xBFFF;
constexpr std::uint16_t PAGE_2 = 0x8000;

// mapper_name is the mapper's name as --mapper takes it: ascii8, ascii16, konami,
// konami-scc.
const char *mapper_name(rom_mapper mapper);

// rom_layout is the ROM that holds the bytes placed from lowest to highest: a plain
// ROM's first CPU address and its size, or a MegaROM's size from offset 0, its highest
// byte's offset.
struct rom_layout {
  std::uint32_t from = 0; // where its first byte lies in the memory
  std::uint32_t size = 0;
  std::uint16_t start = 0; // the CPU addresses it is read at, for its header
  std::uint16_t end = 0;
};

// lay_out_rom finds the ROM's layout; false, with the refusal filled in, when the size
// asked is too small for the bytes.
bool lay_out_rom(const rom_request &request, std::uint32_t lowest, std::uint32_t highest,
                 std::uint32_t highest_at, rom_layout &layout, format_refusal &refused);

// cartridge_header is the 16 bytes at the ROM's first 4000h or 8000h: AB, then four
// little-endian words.
struct cartridge_header {
  bool found = false;
  std::uint16_t at = 0;
  std::uint16_t word[4] = {}; // INIT, STATEMENT, DEVICE, TEXT
};

// find_header finds the header as the BIOS does: at 4000, else at 8000, where the ROM
// is read there; a MegaROM's in segment 0, at 4000.
cartridge_header find_header(const rom_request &request, const finished_image &image);

// unshown_at_power_on is the CPU address from which an ascii8 or ascii16 cartridge
// shows bank 0's bytes elsewhere than where they were linked: at power-on it shows
// segment 0 in every window, so its bank 0 bytes from 6000 (ascii8) or 8000 (ascii16)
// up are not there until the start-up code selects their segments. 0 for konami and
// konami-scc, which show segments 0 to 3.
std::uint16_t unshown_at_power_on(rom_mapper mapper);

// check_rom refuses a ROM whose header is missing or would not start it; false, with
// the refusal filled in.
bool check_rom(const rom_request &request, const finished_image &image, format_refusal &refused);

// holds_rom tells whether the file holds a ROM as pelmo writes it: a size that is a
// multiple of 8 KiB, with the header's ID, AB, at offset 0 or 4000h, or at 8000h in a
// ROM of 48 or 64 KiB, which starts at 0000.
bool holds_rom(const file_head &head);

// write_rom writes the whole ROM; false once a write has failed.
bool write_rom(output_file &output, const finished_image &image);
