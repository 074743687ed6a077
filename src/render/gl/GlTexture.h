// OpenGL textures and cube maps: the GL side of a texture resource, its upload by pixel format
// (with mipmaps, wrap and sampler settings, and only what the update bits ask for again), and
// reading a texture's pixels back. The render module maps a texture resource onto
// qSGlTextureUpload; data sizes are checked against the format before any upload.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"
#include "render/GpuObject.h"

// The GL side of a 2D texture. Name -1 while it has none.
class qCGlTexture : public qIResourceGpuObject
{
public:
    // Deletes the GL name unless the context that owned it is gone.
    void ReleaseApiObject() override;

    u32 m_uName = ~0u;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
    bool m_bHasMipmaps = false;
};

// The GL side of a cube map; never in the module's GPU-object list.
class qCGlCubeMapTexture : public qIResourceApiObject
{
public:
    void ReleaseApiObject() override;

    u32 m_uName = ~0u;
};

namespace qGlTextureUpdate
{
enum : u32
{
    PixelsChanged = 1,
    Reupload = 2,
    Wrap = 16,
    Filters = 64,
    Recreate = 8, // delete the GL texture first, then upload again
    MaxLod = 256,
    ShadowCompare = 512,
};
}

struct qSGlMipLevel
{
    const u8* m_pData = nullptr;
    u32 m_uSize = 0;
};

// What the upload reads of a texture resource, and what it writes back.
struct qSGlTextureUpload
{
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
    const u8* m_pPixels = nullptr; // level 0
    u64 m_uPixelBytes = 0;
    u32 m_uPixelFormat = 0;
    bool m_bSrgb = false;
    // Stored levels 1 .. count.
    const qSGlMipLevel* m_pLevels = nullptr;
    u32 m_uLevelCount = 0;
    u32 m_uUsage = 0; // 1 and 2: render targets (never mipmapped)
    bool m_bWantsMipmaps = true;
    bool m_bNoMipmaps = false;
    bool m_bMipmapSuppressedFlag = false;
    u8 m_uMipmapSuppressedByte = 0;
    bool m_bAnisotropic = false;
    bool m_bForceClampFlag = false;
    u8 m_uForceClampByte = 0;
    u32 m_uWrap = 0;      // 0 repeat, 1 clamp to edge, 2 white border, other transparent border
    u32 m_uMinFilter = 0; // 0 keep, 1 trilinear, 2 linear, other nearest
    u32 m_uMagFilter = 0; // 0 keep, 1 and 2 linear, other nearest
    i32 m_iMaxLod = 0x7FFFFFFF;
    bool m_bShadowCompare = false;
    u32 m_uUpdateBits = 0;
    // Written back.
    bool m_bHasMipmaps = false;
    f32 m_fAnisotropy = 1.0f;
};

// The GL internal format of a pixel format index (0 when it has none).
u32 GetGlInternalFormat(u32 pixelFormat, bool srgb);
// Bytes of level 0 that an upload reads (0: nothing read); false for a size that overflows.
bool GetGlUploadSize(u32 pixelFormat, i32 width, i32 height, u64& outBytes);

// Creates or updates the GL texture of a texture resource (object made when null, deleted and
// nulled on failure). False: too large for sizeLimit, too little data for its format (reported,
// naming the texture), or refused by the driver.
bool UploadGlTexture(qSGlTextureUpload& texture, qCGlTexture*& object, i32 sizeLimit, const char* name);

// Six faces (+X, -X, +Y, -Y, +Z, -Z); an absent face (null) is skipped.
struct qSGlCubeFace
{
    const u8* m_pPixels = nullptr;
    u64 m_uPixelBytes = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
    u32 m_uPixelFormat = 0;
    bool m_bPresent = false;
};
// Null when a present face has no pixels, too few or a format other than RGBA8.
qCGlCubeMapTexture* CreateGlCubeMap(const qSGlCubeFace (&faces)[6]);

// Level 0 as RGBA bytes; shadow depth (format 3) as grey; render targets (usage 1, 2) top row first.
void ReadGlTexturePixels(const qCGlTexture& texture, u32 pixelFormat, u32 usage, qCTVector<u8>& out);

// Bind the texture to a unit for a sampler, or plainly.
void BindToUnit(const qCGlTexture& texture, u32 unit, i32 samplerLocation);
void Bind2D(const qCGlTexture& texture);
void BindCubeMap(const qCGlCubeMapTexture& cubeMap);
