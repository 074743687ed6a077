#include "platform/Splash.h"

#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

struct qSPlatformBitmap
{
    SDL_Surface* m_pSurface = nullptr;
};

struct qSPlatformSplash
{
    SDL_Window* m_pWindow = nullptr;
    const qSPlatformBitmap* m_pBitmap = nullptr;
};

namespace
{
std::vector<qSPlatformSplash*> gSplashes;
} // namespace

qSPlatformBitmap* LoadPlatformBitmap(const char* path, u32& outWidth, u32& outHeight)
{
    outWidth = 0;
    outHeight = 0;
    SDL_Surface* surface = path ? SDL_LoadBMP(path) : nullptr;
    if (!surface)
        return nullptr;
    outWidth = u32(surface->w);
    outHeight = u32(surface->h);
    return new qSPlatformBitmap{surface};
}

void FreePlatformBitmap(qSPlatformBitmap* bitmap)
{
    if (!bitmap)
        return;
    SDL_FreeSurface(bitmap->m_pSurface);
    delete bitmap;
}

qSPlatformSplash* ShowPlatformSplash(const char* className, const char* title, u32 width, u32 height,
                                     const qSPlatformBitmap* bitmap)
{
    if (!StartPlatformVideo(className))
        return nullptr;
    const int w = int(std::clamp<u32>(width, 1, 16384));
    const int h = int(std::clamp<u32>(height, 1, 16384));
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN);
    if (!window)
        return nullptr;
    qSPlatformSplash* splash = new qSPlatformSplash{window, bitmap};
    gSplashes.push_back(splash);
    PaintPlatformSplash(splash);
    return splash;
}

void SetPlatformSplashBitmap(qSPlatformSplash* splash, const qSPlatformBitmap* bitmap)
{
    if (splash)
        splash->m_pBitmap = bitmap;
}

void PaintPlatformSplash(qSPlatformSplash* splash)
{
    if (!splash)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(splash->m_pWindow);
    if (!target)
        return;
    // Light grey where the bitmap does not reach.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0xC0, 0xC0, 0xC0));
    if (splash->m_pBitmap)
    {
        SDL_Rect at{0, 0, splash->m_pBitmap->m_pSurface->w, splash->m_pBitmap->m_pSurface->h};
        SDL_BlitSurface(splash->m_pBitmap->m_pSurface, nullptr, target, &at);
    }
    SDL_UpdateWindowSurface(splash->m_pWindow);
}

void ClosePlatformSplash(qSPlatformSplash* splash)
{
    if (!splash)
        return;
    gSplashes.erase(std::remove(gSplashes.begin(), gSplashes.end(), splash), gSplashes.end());
    SDL_DestroyWindow(splash->m_pWindow);
    delete splash;
}

bool RepaintPlatformSplashWindow(u32 windowId)
{
    for (qSPlatformSplash* splash : gSplashes)
    {
        if (SDL_GetWindowID(splash->m_pWindow) == windowId)
        {
            PaintPlatformSplash(splash);
            return true;
        }
    }
    return false;
}

bool GetPlatformSplashArea(const qSPlatformSplash* splash, i32& outX, i32& outY, u32& outWidth, u32& outHeight)
{
    outX = outY = 0;
    outWidth = outHeight = 0;
    if (!splash)
        return false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(splash->m_pWindow, &x, &y);
    SDL_GetWindowSize(splash->m_pWindow, &w, &h);
    outX = x;
    outY = y;
    outWidth = u32(std::max(w, 0));
    outHeight = u32(std::max(h, 0));
    return true;
}

bool ReadPlatformSplashPixel(const qSPlatformSplash* splash, u32 x, u32 y, u32& outColour)
{
    outColour = 0;
    SDL_Surface* surface = splash ? SDL_GetWindowSurface(splash->m_pWindow) : nullptr;
    if (!surface || x >= u32(surface->w) || y >= u32(surface->h))
        return false;
    if (SDL_LockSurface(surface) != 0)
        return false;
    const u8* row = static_cast<const u8*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    Uint32 pixel = 0;
    const int bytes = surface->format->BytesPerPixel;
    SDL_memcpy(&pixel, row + size_t(x) * size_t(bytes), size_t(bytes));
    SDL_UnlockSurface(surface);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    outColour = (u32(r) << 16) | (u32(g) << 8) | b;
    return true;
}
