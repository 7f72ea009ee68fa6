#include "assets.h"
#include "frame_record.h"
#include "game_texts.h"
#include "game_window.h"
#include "screen_flow.h"

Screen runStartScreen() {
    // No clear: the first start screen shows start-up's green where the pictures leave room,
    // a later one the end screen before it.
    drawPicture(&assets.startPicture, 0, 20, 0);
    drawPicture(&assets.topBarPicture, 0, 0, 0);
    drawText(&assets.smallFont, al_map_rgb(255, 204, 51), 185, 20, 0, kStartPrompt);
    flipDisplay();
    waitForClick();
    drawPicture(&assets.loadingPicture, 0, 0, 0);
    flipDisplay();
    return Screen::Memorize;
}
