// The screens' layout (screen_layout.h) drawn with Allegro: its colours, and its texts in their
// font, colour and place.
#pragma once

#include "screen_layout.h"

#include <allegro5/allegro.h>

ALLEGRO_COLOR allegroColour(LayoutColour colour);

// Draws `text` as it is at `place`, in its font and colour.
void drawText(const TextPlace& place, const char* text);

// Draws `number` in decimal at `place`, in its font and colour.
void drawNumber(const TextPlace& place, int number);
