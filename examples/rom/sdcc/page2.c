/* The part of the 32 KiB ROM that lies at 8000h (sdcc --codeseg PAGE2 --constseg PAGE2,
   linked with -Wl-b_PAGE2=0x8000): its code and its text run and read only once the
   start-up code has selected the cartridge's slot in page 2. */
static const char rest[] = ": 32 KiB, page 2 at 8000h";

/* The BIOS's CHPUT prints the character in A, which is where SDCC passes it. */
static void chput(char c) __naked __sdcccall(1) {
    (void)c;
    __asm
        jp 0x00A2
    __endasm;
}

static void print(const char *text) {
    while (*text)
        chput(*text++);
}

void greet(const char *first) {
    print(first);
    print(rest);
}
