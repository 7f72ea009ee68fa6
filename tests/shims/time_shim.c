/* Preloaded into the game by the window tests: time() alone answers a fixed second, so that
 * the game's draw can be known in advance. The monotonic clock (al_rest) is left alone.
 *
 * QUIVARA_TEST_TIME_FILE  names a file holding the second; read at every call, so a test can
 *                         change the draw between two games of one run.
 * QUIVARA_TEST_TIME       the second, used when no file is named.
 * QUIVARA_TEST_LEAK       when set, each call allocates a block and drops it: a leak planted
 *                         on the game's own call path, to show that LeakSanitizer catches it.
 * With neither time variable set, time() tells the real calendar second. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void* volatile plantedLeak;

static int readSecond(long long* second) {
    const char* path = getenv("QUIVARA_TEST_TIME_FILE");
    if (path != NULL && *path != '\0') {
        FILE* file = fopen(path, "r");
        if (file == NULL) {
            return 0;
        }
        int ok = fscanf(file, "%lld", second) == 1;
        fclose(file);
        return ok;
    }
    const char* text = getenv("QUIVARA_TEST_TIME");
    if (text != NULL && *text != '\0') {
        char* end = NULL;
        *second = strtoll(text, &end, 10);
        return *end == '\0';
    }
    return 0;
}

time_t time(time_t* out) {
    if (getenv("QUIVARA_TEST_LEAK") != NULL) {
        plantedLeak = malloc(4096);
        plantedLeak = NULL;
    }
    long long second;
    time_t now;
    if (readSecond(&second)) {
        now = (time_t)second;
    } else {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (out != NULL) {
        *out = now;
    }
    return now;
}
