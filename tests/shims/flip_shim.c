/* Timing shim for the benchmark, loaded with LD_PRELOAD into the game or the floor program.
 *
 * Wraps al_flip_display, al_wait_for_event and al_wait_for_event_timed (and time(), passed
 * through unchanged) and writes one short text line per call to the file named by
 * QUIVARA_BENCH_LOG, opened once when the library is loaded. Each line is written with a
 * single write(), so the driver can read the file while the process runs. Timestamps are
 * CLOCK_MONOTONIC in nanoseconds, the clock Python's time.monotonic_ns() reads.
 *
 *   L <ns>              the shim was loaded (before main)
 *   f <ns>              al_flip_display was entered
 *   F <ns>              al_flip_display returned
 *   W <ns>              al_wait_for_event was entered
 *   E <ns> <type>       al_wait_for_event returned an event of that ALLEGRO_EVENT_TYPE
 *   P <ns> <type>       al_wait_for_event_timed returned that event type, or -1 on its
 *                       time-out (the memorise pause waits so for the window's exposures)
 *   T <ns> <seconds>    time() returned that value (the game seeds its draw with it)
 *   b <ns> / B <ns>     al_load_bitmap was entered / returned
 *   o <ns> / O <ns>     al_load_font was entered / returned
 *   i <ns> / I <ns>     al_install_system (al_init) was entered / returned
 *   d <ns> / D <ns>     al_create_display was entered / returned
 *
 * Without QUIVARA_BENCH_LOG the wrappers only pass the calls on.
 */
#define _GNU_SOURCE
#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int logFd = -1;

static int64_t nowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

/* Writes the decimal digits of a non-negative or negative value; returns the new end. */
static char* putNumber(char* out, int64_t value) {
    char digits[24];
    int count = 0;
    uint64_t magnitude;
    if (value < 0) {
        *out++ = '-';
        magnitude = (uint64_t)(-(value + 1)) + 1;
    } else {
        magnitude = (uint64_t)value;
    }
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

static void record(char kind, int64_t ns, int hasValue, int64_t value) {
    if (logFd < 0) {
        return;
    }
    char line[64];
    char* end = line;
    *end++ = kind;
    *end++ = ' ';
    end = putNumber(end, ns);
    if (hasValue) {
        *end++ = ' ';
        end = putNumber(end, value);
    }
    *end++ = '\n';
    ssize_t ignored = write(logFd, line, (size_t)(end - line));
    (void)ignored;
}

__attribute__((constructor)) static void openLog(void) {
    int64_t loaded = nowNs();
    const char* path = getenv("QUIVARA_BENCH_LOG");
    if (path != NULL && *path != '\0') {
        logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    record('L', loaded, 0, 0);
}

/* Stores the next definition of `name` in the function pointer at `slot`. */
static void nextSymbol(const char* name, void* slot, size_t size) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        static const char message[] = "flip_shim: a wrapped function is missing\n";
        ssize_t ignored = write(2, message, sizeof message - 1);
        (void)ignored;
        abort();
    }
    memcpy(slot, &symbol, size);
}

void al_flip_display(void) {
    static void (*next)(void) = NULL;
    if (next == NULL) {
        nextSymbol("al_flip_display", &next, sizeof next);
    }
    record('f', nowNs(), 0, 0);
    next();
    record('F', nowNs(), 0, 0);
}

void al_wait_for_event(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event) {
    static void (*next)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT*) = NULL;
    if (next == NULL) {
        nextSymbol("al_wait_for_event", &next, sizeof next);
    }
    record('W', nowNs(), 0, 0);
    next(queue, event);
    /* With a null event the event stays in the queue and its type is not known here. */
    record('E', nowNs(), 1, event != NULL ? (int64_t)event->type : -1);
}

bool al_wait_for_event_timed(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, float seconds) {
    static bool (*next)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT*, float) = NULL;
    if (next == NULL) {
        nextSymbol("al_wait_for_event_timed", &next, sizeof next);
    }
    bool got = next(queue, event, seconds);
    record('P', nowNs(), 1, got && event != NULL ? (int64_t)event->type : -1);
    return got;
}

time_t time(time_t* out) {
    static time_t (*next)(time_t*) = NULL;
    if (next == NULL) {
        nextSymbol("time", &next, sizeof next);
    }
    time_t value = next(out);
    record('T', nowNs(), 1, (int64_t)value);
    return value;
}

ALLEGRO_BITMAP* al_load_bitmap(const char* path) {
    static ALLEGRO_BITMAP* (*next)(const char*) = NULL;
    if (next == NULL) {
        nextSymbol("al_load_bitmap", &next, sizeof next);
    }
    record('b', nowNs(), 0, 0);
    ALLEGRO_BITMAP* bitmap = next(path);
    record('B', nowNs(), 0, 0);
    return bitmap;
}

ALLEGRO_FONT* al_load_font(const char* path, int size, int flags) {
    static ALLEGRO_FONT* (*next)(const char*, int, int) = NULL;
    if (next == NULL) {
        nextSymbol("al_load_font", &next, sizeof next);
    }
    record('o', nowNs(), 0, 0);
    ALLEGRO_FONT* font = next(path, size, flags);
    record('O', nowNs(), 0, 0);
    return font;
}

bool al_install_system(int version, int (*atexitFunction)(void (*)(void))) {
    static bool (*next)(int, int (*)(void (*)(void))) = NULL;
    if (next == NULL) {
        nextSymbol("al_install_system", &next, sizeof next);
    }
    record('i', nowNs(), 0, 0);
    bool installed = next(version, atexitFunction);
    record('I', nowNs(), 0, 0);
    return installed;
}

ALLEGRO_DISPLAY* al_create_display(int width, int height) {
    static ALLEGRO_DISPLAY* (*next)(int, int) = NULL;
    if (next == NULL) {
        nextSymbol("al_create_display", &next, sizeof next);
    }
    record('d', nowNs(), 0, 0);
    ALLEGRO_DISPLAY* display = next(width, height);
    record('D', nowNs(), 0, 0);
    return display;
}
