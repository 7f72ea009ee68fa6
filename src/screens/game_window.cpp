#include "game_window.h"

GameWindow gameWindow{};

void flipDisplay() {
    al_set_target_backbuffer(gameWindow.display);
    al_draw_bitmap(gameWindow.canvas, 0, 0, 0);
    al_flip_display();
    al_set_target_bitmap(gameWindow.canvas);
}
