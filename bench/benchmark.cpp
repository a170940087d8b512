// Times pelmo against the converters users would pick instead, and against cat as the
// floor, on generated inputs; prints one table. Usage: pelmo_benchmark PELMO [RUNS]
#include "make_hex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts converters as child processes on generated HEX inputs and prints their median wall time,
// peak memory and throughput, then instruction counts taken under callgrind. main works in one
// temporary directory: it writes in.hex, has the TOOLS entry build a command line, and hands that
// to run_once, whose samples become the table's rows. An input names its tools by index, so TOOLS
// and tool_index must keep the same order. The runs share in.hex and out.bin, so they must follow
// one another and never overlap.
struct sample {
  double seconds;
  // Linux gives ru_maxrss in KiB, and the table prints it unconverted.
  long peak_kib;
  bool ok;
};

// Runs argv with stdout (and stderr) sent to /dev/null, or stdout to the file
// stdout_path when one is given; wall time and peak RSS.
sample run_once(const std::vector<std::string> &args, const std::string &stdout_path = "") {
  timespec begin{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int out =
        stdout_path.empty() ? null : open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(null, 2);
    std::vector<char *> argv;
    for (const auto &arg : args)
      argv.push_back(const_cast<char *>(arg.c_str()));
    // execvp finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, so table rows still waiting there are not printed twice; 127 makes the sample's
    // ok false.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
  // largest peak of the children so far, and a small tool would inherit a big one's figure.
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  // The nanosecond part may be negative: from 1.9 s to 2.1 s it is 1 + (-0.8) = 0.2. The span
  // includes fork, exec and process exit.
  const double seconds =
      double(end.tv_sec - begin.tv_sec) + double(end.tv_nsec - begin.tv_nsec) / 1e9;
  return {seconds, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

struct tool {
  const char *name;
  std::vector<std::string> (*command)(const std::string &pelmo, const std::string &in,
                                      const std::string &out);
  int header;                 // bytes before the image in its output; -1: not an image
  bool writes_stdout = false; // its output goes to the file out through standard output
  bool from_zero = false;     // its output begins at address 0, below the image's start
};

// The MegaROM input's banks of 16 KiB: 1 MiB.
constexpr unsigned MEGAROM_BANKS = 64;

// The value as srec_cat reads a number: 0x, then upper-case hex digits.
std::string hex_number(unsigned long value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%lX", value);
  return digits;
}

// srec_cat's route to the MegaROM: the input read once a bank, each bank cropped to its
// CPU addresses and moved to n x 16 KiB, the whole filled with FF.
std::vector<std::string> srec_cat_banks(const std::string &in, const std::string &out) {
  std::vector<std::string> command = {"srec_cat", "("};
  for (unsigned long bank = 0; bank < MEGAROM_BANKS; ++bank) {
    const unsigned long from = bank == 0 ? 0x4000 : bank << 16 | 0x8000;
    const unsigned long to = bank * 0x4000;
    for (const std::string &word :
         {in, std::string("-intel"), std::string("-crop"), hex_number(from),
          hex_number(from + 0x4000), std::string("-offset"), "-" + hex_number(from - to)})
      command.push_back(word);
  }
  for (const char *word : {")", "-fill", "0xFF", "0", "0x100000", "-o"})
    command.emplace_back(word);
  command.push_back(out);
  command.emplace_back("-binary");
  return command;
}

// The WAV that cat copies, of the same size as pelmo's, beside the output.
std::string reference_wav(const std::string &out) {
  // "/tmp/x/out.bin" gives "/tmp/x/reference.wav". Without a slash, npos + 1 wraps to 0 and the
  // bare name is left.
  return out.substr(0, out.rfind('/') + 1) + "reference.wav";
}

const tool TOOLS[] = {
    {"pelmo",
     [](const std::string &p, const std::string &in, const std::string &out) {
       return std::vector<std::string>{p, in, out};
     },
     7},
    {"--place",
     [](const std::string &p, const std::string &in, const std::string &out) {
       return std::vector<std::string>{p, "--place", in, out};
     },
     7},
    {"objcopy",
     [](const std::string &, const std::string &in, const std::string &out) {
       return std::vector<std::string>{"objcopy", "-I", "ihex", "-O", "binary", in, out};
     },
     0},
    {"srec_cat",
     [](const std::string &, const std::string &in, const std::string &out) {
       return std::vector<std::string>{"srec_cat", in, "-intel", "-o", out, "-binary"};
     },
     0, false, true},
    {"cat",
     [](const std::string &, const std::string &in, const std::string &) {
       // writes_stdout stays false here, so the copy goes to /dev/null and no output file is
       // written.
       return std::vector<std::string>{"cat", in};
     },
     -1},
    {"-f wav",
     [](const std::string &p, const std::string &in, const std::string &out) {
       return std::vector<std::string>{p, "-f", "wav", in, out};
     },
     -1},
    // Writing a file as large as the WAV is the floor of writing one.
    {"cat WAV",
     [](const std::string &, const std::string &, const std::string &out) {
       return std::vector<std::string>{"cat", reference_wav(out)};
     },
     -1, true},
    {"-n",
     [](const std::string &p, const std::string &in, const std::string &out) {
       return std::vector<std::string>{p, "--no-check", in, out};
     },
     7},
    {"pelmo",
     [](const std::string &p, const std::string &in, const std::string &out) {
       return std::vector<std::string>{p, "--mapper", "ascii16", in, out};
     },
     0},
    {"srec_cat",
     [](const std::string &, const std::string &in, const std::string &out) {
       return srec_cat_banks(in, out);
     },
     0},
};

// Takes a copy because it sorts. 7 values give index 3, the middle; 210 give index 105, the upper
// of the two middle ones. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long file_size(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Instructions that callgrind counts for one run of the tool, or -1 when it cannot be run.
long long callgrind_instructions(const tool &measured, const std::string &pelmo,
                                 const std::string &in, const std::string &out,
                                 const std::string &dir) {
  const std::string counts = dir + "/callgrind.out";
  std::vector<std::string> command = {"valgrind", "--tool=callgrind",
                                      "--callgrind-out-file=" + counts};
  for (const std::string &word : measured.command(pelmo, in, out))
    command.push_back(word);
  const auto result = run_once(command);
  std::ifstream file(counts);
  // A failed run skips the loop, so counts left by an earlier call are not read as its own.
  // "summary:" is 8 characters long, and strtoll skips the space after it.
  for (std::string line; result.ok && std::getline(file, line);)
    if (line.rfind("summary:", 0) == 0)
      return std::strtoll(line.c_str() + 8, nullptr, 10);
  return -1;
}

enum tool_index {
  PELMO,
  PLACE,
  OBJCOPY,
  SREC_CAT,
  CAT,
  WAV,
  CAT_WAV,
  NO_CHECK,
  MEGAROM,
  SREC_CAT_BANKS
};

// An input, the tools timed on it (the first is the one the others are held against),
// and how many runs each. An input of banks is a MegaROM as SDCC links it; its shape
// goes unused.
struct input {
  const char *name;
  hex_shape shape;
  std::vector<int> tools;
  int runs;
  unsigned banks = 0;
};

bool make_input(const std::string &path, const input &in) {
  return in.banks ? make_banked_hex_file(path, in.banks) : make_hex_file(path, in.shape);
}

// The file of one tool's output, so that pelmo replaces only its own earlier output.
std::string output_of(const std::string &dir, int tool) {
  return dir + "/out-" + std::to_string(tool) + ".bin";
}

// The file's bytes past its first header bytes; empty when it holds no more.
std::string image_of(const std::string &path, int header) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string whole = bytes.str();
  return whole.size() < static_cast<std::size_t>(header) ? "" : whole.substr(header);
}

// The bytes of the tool's output before the image.
int header_of(int tool, const input &in) {
  return TOOLS[tool].header +
         (TOOLS[tool].from_zero ? static_cast<int>(in.shape.start_address) : 0);
}

// Whether the tool's image is the first tool's byte for byte, each past its own header.
bool same_image(const std::string &dir, const input &in, int other) {
  const int first = in.tools[0];
  if (TOOLS[other].header < 0 || TOOLS[first].header < 0)
    return true;
  const std::string expected = image_of(output_of(dir, first), header_of(first, in));
  return !expected.empty() && expected == image_of(output_of(dir, other), header_of(other, in));
}

// Times each tool on the input, run after run in turn, and prints a row for each.
bool time_input(const std::string &pelmo, const std::string &dir, const input &in) {
  const std::string hex = dir + "/in.hex";
  if (!make_input(hex, in))
    return false;
  const double mb = double(file_size(hex)) / 1e6;
  // The file cat copies: the WAV that pelmo writes of this input.
  if (in.tools[0] == WAV &&
      !run_once(TOOLS[WAV].command(pelmo, hex, reference_wav(output_of(dir, WAV)))).ok)
    return false;
  const std::size_t count = in.tools.size();
  std::vector<std::vector<double>> times(count);
  std::vector<long> peak(count, 0);
  std::vector<bool> ok(count, true);
  for (int run = -1; run < in.runs; ++run) // run -1 warms the caches up
    for (std::size_t t = 0; t < count; ++t) {
      const tool &timed = TOOLS[in.tools[t]];
      const std::string out = output_of(dir, in.tools[t]);
      const auto s = run_once(timed.command(pelmo, hex, out), timed.writes_stdout ? out : "");
      if (run < 0)
        continue;
      times[t].push_back(s.seconds);
      peak[t] = std::max(peak[t], s.peak_kib);
      ok[t] = ok[t] && s.ok;
    }
  const double base = median(times[0]);
  for (std::size_t t = 0; t < count; ++t) {
    const double m = median(times[t]);
    const char *verdict = !ok[t]                              ? "  (failed)"
                          : !same_image(dir, in, in.tools[t]) ? "  (differs)"
                                                              : "";
    std::printf("%-40s %-9s %10.4f %9.2f %10ld %8.0f%s\n", t == 0 ? in.name : "",
                TOOLS[in.tools[t]].name, m, m / base, peak[t], mb / m, verdict);
  }
  return true;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PELMO [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string pelmo = argv[1];
  const int runs = argc > 2 ? std::max(1, static_cast<int>(std::strtol(argv[2], nullptr, 10))) : 7;
  char pattern[] = "/tmp/pelmo-bench-XXXXXX";
  if (!mkdtemp(pattern))
    return 1;
  const std::string dir = pattern;

  const std::vector<int> in_order = {PELMO, NO_CHECK, PLACE, OBJCOPY, SREC_CAT, CAT};
  const input inputs[] = {
      {"typical 48 KiB, 16-byte records, CR LF",
       {std::size_t{48} * 1024, 16, 0x4000, false, true},
       in_order,
       runs * 30},
      {"60 KiB, 16-byte records shuffled",
       {std::size_t{60} * 1024, 16, 0x1000, false, false, true},
       {PLACE, OBJCOPY, SREC_CAT, CAT},
       runs * 30},
      // A load image holds at most 64 KiB: all of memory.
      {"all 64 KiB, 16-byte records",
       {std::size_t{64} * 1024, 16, 0, false, false},
       in_order,
       runs * 20},
      {"all 64 KiB, 255-byte records, lower case",
       {std::size_t{64} * 1024, 255, 0, true, false},
       in_order,
       runs * 20},
      {"64 KiB as a 1200-baud WAV (29 MB)",
       {std::size_t{64} * 1024, 16, 0, false, false},
       {WAV, CAT_WAV},
       runs * 5},
      // srec_cat reads the input once a bank, so it runs for seconds.
      {"1 MiB MegaROM, ascii16, 64 banks of SDCC",
       {},
       {MEGAROM, SREC_CAT_BANKS, CAT},
       runs,
       MEGAROM_BANKS},
  };

  std::printf("%-40s %-9s %10s %9s %10s %8s\n", "input", "tool", "median s", "vs first", "peak KiB",
              "MB/s");
  for (const auto &in : inputs)
    if (!time_input(pelmo, dir, in))
      return 1;

  const std::string hex = dir + "/in.hex";
  make_hex_file(hex, {std::size_t{64} * 1024, 16, 0, false, false});
  const long long instructions =
      callgrind_instructions(TOOLS[PELMO], pelmo, hex, output_of(dir, PELMO), dir);
  std::printf("\ncallgrind, all 64 KiB in 16-byte records (%ld input bytes): %lld instructions, "
              "%.2f per input byte\n",
              file_size(hex), instructions, double(instructions) / double(file_size(hex)));
  make_hex_file(hex, inputs[0].shape);
  const long long in_order_default =
      callgrind_instructions(TOOLS[PELMO], pelmo, hex, output_of(dir, PELMO), dir);
  const long long in_order_unchecked =
      callgrind_instructions(TOOLS[NO_CHECK], pelmo, hex, output_of(dir, NO_CHECK), dir);
  const long long in_order_placed =
      callgrind_instructions(TOOLS[PLACE], pelmo, hex, output_of(dir, PLACE), dir);
  std::printf("callgrind, the typical image: %lld instructions, %lld under --no-check (%.2f "
              "times), %lld under --place (%.2f times)\n",
              in_order_default, in_order_unchecked,
              double(in_order_unchecked) / double(in_order_default), in_order_placed,
              double(in_order_placed) / double(in_order_default));
  std::filesystem::remove_all(dir);
  return 0;
}
