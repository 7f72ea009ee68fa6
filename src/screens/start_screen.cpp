#include "assets.h"
#include "game_texts.h"
#include "game_window.h"
#include "layout_drawing.h"
#include "screen_flow.h"

Screen runStartScreen() {
    // No clear: the first start screen shows start-up's green where the pictures leave room,
    // a later one the end screen before it.
    al_draw_bitmap(assets.startPicture, kStartPicturePlace.x, kStartPicturePlace.y, 0);
    al_draw_bitmap(assets.topBarPicture, 0, 0, 0);
    drawText(kStartPromptPlace, kStartPrompt);
    flipDisplay();
    waitForClick();
    al_draw_bitmap(assets.loadingPicture, 0, 0, 0);
    flipDisplay();
    return Screen::Memorize;
}
