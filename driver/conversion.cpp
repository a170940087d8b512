// The conversion run: both files and the line buffer, one walk over the records in the
// mode the command line asks for, and everything released before the report.
#include "conversion.h"

#include "collected_run.h"
#include "command_line.h"
#include "file_name.h"
#include "first_writer.h"
#include "image_format.h"
#include "placed_run.h"
#include "record_walk.h"
#include "report.h"
#include "rom_run.h"
#include "same_file.h"
#include "scope_guard.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

// The streams carry 64 KiB buffers each; static storage keeps them off the stack.
input_file input_stream;
output_file output_stream;
placed_memory placed_bytes;
// The default mode's image, the data from its start address on.
unsigned char collected_memory[COLLECTED_DATA_LIMIT];

run_end failed(file_failure status, int error = 0) {
  return {file_failed({status, error}), {}, {}};
}

run_end out_of_memory() {
  run_end end;
  end.failure.room = failed_room::memory;
  return end;
}

// One walk over the input in the mode given, with the checksum test unless --no-check
// turns it off. --no-check also takes data that begin with a load image's header as
// they are: each mode is told so as it is made.
template <typename Mode>
bool walk_input(const command_line &line, char *line_buffer, Mode &mode, outcome &result) {
  if (line.no_check)
    return walk_records<false>(input_stream, line_buffer, mode, result);
  return walk_records<true>(input_stream, line_buffer, mode, result);
}

output_request output_of(const command_line &line) {
  return {line.output_name, own_file_test_of(line.image.format, line.output_name), line.force};
}

// The end of every run, once its input has been read whole and accepted: the format's
// refusals, the input closed (giving its descriptor back, which the new file beside the
// output may then take), then the output opened, the image laid out into it by the
// format's writer, and closed. A refusal comes before the output is opened, so that it
// leaves no file, and the output is never opened for an input that is refused.
// Returns the run's failure, none when the image is written.
run_failure write_whole_image(const command_line &line, const finished_image &image,
                              image_summary &summary) {
  run_failure failure;
  format_refusal refused_format;
  if (!check_image(line.image, image, refused_format)) {
    failure.room = failed_room::format;
    failure.refused.format = refused_format;
    return failure;
  }
  close_input(input_stream);
  file_refusal refused;
  if (!open_output_file(output_stream, output_of(line), refused))
    return file_failed(refused);
  summary.on_standard_output = on_standard_output(output_stream, line.output_name);
  if (!write_image(output_stream, line.image, image)) {
    discard_output(output_stream);
    write_failed(refused, output_stream);
    return file_failed(refused);
  }
  if (!close_output(output_stream)) {
    write_failed(refused, output_stream);
    return file_failed(refused);
  }
  return failure;
}

// finish_run is the end of a run whose input the walk and the builder took or refused:
// the image written, or the builder's failure.
template <typename Mode>
run_end finish_run(const command_line &line, char *line_buffer, Mode &run) {
  outcome built;
  run_end end;
  if (walk_input(line, line_buffer, run, built))
    end.failure = write_whole_image(line, run.image, built.summary);
  else
    end.failure = failure_of(built);
  end.summary = built.summary;
  end.rom = built.rom;
  return end;
}

// find_earlier_line finds the line that first wrote a byte written twice.
void find_earlier_line(char *line_buffer, run_failure &failure) {
  if (failure.room != failed_room::image ||
      failure.refused.image.status != image_failure::written_twice)
    return;
  placement_refusal &refused = failure.refused.image.placement;
  refused.earlier_line =
      find_first_writer(input_stream, line_buffer, refused.address, failure.line);
}

// --place, and an MSX-DOS program: the output is opened only once the image is whole. A
// program's byte below 0100 is refused with the line of the record that wrote it.
run_end convert_placed(const command_line &line, char *line_buffer) {
  clear_placed_memory(placed_bytes);
  placed_run run{{}, placed_bytes, line.exec_given, line.exec_address, {}, !line.no_check};
  run_end end = finish_run(line, line_buffer, run);
  run_failure &failure = end.failure;
  find_earlier_line(line_buffer, failure);
  if (failure.room == failed_room::format &&
      failure.refused.format.status == format_failure::below_program_area)
    failure.line = find_first_writer(input_stream, line_buffer, failure.refused.format.address);
  return end;
}

// The default mode, for a load image or a tape: each record follows on from the one
// before it, and their bytes are collected in memory until the input has been read.
run_end convert_collected(const command_line &line, char *line_buffer) {
  collected_run run{{}, collected_memory, {line.exec_given, line.exec_address}, 0,
                    {}, !line.no_check};
  return finish_run(line, line_buffer, run);
}

// The lines a ROM's refusal names that the run did not know: the first writer of a byte
// written twice, and those of a MegaROM's bytes refused once the input was read, which
// are then the lines the failure belongs to (the later of two).
void find_rom_lines(char *line_buffer, run_failure &failure) {
  find_earlier_line(line_buffer, failure);
  if (failure.room != failed_room::image)
    return;
  const image_failure status = failure.refused.image.status;
  cartridge_refusal &refused = failure.refused.image.cartridge;
  if (status == image_failure::past_limit && refused.laid_out)
    failure.line =
        find_first_writer(input_stream, line_buffer, static_cast<std::uint32_t>(refused.address));
  if (status != image_failure::banks_overlap)
    return;
  for (int k = 0; k < 2; ++k)
    refused.line[k] = find_first_writer(input_stream, line_buffer, refused.byte_at[k]);
  failure.line = refused.line[0] > refused.line[1] ? refused.line[0] : refused.line[1];
}

// A cartridge's ROM: placed as under --place, in a memory of its own, taken for the run.
run_end convert_rom(const command_line &line, char *line_buffer) {
  auto *memory = static_cast<rom_memory *>(std::calloc(1, sizeof(rom_memory)));
  const scope_guard freeing{[memory] { std::free(memory); }};
  if (!memory)
    return out_of_memory();
  const rom_request &request = line.image.rom;
  rom_run run{{}, *memory, request, {}, !line.no_check};
  run_end end = finish_run(line, line_buffer, run);
  find_rom_lines(line_buffer, end.failure);
  return end;
}

run_end convert_mode(const command_line &line, char *line_buffer) {
  if (line.image.format == image_format::rom)
    return convert_rom(line, line_buffer);
  if (line.place || line.image.format == image_format::com)
    return convert_placed(line, line_buffer);
  return convert_collected(line, line_buffer);
}

// The time a disk's files carry: SOURCE_DATE_EPOCH's, else the input file's last change,
// else (standard input, or no plain file) the time of the run.
fat_stamp disk_stamp(const command_line &line) {
  std::int64_t seconds = line.source_date;
  if (!line.source_date_given &&
      (is_standard_stream(line.input_name) || !modification_time(input_stream.fd, seconds)))
    seconds = static_cast<std::int64_t>(std::time(nullptr));
  return fat_stamp_of(seconds);
}

run_end convert_files(command_line &line) {
  if (!open_input(input_stream, line.input_name))
    return failed(file_failure::input_open, errno);
  // Closed on every way out of the run, and by write_whole_image before it opens the
  // output; closing it twice is closing it once.
  const scope_guard closing{[] { close_input(input_stream); }};
  if (line.image.format == image_format::dsk)
    line.image.disk.stamp = disk_stamp(line);
  // Checked before the output is opened: opening it would truncate the input.
  if (is_same_file(input_stream.fd, line.output_name))
    return failed(file_failure::same_file);
  char *line_buffer = static_cast<char *>(std::calloc(LINE_BUFFER_SIZE, 1));
  const scope_guard freeing{[line_buffer] { std::free(line_buffer); }};
  if (!line_buffer)
    return out_of_memory();
  return convert_mode(line, line_buffer);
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
  const scope_guard freeing{[words] { std::free(words); }};
  if (!words)
    return report(out_of_memory(), command_line{}, answers, messages);
  for (int arg = 0; arg < argc; ++arg)
    words[arg] = const_cast<char *>(argv[arg]);
  words[argc] = nullptr;
  return run_request(argc, words, answers, messages);
}
