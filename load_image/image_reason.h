// image_words words the image's refusal: its first line and why.
#pragma once

#include "image_format.h"
#include "image_refusal.h"
#include "rom_map.h"
#include "worded_failure.h"

#include <cstddef>

// image_facts is what an image's refusal is worded with beyond the refusal: the line of
// the record refused (0 for none); the format asked, which sets where an image ends and
// what its header means; the ROM asked for, and the ROM's banks.
struct image_facts {
  std::size_t line = 0;
  image_format format = image_format::bload;
  rom_request rom;
  const rom_summary *held = nullptr;
};

// image_words words the image's refusal: its first line and why.
worded_failure image_words(const image_refusal &refused, const image_facts &facts);
