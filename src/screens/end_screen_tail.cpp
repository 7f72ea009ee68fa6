#include "frame_record.h"
#include "game_texts.h"
#include "game_window.h"
#include "layout_drawing.h"
#include "screen_flow.h"

// Both end screens close alike: their picture and the prompt in one flip, then a click that
// starts the next game.
Screen finishEndScreen(ALLEGRO_BITMAP* const* picture) {
    drawPicture(picture, 0, 0, 0);
    drawText(kPlayAgainPromptPlace, kPlayAgainPrompt);
    flipDisplay();
    waitForClick();
    return Screen::Start;
}
