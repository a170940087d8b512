// Runs the built program as a child process and collects what it left behind.
#pragma once

#include <string>
#include <vector>

struct program_result {
  int status = -1; // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// The words that run program with args: PELMO_WRAPPER's words first, when it is set.
std::vector<std::string> wrapped_command(const std::string &program,
                                         const std::vector<std::string> &args);

// What a run's standard input is: the null device, or no open file at all, so that the
// first file the program opens takes descriptor 0.
enum class standard_input { null_device, closed };

// Runs program with args in dir, as its working folder (stdout and stderr go to files
// there), with extra
// environment entries ("NAME=value") added to this process's own.
program_result run_program(const std::string &program, const std::vector<std::string> &args,
                           const std::string &dir, const std::vector<std::string> &env = {},
                           standard_input input = standard_input::null_device);

// Runs the command words[0] with the rest as its arguments, as run_program does but
// never through PELMO_WRAPPER: for the other tools a test uses.
program_result run_command(std::vector<std::string> words, const std::string &dir,
                           const std::vector<std::string> &env = {},
                           standard_input input = standard_input::null_device);

// tools_required tells whether PELMO_REQUIRE_TOOLS is set to anything, as CI sets it:
// there a test whose tool is missing fails, where elsewhere it is skipped.
bool tools_required();

// SKIP_WITHOUT_TOOL ends the test when found is false, naming the missing tool (a program
// of another project, and its Debian package): skipped, or failed where
// PELMO_REQUIRE_TOOLS is set, so that CI never passes a test it did not run.
#define SKIP_WITHOUT_TOOL(found, tool)                                                             \
  do {                                                                                             \
    if (!(found)) {                                                                                \
      if (tools_required())                                                                        \
        GTEST_FAIL() << (tool) << " not found, and PELMO_REQUIRE_TOOLS is set";                    \
      GTEST_SKIP() << (tool) << " not found";                                                      \
    }                                                                                              \
  } while (false)
