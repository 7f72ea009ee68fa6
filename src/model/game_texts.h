// Every text the game draws: the screens draw these, and start-up checks that the font has a
// glyph for each of their characters, so that a text added here is checked with the others.
#pragma once

// The fonts' pixel sizes, kSmallFontSize and kLargeFontSize, are the layout's.
#include "screen_layout.h"

#include <string>

constexpr const char* kStartPrompt = "Clique para jogar!";
constexpr const char* kMemorizeHeading = "A lista de estados para memorizar eh:";
constexpr const char* kContinuePrompt = "Clique para continuar";
constexpr const char* kPlayAgainPrompt = "Clique para jogar novamente!";
// The info bar's counters are drawn as decimal numbers.
constexpr const char* kCounterDigits = "0123456789";

// Each character of the texts above and of the 26 state names, once, in the order first met.
std::string gameTextCharacters();
