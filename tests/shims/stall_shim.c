/* Preloaded into the game by the window tests: opening one named file, or one call made while
 * the window is being made, stalls, so that a test can act in the middle of the loads (the
 * loading picture on the screen) or of al_create_display.
 *
 * QUIVARA_TEST_STALL_FILE     the path as the game opens it (e.g. img/estadosRed/AC.png)
 * QUIVARA_TEST_STALL_CALL     "glXGetFBConfigs": the stall is in that call instead, where the GL
 *                             driver asks the X server for the window's configurations
 * QUIVARA_TEST_STALL_MARK     a file created when the stall begins, for the test to wait on
 * QUIVARA_TEST_STALL_SECONDS  how long it stalls (60 unless given)
 * QUIVARA_TEST_STALL_UNTIL    "gone": instead, until the X server of DISPLAY takes no more
 *                             connections (60 s at most)
 * QUIVARA_TEST_STALL_THEN     "segv": then the game faults there (SIGSEGV), as a crash would
 * QUIVARA_TEST_OPEN_LOG       a file to which every path under img/ is appended as it is opened
 * fopen and open are covered: the game's loaders open their files with one or the other (a
 * test whose mark never comes says so). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static int stalled;

static int (*realOpen(void))(const char*, int, ...) {
    int (*next)(const char*, int, ...);
    *(void**)&next = dlsym(RTLD_NEXT, "open");
    return next;
}

static void sleepFor(double seconds) {
    struct timespec left = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    while (nanosleep(&left, &left) != 0) {
    }
}

/* Whether the X server of DISPLAY (":N") still takes a connection on its socket. */
static int serverAnswers(void) {
    const char* display = getenv("DISPLAY");
    if (display == NULL || display[0] != ':') {
        return 0;
    }
    struct sockaddr_un address = {0};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", atoi(display + 1));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int answered = fd >= 0 && connect(fd, (struct sockaddr*)&address, sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return answered;
}

static void stall(void) {
    stalled = 1;
    const char* mark = getenv("QUIVARA_TEST_STALL_MARK");
    if (mark != NULL && *mark != '\0') {
        int fd = realOpen()(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    const char* until = getenv("QUIVARA_TEST_STALL_UNTIL");
    if (until != NULL && strcmp(until, "gone") == 0) {
        for (int i = 0; i < 6000 && serverAnswers(); ++i) {
            sleepFor(0.01);
        }
    } else {
        const char* seconds = getenv("QUIVARA_TEST_STALL_SECONDS");
        sleepFor(seconds != NULL ? atof(seconds) : 60);
    }
    const char* then = getenv("QUIVARA_TEST_STALL_THEN");
    if (then != NULL && strcmp(then, "segv") == 0) {
        raise(SIGSEGV);
    }
}

static void opening(const char* path) {
    const char* log = getenv("QUIVARA_TEST_OPEN_LOG");
    if (log != NULL && path != NULL && strncmp(path, "img/", 4) == 0) {
        int fd = realOpen()(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dprintf(fd, "%s\n", path);
            close(fd);
        }
    }
    const char* file = getenv("QUIVARA_TEST_STALL_FILE");
    if (!stalled && path != NULL && file != NULL && strcmp(path, file) == 0) {
        stall();
    }
}

static mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

FILE* fopen(const char* path, const char* how) {
    opening(path);
    FILE* (*next)(const char*, const char*);
    *(void**)&next = dlsym(RTLD_NEXT, "fopen");
    return next(path, how);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    opening(path);
    return realOpen()(path, flags, mode);
}

/* GLXFBConfig *glXGetFBConfigs(Display *, int, int *), without GLX's headers. */
void* glXGetFBConfigs(void* display, int screen, int* count) {
    const char* call = getenv("QUIVARA_TEST_STALL_CALL");
    if (!stalled && call != NULL && strcmp(call, "glXGetFBConfigs") == 0) {
        stall();
    }
    void* (*next)(void*, int, int*);
    *(void**)&next = dlsym(RTLD_NEXT, "glXGetFBConfigs");
    return next(display, screen, count);
}
