// Runs of the whole conversion in this process, through the driver's entry, for the
// tests that replace a system call or run the program one run after another.
#pragma once

#include <string>
#include <vector>

// in_process_result is a run's exit status and what it printed on its messages' stream.
struct in_process_result {
  int status;
  std::string messages;
};

// run_in_process runs pelmo with args (the program's name is put before them); its
// answers go to a stream of their own, which is dropped.
in_process_result run_in_process(std::vector<std::string> args);
