#include "display_loss.h"

#include "game_window.h"

// Allegro's platform header says whether this build of it talks to an X server.
#include <allegro5/allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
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

// One line on standard error, "<before><display's name><after>", and status 1, at once. Only
// plain memory work, write(2) and _exit, which are safe in a signal handler and with other
// threads stopped anywhere.
[[noreturn]] void tellAndEnd(const char* before, const char* name, const char* after) {
    if (lossTold.test_and_set()) {
        // Another thread saw the loss first and is writing the line: its _exit ends this one.
        for (;;) {
            pause();
        }
    }
    char line[300];
    std::size_t used = 0;
    append(line, used, sizeof line - 1, before);
    append(line, used, sizeof line - 1, name != nullptr && *name != '\0' ? name : "(unnamed)");
    append(line, used, sizeof line - 1, after);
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

[[noreturn]] void tellLossAndEnd(const char* name) {
    tellAndEnd("quivara: the display ", name,
               " was lost (its X server ended or the connection to it broke)");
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

// The window watched. Allegro reads its own connection's events on its own thread and drops a
// DestroyNotify: a window that another program destroys (xdotool windowclose, a task manager
// of the desktop) would leave the game running with no window. So the game opens a connection
// of its own that asks for the window's structure events and makes no request after that: all
// that can come on it is such an event, 32 bytes each, or the error of that one request. The
// main thread is told of each arrival by SIGIO, and reads them off the socket in the handler
// with read(2) alone, in the protocol's own layout, since no Xlib call is safe there.
constexpr std::size_t kWireEventSize = 32;
constexpr unsigned char kWireError = 0;
constexpr unsigned char kWireReply = 1;
constexpr unsigned char kWireDestroyNotify = 17;
constexpr unsigned char kWireGenericEvent = 35;
constexpr unsigned char kBadWindow = 3;

// Kept for the whole run, as every connection of the game is.
Display* watchConnection = nullptr;
int watchSocket = -1;
std::uint32_t watchedWindow = 0;
// The packet being read, and how much of what follows its 32 bytes is to be skipped.
unsigned char packet[kWireEventSize];
std::size_t packetUsed = 0;
std::size_t packetSkip = 0;

std::uint32_t wireWord(const unsigned char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word); // Xlib asks for the client's own byte order
    return word;
}

[[noreturn]] void tellWindowGoneAndEnd() {
    tellAndEnd("quivara: the game's window on the display ", displayName,
               " was destroyed by another program");
}

void onWindowGoneTimer(int) {
    tellWindowGoneAndEnd();
}

// A connection that the server cuts (xdotool windowkill, a killed client) loses its windows
// too, so the watch hears of the window as well: the display lost is the truth then, and
// Allegro's thread tells it within milliseconds, once it reads the closed connection. The
// window's end is told only if that has not come in half a second.
void windowGone() {
    struct sigaction onTimer {};
    onTimer.sa_handler = onWindowGoneTimer;
    sigemptyset(&onTimer.sa_mask);
    sigaction(SIGALRM, &onTimer, nullptr);
    itimerval once{};
    once.it_value.tv_usec = 500000;
    setitimer(ITIMER_REAL, &once, nullptr);
}

void takePacket() {
    unsigned char type = packet[0] & 0x7f; // the high bit marks an event sent by a client
    if (type == kWireDestroyNotify && wireWord(packet + 8) == watchedWindow) {
        windowGone();
    }
    // The one request, the event selection, failed: the window was gone before it.
    if (type == kWireError && packet[1] == kBadWindow) {
        windowGone();
    }
    // Longer packets than 32 bytes: not expected here, skipped whole all the same.
    if (type == kWireReply || type == kWireGenericEvent) {
        packetSkip = std::size_t{4} * wireWord(packet + 4);
    }
}

void onWatchedInput(int) {
    int savedErrno = errno;
    for (;;) {
        unsigned char skipped[256];
        bool skipping = packetSkip > 0;
        std::size_t room =
            skipping ? std::min(packetSkip, sizeof skipped) : kWireEventSize - packetUsed;
        ssize_t n = read(watchSocket, skipping ? skipped : packet + packetUsed, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n <= 0) {
            // The server closed the connection, or it broke: the display is lost.
            tellLossAndEnd(displayName);
        }
        if (skipping) {
            packetSkip -= static_cast<std::size_t>(n);
            continue;
        }
        packetUsed += static_cast<std::size_t>(n);
        if (packetUsed == kWireEventSize) {
            packetUsed = 0;
            takePacket();
        }
    }
    errno = savedErrno;
}

// On the main thread, once the window is made. A connection that cannot be made leaves the
// window unwatched, as before: the game goes on.
void watchWindow(ALLEGRO_DISPLAY* display) {
    if (display == nullptr) {
        return;
    }
    Display* own = XOpenDisplay(nullptr); // DISPLAY, as Allegro opens it
    if (own == nullptr) {
        return;
    }
    watchConnection = own;
    watchedWindow = static_cast<std::uint32_t>(al_get_x_window_id(display));
    // Flushed, not synced: an error of the request comes on the socket, read below, and not
    // to Xlib's handler, which would end the game through exit().
    XSelectInput(own, static_cast<Window>(watchedWindow), StructureNotifyMask);
    XFlush(own);
    watchSocket = ConnectionNumber(own);
    struct sigaction onInput {};
    onInput.sa_handler = onWatchedInput;
    onInput.sa_flags = SA_RESTART;
    sigemptyset(&onInput.sa_mask);
    sigaction(SIGIO, &onInput, nullptr);
    // Only this thread is told, so that the handler never runs twice at once.
    f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(syscall(SYS_gettid))};
    fcntl(watchSocket, F_SETOWN_EX, &owner);
    fcntl(watchSocket, F_SETFL, fcntl(watchSocket, F_GETFL) | O_NONBLOCK | O_ASYNC);
    // The game's own end destroys the window too (Allegro's shutdown, registered before this):
    // no loss, so the watch ends first.
    std::atexit(stopWatchingWindow);
    // What came before the socket was armed gives no signal: read it now, on this thread.
    raise(SIGIO);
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
    watchWindow(gameWindow.display);
}

void stopWatchingWindow() {
    // Ignored from now on; the connection stays open, unread, until the process ends.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGIO, &ignore, nullptr);
    sigaction(SIGALRM, &ignore, nullptr);
}

#else

void endGameOnDisplayLoss() {}
void guardWindowMaking() {}
void endWindowMakingGuard() {}
void stopWatchingWindow() {}

#endif
