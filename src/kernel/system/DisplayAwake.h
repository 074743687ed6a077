// Keeping the display awake (no screen saver, no display sleep) while the program wants it.
#pragma once

// Asks once for the display to stay on; AllowDisplaySleep withdraws the request.
void KeepDisplayAwake();
void AllowDisplaySleep();
bool IsDisplayKeptAwake();
