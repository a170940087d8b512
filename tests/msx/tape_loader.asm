; A tape loader for the emulated MSX, so that the tests can load a .cas or a WAV through
; the machine's own cassette input on a BIOS that has no tape routines (C-BIOS). It reads
; one binary file, the way BLOAD "CAS:",R does: the file header block (ten bytes D0 and
; a name of six), then the data block (start, end and execution address, then the bytes
; from start to end), and jumps to the execution address.
;
; Assembled with pasmo --bin into a load image of its own: the first seven bytes are the
; BLOAD header, so that run-on-msx loads and starts it as it does any image.
;
; It reads as the MSX BIOS does, so that a tape it loads is one a real machine loads,
; and one with a header too short for the BIOS fails here too:
; - A header is 1,111 cycles in a row whose lengths lie within 35 microseconds of each
;   other (the longest less the shortest); the 256 after them are averaged, the length of a 1 bit's cycle. One and a half
;   times it (LOWLIM) is the shortest cycle taken for a start bit; the length itself
;   (WINWID) is the window in which a bit's transitions are counted. So any baud rate
;   reads, a .cas as openMSX plays it (3,744 baud) as well as WAVs at 1200 and 2400.
; - A byte is a start bit, a negative transition then a cycle longer than LOWLIM, then 8
;   data bits, low first: 0 or 1 transitions in the window make a 0, 2 or 3 a 1, more is
;   an error. After each bit one more transition (odd count) or two (even) bring the
;   reading to the next bit's start. The stop bits are the short cycles before the next
;   start bit.
; - Which way the transition that begins a bit goes is taken from each block's first
;   start bit, whose first half is the first half-cycle as long as a 1-bit cycle: openMSX
;   plays a .cas with each bit beginning on a rise of the input and pelmo's WAVs with
;   each on a fall, and a reader held to one way finds the other's start bits half a
;   bit late.
;
; Cycles are timed in passes of a loop of 34 T-states (M1 wait states counted), from a
; transition of the input to the next the same way; the instructions between two cycles are counted too
; where a length must be true (the average), and left out where only differences count
; (the header's run). The window is WINWID passes of a loop of 44 T-states: about 1.3
; times the 1-bit cycle, with the instructions before it about 1.4 to 1.7 times, which
; holds a 0 bit's middle transition and a 1 bit's second and never the transition that
; ends the bit.
;
; What the run ended in is left at status (LOADER + 3), for the script to report; a read
; error or a tape that stops inside a block leaves the block's own status.

PPI_C           equ 0AAh        ; bit 4: cassette motor, 0 = on
PSG_ADDRESS     equ 0A0h
PSG_READ        equ 0A2h
PSG_PORT_A      equ 14          ; bit 7: the cassette input
BINARY_TYPE     equ 0D0h
DATA_LOWEST     equ 8000h       ; RAM from here up to the loader

STATUS_FILE_HEADER  equ 1       ; looking for the file header block's header
STATUS_FILE_BLOCK   equ 2       ; reading the file header block
STATUS_DATA_HEADER  equ 3       ; looking for the data block's header
STATUS_DATA_BLOCK   equ 4       ; reading the data block
STATUS_STARTED      equ 5       ; the program was started
STATUS_WRONG_TYPE   equ 80h     ; a type byte other than D0 (at found_type)
STATUS_NO_ROOM      equ 81h     ; the data would not fit between 8000 and the loader

SENSE_FALLS     equ 1           ; each bit begins with a fall of the input
SENSE_RISES     equ 2           ; with a rise

PASS_T          equ 34          ; T-states of a pass of the timing loop (rise, fall)
RUN_CYCLES      equ 1111        ; cycles in a row that make a header
; 35 microseconds are 125 T-states at 3.58 MHz: a spread of 3 passes (102) is below it,
; one of 4 (136) is not.
SPREAD_LIMIT    equ 125 / PASS_T + 1
; T-states of a cycle outside the timing loop while averaging, from the read that sees
; a fall to the first read of the next cycle (151) and from the read that sees the rise
; to the first read of the fall (50): added to the mean, in 256ths of a pass.
AVERAGE_DEAD    equ (201 * 256 + PASS_T / 2) / PASS_T
; The same while looking for a start bit (131 + 50), in whole passes.
START_DEAD      equ (181 + PASS_T / 2) / PASS_T
; And of a half-cycle while looking for a block's first start bit (96 or 91).
HALF_DEAD       equ (94 + PASS_T / 2) / PASS_T

        org 0E000h - 7
        db 0FEh
        dw loader, loader_end - 1, loader

loader: jp start
status:         db 0            ; +3
found_type:     db 0            ; +4
tape_name:      ds 6            ; +5
addresses:                      ; +11: start, end, exec as read
data_start:     dw 0
data_end:       dw 0
data_exec:      dw 0
; From the last header, for a look afterwards: WINWID and the start bit's limit in
; passes as measured (next to each other, read as one word), LOWLIM.
winwid:         db 0            ; +17
start_limit:    db 0            ; +18
lowlim:         db 0            ; +19
sense:          db 0            ; +20: how the bits begin, SENSE_FALLS or _RISES; 0 unknown
saved_sp:       dw 0

start:  di
        ld (saved_sp),sp
        ld a,STATUS_FILE_HEADER
        ld (status),a
        in a,(PPI_C)
        and 0EFh
        out (PPI_C),a
        ld a,PSG_PORT_A
        out (PSG_ADDRESS),a

        call find_header
        ld a,STATUS_FILE_BLOCK
        ld (status),a
        ld b,10
type_loop:
        call read_byte
        cp BINARY_TYPE
        jr nz,wrong_type
        djnz type_loop
        ld hl,tape_name
        ld b,6
name_loop:
        call read_byte
        ld (hl),a
        inc hl
        djnz name_loop

        ld a,STATUS_DATA_HEADER
        ld (status),a
        call find_header
        ld a,STATUS_DATA_BLOCK
        ld (status),a
        ld hl,addresses
        ld b,6
address_loop:
        call read_byte
        ld (hl),a
        inc hl
        djnz address_loop

        ; The bytes from start to end must land in RAM below the loader: start at 8000
        ; or above, end below the loader, and end no lower than start - 1 (no bytes).
        ; Done in the time of the stop bits.
        ld hl,(data_start)
        ld a,h
        cp DATA_LOWEST / 256
        jr c,no_room
        ld hl,(data_end)
        ld de,loader
        or a
        sbc hl,de
        jr nc,no_room
        ld hl,(data_end)
        ld de,(data_start)
        or a
        sbc hl,de
        inc hl                  ; the count: end - start + 1
        bit 7,h
        jr nz,no_room           ; end more than one below start
        ld b,h
        ld c,l
        ld hl,(data_start)
data_loop:
        ld a,b
        or c
        jr z,loaded
        call read_byte
        ld (hl),a
        inc hl
        dec bc
        jr data_loop

loaded: ld a,STATUS_STARTED
        ld (status),a
        call motor_off
        ei
        ld hl,(data_exec)
        jp (hl)

wrong_type:
        ld (found_type),a
        ld a,STATUS_WRONG_TYPE
        jr stop
no_room:
        ld a,STATUS_NO_ROOM
stop:   ld (status),a
give_up:
        ld sp,(saved_sp)
        call motor_off
        ei
        ret

motor_off:
        in a,(PPI_C)
        or 10h
        out (PPI_C),a
        ret

; The timing loop: waits while the input is low (rise) or high (fall), counting B down
; a pass at a time: IN A,(C) 14, RET cc not taken 6, DJNZ 14. In: C the PSG's read
; port, carry clear. Out: carry set when B ran out first.
rise:   in a,(c)
        ret m
        djnz rise
        scf
        ret
fall:   in a,(c)
        ret p
        djnz fall
        scf
        ret

; Times a cycle, from just after a fall to the next fall. Out: A its passes, carry set
; when it took more than 255.
cycle_falls:
        ld b,255                ; 8
        or a                    ; 5
        call rise               ; 18
        ret c                   ; 6
        call fall               ; 18
        ret c                   ; 6
        ld a,b                  ; 5
        cpl                     ; 5: 255 - B
        ret                     ; 11
; The same from just after a rise to the next rise.
cycle_rises:
        ld b,255
        or a
        call fall
        ret c
        call rise
        ret c
        ld a,b
        cpl
        ret

; Waits for a fall, however long the silence before it.
next_fall:
        ld b,0
        or a
        call rise
        jr c,next_fall
next_fall_low:
        ld b,0
        or a
        call fall
        jr c,next_fall_low
        ret

; Finds a header (1,111 cycles in a row whose lengths spread over less than 35
; microseconds) and averages the next 256 cycles into WINWID, LOWLIM and the start bit's
; limit. Silence or a cycle that breaks the spread starts the run again, from that
; cycle. Out: C the PSG's read port.
find_header:
        ld c,PSG_READ
header_again:
        call next_fall
        call cycle_falls
        jr c,header_again
new_run:                        ; A: the run's first cycle
        ld d,a                  ; D: the run's shortest cycle
        ld e,a                  ; E: its longest
        ld hl,RUN_CYCLES - 1
run_loop:
        call cycle_falls
        jr c,header_again
        cp d
        jr nc,run_not_shorter
        ld d,a
run_not_shorter:
        cp e
        jr c,run_not_longer
        ld e,a
run_not_longer:
        ld b,a
        ld a,e
        sub d
        cp SPREAD_LIMIT
        ld a,b
        jr nc,new_run
        dec hl
        ld a,h
        or l
        jr nz,run_loop

        ld hl,0                 ; the sum of the passes of 256 cycles
        ld e,0
average_loop:
        call cycle_falls        ; 18
        jr c,header_again       ; 8
        add a,l                 ; 5
        ld l,a                  ; 5
        jr nc,average_next      ; 13, or 8 and 5 for the INC
        inc h
average_next:
        dec e                   ; 5
        jr nz,average_loop      ; 13
        ld de,AVERAGE_DEAD
        add hl,de               ; HL: the 1-bit cycle in passes, in 256ths
        jr c,header_again       ; no header's cycles are as long
        call rounded
        ld (winwid),a
        ld d,h
        ld e,l
        srl d
        rr e
        add hl,de               ; one and a half times it
        jr c,header_again
        call rounded
        jr c,header_again
        ld (lowlim),a
        sub START_DEAD
        jr nc,start_limit_set
        xor a
start_limit_set:
        ld (start_limit),a
        xor a
        ld (sense),a            ; each block's first start bit tells it anew
        ret

; A: HL in 256ths, rounded to a whole; carry set when that is 256.
rounded:
        ld a,l
        rla
        ld a,h
        adc a,0
        ret

; Reads a byte as find_header's figures tell. Out: A the byte. Keeps BC, DE and HL; gives
; up the load on a read error or when the tape stops.
read_byte:
        push bc
        push de
        push hl
        ld c,PSG_READ
        ld hl,(winwid)          ; L: WINWID; H: the start bit's limit
        ld a,(sense)
        dec a
        jr z,falls_begin
        dec a
        jr z,rises_begin
        jr first_start_bit

; A start bit where the bits begin with a fall: a fall, then a cycle from fall to fall
; longer than LOWLIM.
falls_begin:
        ld b,0
        or a
        call rise
        jp c,give_up
        ld b,0
        call fall
        jp c,give_up
falls_search:
        call cycle_falls        ; 18
        jp c,give_up            ; 11
        cp h                    ; 5
        jr c,falls_search       ; 13
        jr z,falls_search
        ld d,0                  ; D: the input's level, low after the start bit's fall
        jr bits

; The same where they begin with a rise.
rises_begin:
        ld b,0
        or a
        call fall
        jp c,give_up
        ld b,0
        call rise
        jp c,give_up
rises_search:
        call cycle_rises        ; 18
        jp c,give_up            ; 11
        cp h                    ; 5
        jr c,rises_search       ; 13
        jr z,rises_search
        ld d,80h
        jr bits

; A block's first start bit, which tells which way its bits begin: the first half-cycle
; longer than three quarters of the 1-bit cycle is the start bit's first half, and the
; transition that began it begins every bit of the block. Then to its end.
first_start_bit:
        ld a,(lowlim)
        srl a
        sub HALF_DEAD
        jr nc,half_limit_set
        xor a
half_limit_set:
        ld h,a                  ; H: the longest short half-cycle, in passes as measured
        ld b,0
        or a
        call rise
        jp c,give_up
high_half:
        ld b,255                ; 8
        or a                    ; 5
        call fall               ; 18
        jp c,give_up            ; 11
        ld a,b                  ; 5
        cpl                     ; 5
        cp h                    ; 5
        jr nc,begun_by_rise     ; 8
        ld b,255                ; 8
        or a                    ; 5
        call rise               ; 18
        jp c,give_up            ; 11
        ld a,b                  ; 5
        cpl                     ; 5
        cp h                    ; 5
        jr c,high_half          ; 13
        ld b,0                  ; a long low half: the input rose in the start bit's middle
        or a
        call fall
        jp c,give_up
        ld d,0
        ld a,SENSE_FALLS
        jr sense_found
begun_by_rise:
        ld b,0
        or a
        call rise
        jp c,give_up
        ld d,80h
        ld a,SENSE_RISES
sense_found:
        ld (sense),a

; The 8 data bits, from the start of the first. In: D the input's level, L WINWID.
bits:   ld h,80h                ; the byte; this bit reaches carry once 8 are in
bit_loop:
        ld b,l                  ; 5
        ld e,0                  ; 8: E counts the transitions in the window
window: in a,(c)                ; 14
        xor d                   ; 5
        jp p,window_same        ; 11
        ld a,d                  ; 5
        xor 80h                 ; 8
        ld d,a                  ; 5
        inc e                   ; 5
window_same:
        djnz window             ; 14
        ld a,e
        cp 4
        jp nc,give_up           ; more than 3 transitions
        rra                     ; carry: an odd count, one transition to the bit's end
        jr c,bit_end
        call transition
        jp c,give_up
bit_end:
        call transition
        jp c,give_up
        ld a,e
        rra
        rra                     ; carry: 2 or 3 transitions, a 1
        rr h
        jr nc,bit_loop
        ld a,h
        pop hl
        pop de
        pop bc
        ret

; Waits for the input to leave level D; D is then the new level. Out: carry set when
; that took more than 256 passes.
transition:
        ld b,0
transition_loop:
        in a,(c)
        xor d
        jp m,transition_seen
        djnz transition_loop
        scf
        ret
transition_seen:
        ld a,d
        xor 80h                 ; clears carry
        ld d,a
        ret

loader_end:
