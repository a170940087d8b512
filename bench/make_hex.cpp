// Generator of deterministic Intel HEX files: pseudo-random bytes, correct checksums.
#include "make_hex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes each record to the file, or keeps it in `kept` when kept is given.
struct line_writer {
  std::FILE *file;
  const char *digits;
  const char *line_end;
  std::vector<char> line;
  std::vector<std::string> *kept;

  // Appends the value's low byte as two digits, high nibble first, and adds it to the record's
  // running sum.
  void byte(unsigned value, unsigned &sum) {
    line.push_back(digits[(value >> 4) & 0xF]);
    line.push_back(digits[value & 0xF]);
    sum += value;
  }

  void record(unsigned address, unsigned type, const std::uint8_t *data, unsigned count) {
    line.assign(1, ':');
    unsigned sum = 0;
    byte(count, sum);
    byte(address >> 8 & 0xFF, sum);
    byte(address & 0xFF, sum);
    byte(type, sum);
    for (unsigned k = 0; k < count; ++k)
      byte(data[k], sum);
    unsigned ignored = 0;
    // The checksum is the two's complement of the sum's low byte, so a record's bytes add up to 0
    // modulo 256: the end record sums to 1 and gets FF, giving :00000001FF.
    byte(-sum & 0xFF, ignored);
    if (kept) {
      kept->emplace_back(line.begin(), line.end());
      kept->back() += line_end;
      return;
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputs(line_end, file);
  }
};

} // namespace

bool make_hex_file(const std::string &path, const hex_shape &shape) {
  // An end of exactly 10000h passes: 60 KiB from 1000h. Past that, shuffling could part data
  // records from the address record they depend on.
  if (shape.shuffled && shape.start_address + shape.image_bytes > 0x10000)
    return false;
  // Binary mode keeps the chosen line ends as they are on every platform.
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  std::vector<std::string> records;
  line_writer out{file,
                  shape.lower_case ? "0123456789abcdef" : "0123456789ABCDEF",
                  shape.crlf ? "\r\n" : "\n",
                  {},
                  shape.shuffled ? &records : nullptr};
  std::uint32_t state = 12345;
  std::uint8_t data[255];
  unsigned long address = shape.start_address;
  // A HEX file's upper address is 0 until a record sets it, so an image below 64 KiB gets no type
  // 4 record.
  unsigned long upper = 0;
  for (std::size_t done = 0; done < shape.image_bytes;) {
    if (address >> 16 != upper) {
      upper = address >> 16;
      const std::uint8_t segment[2] = {static_cast<std::uint8_t>(upper >> 8),
                                       static_cast<std::uint8_t>(upper & 0xFF)};
      out.record(0, 4, segment, 2);
    }
    // Must not be 0, or done would never advance; 255 fills data exactly. The last record takes
    // what is left: 64 KiB in 255-byte records ends with one of 1 byte.
    unsigned count = shape.record_bytes;
    if (count > shape.image_bytes - done)
      count = static_cast<unsigned>(shape.image_bytes - done);
    // A record never crosses a 64 KiB boundary.
    if (count > 0x10000 - (address & 0xFFFF))
      count = static_cast<unsigned>(0x10000 - (address & 0xFFFF));
    for (unsigned k = 0; k < count; ++k) {
      state = state * 1103515245u + 12345u;
      // Takes bits 16 to 23, as the low bits of such a generator repeat after short periods.
      data[k] = static_cast<std::uint8_t>(state >> 16);
    }
    out.record(address & 0xFFFF, 0, data, count);
    address += count;
    done += count;
  }
  // Fisher-Yates with the same generator, so that every run gives the same file.
  for (std::size_t left = records.size(); left > 1; --left) {
    state = state * 1103515245u + 12345u;
    std::swap(records[left - 1], records[(state >> 8) % left]);
  }
  for (const std::string &line : records)
    std::fputs(line.c_str(), file);
  // The kept records are already written, so the end record must go straight to the file, where it
  // stays last.
  out.kept = nullptr;
  out.record(0, 1, nullptr, 0);
  // Read before fclose, which ends the stream's life; fclose can still fail on flushing buffered
  // bytes, so both results count.
  const bool written = !std::ferror(file);
  return std::fclose(file) == 0 && written;
}

bool make_banked_hex_file(const std::string &path, unsigned banks) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  line_writer out{file, "0123456789ABCDEF", "\n", {}, nullptr};
  std::uint32_t state = 12345;
  std::uint8_t data[16];
  for (unsigned bank = 0; bank < banks; ++bank) {
    const std::uint8_t upper[2] = {static_cast<std::uint8_t>(bank >> 8),
                                   static_cast<std::uint8_t>(bank & 0xFF)};
    out.record(0, 4, upper, 2);
    const unsigned from = bank == 0 ? 0x4000 : 0x8000;
    for (unsigned address = from; address < from + 0x4000; address += 16) {
      for (std::uint8_t &value : data) {
        state = state * 1103515245u + 12345u;
        value = static_cast<std::uint8_t>(state >> 16);
      }
      // The cartridge's header: its ID, then INIT at 4010h and no other entry.
      if (address == 0x4000) {
        // Only bank 0 reaches 4000h. The address is low byte first, and the 12 bytes not listed
        // are 0.
        const std::uint8_t header[16] = {'A', 'B', 0x10, 0x40};
        std::copy(header, header + 16, data);
      }
      out.record(address, 0, data, 16);
    }
  }
  out.record(0, 1, nullptr, 0);
  const bool written = !std::ferror(file);
  return std::fclose(file) == 0 && written;
}
