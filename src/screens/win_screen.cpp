#include "assets.h"
#include "frame_record.h"
#include "game_window.h"
#include "screen_flow.h"

Screen runWinScreen() {
    drawInfoBar();
    drawPicture(&assets.winPicture, 0, 0, 0);
    drawPlayAgainPrompt();
    flipDisplay();
    waitForClick();
    return Screen::Start;
}
