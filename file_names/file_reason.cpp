// The words of the files' refusals.
#include "file_reason.h"

#include <cinttypes>

namespace {

// output_reason says why the output cannot be opened.
reason output_reason(const file_refusal &refused) {
  // Cases with a sentence of their own return it at once; the others leave the switch and get the
  // system's reason below it.
  switch (refused.status) {
  case file_failure::output_holds_hex:
    // Without --force only: may_replace accepts a forced output before it looks for a ':' in the
    // first byte.
    return where_and_why(0, "%s",
                         "holds Intel HEX text, which pelmo does not write over: it may be an "
                         "input, named in the wrong place");
  case file_failure::output_not_own:
    // may_replace gives this also when the request carries no own_file test, so a null test
    // refuses each file that isn't empty.
    return where_and_why(0, "%s",
                         "exists and holds something other than a load image, a tape, a ROM or "
                         "a disk as pelmo writes them; --force replaces it");
  case file_failure::output_appending:
    return where_and_why(0, "%s",
                         "the output is open for appending, as a shell's >> opens it, and the "
                         "image would follow what the file holds");
  case file_failure::output_holds_bytes:
    // The count is the larger of the file's size and its offset, from bytes_held. With held 1 this
    // reads "holds 1 byte, and the image would follow it"; with 512, "512 bytes" and "them".
    return where_and_why(
        0, "the output already holds %" PRIu64 " byte%s, and the image would follow %s",
        refused.held, refused.held == 1 ? "" : "s", refused.held == 1 ? "it" : "them");
  case file_failure::output_terminal:
    return where_and_why(0, "%s",
                         "the output is a terminal, and the image is binary; give a file or a "
                         "pipe");
  case file_failure::same_file:
    return where_and_why(0, "%s",
                         "this is the input file itself, by this name or a link, and writing it "
                         "would destroy the input");
  // Of these, output_open is the one that output_open_words passes on: it turns folder_refused
  // aside first, and file_words words the rest itself.
  case file_failure::none:
  case file_failure::input_open:
  case file_failure::output_open:
  case file_failure::folder_refused:
  case file_failure::write_error:
  case file_failure::owner_only:
    break;
  }
  // The errno comes from the refusal, which stored it when the step failed, so calls made since
  // can't have changed it.
  return where_and_why(0, "%s", std::strerror(refused.error));
}

// folder_reason words a refusal whose cause is the output's folder: it refuses a new
// file, or lets only the output's owner replace it. The folder's name, of any length,
// goes out as the file's does.
void folder_reason(const file_refusal &refused, worded_failure &words) {
  // Only the pointer is kept, so the folder's text must outlive words. Null and "" both stand for
  // the current folder.
  words.folder = refused.folder ? refused.folder : "";
  // The text ends in a space only when a name follows, as after_folder begins with one: "out"
  // gives ": the folder out does not let".
  std::snprintf(words.why.text, sizeof words.why.text, "%s",
                *words.folder ? ": the folder " : ": the current folder");
  if (refused.status == file_failure::folder_refused)
    std::snprintf(words.after_folder, sizeof words.after_folder,
                  " does not let a new file be made in it (%s); the image is written to a new "
                  "file there, which then takes the output's name.\n",
                  std::strerror(refused.error));
  else
    std::snprintf(words.after_folder, sizeof words.after_folder,
                  " lets only the file's owner replace it, as its sticky bit asks, and the file "
                  "is another user's (%s).\n",
                  std::strerror(refused.error));
}

// output_open_words words a refusal to open the output.
void output_open_words(const file_refusal &refused, worded_failure &words) {
  first_line(words, "%s", "Can't open output file ");
  words.first_names = named_file::output;
  words.first_after = " .\n";
  words.about = named_file::output;
  // folder_reason writes why.text itself, so output_reason must not run after it and replace it.
  if (refused.status == file_failure::folder_refused)
    return folder_reason(refused, words);
  words.why = output_reason(refused);
}

} // namespace

worded_failure file_words(const file_refusal &refused) {
  worded_failure words;
  switch (refused.status) {
  case file_failure::input_open:
    first_line(words, "%s", "Can't open input file ");
    words.first_names = named_file::input;
    words.first_after = " .\n";
    words.why = where_and_why(0, "%s", std::strerror(refused.error));
    break;
  case file_failure::output_open:
  case file_failure::output_holds_hex:
  case file_failure::output_not_own:
  case file_failure::output_appending:
  case file_failure::output_holds_bytes:
  case file_failure::output_terminal:
  case file_failure::same_file:
  case file_failure::folder_refused:
    output_open_words(refused, words);
    break;
  case file_failure::write_error:
  case file_failure::owner_only:
    // This line holds no file name, so about alone ties the failure to the output.
    first_line(words, "%s", "File write error.\n");
    words.about = named_file::output;
    // write_failed picks owner_only exactly when it has a folder to pass on.
    if (refused.status == file_failure::owner_only)
      folder_reason(refused, words);
    else
      words.why = where_and_why(0, "%s", std::strerror(refused.error));
    break;
  case file_failure::none:
    break;
  }
  return words;
}
