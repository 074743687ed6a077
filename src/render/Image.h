// A plain RGBA8 image in CPU memory: 4 bytes per pixel (R, G, B, A), rows top to bottom, each
// exactly width x 4 bytes. The pixels belong to the image's allocator, which stays the image's own
// whatever is copied into it. Also: saving images by extension and naming screenshots.
#pragma once

#include "kernel/memory/MemoryManager.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"

#include <mutex>

class qCImage
{
public:
    explicit qCImage(qIMemoryManager* allocator = GetMemoryManager()) : m_pAllocator(allocator) {}
    ~qCImage();
    qCImage(const qCImage&) = delete;
    qCImage& operator=(const qCImage&) = delete;

    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    const u8* GetPixels() const { return m_pPixels; }
    u8* GetPixels() { return m_pPixels; }
    qIMemoryManager* GetAllocator() const { return m_pAllocator; }
    bool IsEmpty() const { return m_uWidth == 0 || m_uHeight == 0; }

    // The pixel at x + y x width, red in the lowest byte; x and y must lie inside the image.
    u32 GetPixel(u32 x, u32 y) const;
    // Frees the pixels through the own allocator, then copies the source's size and pixels into
    // a new buffer from it.
    void CopyFrom(const qCImage& source);

    // Bilinear sample at normalised coordinates (0 and 1 the centres of the first and last pixels,
    // clamped); 0 for an empty image.
    u32 SampleBilinear(f32 u, f32 v) const;
    // Row i swapped with row height - 1 - i.
    void FlipVertically();
    // Every pixel whose alpha is not 0 has red = green = blue.
    bool IsGreyscale() const;
    bool IsOpaque() const;
    // out becomes (width / 2) x (height / 2), filled by HalveImage.
    void Downsample(qCImage& out) const;
    // Resampled to the new size (halving takes Downsample); nothing when the size is the same.
    void Resize(u32 width, u32 height);
    // Grows by border on every side: the opposite side's pixels with wrap (tiling), else the edge
    // pixels repeated.
    void AddBorder(u32 border, bool wrap);

    u8* m_pPixels = nullptr;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    qIMemoryManager* m_pAllocator;

private:
    void FreePixels();
    friend void SetSize(qCImage& image, u32 width, u32 height);
};

// Frees the pixels and allocates width x height x 4 new ones (not cleared) from the image's own
// allocator.
void SetSize(qCImage& image, u32 width, u32 height);
// Fills destination (keeping its size) from source: Downsample for exact halves, else bilinear
// samples of the source. An empty source leaves the destination black and transparent.
void ResizeImageBilinear(const qCImage& source, qCImage& destination);
// Copies source rows into destination at position, clipped to the destination's width x height.
void Blit(const u8* sourcePixels, const qCUInt2& sourceSize, u8* destinationPixels, u32 destinationWidth,
          u32 destinationHeight, const qCUInt2& position);

// Writes image by the path's extension (".bmp", ".png", ".tga", any case); false for any other
// extension or a file that cannot be written. The file is replaced whole or not at all.
bool SaveImage(const qCTStringRef<>& path, const qCImage& image);

// Screenshots: a numbered, time-stamped ".png" in the program's "Screenshots" output folder
// (beside the executable), or in $XDG_DATA_HOME/<program>/Screenshots when that cannot be made.
// A given name is the path itself: a plain file name, for one with a separator or ".." is refused
// (empty result, reported).
qCTString<> GetScreenshotPath(const qCTStringRef<>& name);
// The folder with its trailing backslash, created with its parents; empty when none can be made.
qCTString<> GetScreenshotFolder();
// Local date and time, "_" unless suffix begins with one, then suffix; "/" made "\\".
qCTString<> MakeTimestampedName(const qCTStringRef<>& suffix);
// Held around naming and writing a screenshot so that names are built after the running write.
std::recursive_mutex& GetScreenshotLock();
// The number the last numbered screenshot took.
u32 GetScreenshotCounter();
// Writes image as a new PNG at the next numbered screenshot path, under the screenshot lock. A name
// that exists already (another copy of the program took it) is never replaced: the next number is
// tried. The path written, or empty (reported) when nothing could be written.
qCTString<> SaveNumberedScreenshot(const qCImage& image);
// When the engine asks for a screenshot: the back buffer read into an RGBA8 image and saved with
// SaveNumberedScreenshot, the path logged; the request is cleared
// either way. Called once the main window's frame is drawn, before it is shown.
bool ServeScreenshotRequest();
