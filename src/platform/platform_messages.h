// How the game tells the player it cannot start, on each system it is built for (Linux,
// Windows and a browser page).
#pragma once

#include <string>

// The message for a display that cannot be opened, ending in a newline.
std::string noDisplayMessage();

// Tells the player why the game cannot start: on standard error, and on Windows, where a window
// program has no console, also in a message box titled "Quivara" that waits to be dismissed.
void reportStartUpFailure(const std::string& message);
