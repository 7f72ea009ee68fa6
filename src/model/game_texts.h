// Every text the game draws, with where and how large the screens draw it (game_texts.def): the
// screens draw these, and start-up checks that the font shows each of them there, so that a text
// added to the list is checked with the others.
#pragma once

// The fonts' pixel sizes, kSmallFontSize and kLargeFontSize, are the layout's.
#include "screen_layout.h"

#include <string>
#include <vector>

// kStartPrompt, kMemorizeHeading, ...: one constant a fixed text of game_texts.def.
#define QUIVARA_FIXED(name, text, place) constexpr const char* name = text;
#define QUIVARA_STATE_NAMES(lines)
#define QUIVARA_ERROR_COUNT(place)
#define QUIVARA_HIT_COUNT(place)
#include "game_texts.def"
#undef QUIVARA_FIXED
#undef QUIVARA_STATE_NAMES
#undef QUIVARA_ERROR_COUNT
#undef QUIVARA_HIT_COUNT

// What stands at a place: one fixed text, any of the 26 state names, or either counter at any
// value it reaches in a game.
enum class TextKind { Fixed, StateName, ErrorCount, HitCount };

// A place of the screens where a text is drawn: the place, font and colour are the layout's.
struct TextAt {
    TextKind kind;
    const char* text; // the Fixed text, else nullptr
    TextPlace place;
};

// The rows of game_texts.def in their order; the names' place is the first of their lines (as
// kStateNameLines places the first of the game's five).
constexpr TextAt kTextPlaces[] = {
#define QUIVARA_FIXED(name, text, place) {TextKind::Fixed, name, place},
#define QUIVARA_STATE_NAMES(lines) {TextKind::StateName, nullptr, lines.first},
#define QUIVARA_ERROR_COUNT(place) {TextKind::ErrorCount, nullptr, place},
#define QUIVARA_HIT_COUNT(place) {TextKind::HitCount, nullptr, place},
#include "game_texts.def"
#undef QUIVARA_FIXED
#undef QUIVARA_STATE_NAMES
#undef QUIVARA_ERROR_COUNT
#undef QUIVARA_HIT_COUNT
};

// One text as a screen draws it.
struct PlacedText {
    std::string text;
    int fontSize;
    int x;
    int y;
};

// Every text at every place it can stand: each name on each of the five lines, each counter at
// each value from 0 to the most it reaches (the fourth error, the fifth hit).
std::vector<PlacedText> gameTextsAsDrawn();
