// The floor of the game's first frame: the least a game that shows a picture must do before it
// shows it. Initialises Allegro and its image addon, opens a 600x600 window, loads the game's
// loading picture (img/carregando.png in the working directory), draws it over the game's red,
// flips once and then blocks on an event queue that holds the window's events.
#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <cstdio>

int main() {
    if (!al_init() || !al_init_image_addon()) {
        std::fprintf(stderr, "bench_picture_floor: could not initialise Allegro\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(600, 600);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_picture_floor: could not open a window\n");
        return 1;
    }
    ALLEGRO_BITMAP* picture = al_load_bitmap("img/carregando.png");
    if (picture == nullptr) {
        std::fprintf(stderr, "bench_picture_floor: could not load img/carregando.png\n");
        return 1;
    }
    al_clear_to_color(al_map_rgb(215, 0, 0));
    al_draw_bitmap(picture, 0, 0, 0);
    al_flip_display();
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    if (queue == nullptr) {
        std::fprintf(stderr, "bench_picture_floor: could not create the event queue\n");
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
    return 0;
}
