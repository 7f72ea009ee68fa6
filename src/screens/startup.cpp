#include "startup.h"

#include "assets.h"
#include "game_window.h"
#include "window_icon.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void failSetUp(const char* what) {
    std::fprintf(stderr, "quivara: could not %s\n", what);
    std::exit(1);
}

// Without an X server the mouse driver and the display are what fail first.
[[noreturn]] void failDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "quivara: no display could be opened: DISPLAY is not set; "
                             "DISPLAY must name a running X display\n");
    } else {
        std::fprintf(stderr,
                     "quivara: no display could be opened on DISPLAY=%s; "
                     "DISPLAY must name a running X display\n",
                     display);
    }
    std::exit(1);
}

[[noreturn]] void failFiles(const std::vector<std::string>& missing) {
    std::fprintf(stderr, "quivara: %zu game file(s) are missing or cannot be read:\n",
                 missing.size());
    for (const std::string& path : missing) {
        std::fprintf(stderr, "  %s\n", path.c_str());
    }
    std::fprintf(stderr, "quivara: run the game from the folder that holds img/ "
                         "(or run scripts/setup to build img/)\n");
    std::exit(1);
}

} // namespace

void startUp() {
    // al_init hands the library's shutdown to atexit and asks for the installed version.
    if (!al_init()) {
        failSetUp("initialise Allegro");
    }
    if (!al_init_image_addon()) {
        failSetUp("initialise Allegro's image addon");
    }
    if (!al_install_mouse()) {
        failDisplay();
    }
    if (!al_init_font_addon() || !al_init_ttf_addon()) {
        failSetUp("initialise Allegro's font addons");
    }
    // Exposures tell when the window lost its picture (covered, minimised, moved away).
    al_set_new_display_flags(ALLEGRO_GENERATE_EXPOSE_EVENTS);
    gameWindow.display = al_create_display(kWindowWidth, kWindowHeight);
    if (gameWindow.display == nullptr) {
        failDisplay();
    }
    setWindowIcon(gameWindow.display);
    gameWindow.eventQueue = al_create_event_queue();
    if (gameWindow.eventQueue == nullptr) {
        failSetUp("create the event queue");
    }
    // This window never loses its textures (X11), so Allegro need not keep a spare copy of
    // each picture in memory.
    al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP | ALLEGRO_NO_PRESERVE_TEXTURE);
    gameWindow.canvas = al_create_bitmap(kWindowWidth, kWindowHeight);
    if (gameWindow.canvas == nullptr) {
        failSetUp("create the window's frame");
    }
    al_set_target_bitmap(gameWindow.canvas);
    al_set_window_position(gameWindow.display, 175, 0);
    assets.backgroundRed = al_map_rgb(215, 0, 0);
    al_clear_to_color(assets.backgroundRed);
    al_set_window_title(gameWindow.display, "Quivara - ED (Lista)");

    std::vector<std::string> missing;
    loadLoadingPicture(missing);
    if (assets.loadingPicture != nullptr) {
        al_draw_bitmap(assets.loadingPicture, 0, 0, 0);
    }
    flipDisplay();
    loadRemainingAssets(missing);
    if (!missing.empty()) {
        failFiles(missing);
    }

    al_register_event_source(gameWindow.eventQueue, al_get_mouse_event_source());
    al_register_event_source(gameWindow.eventQueue,
                             al_get_display_event_source(gameWindow.display));
    // Not shown by itself: the first start screen draws over it.
    al_clear_to_color(al_map_rgb(0, 153, 0));
}
