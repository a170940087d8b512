// Fuzz target: the whole conversion run, in-process, on an input file made of the
// fuzzer's bytes, in the default mode and under --place, with checksums read and with
// --no-check, each to a load image and to a .cas, against a character-at-a-time model
// of each (conversion_model.h): the same status, the same whole message and the same
// output bytes (or no output file), or it aborts. A ROM, plain and MegaROM, is held to
// its sizes alone: a multiple of 8 KiB after a success, no file after a refusal. A
// first byte other than ':' is no part of the text: it picks how much each of the
// program's reads takes, so that lines and records meet the edge of a block wherever
// they like, and its upper bits how the options are spelt.

// This file defines read; glibc's fortified read, an inline function of its headers,
// would be a second definition.
#undef _FORTIFY_SOURCE

#include "conversion.h"
#include "conversion_model.h"
#include "fuzz_support.h"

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

std::string read_all(std::FILE *file) {
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  return bytes;
}

// What a run gave: its status, its whole message, and the output file's bytes, nullopt
// where no output file exists.
struct run_result {
  int status;
  std::string message;
  std::optional<std::string> output;
};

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

// Where two outputs first differ, for the report of a difference.
std::size_t first_difference(const std::string &got, const std::string &expected) {
  const auto where = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  return static_cast<std::size_t>(where.first - got.begin());
}

void report_difference(const run_result &got, const expected_run &expected,
                       const std::string &expected_text, const std::string &run_name) {
  std::fprintf(stderr, "%s: expected status %d, message %s, %s\n", run_name.c_str(),
               expected.status, expected_text.c_str(),
               expected.output ? std::to_string(expected.output->size()).c_str() : "no output");
  std::fprintf(stderr, "%s: got status %d, message %s, %s\n", run_name.c_str(), got.status,
               got.message.c_str(),
               got.output ? std::to_string(got.output->size()).c_str() : "no output");
  if (got.output && expected.output)
    std::fprintf(stderr, "%s: the outputs first differ at byte %zu\n", run_name.c_str(),
                 first_difference(*got.output, *expected.output));
}

void check_same(const run_result &got, const expected_run &expected, const std::string &in,
                const std::string &run_name) {
  const std::string expected_text = expected_message(expected, in);
  if (got.status == expected.status && got.message == expected_text &&
      got.output == expected.output)
    return;
  report_difference(got, expected, expected_text, run_name);
  check(got.status == expected.status, "a status other than the model's");
  check(got.message == expected_text, "a message other than the model's");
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

// The options of one run: the mode, whether checksums are read, and for a tape whether
// --format names it (its name ends in .cas either way). Checking is the default; the
// spellings of the options vary with the input's variant bits.
std::vector<const char *> options_for(bool place, bool checked, bool tape, unsigned variant) {
  std::vector<const char *> options;
  if (place)
    options.push_back("--place");
  if (!checked)
    options.push_back(variant & 1 ? "-n" : "--no-check");
  else if (variant & 2)
    options.push_back("-c");
  if (tape && variant & 4)
    options.insert(options.end(), {"-f", variant & 8 ? "CAS" : "cas"});
  return options;
}

std::string run_name(const std::vector<const char *> &options, const std::string &out) {
  std::string name = "pelmo";
  for (const char *option : options)
    name += std::string(" ") + option;
  return name + " IN " + out;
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

// Each input runs eight times: the default mode and --place, checked and not, each to a
// load image and to a .cas, which must hold the blocks of the load image's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const input_store input = make_input_store();
  static const std::string &in = input.name;
  static const std::string out = make_folder() + "/out.bin";
  static const std::string tape = make_folder() + "/tape.cas";
  read_mode = 0;
  if (size > 0 && data[0] != ':') {
    read_mode = data[0];
    ++data;
    --size;
  }
  store(input, data, size);
  const unsigned variant = read_mode >> 4;
  for (const bool checked : {true, false}) {
    const expected_images images = model_load_images(data, size, checked);
    for (const bool place : {false, true}) {
      const expected_run &image = place ? images.place : images.default_mode;
      const auto options = options_for(place, checked, false, variant);
      check_same(run(options, in, out), image, in, run_name(options, "out.bin"));
      const auto tape_options = options_for(place, checked, true, variant);
      check_same(run(tape_options, in, tape), model_cas(image, "TAPE  "), in,
                 run_name(tape_options, "tape.cas"));
    }
  }
  check_rom(run({"-f", "rom"}, in, out), "a ROM's size other than 8 to 64 KiB");
  check_rom(run({"--mapper", "ascii16"}, in, out), "a MegaROM's size other than 8 KiB to 4 MiB");
  return 0;
}
