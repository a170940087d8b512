; A tape loader for the emulated MSX, so that the tests can load a .cas or a WAV through
; the machine's own cassette input on a BIOS that has no tape routines (C-BIOS). It reads
; one binary file, the way BLOAD "CAS:",R does: the file header block (ten bytes D0 and
; a name of six), then the data block (start, end and execution address, then the bytes
; from start to end), and jumps to the execution address.
;
; Assembled with pasmo --bin into a load image of its own: the first seven bytes are the
; BLOAD header, so that run-on-msx loads and starts it as it does any image.
;
; How it reads: the input's edges are timed by a tight loop of 33 T-states a pass (with
; the M1 wait state). Each header is a long run of cycles of the short kind; their mean,
; over 128 cycles, gives the thresholds, so any baud rate and any playback speed reads.
; A bit is told by its first cycle: two short half-cycles are a 1 (whose second cycle
; is then passed over), two long ones a 0. Each byte begins at the first long
; half-cycle, the start bit's, which puts the reading in phase again byte by byte.
;
; What the run ended in is left at status (LOADER + 3), for the script to report.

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
cycle_mean:     db 0            ; +17: passes of a header's cycle, for a look afterwards
half_threshold: db 0            ; +18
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
        ; Done in the time of the stop bits; D and E are read_byte's, kept.
        push de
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
        pop de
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
        ld sp,(saved_sp)
        call motor_off
        ei
        ret

motor_off:
        in a,(PPI_C)
        or 10h
        out (PPI_C),a
        ret

; Waits for the next edge of the input. In: C passes so far, E the level. Out: C counted
; on by a pass per 33 T-states until the input changed, E the new level.
half:   inc c                   ; 5
        in a,(PSG_READ)         ; 12
        xor e                   ; 5
        jp p,half               ; 11
        ld a,e
        xor 80h
        ld e,a
        ret

; A whole cycle: C its passes. Waits two edges.
cycle:  ld c,0
        call half
        jr half

; Finds a header: 128 cycles are timed, and their mean taken; the next 256 must each lie
; within half and one and a half times that mean, or the search starts again (silence,
; noise, the end of a block). Out: D the cycle threshold (one and a half times the mean),
; half_threshold half of it, E the level.
find_header:
        in a,(PSG_READ)
        and 80h
        ld e,a
        ld hl,0
        ld b,128
sum_loop:
        call cycle
        ld a,c
        add a,l
        ld l,a
        jr nc,sum_next
        inc h
sum_next:
        djnz sum_loop
        add hl,hl               ; H: the mean, sum / 128
        ld a,h
        cp 4
        jr c,find_header        ; too short to time
        ld (cycle_mean),a
        srl a
        ld l,a                  ; L: half the mean, the lowest a cycle may be
        add a,h
        jr nc,threshold_set
        ld a,255
threshold_set:
        ld d,a
        srl a
        ld (half_threshold),a
        ld b,0                  ; 256 cycles
check_loop:
        call cycle
        ld a,c
        cp d
        jr nc,find_header
        cp l
        jr c,find_header
        djnz check_loop
        ret

; Reads a byte. In: D, E as find_header left them. Out: A the byte. Keeps BC and HL.
read_byte:
        push bc
        push hl
        ld a,(half_threshold)
        ld h,a
wait_start:                     ; the stop bits and the header are short half-cycles
        ld c,0
        call half
        ld a,h
        cp c
        jr nc,wait_start
        call half               ; the start bit's second half
        ld b,8
bit_loop:
        call cycle
        ld a,c
        cp d
        jr nc,bit_set           ; a long cycle: 0, carry clear
        call cycle              ; a 1's second cycle
        scf
bit_set:
        rr l
        djnz bit_loop
        ld a,l
        pop hl
        pop bc
        ret

loader_end:
