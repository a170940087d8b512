// Replays saved inputs through a fuzz target without libFuzzer, so that any input a
// fuzzer found can be run again with an ordinary compiler: replay FILE...
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char *argv[]) {
  for (int arg = 1; arg < argc; ++arg) {
    std::FILE *file = std::fopen(argv[arg], "rb");
    if (!file) {
      std::fprintf(stderr, "replay: cannot open %s\n", argv[arg]);
      return 1;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
      bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("replayed %d inputs\n", argc - 1);
  return 0;
}
