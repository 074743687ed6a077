// Two-dimensional image resources: pixels in CPU memory, optional stored mip levels, sampling
// settings and a GPU object the render module makes from them. Textures load only in their
// cooked form (an object binary file holding one qCTexture); a texture whose file is missing or
// refused becomes a 16x16 checker whose colour tells its role. Edits go between Lock and Unlock,
// which re-uploads only what the dirty bits say changed. Main thread only.
#pragma once

#include "kernel/hashing/HashId.h"
#include "maths/IntVector.h"
#include "render/GpuResource.h"
#include "resources/Library.h"

class qCColor;
class qCImage;

// Pixel formats (35 values).
enum qSTextureFormat : u32
{
    TextureFormat_RGBA8 = 0,
    TextureFormat_R8 = 1,
    TextureFormat_DepthFloat32 = 2,
    TextureFormat_Depth = 3,
    TextureFormat_DXT1 = 4,
    TextureFormat_DXT5 = 5,
    TextureFormat_RGBA16 = 7,
    TextureFormat_RGBA16F = 8,
    TextureFormat_RGBA12 = 31,
    TextureFormat_Depth16 = 32,
    TextureFormat_Count = 35,
};

enum qSTextureFilter : u32
{
    TextureFilter_Default3d = 0,
    TextureFilter_Trilinear = 1,
    TextureFilter_Bilinear = 2,
    TextureFilter_Nearest = 3,
    TextureFilter_Count = 4,
};

enum qSTextureRole : u32
{
    TextureRole_Undef = 0,
    TextureRole_Albedo = 1,
    TextureRole_Specular = 2,
    TextureRole_Normal = 3,
    TextureRole_Glossiness = 4,
    TextureRole_Emissive = 5,
    TextureRole_AmbientOcclusion = 6,
    // A placeholder slot only.
    TextureRole_Count = 8,
};

// Dirty bits: what changed since the last upload.
enum : u32
{
    TextureDirty_Size = 0x1,
    TextureDirty_Pixels = 0x2,
    TextureDirty_Mode = 0x4,
    TextureDirty_Format = 0x8,
    TextureDirty_Wrap = 0x10,
    TextureDirty_NoMips = 0x20,
    TextureDirty_Filters = 0x40,
    TextureDirty_MaxLod = 0x100,
    TextureDirty_ShadowCompare = 0x200,
};

// Load flags a texture interprets (bits 14 and up go to the back end unchanged).
enum : u32
{
    TextureLoad_KeepCpuData = 0x4,
    TextureLoad_NoMips = 0x20,
    TextureLoad_MaxAnisotropy = 0x40,
    TextureLoad_ClampToEdge = 0x80,
};

// One stored mip level: its bytes only (the size follows from the level).
class qCTextureMip : public qISerializable
{
    Q_META_CLASS(qCTextureMip, 51878u)

public:
    qCTextureMip() = default;
    qCTextureMip(const qCTextureMip&) = delete;
    qCTextureMip& operator=(const qCTextureMip&) = delete;
    qCTextureMip(qCTextureMip&& other) noexcept : m_vData(std::move(other.m_vData)) {}
    qCTextureMip& operator=(qCTextureMip&& other) noexcept
    {
        m_vData = std::move(other.m_vData);
        return *this;
    }

    // u32 byte count, then a binary chunk "LockedData" of that size.
    bool Serialize(qISerializer& s) override;

    u32 GetSize() const { return m_vData.GetCount(); }
    const u8* GetData() const { return m_vData.GetData(); }

    qCTVector<u8> m_vData;
};
template <>
struct qSIsRelocatable<qCTextureMip> : std::true_type
{
};

class qCTexture : public qIGpuResource
{
    Q_META_CLASS(qCTexture, 5878u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;
    static constexpr u32 kNoSize = 0xFFFFFFFFu;
    static constexpr u32 kMaxLodUnset = 0x7FFFFFFFu;
    // Larger sizes are refused when reading.
    static constexpr u32 kMaxSize = 16384;
    static constexpr u32 kPlaceholderSize = 16;

    qCTexture() = default;
    ~qCTexture() override;

    bool Serialize(qISerializer& s) override;

    // Resource operations.
    void Lock() override;
    // Every dirty bit.
    void Invalidate() override { m_uDirtyFlags = 0xFFFFFFFFu; }
    void ClearChanges(u32 mask) override { m_uDirtyFlags &= ~mask; }
    // Updates the GPU object when something is dirty and one exists.
    void Unlock() override;
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // "{w}x{h} {format} MIP={0|1}".
    void GetInfo(qCTString<>& out) const override;
    bool Restore() override;
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    // Textures are read only cooked.
    bool Load() override;
    bool LoadsCookedCopy() const override { return true; }
    bool LoadFile(const qCTString<>& path) override;
    void DiscardLocalData() override;
    // The checker of the role the file name tells.
    void MarkMissing() override;
    void Reset() override;

    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    bool HasSize() const { return m_uWidth != kNoSize && m_uHeight != kNoSize; }
    f32 GetAspectRatio() const { return m_fWidth / m_fHeight; }
    f32 GetAspectRatioByInverse() const { return m_fInvHeight * m_fWidth; }
    // A new size frees the pixels and sets dirty bit 1; the same size changes nothing.
    void SetSize(const qCUInt2& size);
    void SetSizeOnly(const qCUInt2& size);
    void SetFormat(u32 format);
    void SetMode(u32 mode);
    void SetWrap(u32 wrap);
    void SetMaxLod(u32 level);
    void SetFilters(u32 minFilter, u32 magFilter);
    // The same in an edit of its own (Lock, then Unlock): the GPU object follows at once.
    void EditFilters(u32 minFilter, u32 magFilter);
    void MarkDirty(u32 bits) { m_uDirtyFlags |= bits; }
    u32 GetPixelCount() const { return m_uWidth * m_uHeight; }
    void DisableMips();
    // Allocates size bytes when the texture has no pixels; sets dirty bit 2.
    u8* GetPixelsForWrite(u64 size, u64 alignment);
    u8* GetRgbaPixelsForWrite();
    // Stores the pointer and size as they are (ownership untouched).
    void SetPixelData(u8* data, u64 size);
    // Every pixel = colour as RGBA8, channels truncated.
    void Fill(const qCColor& colour);
    // The width x height RGBA8 pixels, made when missing (aligned to at least 4); dirty bit 2.
    // Null (logged) without a size. Callers write them inside an edit of the texture.
    u8* LockPixels(u64 alignment);
    // Red, green and blue of every pixel = the low 8 bits of the channel x 255, truncated; alpha
    // stays. Inside an edit, as LockPixels.
    void FillColor(const qCColor& colour);
    // Red, green and blue of every pixel = (54 red + 183 green + 18 blue) / 255, truncated; alpha
    // stays. Inside an edit, as LockPixels.
    void ConvertToGrey();
    // The pixels into destination within one edit of it: copied at the same size, else resampled
    // to its size. False (logged, destination untouched) when this texture holds no pixels.
    bool CopyPixelsTo(qCTexture& destination) const;
    // RGBA8 rows of the source at column at.x, row at.y, clipped to both images.
    void CopyFrom(const u8* srcPixels, const qCUInt2& srcSize, const qCUInt2& at);
    void CopyFrom(const qCTexture& src, const qCUInt2& at);
    void CopyFrom(const qCTResourcePtr<qCTexture>& src, const qCUInt2& at);
    void CopyRows(const qCImage& src, const qCUInt2& at);
    // The GPU picture (a render target's texture) read back into the RGBA8 pixels; false when
    // there is no render module, no size or no GPU picture.
    bool ReadBackFromRenderTarget();
    // Bytes on the GPU: (pixels, x1.5 with mips) x bits per pixel / 8, clamped to 32 bits.
    u32 GetGpuMemorySize() const;
    // 1 when the texture is given mip levels (ordinary, wanted, not a placeholder).
    bool UsesMips() const;
    // Every texel of the loaded file was RGBA8 with alpha 255, and the pixels were not edited
    // since (a picture drawn with it covers what lies under it). False for anything else.
    bool IsKnownOpaque() const { return m_bKnownOpaque; }
    void SetTargetKind(u32 kind) { m_eTargetKind = kind; }

    static const char* GetFormatName(u32 format);
    static const char* GetFilterName(u32 filter);
    static const char* GetRoleName(u32 role);
    static u32 GetFormatBitsPerPixel(u32 format);
    static qCUInt2 GetFormatBlockSize(u32 format);
    // The exact byte size of a level of the formats whose size is fixed (RGBA8, R8, DXT1, DXT5,
    // Depth16); false for the others.
    static bool GetExactLevelSize(u32 format, u32 width, u32 height, u64& out);

    // 0 ordinary, 1 colour or 2 depth texture of a render target.
    u32 m_eTargetKind = 0;
    qCTVector<qCTextureMip> m_vMips;
    u32 m_uDirtyFlags = 0;
    u8* m_pPixels = nullptr;
    u64 m_uPixelSize = 0;
    u32 m_eMode = 0;
    u32 m_eFormat = TextureFormat_RGBA8;
    u32 m_eMinFilter = TextureFilter_Default3d;
    u32 m_eMagFilter = TextureFilter_Default3d;
    u32 m_uMaxLod = kMaxLodUnset;
    u32 m_eRole = TextureRole_Undef;
    u32 m_uAux = 0;
    u32 m_uWidth = kNoSize;
    u32 m_uHeight = kNoSize;
    f32 m_fWidth = 0.0f;
    f32 m_fHeight = 0.0f;
    f32 m_fInvWidth = 0.0f;
    f32 m_fInvHeight = 0.0f;
    // 0 repeat, 1 clamp to edge, 2 white border, other values transparent black border.
    u32 m_eWrap = 0;
    f32 m_fLodMin = -1000.0f;
    f32 m_fLodMax = 1000.0f;
    f32 m_fLodBias = 0.0f;
    bool m_bShadowCompare = false;
    bool m_bGenerateMips = true;
    // Set by the back end.
    bool m_bHasMips = false;
    bool m_bSrgb = false;
    bool m_bOwnsPixels = true;
    bool m_bNoMips = false;
    bool m_bClampToEdge = false;
    f32 m_fAnisotropy = 1.0f;

    // Tells again whether the pixels written are opaque (a loaded file tells it by itself).
    void UpdateKnownOpaque() { m_bKnownOpaque = ComputeKnownOpaque(); }

private:
    bool m_bKnownOpaque = false;
    // Whether the RGBA8 pixels and stored mips loaded hold alpha 255 only.
    bool ComputeKnownOpaque() const;
    void StoreSize(u32 width, u32 height);
    void FreePixels();
    // The level-0 buffer of width x height RGBA8 pixels, allocated when absent; null (logged)
    // when the texture has no size or holds a smaller buffer.
    u8* RgbaPixelsForEdit(const char* operation, u64 alignment = 4);
    bool SerializePixels(qISerializer& s);
    bool CheckLoaded(qISerializer& s) const;
};

using qCTextureRef = qCTResourceRef<qCTexture>;
using qCTexturePtr = qCTResourcePtr<qCTexture>;

qCTLibrary<qCTexture>& GetTextureLibrary();
// A new unnamed texture of the dynamic path with flags, given size within one edit; false when the
// library gives none.
bool CreateTextureOfSize(qCTResourcePtr<qCTexture>& out, const qCUInt2& size, u32 flags);

// The shared 16x16 RGBA8 checker of a role (0..7), built once.
const u8* GetTexturePlaceholderImage(u32 role);

// The shader names every texture binding shares: "u_DefaultTexture", and the post-effect inputs
// "FxTexture0".."FxTexture7" and "FxTextureDepth0".."FxTextureDepth7" (an index past 7 gives the
// empty id).
const qCHashId& GetDefaultTextureHashId();
const qCHashId& GetFxTextureHashId(u32 index);
const qCHashId& GetFxTextureDepthHashId(u32 index);

// "<null rsc ptr>", the file name, "RT color" or "RT depth".
void AppendTextureDescription(const qCTexturePtr& texture, qCTString<>& out);
