; A cartridge ROM, assembled with pasmo and made a ROM by pelmo. At 4000h:
;   pasmo --hex hello_rom.asm hello_rom.hex
;   pelmo --format rom --rom-size 16 hello_rom.hex hello_rom.rom
; or at 8000h, 8 KiB, the size pelmo picks for it:
;   pasmo --equ ORIGIN=8000h --hex hello_rom.asm hello_8000.hex
;   pelmo --format rom hello_8000.hex hello_8000.rom
; At power-on the BIOS finds the header, selects the cartridge's slot in the page where
; INIT lies (4000h-7FFFh or 8000h-BFFFh) and calls INIT, which prints a line naming
; that address on a 40-column text screen and stays there.
CHPUT   equ     00A2h           ; prints the character in A
INITXT  equ     006Ch           ; clears the screen in the text mode of LINL40 columns
LINL40  equ     0F3AEh

        if      defined ORIGIN = 0
ORIGIN  equ     4000h
        endif

        org     ORIGIN
        db      "AB"
        dw      init            ; INIT
        dw      0, 0, 0         ; STATEMENT, DEVICE, TEXT: none
        db      0, 0, 0, 0, 0, 0

init:   ld      a, 40
        ld      (LINL40), a
        call    INITXT
        ld      hl, greeting
print:  ld      a, (hl)
        or      a
        jr      z, idle
        call    CHPUT
        inc     hl
        jr      print
; A cartridge's program owns the machine: it does not return to the BIOS.
idle:   jr      idle

greeting:
        db      "Hello from a pelmo ROM at ", "0" + ORIGIN / 1000h, "000!", 0
