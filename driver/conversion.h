// The whole conversion run, callable in-process: arguments in, exit status out.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr std::size_t LINE_BUFFER_SIZE = 1024;

// Converts argv[1] (Intel HEX) into argv[2] (load image). Prints nothing on success and
// returns 0; on a failure prints one message on messages and returns 1.
int run_conversion(int argc, const char *const argv[], std::FILE *messages);
