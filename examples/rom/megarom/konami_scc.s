; Konami SCC: 8 KiB segments; a write at 9000h selects the one seen at 8000h-9FFFh.
; Linked with segment0.s and -b _SEG8=0x88000.
        .module konami_scc
        select_8000 == 0x9000
        segment == 8

        .area   _SEG8
        .ascii  "Konami SCC: segment 8 at 8000h"
        .db     0
