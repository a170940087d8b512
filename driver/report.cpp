// Messages and answers. A failure's message is its fixed first line, then a second
// that names the file and, where the failure belongs to a line of the input, the
// line's number, the way compilers do (NAME:LINE: reason.), so that editors can jump
// there. Each room words its own refusals; this file puts them out.
#include "report.h"

#include "file_reason.h"
#include "format_reason.h"
#include "image_reason.h"
#include "input_reason.h"
#include "message.h"
#include "summary.h"

#include <algorithm>

namespace {

// Turns the outcome of a run, or a command line that asks for no conversion, into text and an exit
// status. report handles conversions: put_first_line picks the general sentence, then
// put_second_line picks the file to name and the reason. Failures found in the input go on to
// input_reason, which leaves bad lines to line_reason and has helpers for two other cases. The
// reasons are formatted by where_and_why into a fixed buffer returned by value, and the text
// leaves through put_message. answer_request covers help, version, usage and refused options.
const char version_ident[] = "@(#)PELMO for MS-DOS By Quendal";

// name_of is the name the command line gave the file.
const char *name_of(named_file file, const command_line &line) {
  return file == named_file::output  ? line.output_name
         : file == named_file::input ? line.input_name
                                     : "";
}

// put_words puts out a failure as its room worded it, the names between the texts.
void put_words(const worded_failure &words, const command_line &line, std::FILE *messages) {
  put_message(messages, words.first, name_of(words.first_names, line), words.first_after);
  put_message(messages, "", name_of(words.about, line), words.why.text);
  if (words.folder)
    put_message(messages, "", words.folder, words.after_folder);
}

// start_of is how the input begins, where its first line is refused.
file_start start_of(const input_refusal &refused) {
  const line_refusal &first = refused.refused_line;
  if (refused.status != input_failure::not_intel_hex ||
      first.fault != line_fault::first_without_mark)
    return {};
  return file_start_of(first.start, std::min(first.length, sizeof first.start));
}

// format_facts_of is what a format's refusal is worded with.
format_facts format_facts_of(const run_end &result, const command_line &line) {
  format_facts facts;
  facts.line = result.failure.line;
  facts.start = result.summary.start;
  facts.end = result.summary.end;
  facts.exec = result.summary.exec;
  facts.rom = line.image.rom;
  return facts;
}

// put_failure puts out the message of the room that failed.
void put_failure(const run_end &result, const command_line &line, std::FILE *messages) {
  const run_failure &failure = result.failure;
  const room_refusal &refused = failure.refused;
  switch (failure.room) {
  case failed_room::memory:
    return put_message(messages, "No enough memory.\n");
  case failed_room::file:
    return put_words(file_words(refused.file), line, messages);
  case failed_room::input:
    return put_words(input_words(refused.input, failure.line, start_of(refused.input)), line,
                     messages);
  case failed_room::image:
    return put_words(
        image_words(refused.image, {failure.line, line.image.format, line.image.rom, &result.rom}),
        line, messages);
  case failed_room::format:
    return put_words(format_words(refused.format, format_facts_of(result, line)), line, messages);
  case failed_room::none:
    return;
  }
}

} // namespace

int answer_request(const command_line &line, std::FILE *answers, std::FILE *messages) {
  switch (line.asked) {
  case request::help:
    return answer(answers, messages, HELP_TEXT);
  case request::version:
    return answer(answers, messages, "pelmo " PELMO_VERSION "\n");
  case request::usage:
    put_message(messages, "", version_ident + 4,
                "\nUsage:PELMO HEX_File Output_File\n"
                "Try 'pelmo --help' for more information.\n");
    if (line.extra_name)
      put_message(messages, "", line.extra_name,
                  ": a third name; pelmo takes one input file and one output file, so that no "
                  "file is written over by a slip.\n");
    return 1;
  case request::refused:
  case request::convert:
    break;
  }
  put_message(messages, line.message.text, line.message.variable, line.message.rest);
  if (*line.detail.variable)
    put_message(messages, line.detail.text, line.detail.variable, line.detail.rest);
  return 1;
}

int report(const run_end &result, const command_line &line, std::FILE *answers,
           std::FILE *messages) {
  if (result.failure.room != failed_room::none) {
    put_failure(result, line, messages);
    return 1;
  }
  if (!line.verbose)
    return 0;
  return answer_summary(result, line, answers, messages);
}
