// The program's link to an X display, where the video system runs on one.
#pragma once

// From now on a lost X display connection (the server gone) ends the process at once with exit
// code 1 and a line on standard error. Xlib's own handler calls exit(), whose teardown then asks
// the dead display again and spins forever.
void EndProcessOnLostXDisplay();
