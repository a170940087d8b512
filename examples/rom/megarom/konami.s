; Konami: 8 KiB segments; a write at 8000h selects the one seen at 8000h-9FFFh.
; Linked with segment0.s and -b _SEG7=0x78000.
        .module konami
        select_8000 == 0x8000
        segment == 7

        .area   _SEG7
        .ascii  "Konami: segment 7 at 8000h"
        .db     0
