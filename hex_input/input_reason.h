// input_words words the input's refusal: its first line and why, for the input's line.
#pragma once

#include "input_refusal.h"
#include "worded_failure.h"

#include <cstddef>

// input_words words the input's refusal for the line it belongs to (0 for none). `start`
// is how the file begins when its first line is refused and it begins as one of pelmo's
// own files, so that the reason hints that the names may be the wrong way round.
worded_failure input_words(const input_refusal &refused, std::size_t line, const file_start &start);
