// Where the screens draw their texts, in which font and colour, and the screens' other fixed
// places and colours: the one list that the screens, the picture generator and the page share
// (screen_layout.def), as compiled constants.
#pragma once

#include <cstdint>

struct LayoutColour {
    std::uint8_t red, green, blue;
};

// A text drawn left-aligned from its top-left point (x, y), in the font of that pixel size.
struct TextPlace {
    int fontSize;
    LayoutColour colour;
    int x, y;
};

// Texts one a line: the first at `first`, each next one `step` pixels lower.
struct TextLines {
    TextPlace first;
    int step;
};

// Where a picture's top-left corner goes.
struct PicturePlace {
    int x, y;
};

// All four bounds are inclusive.
struct LayoutBox {
    int xFrom, xTo, yFrom, yTo;
};

// kBackgroundRed, kSmallFontSize, kStartPromptPlace, kStateNameLines, ...: one constant a row.
#define QUIVARA_COLOUR(name, red, green, blue) constexpr LayoutColour name{red, green, blue};
#define QUIVARA_FONT(name, size) constexpr int name = size;
#define QUIVARA_TEXT(name, font, colour, x, y) constexpr TextPlace name{font, colour, x, y};
#define QUIVARA_LINES(name, font, colour, x, y, step)                                              \
    constexpr TextLines name{{font, colour, x, y}, step};
#define QUIVARA_PLACE(name, x, y) constexpr PicturePlace name{x, y};
#define QUIVARA_BOX(name, xFrom, xTo, yFrom, yTo) constexpr LayoutBox name{xFrom, xTo, yFrom, yTo};
#include "screen_layout.def"
#undef QUIVARA_COLOUR
#undef QUIVARA_FONT
#undef QUIVARA_TEXT
#undef QUIVARA_LINES
#undef QUIVARA_PLACE
#undef QUIVARA_BOX

// Line `line` (0 first) of `lines`.
constexpr TextPlace lineOf(const TextLines& lines, int line) {
    TextPlace place = lines.first;
    place.y += lines.step * line;
    return place;
}
