// Every text the game draws, with where and how large the screens draw it: the screens draw
// these, and start-up checks that the font shows each of them there, so that a text added here
// is checked with the others.
#pragma once

#include <string>
#include <vector>

constexpr const char* kStartPrompt = "Clique para jogar!";
constexpr const char* kMemorizeHeading = "A lista de estados para memorizar eh:";
constexpr const char* kContinuePrompt = "Clique para continuar";
constexpr const char* kPlayAgainPrompt = "Clique para jogar novamente!";
// The pixel sizes of the game's two fonts, both made from the one font file.
constexpr int kSmallFontSize = 26;
constexpr int kLargeFontSize = 40;

// What stands at a place: one fixed text, any of the 26 state names, or either counter at any
// value it reaches in a game.
enum class TextKind { Fixed, StateName, ErrorCount, HitCount };

// A place of the screens where a text is drawn, left-aligned from (x, y), the top of its line,
// in the font of fontSize pixels.
struct TextPlace {
    TextKind kind;
    const char* text; // the Fixed text, else nullptr
    int fontSize;
    int x;
    int y;
};

constexpr TextPlace kTextPlaces[] = {
    // The start screen.
    {TextKind::Fixed, kStartPrompt, kSmallFontSize, 185, 20},
    // The memorisation screen: the heading, the five names 80 pixels apart, the prompt.
    {TextKind::Fixed, kMemorizeHeading, kSmallFontSize, 50, 20},
    {TextKind::StateName, nullptr, kLargeFontSize, 100, 100},
    {TextKind::StateName, nullptr, kLargeFontSize, 100, 180},
    {TextKind::StateName, nullptr, kLargeFontSize, 100, 260},
    {TextKind::StateName, nullptr, kLargeFontSize, 100, 340},
    {TextKind::StateName, nullptr, kLargeFontSize, 100, 420},
    {TextKind::Fixed, kContinuePrompt, kSmallFontSize, 150, 500},
    // The info bar: errors above, hits below.
    {TextKind::ErrorCount, nullptr, kSmallFontSize, 113, 465},
    {TextKind::HitCount, nullptr, kSmallFontSize, 113, 501},
    // The end screens.
    {TextKind::Fixed, kPlayAgainPrompt, kSmallFontSize, 113, 565},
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
