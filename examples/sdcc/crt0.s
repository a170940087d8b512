; Start-up code of a BLOAD program built with SDCC. It stands at the load address,
; C000, where BLOAD ,R starts the program; it copies the initialised variables' values
; into place, calls main and returns to BASIC. It writes no load header: pelmo does.
; It takes 19 bytes, so the code can start at C020 (sdcc --code-loc 0xC020).
        .module crt0
        .globl  _main
        .globl  l__INITIALIZER
        .globl  s__INITIALIZER
        .globl  s__INITIALIZED

        .area   _HEADER (ABS)
        .org    0xC000
start:
        ld      bc, #l__INITIALIZER
        ld      a, b
        or      a, c
        jr      z, 1$
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
1$:     call    _main
        ret

        ; The areas in the order the linker lays them out: code and constants, the
        ; initialised variables' values, then the variables' room.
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
