// What the frame holds, written down as it is drawn: the last clear and every picture and text
// drawn over it since. A page whose WebGL context the browser took away has lost its canvas
// with every texture; once the context is back and the pictures and fonts are made again, the
// same frame is drawn again from this record. On Linux and Windows the canvas is never lost, so
// nothing is written down there.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

// The screens draw through these, as they would through al_clear_to_color, al_draw_bitmap and
// al_draw_textf. A picture or a font is named by where it is kept (the address of its field in
// the game's assets), so that the record still names it once it has been made again; one not
// made (null) is written down but not drawn.
void clearFrame(ALLEGRO_COLOR colour);
void drawPicture(ALLEGRO_BITMAP* const* picture, float x, float y, int flags);
void drawText(ALLEGRO_FONT* const* font, ALLEGRO_COLOR colour, float x, float y, int flags,
              const char* format, ...) __attribute__((format(printf, 6, 7)));

// Called at each flip: what was drawn since the one before is one step of the frame. A step
// the same as the step before it (a click outside every state draws the same info bar again)
// is counted rather than written down again, so the record stays small however long a screen
// lasts.
void endFrameStep();

// Draws the recorded frame onto the current target: its clear, then every step in order, each
// as many times as it was drawn.
void redrawFrame();
