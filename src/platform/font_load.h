// The game's two fonts, made from one reading of the font file.
#pragma once

#include <allegro5/allegro_font.h>

#include <string>

// Reads img/SHOWG.ttf once, checks that it draws every text of the game at both sizes, and
// makes `small` and `large` from the drawn font the check made of it (no hinting programs, only
// the game's characters), which stays in memory for the whole run: both fonts read their glyphs
// from that one copy as they need them. A file that cannot be read gives no font and false;
// one that fails the check, false with `refusal` saying why. Called again (a page's display
// made again), it makes both fonts from the drawn font of the first time.
bool loadGameFonts(ALLEGRO_FONT*& small, ALLEGRO_FONT*& large, std::string& refusal);
