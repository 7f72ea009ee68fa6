// A decoded picture made a bitmap: a texture in the window, or a bitmap in memory.
#pragma once

#include "decoded_picture.h"

#include <allegro5/allegro.h>

#ifdef _WIN32
// Direct3D, Allegro's driver on Windows, may lose every texture with its device (a screen lock,
// Ctrl+Alt+Del): Allegro then restores them from the copies it keeps.
constexpr int kTextureFlags = ALLEGRO_VIDEO_BITMAP;
#else
// An X11 window never loses its textures, so Allegro need not keep a spare copy of each picture.
constexpr int kTextureFlags = ALLEGRO_VIDEO_BITMAP | ALLEGRO_NO_PRESERVE_TEXTURE;
#endif

// A bitmap of the kind the new-bitmap flags ask for holding `rect` of the decoded pixels, the
// colours multiplied by alpha as Allegro's own loader does for its default blender. Null when
// no bitmap can be made (the driver's failure: the pixels are already there).
ALLEGRO_BITMAP* pictureBitmap(const DecodedPicture& picture, const PixelRect& rect);
