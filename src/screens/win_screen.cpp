#include "assets.h"
#include "game_window.h"
#include "screen_flow.h"

Screen runWinScreen() {
    drawInfoBar();
    al_draw_bitmap(assets.winPicture, 0, 0, 0);
    drawPlayAgainPrompt();
    flipDisplay();
    waitForClick();
    return Screen::Start;
}
