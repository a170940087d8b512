// Load-image writer: buffered output over a file descriptor, and the one seek back
// that fills in the end address once all data bytes are out.
#include "load_image.h"

#include "file_name.h"
#include "hex_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Out of line: it runs once a buffer, and inlined its loop would weigh on every record.
[[gnu::noinline]] bool flush_output(output_file &output) {
  const unsigned char *from = output.data;
  const unsigned char *end = output.data + output.filled;
  output.filled = 0;
  while (!output.failed && from < end) {
    const long wrote =
        static_cast<long>(::write(output.fd, from, static_cast<unsigned>(end - from)));
    if (wrote < 0 && errno == EINTR)
      continue;
    // A write that takes nothing would loop for ever; count it as a failure.
    output.failed = wrote <= 0;
    from += wrote > 0 ? wrote : 0;
  }
  return !output.failed;
}

bool reserve(output_file &output, std::size_t bytes) {
  return !output.failed && (OUTPUT_BUFFER_SIZE - output.filled >= bytes || flush_output(output));
}

void put_word(output_file &output, std::uint16_t word) {
  output.data[output.filled++] = static_cast<unsigned char>(word & 0xFF);
  output.data[output.filled++] = static_cast<unsigned char>(word >> 8);
}

} // namespace

bool open_output(output_file &output, const char *path) {
  output.failed = false;
  output.filled = 0;
  output.fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return output.fd >= 0;
}

bool close_output(output_file &output) {
  if (output.fd < 0)
    return false;
  const bool flushed = flush_output(output);
  const bool closed = ::close(output.fd) == 0;
  output.fd = -1;
  return flushed && closed;
}

bool write_header(output_file &output, std::uint16_t start_address, std::uint16_t end_address,
                  std::uint16_t exec_address) {
  if (!reserve(output, 7))
    return false;
  output.data[output.filled++] = LOAD_IMAGE_TYPE;
  put_word(output, start_address);
  put_word(output, end_address);
  put_word(output, exec_address);
  return true;
}

bool put_data_bytes(const char *text, output_file &output, unsigned count,
                    std::uint16_t &current_address) {
  if (!reserve(output, count))
    return false;
  hex_bytes(text, output.data + output.filled, count);
  output.filled += count;
  current_address = static_cast<std::uint16_t>(current_address + count);
  return true;
}

patch_result patch_end_address(output_file &output, std::uint16_t &current_address) {
  current_address = static_cast<std::uint16_t>(current_address - 1);
  if (!flush_output(output))
    return patch_result::write_failed;
  // Only a failure counts: some devices (/dev/null) take the seek but report offset 0.
  if (::lseek(output.fd, END_ADDRESS_OFFSET, SEEK_SET) < 0)
    return patch_result::seek_failed;
  put_word(output, current_address);
  return patch_result::done;
}

void clear_placed_image(placed_image &image) {
  if (image.placed) {
    std::memset(image.memory + image.lowest, 0, std::size_t{image.highest} - image.lowest + 1u);
    std::fill(image.written + image.lowest / 64, image.written + image.highest / 64 + 1, 0);
  }
  image.placed = false;
  image.lowest = 0;
  image.highest = 0;
}

namespace {

// Calls visit(word, bits) for each word of the map that the bytes from from to last
// stand in, with the bits that stand for them; a record's bytes span one to five words.
template <typename Visit> void for_each_word(unsigned from, unsigned last, Visit visit) {
  std::uint64_t bits = ~std::uint64_t{0} << (from % 64);
  for (unsigned word = from / 64; word < last / 64; ++word) {
    visit(word, bits);
    bits = ~std::uint64_t{0};
  }
  visit(last / 64, bits & ~std::uint64_t{0} >> (63 - last % 64));
}

bool any_placed(const placed_image &image, unsigned from, unsigned last) {
  std::uint64_t seen = 0;
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { seen |= image.written[word] & bits; });
  return seen != 0;
}

void mark_placed(placed_image &image, unsigned from, unsigned last) {
  for_each_word(from, last,
                [&](unsigned word, std::uint64_t bits) { image.written[word] |= bits; });
}

bool was_placed(const placed_image &image, unsigned address) {
  return (image.written[address / 64] >> (address % 64) & 1) != 0;
}

// Bytes that land where some were placed before: each must be the byte already there.
// Returns the offset of the first that is not, and then places none; else count. Out of
// line, so that the common path does without its room on the stack.
[[gnu::noinline]] unsigned place_over(placed_image &image, unsigned address, const char *text,
                                      unsigned count) {
  unsigned char bytes[255];
  hex_bytes(text, bytes, count);
  for (unsigned k = 0; k < count; ++k)
    if (was_placed(image, address + k) && image.memory[address + k] != bytes[k])
      return k;
  std::memcpy(image.memory + address, bytes, count);
  return count;
}

} // namespace

place_result place_data_bytes(placed_image &image, std::uint32_t address, const char *text,
                              unsigned count, std::uint32_t &refused_at) {
  if (count == 0)
    return place_result::done;
  if (address >= MEMORY_SIZE) {
    refused_at = address;
    return place_result::beyond_ffff;
  }
  // The bytes below 10000 come first in the file, so a conflict among them is the first
  // refusal even when the record runs on beyond FFFF.
  const auto inside = static_cast<unsigned>(std::min<std::size_t>(count, MEMORY_SIZE - address));
  const unsigned last = address + inside - 1u;
  // Nearly always the bytes land where none was before, and go straight into memory.
  if (!any_placed(image, address, last)) {
    hex_bytes(text, image.memory + address, inside);
  } else if (const unsigned conflict = place_over(image, address, text, inside);
             conflict < inside) {
    refused_at = address + conflict;
    return place_result::written_twice;
  }
  mark_placed(image, address, last);
  const auto low = static_cast<std::uint16_t>(address);
  const auto high = static_cast<std::uint16_t>(last);
  image.lowest = image.placed && image.lowest < low ? image.lowest : low;
  image.highest = image.placed && image.highest > high ? image.highest : high;
  image.placed = true;
  if (inside < count) {
    refused_at = static_cast<std::uint32_t>(MEMORY_SIZE);
    return place_result::beyond_ffff;
  }
  return place_result::done;
}

bool write_placed_image(output_file &output, const placed_image &image,
                        std::uint16_t exec_address) {
  if (!write_header(output, image.lowest, image.highest, exec_address))
    return false;
  const unsigned char *from = image.memory + image.lowest;
  const unsigned char *end = image.memory + image.highest + 1;
  while (from < end) {
    const std::size_t piece =
        std::min(static_cast<std::size_t>(end - from), OUTPUT_BUFFER_SIZE - output.filled);
    std::memcpy(output.data + output.filled, from, piece);
    output.filled += piece;
    from += piece;
    if (!reserve(output, 1))
      return false;
  }
  return true;
}
