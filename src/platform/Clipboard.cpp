/*
 * Passes text to and from SDL's clipboard, each call first checking that SDL's video subsystem is
 * running.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

namespace
{
bool IsVideoRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
} // namespace

bool SetPlatformClipboardText(const char* text)
{
    return IsVideoRunning() && SDL_SetClipboardText(text ? text : "") == 0;
}

bool GetPlatformClipboardText(std::string& out)
{
    if (!IsVideoRunning() || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    // SDL allocated this text, so it is copied before SDL_free releases it.
    out = text;
    SDL_free(text);
    return true;
}

bool HasPlatformClipboardText()
{
    return IsVideoRunning() && SDL_HasClipboardText();
}
