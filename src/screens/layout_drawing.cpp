#include "layout_drawing.h"

#include "assets.h"
#include "frame_record.h"

#include <allegro5/allegro_font.h>

namespace {

// The layout names a font by its size; the game has the two of them.
ALLEGRO_FONT* const* fontOfSize(int size) {
    return size == kLargeFontSize ? &assets.largeFont : &assets.smallFont;
}

} // namespace

ALLEGRO_COLOR allegroColour(LayoutColour colour) {
    return al_map_rgb(colour.red, colour.green, colour.blue);
}

void drawText(const TextPlace& place, const char* text) {
    drawText(fontOfSize(place.fontSize), allegroColour(place.colour), place.x, place.y, 0, "%s",
             text);
}

void drawNumber(const TextPlace& place, int number) {
    drawText(fontOfSize(place.fontSize), allegroColour(place.colour), place.x, place.y, 0, "%i",
             number);
}
