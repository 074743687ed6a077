#include "render/Image.h"

#include "kernel/system/Log.h"

#include <cinttypes>
#include <cstring>

qCImage::~qCImage()
{
    FreePixels();
}

void qCImage::FreePixels()
{
    if (m_pPixels)
        m_pAllocator->Free(m_pPixels);
    m_pPixels = nullptr;
    m_uWidth = 0;
    m_uHeight = 0;
}

u32 qCImage::GetPixel(u32 x, u32 y) const
{
    u32 value;
    std::memcpy(&value, m_pPixels + (u64(y) * m_uWidth + x) * 4, 4);
    return value;
}

void qCImage::CopyFrom(const qCImage& source)
{
    if (&source == this)
        return;
    SetSize(*this, source.m_uWidth, source.m_uHeight);
    if (m_pPixels && source.m_pPixels)
        std::memcpy(m_pPixels, source.m_pPixels, u64(m_uWidth) * m_uHeight * 4);
}

void SetSize(qCImage& image, u32 width, u32 height)
{
    image.FreePixels();
    const u64 bytes = u64(width) * height * 4;
    if (bytes != 0)
    {
        image.m_pPixels = static_cast<u8*>(image.m_pAllocator->Alloc(bytes, 4));
        if (!image.m_pPixels)
        {
            // Stays empty rather than claiming pixels it does not have.
            qLogError("Image: no memory for %ux%u pixels (%" PRIu64 " bytes)", width, height, bytes);
            return;
        }
    }
    image.m_uWidth = width;
    image.m_uHeight = height;
}
