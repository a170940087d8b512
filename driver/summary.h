// answer_summary is -v's answer after a success: what the image holds.
#pragma once

#include "command_line.h"
#include "run_end.h"

#include <cstdio>

// answer_summary writes -v's lines on answers, or on messages where the image went to
// standard output; it returns the exit status, 1 when they cannot be written out.
int answer_summary(const run_end &result, const command_line &line, std::FILE *answers,
                   std::FILE *messages);
