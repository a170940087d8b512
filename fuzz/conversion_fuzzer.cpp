// Fuzz target: the whole conversion run, in-process, on an input file made of the
// fuzzer's bytes. Checks what must hold for every input, and aborts when it does not.
#include "conversion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const MESSAGES[] = {
    "This file isn't intel hex file.\n",
    "File read error.\n",
    "File write error.\n",
    "File seek error.\n",
};

void check(bool holds, const char *what) {
  if (holds)
    return;
  std::fprintf(stderr, "conversion_fuzzer: %s\n", what);
  std::abort();
}

std::string make_folder() {
  char pattern[] = "/tmp/pelmo-fuzz-XXXXXX";
  check(mkdtemp(pattern) != nullptr, "cannot make a folder");
  return pattern;
}

std::vector<unsigned char> read_all(const std::string &path) {
  std::vector<unsigned char> bytes;
  std::FILE *file = std::fopen(path.c_str(), "rb");
  check(file != nullptr, "the output does not exist");
  unsigned char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

// "Gap or overlap at record address XXXX (expected XXXX).\n", upper-case digits.
bool is_gap_message(const char *text) {
  const char pattern[] = "Gap or overlap at record address #### (expected ####).\n";
  if (std::strlen(text) != sizeof pattern - 1)
    return false;
  for (std::size_t at = 0; pattern[at]; ++at) {
    const bool digit = std::strchr("0123456789ABCDEF", text[at]) != nullptr;
    if (pattern[at] == '#' ? !digit : text[at] != pattern[at])
      return false;
  }
  return true;
}

unsigned word_at(const std::vector<unsigned char> &image, std::size_t offset) {
  return image[offset] | image[offset + 1] << 8;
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
  const int status = run_conversion(3, argv, messages);
  std::rewind(messages);
  char text[256] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, messages);
  std::fclose(messages);

  check(status == 0 || status == 1, "status is neither 0 nor 1");
  if (status == 1) {
    bool known = is_gap_message(text);
    for (const char *message : MESSAGES)
      known = known || std::strcmp(text, message) == 0;
    check(known && std::strlen(text) == length, "not exactly one of the messages");
    return 0;
  }
  check(length == 0, "a message after success");
  const auto image = read_all(out);
  check(image.size() >= 7, "the image is shorter than its header");
  const std::size_t n = image.size() - 7;
  check(image[0] == 0xFE, "wrong type byte");
  check(word_at(image, 1) == word_at(image, 5), "start and execution address differ");
  check(word_at(image, 3) == ((word_at(image, 1) + n - 1) & 0xFFFF), "wrong end address");
  return 0;
}
