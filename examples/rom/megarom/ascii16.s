; ASCII16: 16 KiB segments; a write at 7000h selects the one seen at 8000h-BFFFh.
; Linked with segment0.s and -b _SEG3=0x38000.
        .module ascii16
        select_8000 == 0x7000
        segment == 3

        .area   _SEG3
        .ascii  "ASCII16: segment 3 at 8000h"
        .db     0
