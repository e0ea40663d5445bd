/* SPDX-License-Identifier: MIT */
/* Second baseline: the least a program can do for the same promise as
 * the generator (the name holds the earlier file or the whole new one,
 * a crash included, and the new one once the line is printed): create a
 * temporary file, one write of bytes known in advance, fsync, close,
 * rename over the name, fsync the directory, and the closing line.
 * Built with the bytes in include_bytes.h, made by run.sh. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static const unsigned char bytes[] = {
#include "include_bytes.h"
};

int main(void) {
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = dir < 0 ? -1 : open(".logarithm.txt.0", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return 6;
    }
    if (write(fd, bytes, sizeof bytes) != (ssize_t)sizeof bytes || fsync(fd) != 0) {
        close(fd);
        unlink(".logarithm.txt.0");
        return 6;
    }
    if (close(fd) != 0 || rename(".logarithm.txt.0", "logarithm.txt") != 0) {
        unlink(".logarithm.txt.0");
        return 6;
    }
    if (fsync(dir) != 0) {
        return 6;
    }
    fputs("All done ...\n", stdout);
    return 0;
}
