// The screen as a picture: the root window of the X display named by $DISPLAY.
#pragma once

#include <string>

// Writes the whole screen to path as an uncompressed 24-bit bottom-up BMP ("BM", pixels at 54,
// a 40-byte header, one plane, rows padded to 4 bytes; the file-size field left 0). False, with the
// reason in error, without a display or when the screen or the file cannot be read or written.
bool CapturePlatformScreenToBitmap(const char* path, std::string& error);
