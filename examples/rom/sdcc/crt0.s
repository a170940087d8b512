; Start-up code of a 32 KiB cartridge ROM built with SDCC, at 4000h-BFFFh. It carries
; the cartridge header, so it must be linked first. The BIOS selects the cartridge's
; slot only in page 1 (4000h-7FFFh), where INIT lies; this code selects it in page 2
; (8000h-BFFFh) too, copies the initialised variables' values from the ROM into RAM
; (sdcc --data-loc 0xC000), and calls main. The header takes 16 bytes, and this code
; follows it in _CODE: sdcc --code-loc 0x4010.
        .module crt0
        .globl  _main
        .globl  l__INITIALIZER
        .globl  s__INITIALIZER
        .globl  s__INITIALIZED

RSLREG  = 0x0138                ; reads the primary slot register
ENASLT  = 0x0024                ; selects slot A in the page of address H
EXPTBL  = 0xFCC1                ; for each primary slot, bit 7 set if it is expanded
SLTTBL  = 0xFCC5                ; for each primary slot, its secondary slot register

        .area   _HEADER (ABS)
        .org    0x4000
        .db     0x41, 0x42      ; AB
        .dw     init            ; INIT
        .dw     0, 0, 0         ; STATEMENT, DEVICE, TEXT: none
        .db     0, 0, 0, 0, 0, 0

        .area   _CODE
init::
        call    select_page_2
        ld      bc, #l__INITIALIZER
        ld      a, b
        or      a, c
        jr      z, 1$
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
1$:     call    _main
        ; A cartridge's program owns the machine: it does not return to the BIOS.
2$:     jr      2$

; Gives page 2 the slot (and subslot) that page 1 has.
select_page_2::
        call    RSLREG
        rrca
        rrca
        and     a, #0x03        ; page 1's primary slot
        ld      c, a
        ld      b, #0
        ld      hl, #EXPTBL
        add     hl, bc
        ld      a, (hl)
        and     a, #0x80
        or      a, c
        ld      c, a            ; the slot's ID, subslot still 0
        inc     hl
        inc     hl
        inc     hl
        inc     hl
        ld      a, (hl)         ; SLTTBL's entry for the slot
        and     a, #0x0C        ; page 1's subslot, where the ID holds it
        or      a, c
        ld      h, #0x80
        call    ENASLT
        ei
        ret

        ; The areas in the order the linker lays them out: code and constants, the
        ; initialised variables' values, then the variables' room in RAM.
        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP
