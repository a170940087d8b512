// file_words words a file's refusal: its first line and why, naming the file.
#pragma once

#include "file_refusal.h"
#include "worded_failure.h"

// file_words words a file's refusal, the first line as it has always been.
worded_failure file_words(const file_refusal &refused);
