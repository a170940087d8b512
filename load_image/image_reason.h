// image_words words the image's refusal: its first line and why.
#pragma once

#include "image_format.h"
#include "image_refusal.h"
#include "worded_failure.h"

#include <cstddef>

// image_words words the image's refusal for the line of the record refused (0 for
// none), in the format asked, which sets where an image ends and what its header means.
worded_failure image_words(const image_refusal &refused, std::size_t line, image_format format);
