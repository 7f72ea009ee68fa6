/*
 * Shows the final counts, then lets finishEndScreen draw the win picture.
 */
#include "assets.h"
#include "screen_flow.h"

Screen runWinScreen() {
    drawInfoBar();
    return finishEndScreen(&assets.winPicture);
}
