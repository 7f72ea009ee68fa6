// The game's two fonts, made from one reading of the font file.
#pragma once

#include <allegro5/allegro_font.h>

// Reads img/SHOWG.ttf once, checks that it draws every text of the game at both sizes, and
// makes `small` and `large` from those bytes, which stay in memory for the whole run (Allegro
// reads glyphs from them as it needs them). A file that cannot be read or fails the check gives
// no font and false: to the player, it is a file that cannot be read. Called again (a page's
// display made again), it makes both fonts from the bytes it read the first time.
bool loadGameFonts(ALLEGRO_FONT*& small, ALLEGRO_FONT*& large);
