// What differs between the systems the game is built for (Linux and Windows), each in one place.
#pragma once

#include <allegro5/allegro.h>

#include <string>

#ifdef _WIN32
// Direct3D, Allegro's driver on Windows, may lose every texture with its device (a screen lock,
// Ctrl+Alt+Del): Allegro then restores them from the copies it keeps.
constexpr int kTextureFlags = ALLEGRO_VIDEO_BITMAP;
#else
// An X11 window never loses its textures, so Allegro need not keep a spare copy of each picture.
constexpr int kTextureFlags = ALLEGRO_VIDEO_BITMAP | ALLEGRO_NO_PRESERVE_TEXTURE;
#endif

// The message for a display that cannot be opened, ending in a newline.
std::string noDisplayMessage();

// Tells the player why the game cannot start: on standard error, and on Windows, where a window
// program has no console, also in a message box titled "Quivara" that waits to be dismissed.
void reportStartUpFailure(const std::string& message);
