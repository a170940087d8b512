// Fuzz target: the line reader against a byte-at-a-time model of its text rules. The
// first input byte picks the buffer size, so that short limits get exercised too; the
// second the size of each read, so that lines meet block edges everywhere.
#include "conversion.h"
#include "fuzz_support.h"
#include "hex_digits.h"
#include "line_reader.h"
#include "record_walk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

input_file input;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2)
    return 0;
  static const std::string path = make_folder() + "/in";
  const std::size_t sizes[] = {LINE_BUFFER_SIZE, 2, 3, 5, 16, 43, 44, 45, 64};
  const std::size_t buffer_size = sizes[data[0] % (sizeof sizes / sizeof sizes[0])];
  const std::uint8_t block_mode = data[1];
  data += 2;
  size -= 2;
  std::FILE *file = std::fopen(path.c_str(), "wb");
  check(file != nullptr, "cannot write the input");
  check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "short write");

  const auto expected = model_lines(data, size, buffer_size);
  check(open_input(input, path.c_str()), "cannot open the input");
  std::vector<char> buffer(buffer_size + 1, 'Z');
  std::size_t line = 0;
  std::size_t length = 0;
  for (;;) {
    input.block_size = read_size_for(block_mode, line);
    if (!read_line(buffer.data(), buffer_size, input, &length))
      break;
    check(line < expected.size(), "more lines than the rules give");
    check(length == expected[line].text.size(), "a line of the wrong length");
    check(std::memcmp(buffer.data(), expected[line].text.data(), length) == 0, "a wrong line");
    check(last_line(input) == expected[line].number, "a wrong line number");
    check(continues_a_line(input) == expected[line].continues, "a piece taken for another");
    check(buffer[length] == '\0', "a line without its terminating zero");
    check(buffer[buffer_size] == 'Z', "wrote past the buffer");
    ++line;
  }
  check(line == expected.size(), "fewer lines than the rules give");
  check(!input.failed, "a read error on a plain file");
  check(read_line(buffer.data(), buffer_size, input) == nullptr, "a line after the end");
  close_input(input);
  return 0;
}
