// Fuzz target: the whole conversion run, in-process, on an input file made of the
// fuzzer's bytes, against a character-at-a-time model of the conversion: the same
// status, the same message and the same output bytes, or it aborts.
#include "conversion.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const std::string NOT_INTEL_HEX = "This file isn't intel hex file.\n";

std::string read_all(std::FILE *file) {
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  return bytes;
}

struct run_result {
  int status;
  std::string message;
  std::string output;
};

unsigned digit(char ch) {
  if (ch >= '0' && ch <= '9')
    return static_cast<unsigned>(ch - '0');
  if (ch >= 'A' && ch <= 'F')
    return static_cast<unsigned>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f')
    return static_cast<unsigned>(ch - 'a' + 10);
  return 0;
}

unsigned byte_at(const std::string &line, std::size_t at) {
  return digit(line[at]) * 16 + digit(line[at + 1]);
}

std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string gap_message(unsigned address, unsigned expected) {
  char text[64];
  std::snprintf(text, sizeof text, "Gap or overlap at record address %04X (expected %04X).\n",
                address, expected);
  return text;
}

// What the conversion of these bytes must give, from the rules read plainly.
run_result model_conversion(const std::uint8_t *data, std::size_t size) {
  std::string image;
  bool started = false;
  unsigned current_address = 0;
  for (const std::string &line : model_lines(data, size, LINE_BUFFER_SIZE)) {
    if (line.size() < 9 || line[0] != ':')
      return {1, NOT_INTEL_HEX, image};
    const unsigned count = byte_at(line, 1);
    if (line.size() < 9 + 2 * count || line.find(':', 9 + 2 * count) != std::string::npos)
      return {1, NOT_INTEL_HEX, image};
    const unsigned address = byte_at(line, 3) << 8 | byte_at(line, 5);
    const unsigned type = byte_at(line, 7);
    if (type >= 2 && type <= 5)
      continue;
    if (!started) {
      started = true;
      current_address = address;
      image = "\xFE" + word(address) + word(address) + word(address);
    } else if (count == 0) {
      break;
    } else if (address != current_address) {
      return {1, gap_message(address, current_address), image};
    }
    for (unsigned k = 0; k < count; ++k)
      image += static_cast<char>(byte_at(line, 9 + 2 * k));
    current_address = (current_address + count) & 0xFFFF;
  }
  if (!started)
    return {1, NOT_INTEL_HEX, image};
  const std::string end = word((current_address - 1) & 0xFFFF);
  return {0, "", image.replace(3, 2, end)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string folder = make_folder();
  static const std::string in = folder + "/in.hex";
  static const std::string out = folder + "/out.bin";
  std::FILE *file = std::fopen(in.c_str(), "wb");
  check(file != nullptr, "cannot write the input");
  check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "short write");

  std::FILE *messages = std::tmpfile();
  check(messages != nullptr, "no file for messages");
  const char *argv[] = {"pelmo", in.c_str(), out.c_str()};
  run_result got{run_conversion(3, argv, messages), "", ""};
  std::rewind(messages);
  got.message = read_all(messages);
  std::fclose(messages);
  std::FILE *output = std::fopen(out.c_str(), "rb");
  check(output != nullptr, "the output does not exist");
  got.output = read_all(output);
  std::fclose(output);

  const run_result expected = model_conversion(data, size);
  check(got.status == expected.status, "a status other than the model's");
  check(got.message == expected.message, "a message other than the model's");
  check(got.output == expected.output, "output bytes other than the model's");
  return 0;
}
