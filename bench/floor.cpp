// The floor of the benchmark: only what every Allegro game does before its first frame and
// while it waits. Initialises Allegro, opens a 600x600 window, clears it, flips once and then
// blocks on an event queue that holds the window's events, until the window is closed.
#include <allegro5/allegro.h>

#include <cstdio>

int main() {
    if (!al_init()) {
        std::fprintf(stderr, "bench_floor: could not initialise Allegro\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(600, 600);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_floor: could not open a window\n");
        return 1;
    }
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_flip_display();
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    if (queue == nullptr) {
        std::fprintf(stderr, "bench_floor: could not create the event queue\n");
        return 1;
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
