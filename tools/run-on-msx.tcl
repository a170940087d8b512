# The emulated side of run-on-msx: loads a load image into an MSX1 with C-BIOS the way
# BLOAD "IMAGE",R does, runs it, and writes the verdict and the text screen to the
# file result in RUN_ON_MSX_DIR, which also holds image.bin and text.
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

# The rows of the text screen, trailing blanks dropped; in the 40-column and 32-column
# text modes, where the name table holds the characters.
proc screen_rows {} {
  switch -- [get_screen_mode] {
    TEXT40 { set width 40 }
    1 { set width 32 }
    default { return {} }
  }
  set base [expr {([vdpreg 2] & 0x0F) << 10}]
  set rows {}
  for {set row 0} {$row < 24} {incr row} {
    set codes [debug read_block VRAM [expr {$base + $row * $width}] $width]
    lappend rows [string trimright [msxcode2unicode $codes "?"] " "]
  }
  return $rows
}

proc judge {} {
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
  after time $::RUN_SECONDS judge
}

set file [open $dir/text r]
fconfigure $file -encoding utf-8
set text [string trimright [read $file] " "]
close $file

after time 2.5 start
after realtime 30 {finish "cannot run: no verdict within 30 seconds"}
