// How the game tells the player it cannot start, on each system it is built for (Linux,
// Windows and a browser page).
#pragma once

#include <string>

// The message for a display that cannot be opened, ending in a newline.
std::string noDisplayMessage();

// What stopped the start, for the words a player reads on Windows.
enum class StartUpFailure {
    SetUp,        // the library or one of its add-ons, the mouse, the event queue
    NoDisplay,    // no window could be made
    NoTexture,    // the graphics driver refused a texture
    NoImgFolder,  // no img folder where the game looked
    MissingFiles, // files of img missing or unreadable; the message lists them indented
    Other,
};

// Tells the player why the game cannot start: the message, in English, on standard error (for
// a log, and for the Linux launcher, which tells the player itself). On Windows, where a window
// program has no console, also a message box titled "Quivara" that waits to be dismissed and
// says in Portuguese what happened and what to do.
void reportStartUpFailure(const std::string& message, StartUpFailure kind = StartUpFailure::Other);
