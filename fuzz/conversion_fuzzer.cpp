// Fuzz target: the whole conversion run, in-process, on an input file made of the
// fuzzer's bytes, in the default mode and under --place, against a character-at-a-time
// model of each: the same status, the same message and the same output bytes (or no
// output file, where --place refuses), or it aborts. A ROM, plain and MegaROM, is held
// to its sizes alone: a multiple of 8 KiB after a success, no file after a refusal. A
// first byte other than ':' is no part of the text: it picks how much each of the
// program's reads takes, so that lines and records meet the edge of a block wherever
// they like.

// This file defines read; glibc's fortified read, an inline function of its headers,
// would be a second definition.
#undef _FORTIFY_SOURCE

#include "conversion.h"
#include "fuzz_support.h"
#include "record_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// While a run is on, each read takes at most what read_size_for gives for the mode;
// otherwise (the fuzzer's own reads of its corpus) reads pass through unchanged.
bool reads_limited = false;
std::uint8_t read_mode = 0;
std::size_t read_calls = 0;

} // namespace

// This program's read stands in for the C library's, so that the sizes of the reads of
// the conversion under test are the fuzzer's to pick; it hands each on to the system.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" ssize_t read(int fd, void *bytes, std::size_t asked) {
  using read_function = ssize_t (*)(int, void *, std::size_t);
  static const auto system_read = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
  check(system_read != nullptr, "no read of the system's");
  if (!reads_limited)
    return system_read(fd, bytes, asked);
  const std::size_t most = read_size_for(read_mode, read_calls++);
  return system_read(fd, bytes, asked < most ? asked : most);
}

#if defined(__GLIBC__)
// Where glibc fortifies the program's reads (a hardened replay build), they call this
// instead of read.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __read_chk(int fd, void *bytes, std::size_t asked, std::size_t room) {
  check(asked <= room, "a read past its buffer");
  return read(fd, bytes, asked);
}
#endif

namespace {

const std::string NOT_INTEL_HEX = "This file isn't intel hex file.\n";

std::string read_all(std::FILE *file) {
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  return bytes;
}

// The output is nullopt where no output file exists. A failure's message is its first
// line, then a second that opens with `where`: the input's name and, where the failure
// belongs to a line, the line's number.
struct run_result {
  int status;
  std::string message;
  std::optional<std::string> output;
  std::size_t line = 0;
};

// A digit's value, or 16 for a character that is no digit.
unsigned digit(char ch) {
  if (ch >= '0' && ch <= '9')
    return static_cast<unsigned>(ch - '0');
  if (ch >= 'A' && ch <= 'F')
    return static_cast<unsigned>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f')
    return static_cast<unsigned>(ch - 'a' + 10);
  return 16;
}

// Whether the `count` characters of line from `from` on are all hexadecimal digits.
bool digits_at(const std::string &line, std::size_t from, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (digit(line[from + k]) == 16)
      return false;
  return true;
}

unsigned byte_at(const std::string &line, std::size_t at) {
  return digit(line[at]) * 16 + digit(line[at + 1]);
}

std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string gap_message(unsigned address, unsigned expected) {
  char text[128];
  std::snprintf(text, sizeof text,
                "Gap or overlap at record address %04X (expected %04X); --place puts each "
                "record at its own address.\n",
                address, expected);
  return text;
}

std::string formatted(const char *format, unsigned long long value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A record line's fields as both modes read them; false where the line is no record.
struct model_record {
  unsigned count = 0;
  unsigned address = 0;
  unsigned type = 0;
};

bool model_record_of(const std::string &line, model_record &record) {
  if (line.size() < 9 || line[0] != ':' || !digits_at(line, 1, 8))
    return false;
  record.count = byte_at(line, 1);
  record.address = byte_at(line, 3) << 8 | byte_at(line, 5);
  record.type = byte_at(line, 7);
  return line.size() >= 9 + 2 * record.count &&
         line.find(':', 9 + 2 * record.count) == std::string::npos;
}

// What the conversion of these bytes must give, from the rules read plainly.
run_result model_conversion(const std::uint8_t *data, std::size_t size) {
  std::string image;
  bool started = false;
  unsigned current_address = 0;
  std::size_t last = 0;
  for (const model_line &piece : model_lines(data, size, LINE_BUFFER_SIZE)) {
    const std::string &line = piece.text;
    last = piece.number;
    model_record record;
    // Until the first data record is taken there is no output file at all.
    const std::optional<std::string> left =
        started ? std::optional<std::string>(image) : std::nullopt;
    if (!model_record_of(line, record))
      return {1, NOT_INTEL_HEX, left, last};
    const unsigned count = record.count;
    const unsigned address = record.address;
    if (record.type >= 2 && record.type <= 5)
      continue;
    if ((!started || count != 0) && !digits_at(line, 9, 2 * std::size_t{count}))
      return {1, NOT_INTEL_HEX, left, last};
    if (!started) {
      started = true;
      current_address = address;
      image = "\xFE" + word(address) + word(address) + word(address);
    } else if (count == 0) {
      break;
    } else if (address != current_address) {
      return {1, gap_message(address, current_address), image, last};
    }
    for (unsigned k = 0; k < count; ++k)
      image += static_cast<char>(byte_at(line, 9 + 2 * k));
    current_address = (current_address + count) & 0xFFFF;
  }
  if (!started)
    return {1, NOT_INTEL_HEX, std::nullopt, last};
  const std::string end = word((current_address - 1) & 0xFFFF);
  return {0, "", image.replace(3, 2, end)};
}

// What --place must give: each byte at base + address + offset, the image from the
// lowest byte to the highest, and no output file after a refusal.
run_result model_placement(const std::uint8_t *data, std::size_t size) {
  // Each address's byte, or -1 where no record writes; and the span written.
  std::vector<int> memory(0x10000, -1);
  unsigned lowest = 0x10000;
  unsigned highest = 0;
  unsigned long long base = 0;
  bool started = false;
  std::size_t last = 0;
  for (const model_line &piece : model_lines(data, size, LINE_BUFFER_SIZE)) {
    const std::string &line = piece.text;
    last = piece.number;
    model_record record;
    if (!model_record_of(line, record))
      return {1, NOT_INTEL_HEX, std::nullopt, last};
    if (record.type >= 2 && record.type <= 5) {
      if ((record.type == 2 || record.type == 4) &&
          !digits_at(line, 9, record.count >= 2 ? 4 : 2 * record.count))
        return {1, NOT_INTEL_HEX, std::nullopt, last};
      const unsigned high = record.count >= 1 ? byte_at(line, 9) : 0;
      const unsigned low = record.count >= 2 ? byte_at(line, 11) : 0;
      if (record.type == 2)
        base = (high << 8 | low) * 16ULL;
      if (record.type == 4)
        base = (high << 8 | low) * 65536ULL;
      continue;
    }
    if (started && record.count == 0)
      break;
    if (!digits_at(line, 9, 2 * std::size_t{record.count}))
      return {1, NOT_INTEL_HEX, std::nullopt, last};
    started = true;
    for (unsigned k = 0; k < record.count; ++k) {
      const unsigned long long address = base + record.address + k;
      const auto byte = static_cast<int>(byte_at(line, 9 + 2 * k));
      if (address > 0xFFFF)
        return {1, formatted("Data at address %llX lies beyond FFFF.\n", address), std::nullopt,
                last};
      const int placed = memory[address];
      if (placed >= 0 && placed != byte)
        return {1, formatted("Address %04llX is written twice with different bytes.\n", address),
                std::nullopt, last};
      memory[address] = byte;
      lowest = std::min(lowest, static_cast<unsigned>(address));
      highest = std::max(highest, static_cast<unsigned>(address));
    }
  }
  if (!started)
    return {1, NOT_INTEL_HEX, std::nullopt, last};
  if (lowest > highest)
    return {1, "This file holds no data.\n", std::nullopt, last};
  std::string image = "\xFE" + word(lowest) + word(highest) + word(lowest);
  for (unsigned address = lowest; address <= highest; ++address) {
    const int placed = memory[address];
    image += placed < 0 ? '\0' : static_cast<char>(placed);
  }
  return {0, "", image};
}

// The program's own run, in-process, with the options before the names.
run_result run(const std::vector<const char *> &options, const std::string &in,
               const std::string &out) {
  std::remove(out.c_str());
  std::FILE *messages = std::tmpfile();
  check(messages != nullptr, "no file for messages");
  std::vector<const char *> argv{"pelmo"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(in.c_str());
  argv.push_back(out.c_str());
  read_calls = 0;
  reads_limited = true;
  run_result got{run_conversion(static_cast<int>(argv.size()), argv.data(), stdout, messages), "",
                 std::nullopt};
  reads_limited = false;
  std::rewind(messages);
  got.message = read_all(messages);
  std::fclose(messages);
  if (std::FILE *output = std::fopen(out.c_str(), "rb")) {
    got.output = read_all(output);
    std::fclose(output);
  }
  return got;
}

// The message the program gave, cut down to what the model knows of it: the first line,
// and the second line's opening up to the reason.
std::string known_part(const std::string &message, const std::string &in) {
  const auto first_end = message.find('\n');
  if (first_end == std::string::npos)
    return message;
  const std::string second = message.substr(first_end + 1);
  if (second.rfind(in + ":", 0) != 0)
    return message;
  const auto reason = second.find(": ", in.size());
  return message.substr(0, first_end + 1) + second.substr(0, reason + 2);
}

std::string expected_part(const run_result &expected, const std::string &in) {
  if (expected.status == 0)
    return "";
  return expected.message +
         (expected.line ? in + ":" + std::to_string(expected.line) + ": " : in + ": ");
}

void check_same(const run_result &got_run, const run_result &expected_run, const std::string &in,
                const char *mode) {
  run_result got = got_run;
  run_result expected = expected_run;
  got.message = known_part(got.message, in);
  expected.message = expected_part(expected, in);
  if (got.status == expected.status && got.message == expected.message &&
      got.output == expected.output)
    return;
  std::fprintf(stderr, "%s: expected %s\n", mode, expected.message.c_str());
  std::fprintf(stderr, "%s: status %d, message %s, %s\n", mode, got.status, got.message.c_str(),
               got.output ? "an output file" : "no output file");
  check(got.status == expected.status, "a status other than the model's");
  check(got.message == expected.message, "a message other than the model's");
  check(got.output.has_value() == expected.output.has_value(),
        "an output file where the model has none, or none where it has one");
  check(got.output == expected.output, "output bytes other than the model's");
}

// Where the input lies for the program to open by name: a file in memory where the
// system makes one (memfd_create), which the program opens again through /proc; else a
// file in the scratch folder, under TMPDIR.
struct input_store {
  std::string name;
  int fd;
};

input_store make_input_store() {
#if defined(__linux__) && defined(MFD_CLOEXEC)
  const int memory_fd = memfd_create("pelmo-fuzz-input", MFD_CLOEXEC);
  if (memory_fd >= 0) {
    std::string name = "/proc/self/fd/" + std::to_string(memory_fd);
    if (access(name.c_str(), R_OK) == 0)
      return {name, memory_fd};
    close(memory_fd);
  }
#endif
  std::string name = make_folder() + "/in.hex";
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "cannot make the input");
  return {name, fd};
}

void store(const input_store &input, const std::uint8_t *data, std::size_t size) {
  check(ftruncate(input.fd, 0) == 0, "cannot empty the input");
  for (std::size_t at = 0; at < size;) {
    const ssize_t wrote = pwrite(input.fd, data + at, size - at, static_cast<off_t>(at));
    check(wrote > 0, "cannot write the input");
    at += static_cast<std::size_t>(wrote);
  }
}

// A ROM: 8 KiB to 64 KiB, or a MegaROM's power of two up to 4 MiB; no file after a
// refusal.
void check_rom(const run_result &got, const char *mode) {
  if (got.status != 0) {
    check(!got.output.has_value(), "a ROM's output file after a refusal");
    return;
  }
  check(got.output.has_value(), "no ROM after a success");
  const std::size_t size = got.output->size();
  check(size >= 8192 && size % 8192 == 0 && size <= (std::size_t{4} << 20), mode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const input_store input = make_input_store();
  static const std::string &in = input.name;
  static const std::string out = make_folder() + "/out.bin";
  read_mode = 0;
  if (size > 0 && data[0] != ':') {
    read_mode = data[0];
    ++data;
    --size;
  }
  store(input, data, size);

  check_same(run({}, in, out), model_conversion(data, size), in, "default mode");
  check_same(run({"--place"}, in, out), model_placement(data, size), in, "--place");
  check_rom(run({"-f", "rom"}, in, out), "a ROM's size other than 8 to 64 KiB");
  check_rom(run({"--mapper", "ascii16"}, in, out), "a MegaROM's size other than 8 KiB to 4 MiB");
  return 0;
}
