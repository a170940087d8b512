/* A 32 KiB cartridge ROM built with SDCC: main, in page 1, hands a greeting held in an
   initialised variable (in RAM, its value copied from the ROM by the start-up code) to
   greet, which stands in page 2 with the rest of the line (page2.c). */
void greet(const char *first);

static char greeting[] = "SDCC ROM";

/* The BIOS's INITXT clears the screen in the text mode of LINL40 columns. */
static void text_screen(void) __naked {
    __asm
        ld a, #40
        ld (0xF3AE), a
        jp 0x006C
    __endasm;
}

void main(void) {
    text_screen();
    greet(greeting);
}
