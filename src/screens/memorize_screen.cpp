#include "assets.h"
#include "event_wait.h"
#include "frame_record.h"
#include "game_texts.h"
#include "game_window.h"
#include "layout_drawing.h"
#include "round.h"
#include "screen_flow.h"

namespace {
constexpr double kMemorizePauseSeconds = 2.0;
}

Screen runMemorizeScreen() {
    drawRound();
    clearFrame(assets.backgroundRed);
    drawPicture(&assets.scrollPicture, 0, 0, 0);
    drawText(kMemorizeHeadingPlace, kMemorizeHeading);
    for (int slot = 0; slot < kRoundSize; ++slot) {
        drawText(lineOf(kStateNameLines, slot), stateName(gameRound.drawnStates[slot]));
    }
    flipDisplay();
    // Clicks and close requests made meanwhile wait in the queue; the window is shown again
    // if exposed.
    pauseShowingFrame(kMemorizePauseSeconds);
    drawText(kContinuePromptPlace, kContinuePrompt);
    flipDisplay();
    waitForClick();
    return Screen::Map;
}
