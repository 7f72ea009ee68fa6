#include "platform_messages.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <allegro5/allegro_native_dialog.h>
#endif

std::string noDisplayMessage() {
#if defined(_WIN32)
    return "quivara: no display could be opened (check the graphics driver)\n";
#elif defined(__EMSCRIPTEN__)
    return "quivara: no display could be opened (the browser gave the page no WebGL)\n";
#else
    // Without an X server the mouse driver and the display are what fail first.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "quivara: no display could be opened: DISPLAY is not set; "
               "DISPLAY must name a running X display\n";
    }
    return std::string("quivara: no display could be opened on DISPLAY=") + display +
           "; DISPLAY must name a running X display\n";
#endif
}

void reportStartUpFailure(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
#ifdef _WIN32
    // The text without its last newline; no heading, so the box shows the same text alone.
    std::string text = message;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    al_show_native_message_box(nullptr, "Quivara", "", text.c_str(), nullptr,
                               ALLEGRO_MESSAGEBOX_ERROR);
#endif
}
