; Konami SCC in 16 KiB banks: bank n (n even) is linked at n x 10000h + 8000h and fills
; segments n and n + 1, seen at 8000h and A000h after writes at 9000h and B000h. The
; line printed lies in the bank's upper half, at A000h. Linked with bank0_16k.s and
; -b _BANK6=0x68000.
        .module konami_scc_16k
        select_8000 == 0x9000
        select_a000 == 0xB000
        segment_8000 == 6
        segment_a000 == 7

        .area   _BANK6
lower:  .ascii  "Konami SCC: bank 6, lower half"
        .db     0
        .ds     0x2000 - (. - lower)
text::  .ascii  "Konami SCC: bank 6, upper half"
        .db     0
