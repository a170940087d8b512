// worded_failure is a failure's message as the room that refused words it, so that each
// room says its own refusals and the driver only puts them out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

// REASON_SIZE bounds the text of a message's line around the names.
constexpr std::size_t REASON_SIZE = 512;

// named_file is the file a line of a message names: the names are the user's, of any
// length, so the driver puts them out between the texts.
enum class named_file { none, input, output };

// reason is the second line's text after the file's name: ":LINE: why.\n" or ": why.\n".
struct reason {
  char text[REASON_SIZE] = {};
};

// where_and_why makes a reason: ":LINE: " or ": ", the format with its values, and
// ".\n". A reason without values passes its text for "%s", so that no text is ever
// taken as a format.
template <typename... Values>
reason where_and_why(std::size_t line, const char *format, Values... values) {
  reason made;
  int used = line ? std::snprintf(made.text, REASON_SIZE, ":%zu: ", line)
                  : std::snprintf(made.text, REASON_SIZE, ": ");
  used += std::snprintf(made.text + used, REASON_SIZE - static_cast<std::size_t>(used), format,
                        values...);
  if (static_cast<std::size_t>(used) < REASON_SIZE - 2)
    std::memcpy(made.text + used, ".\n", sizeof ".\n");
  return made;
}

// worded_failure is the first line (`first`, then the name it names, then `first_after`)
// and the second: the name it is about, then `why`. A folder's refusal goes on after
// `why` with the folder's name and `after_folder`.
struct worded_failure {
  char first[192] = {};
  named_file first_names = named_file::none;
  const char *first_after = "";
  named_file about = named_file::input;
  reason why;
  const char *folder = nullptr;
  char after_folder[REASON_SIZE] = {};
};

// first_line writes a first line that names no file.
template <typename... Values>
void first_line(worded_failure &words, const char *format, Values... values) {
  std::snprintf(words.first, sizeof words.first, format, values...);
}

// file_start is how a file begins when it begins as one of the files pelmo writes: its
// first bytes as a message shows them, and the kind of file that begins so; `kind` is
// nullptr when it begins as none of them.
struct file_start {
  char bytes[48] = {};
  const char *kind = nullptr;
};
