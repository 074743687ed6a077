// A plain RGBA8 image in CPU memory: 4 bytes per pixel (R, G, B, A), rows top to bottom, each
// exactly width x 4 bytes. The pixels belong to the image's allocator, which stays the image's own
// whatever is copied into it.
#pragma once

#include "kernel/memory/MemoryManager.h"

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
