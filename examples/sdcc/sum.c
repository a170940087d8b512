/* A BLOAD program built with SDCC: it prints a sum of products of initialised
   variables and constants through the BIOS, so that any area out of place shows. */

/* Initialised variables: their values come from the copy that the start-up code
   makes. */
static int counts[] = {12, 30, 58};
static char label[] = "SDCC sum: ";

/* Constants, which stay with the code. */
static const int weights[] = {1, 2, 3};
static const char done[] = " (12+60+174)";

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

static void print_number(unsigned value) {
    char digits[6];
    char *at = digits + sizeof digits - 1;
    *at = 0;
    do {
        *--at = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    print(at);
}

void main(void) {
    unsigned total = 0;
    unsigned char k;
    for (k = 0; k < 3; ++k)
        total += counts[k] * weights[k];
    print(label);
    print_number(total);
    print(done);
}
