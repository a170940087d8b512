; ASCII8: 8 KiB segments; a write at 7000h selects the one seen at 8000h-9FFFh.
; Linked with segment0.s and -b _SEG4=0x48000.
        .module ascii8
        select_8000 == 0x7000
        segment == 4

        .area   _SEG4
        .ascii  "ASCII8: segment 4 at 8000h"
        .db     0
