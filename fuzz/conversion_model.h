// What a conversion must give, read from the rules one character at a time: the default
// mode's load image and --place's, with checksums checked or not, and a .cas file's
// blocks laid out from the load image of the same input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A run's outcome as the model sees it. A failure's message is its first line, then the
// input's name, ":LINE: " where it belongs to a line (else ": "), the reason and ".\n".
// The output is nullopt where no output file is left.
struct expected_run {
  int status = 0;
  std::string first_line;
  std::size_t line = 0;
  std::string reason;
  std::optional<std::string> output;
};

// The whole message of a failure, for the input named in; empty on success.
std::string expected_message(const expected_run &run, const std::string &in);

// The load images of the input's bytes, in the default mode and under --place, with
// each record's checksum read when checked.
struct expected_images {
  expected_run default_mode;
  expected_run place;
};

expected_images model_load_images(const std::uint8_t *data, std::size_t size, bool checked);

// The .cas file named for the tape name (six characters, padded with spaces) that a run
// gives where the same input's load image gives load_image; a tape file is written only
// once its image is whole, so no failure leaves one.
expected_run model_cas(const expected_run &load_image, const std::string &tape_name);
