#include "assets.h"
#include "event_wait.h"
#include "frame_record.h"
#include "game_texts.h"
#include "game_window.h"
#include "round.h"
#include "screen_flow.h"

namespace {
constexpr double kMemorizePauseSeconds = 2.0;
}

Screen runMemorizeScreen() {
    drawRound();
    clearFrame(assets.backgroundRed);
    drawPicture(&assets.scrollPicture, 0, 0, 0);
    ALLEGRO_COLOR white = al_map_rgb(255, 255, 255);
    drawText(&assets.smallFont, white, 50, 20, 0, kMemorizeHeading);
    for (int slot = 0; slot < kRoundSize; ++slot) {
        drawText(&assets.largeFont, al_map_rgb(102, 0, 0), 100, 100 + 80 * slot, 0, "%s",
                 stateName(gameRound.drawnStates[slot]));
    }
    flipDisplay();
    // Clicks and close requests made meanwhile wait in the queue; the window is shown again
    // if exposed.
    pauseShowingFrame(kMemorizePauseSeconds);
    drawText(&assets.smallFont, white, 150, 500, 0, kContinuePrompt);
    flipDisplay();
    waitForClick();
    return Screen::Map;
}
