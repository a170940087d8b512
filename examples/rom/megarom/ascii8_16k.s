; ASCII8 in 16 KiB banks, as some SDCC libraries link it: bank n is linked at
; n x 10000h + 8000h and fills segments 2n and 2n + 1, seen at 8000h and A000h after
; writes at 7000h and 7800h; pelmo takes that number with --bank-unit 16. The line
; printed lies in the bank's upper half, at A000h. Linked with bank0_16k.s and
; -b _BANK3=0x38000.
        .module ascii8_16k
        select_8000 == 0x7000
        select_a000 == 0x7800
        segment_8000 == 6
        segment_a000 == 7

        .area   _BANK3
lower:  .ascii  "ASCII8: bank 3, lower half"
        .db     0
        .ds     0x2000 - (. - lower)
text::  .ascii  "ASCII8: bank 3, upper half"
        .db     0
