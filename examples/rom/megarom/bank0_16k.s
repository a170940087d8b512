; Bank 0 of a MegaROM linked in 16 KiB banks, the part the BIOS finds at power-on: the
; bank's own file (konami_scc_16k.s, ascii8_16k.s) gives the addresses whose writes
; select the segments seen at 8000h and A000h (select_8000, select_a000), the two
; segments its 16 KiB bank fills (segment_8000, segment_a000), and the bank's contents,
; with the line to print at text, in its upper half. Assembled with sdasz80 and linked
; with sdldz80, the bank's area placed at bank x 10000h + 8000h, such as
; -b _BANK6=0x68000; then pelmo --mapper MAPPER, with --bank-unit 16 where the bank's
; number counts 16 KiB banks.
        .module bank0_16k
        .globl  select_8000
        .globl  select_a000
        .globl  segment_8000
        .globl  segment_a000
        .globl  text

CHPUT   = 0x00A2                ; prints the character in A
INITXT  = 0x006C                ; clears the screen in the text mode of LINL40 columns
LINL40  = 0xF3AE
RSLREG  = 0x0138                ; reads the primary slot register
ENASLT  = 0x0024                ; selects slot A in the page of address H
EXPTBL  = 0xFCC1                ; for each primary slot, bit 7 set if it is expanded

        .area   _HEADER (ABS)
        .org    0x4000
        .db     0x41, 0x42      ; AB
        .dw     init            ; INIT
        .dw     0, 0, 0         ; STATEMENT, DEVICE, TEXT: none
        .db     0, 0, 0, 0, 0, 0

init:
        ld      a, #40
        ld      (LINL40), a
        call    INITXT
        call    select_page_2
        ld      a, #segment_8000
        ld      (select_8000), a
        ld      a, #segment_a000
        ld      (select_a000), a
        ld      hl, #text
1$:     ld      a, (hl)
        or      a, a
        jr      z, 2$
        call    CHPUT
        inc     hl
        jr      1$
        ; A cartridge's program owns the machine: it does not return to the BIOS.
2$:     jr      2$

; The BIOS selects the cartridge's slot only in page 1 (4000h-7FFFh), where INIT
; lies; this gives page 2 (8000h-BFFFh), where the bank's two segments are seen, the
; same slot and subslot.
select_page_2:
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
