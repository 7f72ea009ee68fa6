#include "assets.h"
#include "game_window.h"
#include "round.h"
#include "screen_flow.h"

Screen runLoseScreen() {
    drawInfoBar();
    // The states the player missed come up in red, one per flip, in draw order.
    for (StateId state : gameRound.drawnStates) {
        if (gameRound.pending.find(state)) {
            drawStatePicture(assets.redStatePictures[state]);
            flipDisplay();
        }
    }
    return finishEndScreen(&assets.losePicture);
}
