// The whole conversion run, callable in-process: arguments in, exit status out.
#pragma once

#include <cstdio>

// Converts the Intel HEX file named first into the load image named second, under the
// options among the arguments. Prints nothing on success (with --verbose one line on
// answers) and returns 0; on a failure prints its message on messages and returns 1.
// --help and --version answer on answers.
int run_conversion(int argc, const char *const argv[], std::FILE *answers, std::FILE *messages);
