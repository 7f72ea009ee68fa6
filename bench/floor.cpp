// The floors of the benchmark, the least a game does before its first frame and while it
// waits: initialise Allegro, open a 600x600 window, clear it, flip once, then block on an event
// queue that holds the window's events until the window is closed.
//   bench_floor          the bare window: Allegro's core library alone
//   bench_picture_floor  built with BENCH_SHOW_PICTURE: also the image addon, and the game's
//                        loading picture (img/carregando.png in the working directory) drawn
//                        at (0, 0) over the game's red before the flip
//   bench_web_floor      the page's floor, built for a browser with BENCH_WEB_PICTURE: the
//                        same picture from the floor's own data package, read by the game's
//                        decoder (the page's Allegro has no image addon); main returns after
//                        the flip, since a page's queue is never waited on without ASYNCIFY
#include <allegro5/allegro.h>
#ifdef BENCH_SHOW_PICTURE
#include <allegro5/allegro_image.h>
#endif
#ifdef BENCH_WEB_PICTURE
#include "picture_upload.h"
#include "png_decoder.h"
#endif

#include <cstdio>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "bench floor: could not %s\n", what);
    return 1;
}

} // namespace

int main() {
    if (!al_init()) {
        return fail("initialise Allegro");
    }
#ifdef BENCH_SHOW_PICTURE
    if (!al_init_image_addon()) {
        return fail("initialise the image addon");
    }
#endif
    ALLEGRO_DISPLAY* display = al_create_display(600, 600);
    if (display == nullptr) {
        return fail("open a window");
    }
#ifdef BENCH_SHOW_PICTURE
    ALLEGRO_BITMAP* picture = al_load_bitmap("img/carregando.png");
    if (picture == nullptr) {
        return fail("load img/carregando.png");
    }
    al_clear_to_color(al_map_rgb(215, 0, 0));
    al_draw_bitmap(picture, 0, 0, 0);
#elif defined(BENCH_WEB_PICTURE)
    DecodedPicture decoded;
    if (!decodePngFile("img/carregando.png", PictureLimits{600, 600}, decoded)) {
        return fail("load img/carregando.png");
    }
    ALLEGRO_BITMAP* picture = pictureBitmap(decoded, {0, 0, decoded.width, decoded.height});
    al_clear_to_color(al_map_rgb(215, 0, 0));
    al_draw_bitmap(picture, 0, 0, 0);
#else
    al_clear_to_color(al_map_rgb(0, 0, 0));
#endif
    al_flip_display();
#ifdef BENCH_WEB_PICTURE
    return 0;
#endif
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    if (queue == nullptr) {
        return fail("create the event queue");
    }
    al_register_event_source(queue, al_get_display_event_source(display));
    for (;;) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
            break;
        }
    }
    al_destroy_event_queue(queue);
    al_destroy_display(display);
    return 0;
}
