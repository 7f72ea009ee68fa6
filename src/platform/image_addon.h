// Allegro's image addon, where the game has it.
#pragma once

// Starts the image addon on the desktop; true when it started. The page is built without it:
// the game decodes its pictures itself, and every byte of the addon would be fetched by every
// player. There it does nothing and says yes.
bool initImageAddon();
