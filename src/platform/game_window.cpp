#include "game_window.h"

#include "frame_record.h"

GameWindow gameWindow{};

void flipDisplay() {
    al_set_target_backbuffer(gameWindow.display);
    al_draw_bitmap(gameWindow.canvas, 0, 0, 0);
    al_flip_display();
    al_set_target_bitmap(gameWindow.canvas);
    endFrameStep();
}

void answerExposure(ALLEGRO_EVENT_QUEUE* queue) {
    // The X server reports one exposure per rectangle: the last of a run shows the frame.
    ALLEGRO_EVENT next;
    if (al_peek_next_event(queue, &next) && next.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
        return;
    }
    // The canvas still holds the frame last shown, so showing it again is one more flip.
    flipDisplay();
}
