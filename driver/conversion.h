// The whole conversion run, callable in-process: arguments in, exit status out.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr std::size_t LINE_BUFFER_SIZE = 1024;

// Converts the Intel HEX file named first into the load image named second, under the
// options among the arguments. Prints nothing on success and returns 0; on a failure
// prints one message on messages and returns 1. --help and --version answer on answers.
int run_conversion(int argc, const char *const argv[], std::FILE *answers, std::FILE *messages);
