// A decoded picture made a bitmap: a texture at start-up, a memory bitmap in the tests.
#pragma once

#include "decoded_picture.h"

#include <allegro5/allegro.h>

// A bitmap of the kind the new-bitmap flags ask for holding `rect` of the decoded pixels, the
// colours multiplied by alpha as Allegro's own loader does for its default blender. Null when
// no bitmap can be made (the driver's failure: the pixels are already there).
ALLEGRO_BITMAP* pictureBitmap(const DecodedPicture& picture, const PixelRect& rect);
