#include "display_loss.h"

// Allegro's platform header says whether this build of it talks to an X server.
#include <allegro5/allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic_flag lossTold = ATOMIC_FLAG_INIT;

void append(char* line, std::size_t& used, std::size_t room, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > room - used) {
        length = room - used;
    }
    std::memcpy(line + used, text, length);
    used += length;
}

// Xlib's own handler calls exit(), whose exit handlers (Allegro's shutdown) then wait for the
// main thread, which sits in the event wait for ever, or race it and crash. Here nothing runs
// after the message: _exit takes no lock and calls no exit handler. Only plain memory work and
// write(2), since other threads may be stopped anywhere.
int endOnLostDisplay(Display* display) {
    if (lossTold.test_and_set()) {
        // Another thread saw the loss first and is writing the line: its _exit ends this one.
        for (;;) {
            pause();
        }
    }
    char line[300];
    std::size_t used = 0;
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    append(line, used, sizeof line - 1, "quivara: the display ");
    append(line, used, sizeof line - 1, name != nullptr && *name != '\0' ? name : "(unnamed)");
    append(line, used, sizeof line - 1,
           " was lost (its X server ended or the connection to it broke)");
    line[used++] = '\n';
    for (std::size_t written = 0; written < used;) {
        ssize_t n = write(STDERR_FILENO, line + written, used - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    _exit(1);
}

} // namespace

void endGameOnDisplayLoss() {
    // Process-wide and kept: Allegro never sets an I/O error handler of its own.
    XSetIOErrorHandler(endOnLostDisplay);
}

#else

void endGameOnDisplayLoss() {}

#endif
