// Runs of the whole conversion in this process.
#include "in_process_run.h"

#include "conversion.h"
#include "test_files.h"

// Hands run_conversion a C-style argument array borrowed from args, which must stay unchanged
// until the call returns.
in_process_result run_in_process(std::vector<std::string> args) {
  args.insert(args.begin(), "pelmo");
  std::vector<const char *> argv;
  for (const auto &arg : args)
    argv.push_back(arg.c_str());
  // Not counted in argc: one argument gives argc 2, with argv[2] null.
  argv.push_back(nullptr);
  const stream_file answers;
  const stream_file messages;
  const int status =
      run_conversion(static_cast<int>(args.size()), argv.data(), answers.file, messages.file);
  return {status, messages.text()};
}
