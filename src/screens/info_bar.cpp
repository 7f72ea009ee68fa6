#include "assets.h"
#include "frame_record.h"
#include "game_window.h"
#include "layout_drawing.h"
#include "round.h"
#include "screen_flow.h"

void drawInfoBar() {
    // The panel's opaque patch behind the numbers is what erases the old ones.
    drawPicture(&assets.infoBarPicture, 0, 0, 0);
    drawNumber(kErrorCountPlace, gameRound.errorCount);
    drawNumber(kHitCountPlace, gameRound.hitCount);
    flipDisplay();
}
