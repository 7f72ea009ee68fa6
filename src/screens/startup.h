// Brings up Allegro, the window and the queue, and loads every picture and font.
#pragma once

// Ends the process with status 1 and a message on standard error when something cannot be
// set up or a file of img/ cannot be read.
void startUp();
