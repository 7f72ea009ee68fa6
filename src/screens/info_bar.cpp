#include "assets.h"
#include "frame_record.h"
#include "game_window.h"
#include "round.h"
#include "screen_flow.h"

void drawInfoBar() {
    // The panel's opaque patch behind the numbers is what erases the old ones.
    drawPicture(&assets.infoBarPicture, 0, 0, 0);
    ALLEGRO_COLOR white = al_map_rgb(255, 255, 255);
    drawText(&assets.smallFont, white, 113, 465, 0, "%i", gameRound.errorCount);
    drawText(&assets.smallFont, white, 113, 501, 0, "%i", gameRound.hitCount);
    flipDisplay();
}
