#include "assets.h"
#include "frame_record.h"
#include "game_texts.h"
#include "screen_flow.h"

// Both end screens close with the same prompt in the same place.
void drawPlayAgainPrompt() {
    drawText(&assets.smallFont, al_map_rgb(255, 255, 255), 113, 565, 0, kPlayAgainPrompt);
}
