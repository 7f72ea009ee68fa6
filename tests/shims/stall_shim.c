/* Preloaded into the game by the window tests: opening one named file stalls for 60 s, so that a
 * test can act while the game is in the middle of its loads (the loading picture on the screen).
 *
 * QUIVARA_TEST_STALL_FILE  the path as the game opens it (e.g. img/estadosRed/AC.png)
 * QUIVARA_TEST_STALL_MARK  a file created when the stall begins, for the test to wait on
 * fopen and open are covered: the game's loaders open their files with one or the other (a
 * test whose mark never comes says so). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int stalled;

static void stallOn(const char* path) {
    const char* file = getenv("QUIVARA_TEST_STALL_FILE");
    if (stalled || path == NULL || file == NULL || strcmp(path, file) != 0) {
        return;
    }
    stalled = 1;
    const char* mark = getenv("QUIVARA_TEST_STALL_MARK");
    if (mark != NULL && *mark != '\0') {
        int (*realOpen)(const char*, int, ...);
        *(void**)&realOpen = dlsym(RTLD_NEXT, "open");
        int fd = realOpen(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    struct timespec left = {60, 0};
    while (nanosleep(&left, &left) != 0) {
    }
}

static mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

FILE* fopen(const char* path, const char* how) {
    stallOn(path);
    FILE* (*next)(const char*, const char*);
    *(void**)&next = dlsym(RTLD_NEXT, "fopen");
    return next(path, how);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    stallOn(path);
    int (*next)(const char*, int, ...);
    *(void**)&next = dlsym(RTLD_NEXT, "open");
    return next(path, flags, mode);
}
