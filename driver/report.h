// The one place where the end of a run becomes what the user sees: the message on the
// standard error stream, or the answer on standard output, and the exit status.
#pragma once

#include "command_line.h"
#include "run_end.h"

#include <cstdio>

// A request that converts nothing: --help, --version, the usage text or a refused option.
int answer_request(const command_line &line, std::FILE *answers, std::FILE *messages);

// The end of a conversion: nothing, or with --verbose one line on answers, after a
// success (status 0); after a failure its message and a second line on where and why
// (status 1).
int report(const run_end &result, const command_line &line, std::FILE *answers,
           std::FILE *messages);
