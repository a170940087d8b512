// The conversion run: both files and the line buffer, one walk over the records in the
// mode the command line asks for, and everything released before the report.
#include "conversion.h"

#include "appended_image.h"
#include "collected_image.h"
#include "command_line.h"
#include "placed_image.h"
#include "record_walk.h"
#include "report.h"
#include "same_file.h"
#include "tape_file.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The streams carry 64 KiB buffers each; static storage keeps them off the stack.
input_file input_stream;
output_file output_stream;
placed_image placed_memory;
// The default mode's image for a tape, collected before it is written.
unsigned char tape_memory[TAPE_DATA_LIMIT];

outcome failed(failure status, int error = 0) {
  outcome result;
  result.status = status;
  result.error = error;
  return result;
}

// One walk over the input in the mode given, with the checksum test of --check only
// when it is asked for.
template <typename Mode>
void walk_input(const command_line &line, char *line_buffer, Mode &mode, outcome &result) {
  if (line.check)
    walk_records<true>(input_stream, line_buffer, mode, result);
  else
    walk_records(input_stream, line_buffer, mode, result);
}

// Default mode: the walk opens the output at the first data record, and it is closed
// here whatever the walk gave after that.
outcome convert_appended(const command_line &line, char *line_buffer) {
  outcome result;
  output_stream.fd = -1;
  appended_image image{output_stream, line.output_name, line.exec_given, line.exec_address};
  walk_input(line, line_buffer, image, result);
  close_input(input_stream);
  if (output_stream.fd >= 0 && !close_output(output_stream) && result.status == failure::none)
    write_failed(result, output_stream);
  return result;
}

// The line of the record that first wrote the address a later one was refused at: a
// second walk, only after the refusal, so that the success path costs nothing. Where
// the input cannot be read again (a pipe), the line stays unknown.
std::size_t first_writer_line(char *line_buffer, std::uint32_t address, std::size_t refused_line) {
  if (!rewind_input(input_stream))
    return 0;
  first_writer_search search{input_stream, address};
  outcome ignored;
  walk_records(input_stream, line_buffer, search, ignored);
  return search.line < refused_line ? search.line : 0;
}

// --place: the output is opened only once the image is whole.
outcome convert_placed(const command_line &line, char *line_buffer) {
  outcome result;
  clear_placed_image(placed_memory);
  placed_run run{placed_memory, input_stream,    output_stream,    line.output_name,
                 line.image,    line.exec_given, line.exec_address};
  walk_input(line, line_buffer, run, result);
  if (result.status == failure::written_twice)
    result.placement.earlier_line =
        first_writer_line(line_buffer, result.placement.address, result.line);
  close_input(input_stream);
  return result;
}

// A tape without --place: the records as in the default mode, collected in memory, and
// the output opened only once the image is whole, as under --place.
outcome convert_collected(const command_line &line, char *line_buffer) {
  outcome result;
  collected_run run{tape_memory, input_stream,    output_stream,    line.output_name,
                    line.image,  line.exec_given, line.exec_address};
  walk_input(line, line_buffer, run, result);
  close_input(input_stream);
  return result;
}

outcome convert_mode(const command_line &line, char *line_buffer) {
  if (line.place)
    return convert_placed(line, line_buffer);
  if (line.image.format != image_format::bload)
    return convert_collected(line, line_buffer);
  return convert_appended(line, line_buffer);
}

outcome convert_files(const command_line &line) {
  if (!open_input(input_stream, line.input_name))
    return failed(failure::input_open, errno);
  // Checked before the output is opened: opening it would truncate the input.
  if (is_same_file(input_stream.fd, line.output_name)) {
    close_input(input_stream);
    return failed(failure::same_file);
  }
  char *line_buffer = static_cast<char *>(std::calloc(LINE_BUFFER_SIZE, 1));
  if (!line_buffer) {
    close_input(input_stream);
    return failed(failure::no_memory);
  }
  const outcome result = convert_mode(line, line_buffer);
  std::free(line_buffer);
  return result;
}

int run_request(int argc, char *words[], std::FILE *answers, std::FILE *messages) {
  command_line line;
  parse_command_line(argc, words, line);
  if (line.asked != request::convert)
    return answer_request(line, answers, messages);
  return report(convert_files(line), line, answers, messages);
}

} // namespace

int run_conversion(int argc, const char *const argv[], std::FILE *answers, std::FILE *messages) {
  // getopt_long reorders the words, so it is given a copy of the vector to reorder.
  auto **words =
      static_cast<char **>(std::malloc((static_cast<std::size_t>(argc) + 1) * sizeof(char *)));
  if (!words)
    return report(failed(failure::no_memory), command_line{}, answers, messages);
  for (int arg = 0; arg < argc; ++arg)
    words[arg] = const_cast<char *>(argv[arg]);
  words[argc] = nullptr;
  const int status = run_request(argc, words, answers, messages);
  std::free(words);
  return status;
}
