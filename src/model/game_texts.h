// Every text the game draws, with where and how large the screens draw it: the screens draw
// these, and start-up checks that the font shows each of them there, so that a text added here
// is checked with the others.
#pragma once

// The fonts' pixel sizes, kSmallFontSize and kLargeFontSize, are the layout's.
#include "screen_layout.h"

#include <string>
#include <vector>

constexpr const char* kStartPrompt = "Clique para jogar!";
constexpr const char* kMemorizeHeading = "A lista de estados para memorizar eh:";
constexpr const char* kContinuePrompt = "Clique para continuar";
constexpr const char* kPlayAgainPrompt = "Clique para jogar novamente!";
// What stands at a place: one fixed text, any of the 26 state names, or either counter at any
// value it reaches in a game.
enum class TextKind { Fixed, StateName, ErrorCount, HitCount };

// A place of the screens where a text is drawn: the place, font and colour are the layout's.
struct TextAt {
    TextKind kind;
    const char* text; // the Fixed text, else nullptr
    TextPlace place;
};

constexpr TextAt kTextPlaces[] = {
    // The start screen.
    {TextKind::Fixed, kStartPrompt, kStartPromptPlace},
    // The memorisation screen: the heading, the names (the first line of the game's five, as
    // kStateNameLines places them), the prompt.
    {TextKind::Fixed, kMemorizeHeading, kMemorizeHeadingPlace},
    {TextKind::StateName, nullptr, kStateNameLines.first},
    {TextKind::Fixed, kContinuePrompt, kContinuePromptPlace},
    // The info bar: errors above, hits below.
    {TextKind::ErrorCount, nullptr, kErrorCountPlace},
    {TextKind::HitCount, nullptr, kHitCountPlace},
    // The end screens.
    {TextKind::Fixed, kPlayAgainPrompt, kPlayAgainPromptPlace},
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
