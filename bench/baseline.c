/* SPDX-License-Identifier: MIT */
/* First baseline: the least a program can do to produce the include
 * file, with no promise about the earlier one: one fopen, one fwrite of
 * bytes known in advance, one fclose and the closing line. Built with the
 * bytes in include_bytes.h, made by run.sh from a generated file. */
#include <stdio.h>

static const unsigned char bytes[] = {
#include "include_bytes.h"
};

int main(void) {
    FILE *f = fopen("logarithm.txt", "w");
    if (f == NULL) {
        return 6;
    }
    fwrite(bytes, 1, sizeof bytes, f);
    if (fclose(f) != 0) {
        return 6;
    }
    fputs("All done ...\n", stdout);
    return 0;
}
