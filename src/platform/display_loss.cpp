#include "display_loss.h"

// Allegro's platform header says whether this build of it talks to an X server.
#include <allegro5/allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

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

// One line on standard error and status 1, at once. Only plain memory work, write(2) and
// _exit, which are safe in a signal handler and with other threads stopped anywhere.
[[noreturn]] void tellLossAndEnd(const char* name) {
    if (lossTold.test_and_set()) {
        // Another thread saw the loss first and is writing the line: its _exit ends this one.
        for (;;) {
            pause();
        }
    }
    char line[300];
    std::size_t used = 0;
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

// Xlib's own handler calls exit(), whose exit handlers (Allegro's shutdown) then wait for the
// main thread, which sits in the event wait for ever, or race it and crash. Here nothing runs
// after the message: _exit takes no lock and calls no exit handler.
int endOnLostDisplay(Display* display) {
    tellLossAndEnd(display != nullptr ? DisplayString(display) : nullptr);
}

// While the window is made, the GL driver talks to the X server through its own connection,
// which Xlib's handler does not cover: a server that dies then can make the driver fault. The
// guard below tells such a fault from any other by asking the server's socket whether it is
// still there. All of it is set up before the guard is armed.
char displayName[128];
sockaddr_un serverSocket{};
bool serverSocketKnown = false;
struct sigaction savedSegv {};
struct sigaction savedBus {};

// Where a local display (":N", ":N.S", "unix:N") listens; false for any other, which is then
// never taken for lost.
bool localServerSocket(const char* display, sockaddr_un& address) {
    if (std::strncmp(display, "unix:", 5) == 0) {
        display += 4;
    }
    if (display[0] != ':' || display[1] < '0' || display[1] > '9') {
        return false;
    }
    std::string path = "/tmp/.X11-unix/X";
    for (const char* digit = display + 1; *digit >= '0' && *digit <= '9'; ++digit) {
        path += *digit;
    }
    if (path.size() >= sizeof address.sun_path - 1) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool connects(const sockaddr_un& address, socklen_t length) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true; // cannot tell: not taken for lost
    }
    bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return answered;
}

// The server is there when its socket takes a connection, by its path or, as Xlib tries
// first on Linux, by the same name in the abstract namespace.
bool serverAnswers() {
    if (!serverSocketKnown) {
        return true;
    }
    if (connects(serverSocket, sizeof serverSocket)) {
        return true;
    }
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::size_t length = std::strlen(serverSocket.sun_path);
    std::memcpy(abstract.sun_path + 1, serverSocket.sun_path, length);
    return connects(abstract, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length));
}

void onFaultWhileMakingWindow(int signal, siginfo_t* info, void*) {
    if (!serverAnswers()) {
        tellLossAndEnd(displayName);
    }
    // The server is there: a fault of the game or of a library like any other. The handler that
    // was there before (the default, or a sanitizer's) takes it: a fault happens again when this
    // returns, a signal sent by someone is sent again.
    sigaction(signal, signal == SIGSEGV ? &savedSegv : &savedBus, nullptr);
    if (info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

} // namespace

void endGameOnDisplayLoss() {
    // Process-wide and kept: Allegro never sets an I/O error handler of its own.
    XSetIOErrorHandler(endOnLostDisplay);
}

void guardWindowMaking() {
    const char* display = std::getenv("DISPLAY");
    display = display != nullptr ? display : "";
    std::strncpy(displayName, display, sizeof displayName - 1);
    serverSocketKnown = localServerSocket(display, serverSocket);
    struct sigaction guard {};
    guard.sa_sigaction = onFaultWhileMakingWindow;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGSEGV, &guard, &savedSegv);
    sigaction(SIGBUS, &guard, &savedBus);
}

void endWindowMakingGuard() {
    sigaction(SIGSEGV, &savedSegv, nullptr);
    sigaction(SIGBUS, &savedBus, nullptr);
}

#else

void endGameOnDisplayLoss() {}
void guardWindowMaking() {}
void endWindowMakingGuard() {}

#endif
