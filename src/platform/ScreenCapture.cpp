#include "platform/ScreenCapture.h"

#include "platform/FileSystem.h"
#include "platform/Types.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Xlib's own handler ends the process on a protocol error: while capturing, an error only fails
// the capture.
std::mutex gCaptureMutex;
bool gXError = false;

int OnXError(Display*, XErrorEvent*)
{
    gXError = true;
    return 0;
}

void PutU16(std::vector<u8>& out, u16 value)
{
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void PutU32(std::vector<u8>& out, u32 value)
{
    for (u32 shift = 0; shift < 32; shift += 8)
        out.push_back(u8(value >> shift));
}

// The share of a pixel a channel mask selects, scaled to 8 bits.
u8 Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    u32 shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return u8(((pixel & mask) >> shift) * 255 / max);
}

// The image as a BMP file: headers, then the rows from the bottom up in blue, green, red order.
std::vector<u8> EncodeBitmap(XImage* image, u32 width, u32 height)
{
    const u32 stride = (width * 3 + 3) & ~3u;
    std::vector<u8> out;
    out.reserve(54 + size_t(stride) * height);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, 0); // file size, not filled in
    PutU32(out, 0); // reserved
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height); // positive: bottom-up
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0); // no compression
    PutU32(out, 0); // image size
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (u32 row = height; row-- > 0;)
    {
        const size_t start = out.size();
        for (u32 x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, int(x), int(row));
            out.push_back(Channel(pixel, image->blue_mask));
            out.push_back(Channel(pixel, image->green_mask));
            out.push_back(Channel(pixel, image->red_mask));
        }
        out.resize(start + stride, 0);
    }
    return out;
}
} // namespace

bool CapturePlatformScreenToBitmap(const char* path, std::string& error)
{
    if (!path || !*path)
    {
        error = "no file name";
        return false;
    }
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        error = "no X display to capture";
        return false;
    }
    gXError = false;
    XErrorHandler previous = XSetErrorHandler(&OnXError);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, root, &attributes) && attributes.width > 0 && attributes.height > 0)
        image = XGetImage(display, root, 0, 0, u32(attributes.width), u32(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image || gXError)
    {
        if (image)
            XDestroyImage(image);
        XCloseDisplay(display);
        error = "the screen could not be read";
        return false;
    }
    const std::vector<u8> bytes = EncodeBitmap(image, u32(attributes.width), u32(attributes.height));
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!ReplaceFileAtomically(path, bytes.data(), bytes.size()))
    {
        error = "the file could not be written";
        return false;
    }
    return true;
}
