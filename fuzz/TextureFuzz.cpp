// The texture reader: an object binary file holding one qCTexture, of any class version from 1.1
// to 1.14. A texture that loads must hold what its size and format promise and save stably.
#include "FuzzSupport.h"

#include "render/Texture.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    qCTexture texture;
    if (!LoadObjectFromBinaryBuffer(buffer, &texture))
        return 0;
    u64 exact = 0;
    if (texture.HasSize())
    {
        Q_FUZZ_CHECK(texture.GetWidth() >= 1 && texture.GetWidth() <= qCTexture::kMaxSize);
        Q_FUZZ_CHECK(texture.GetHeight() >= 1 && texture.GetHeight() <= qCTexture::kMaxSize);
        if (qCTexture::GetExactLevelSize(texture.m_eFormat, texture.GetWidth(), texture.GetHeight(), exact))
            Q_FUZZ_CHECK(texture.m_uPixelSize == exact);
    }
    qCTString<> info;
    texture.GetInfo(info);
    u64 ram = 0;
    u64 vram = 0;
    texture.GetMemoryUsage(ram, vram);
    (void)texture.GetGpuMemorySize();
    qCTVector<u8> saved;
    Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&texture, saved));
    qCTexture again;
    Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(saved, &again));
    Q_FUZZ_CHECK(again.m_uPixelSize == texture.m_uPixelSize && again.m_vMips.GetCount() == texture.m_vMips.GetCount());
    if (texture.m_uPixelSize)
        Q_FUZZ_CHECK(std::memcmp(again.m_pPixels, texture.m_pPixels, texture.m_uPixelSize) == 0);
    return 0;
}
