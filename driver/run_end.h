// run_end is how a conversion run ended, as a value: one failure, tagged with the room
// that failed, and what the image holds. Only the report turns it into a message and an
// exit status.
#pragma once

#include "file_refusal.h"
#include "format_refusal.h"
#include "image_refusal.h"
#include "input_refusal.h"
#include "outcome.h"

#include <cstddef>

// failed_room is the room whose refusal ended the run; memory is a run that could not
// get the memory it needs, which no room words.
enum class failed_room { none, file, input, image, format, memory };

// room_refusal is the refusal of the room that failed, the one member `room` names;
// a member is set whole, so that its defaults hold.
union room_refusal {
  room_refusal() : file() {}
  file_refusal file;
  input_refusal input;
  image_refusal image;
  format_refusal format;
};

// run_failure is a run's one failure: the room, its refusal, and the input's line the
// failure belongs to, from 1; 0 when it belongs to no line.
struct run_failure {
  failed_room room = failed_room::none;
  room_refusal refused{};
  std::size_t line = 0;
};

// run_end is a run's failure, and for -v what the image holds.
struct run_end {
  run_failure failure;
  image_summary summary;
  rom_summary rom;
};

// failure_of is the failure of a run whose input the walk and the builder refused.
inline run_failure failure_of(const outcome &built) {
  run_failure failure;
  failure.line = built.line;
  if (built.input.status != input_failure::none) {
    failure.room = failed_room::input;
    failure.refused.input = built.input;
  } else if (built.image.status != image_failure::none) {
    failure.room = failed_room::image;
    failure.refused.image = built.image;
  } else if (built.format.status != format_failure::none) {
    failure.room = failed_room::format;
    failure.refused.format = built.format;
  }
  return failure;
}

// file_failed is a run's failure that a file is the cause of.
inline run_failure file_failed(const file_refusal &refused) {
  run_failure failure;
  failure.room = failed_room::file;
  failure.refused.file = refused;
  return failure;
}
