# The emulated side of run-on-msx: loads a load image into an MSX1 with C-BIOS the way
# BLOAD "IMAGE",R does, runs it, and writes the verdict and the text screen to the
# file result in RUN_ON_MSX_DIR, which also holds image.bin and text. For a tape,
# RUN_ON_MSX_TAPE names the file in that folder (tape.cas or tape.wav) and image.bin
# is the tape loader: openMSX's cassette player plays the tape, and the loader reads it
# from the cassette input and starts the program it holds. With RUN_ON_MSX_CARTRIDGE
# set, the MSX boots a cartridge, which runs by itself: nothing is loaded, and the
# screen is watched until it shows the text. With RUN_ON_MSX_DISK set, the machine is
# one with disk drives, booting the disk in drive A: its Disk BASIC runs AUTOEXEC.BAS,
# and the screen is watched the same way.
set renderer none
set throttle off
set mute on

set dir $env(RUN_ON_MSX_DIR)
set LOAD_IMAGE_TYPE 0xFE
# RAM is 8000-FFFF; C-BIOS keeps its stack below F300 and its variables from F380, so
# an image must end below the stack's room.
set RAM_START 0x8000
set RAM_END 0xEFFF
set LINL40 0xF3AE
set INITXT 0x006C
# Emulated seconds a program has to return before its screen is judged anyway.
set RUN_SECONDS 3

# C-BIOS shows its logo for some 2.5 emulated seconds before it calls a cartridge's
# INIT; by this time the cartridge has had more than enough.
set CARTRIDGE_SECONDS 8

# A machine's own logo, the disk ROM's search for drives and the load of two files from
# the disk take longer.
set DISK_SECONDS 40

# The tape loader's status byte, 3 bytes into it, and what follows it (see
# tests/msx/tape_loader.asm).
set LOADER_STATUS 0xE003
set TAPE_STATUS_STARTED 5

proc read_file {name} {
  set file [open $::dir/$name rb]
  set bytes [read $file]
  close $file
  return $bytes
}

# The first verdict stands: exit takes effect only after pending events have run.
proc finish {verdict {screen ""}} {
  if {[info exists ::finished]} return
  set ::finished 1
  set file [open $::dir/result w]
  fconfigure $file -encoding utf-8
  puts $file $verdict
  puts -nonewline $file $screen
  close $file
  exit 0
}

# What a screen code with no Unicode character reads as, "?": msxcode2unicode calls it
# for the code point to put in its place.
proc unmapped_code {code} {
  return 63
}

# The rows of the text screen, trailing blanks dropped; in the 40-column, 80-column and
# 32-column text modes, where the name table holds the characters.
proc screen_rows {} {
  switch -- [get_screen_mode] {
    TEXT40 { set width 40 }
    TEXT80 { set width 80 }
    1 { set width 32 }
    default { return {} }
  }
  set base [expr {([vdpreg 2] & 0x0F) << 10}]
  if {$width == 80} {
    set base [expr {([vdpreg 2] & 0x7C) << 10}]
  }
  set rows {}
  for {set row 0} {$row < 24} {incr row} {
    set codes [debug read_block VRAM [expr {$base + $row * $width}] $width]
    lappend rows [string trimright [msxcode2unicode $codes unmapped_code] " "]
  }
  return $rows
}

# What the tape loader ended in, where it did not start the program.
proc tape_fault {} {
  set status [peek $::LOADER_STATUS]
  set found [peek [expr {$::LOADER_STATUS + 1}]]
  set start [peek16 [expr {$::LOADER_STATUS + 8}]]
  set end [peek16 [expr {$::LOADER_STATUS + 10}]]
  switch -- $status {
    1 { return "no block header found on the tape" }
    2 { return "the tape stopped in the file header block" }
    3 { return "no header of the data block found on the tape" }
    4 { return "the tape stopped in the data block" }
    128 { return [format "block type %02X, not D0" $found] }
    129 {
      return [format "the data at %04X-%04X does not fit in RAM between 8000 and the loader" \
        $start $end]
    }
  }
  return "the tape loader did not run (status $status)"
}

proc judge {} {
  if {[info exists ::tape] && [peek $::LOADER_STATUS] != $::TAPE_STATUS_STARTED} {
    finish "tape fault: [tape_fault]"
  }
  set rows [screen_rows]
  if {$rows eq {}} {
    finish "no match: screen mode [get_screen_mode] holds no text"
  }
  set screen [join $rows "\n"]\n
  if {[lsearch -exact $rows $::text] >= 0} {
    finish match $screen
  }
  finish "no match" $screen
}

proc word_at {bytes offset} {
  binary scan $bytes @${offset}su value
  return $value
}

# What BLOAD checks and does: the header, then the data into memory at the start.
proc load {bytes} {
  if {[string length $bytes] < 7} {
    finish "not a load image: [string length $bytes] bytes, fewer than the 7-byte header"
  }
  binary scan $bytes cu type
  set start [word_at $bytes 1]
  set end [word_at $bytes 3]
  set data [string range $bytes 7 end]
  if {$type != $::LOAD_IMAGE_TYPE} {
    finish [format "not a load image: type byte %02X, not FE" $type]
  }
  if {$end < $start} {
    finish [format "not a load image: end address %04X before start address %04X" $end $start]
  }
  if {[string length $data] != $end - $start + 1} {
    finish [format "not a load image: %d data bytes, where %04X to %04X takes %d" \
      [string length $data] $start $end [expr {$end - $start + 1}]]
  }
  if {$start < $::RAM_START || $end > $::RAM_END} {
    finish [format "cannot run: the image lies at %04X-%04X, outside RAM %04X-%04X" \
      $start $end $::RAM_START $::RAM_END]
  }
  debug write_block memory $start $data
}

# A cartridge prints its text once and keeps running, or ends in a blank or garbled
# screen: the screen is read every quarter of a second, and judged once it shows the
# text or once the time is up.
proc watch_cartridge {{seconds 0}} {
  if {$seconds == 0} {
    set seconds $::CARTRIDGE_SECONDS
  }
  if {[lsearch -exact [screen_rows] $::text] < 0 && [machine_info time] < $seconds} {
    after time 0.25 [list watch_cartridge $seconds]
    return
  }
  judge
}

# Taken over at C-BIOS's idle loop (JR $), where no interrupt is being served: a clean
# 40-column text screen first (INITXT), which returns into the program, which returns
# into the idle loop again.
proc start {} {
  set idle [reg pc]
  if {[peek $idle] != 0x18 || [peek [expr {$idle + 1}]] != 0xFE} {
    if {[machine_info time] > 10} {
      finish "cannot run: C-BIOS did not reach its idle loop"
    }
    after time 0.1 start
    return
  }
  set image [read_file image.bin]
  load $image
  if {[info exists ::finished]} return
  poke $::LINL40 40
  set caller_sp [reg sp]
  set sp [expr {$caller_sp - 4}]
  poke16 $sp [word_at $image 5]
  poke16 [expr {$sp + 2}] $idle
  reg sp $sp
  reg pc $::INITXT
  debug set_bp $idle "\[reg sp\] == $caller_sp" judge
  if {[info exists ::tape]} {
    cassetteplayer insert $::dir/$::tape
    cassetteplayer play
  }
  after time [expr {$::RUN_SECONDS + $::tape_seconds}] judge
}

# How long the tape plays, at most: a WAV by its size and byte rate; a .cas as openMSX
# plays it, at 3,744 baud with 2 s of silence and a long header before the first block
# and 1 s and a short one before the others (about 3 and 1.6 s), 11 bits a byte.
proc tape_seconds {} {
  set bytes [read_file $::tape]
  if {[string range $bytes 0 3] eq "RIFF"} {
    binary scan $bytes @28iu byte_rate
    return [expr {[string length $bytes] / double($byte_rate)}]
  }
  return [expr {8 + [string length $bytes] * 11 / 3744.0}]
}

set tape_seconds 0
if {[info exists env(RUN_ON_MSX_TAPE)]} {
  set tape $env(RUN_ON_MSX_TAPE)
  set tape_seconds [tape_seconds]
}

set file [open $dir/text r]
fconfigure $file -encoding utf-8
set text [string trimright [read $file] " "]
close $file

if {[info exists env(RUN_ON_MSX_DISK)]} {
  after time 1 [list watch_cartridge $DISK_SECONDS]
} elseif {[info exists env(RUN_ON_MSX_CARTRIDGE)]} {
  after time 1 watch_cartridge
} else {
  after time 2.5 start
}
set real_seconds [expr {30 + int($tape_seconds) + ([info exists env(RUN_ON_MSX_DISK)] ? 60 : 0)}]
after realtime $real_seconds {
  finish "cannot run: no verdict within $real_seconds seconds"
}
