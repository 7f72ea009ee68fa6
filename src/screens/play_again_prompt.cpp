#include "assets.h"
#include "game_texts.h"
#include "screen_flow.h"

// Both end screens close with the same prompt in the same place.
void drawPlayAgainPrompt() {
    al_draw_textf(assets.smallFont, al_map_rgb(255, 255, 255), 113, 565, 0, kPlayAgainPrompt);
}
