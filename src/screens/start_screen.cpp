#include "assets.h"
#include "frame_record.h"
#include "game_texts.h"
#include "game_window.h"
#include "layout_drawing.h"
#include "screen_flow.h"

Screen runStartScreen() {
    // No clear: the first start screen shows start-up's green where the pictures leave room,
    // a later one the end screen before it.
    drawPicture(&assets.startPicture, kStartPicturePlace.x, kStartPicturePlace.y, 0);
    drawPicture(&assets.topBarPicture, 0, 0, 0);
    drawText(kStartPromptPlace, kStartPrompt);
    flipDisplay();
    waitForClick();
    drawPicture(&assets.loadingPicture, 0, 0, 0);
    flipDisplay();
    return Screen::Memorize;
}
