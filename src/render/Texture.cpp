/*
 * Keeps the CPU side of a texture (pixels, mip records, sampling settings) and moves it between
 * stored files, code that edits it and the render module. Edits run between Lock and Unlock:
 * setters and pixel writes collect dirty bits, and Unlock rebuilds the GPU object if there is one.
 * Once the render module has made that object the CPU pixels are dropped unless
 * TextureLoad_KeepCpuData is set, so Restore reads the file again before uploading. Content that
 * cannot be read is replaced by a shared checker image in the colour of the texture's role.
 * Loading follows the stored minor version and checks sizes before accepting the data.
 */
#include "render/Texture.h"
#include "maths/Scalar.h"

#include "kernel/color/Color.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/Image.h"
#include "render/RenderModule.h"
#include "render/TextureCooker.h"
#include "resources/ResourceDatabase.h"
#include "kernel/files/File.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace
{
struct qSFormatInfo
{
    const char* m_pName;
    // Bits per pixel for the GPU memory estimate. The byte counts that stored data must match come
    // from GetExactLevelSize, not from here.
    u32 m_uBits;
    u32 m_uBlockWidth;
    u32 m_uBlockHeight;
};

// Indexed by the format value, so the rows must keep the order of the TextureFormat enumeration.
// The lookups compare with TextureFormat_Count first.
constexpr qSFormatInfo kFormats[TextureFormat_Count] = {
    {"RGBA8", 32, 1, 1},           {"R8", 8, 1, 1},
    {"DepthFloat32", 32, 1, 1},    {"Depth", 32, 1, 1},
    {"DXT1", 4, 4, 4},             {"DXT5", 8, 4, 4},
    {"GNF", 4, 1, 1},              {"RGBA16", 64, 1, 1},
    {"RGBA16F", 64, 1, 1},         {"RGB16F", 48, 1, 1},
    {"ETC1", 4, 4, 4},             {"PVRTC1_2", 2, 8, 4},
    {"PVRTC1_2_RGB", 2, 8, 4},     {"PVRTC1_4", 4, 4, 4},
    {"PVRTC1_4_RGB", 4, 4, 4},     {"PVRTC2_2", 2, 8, 4},
    {"PVRTC2_4", 2, 4, 4},         {"ASTC_UNORM_4x4", 8, 4, 4},
    {"ASTC_UNORM_5x4", 8, 5, 4},   {"ASTC_UNORM_5x5", 8, 5, 5},
    {"ASTC_UNORM_6x5", 8, 6, 5},   {"ASTC_UNORM_6x6", 8, 6, 6},
    {"ASTC_UNORM_8x5", 8, 8, 5},   {"ASTC_UNORM_8x6", 8, 8, 6},
    {"ASTC_UNORM_8x8", 8, 8, 8},   {"ASTC_UNORM_10x5", 8, 10, 5},
    {"ASTC_UNORM_10x6", 8, 10, 6}, {"ASTC_UNORM_10x8", 8, 10, 8},
    {"ASTC_UNORM_10x10", 8, 10, 10}, {"ASTC_UNORM_12x10", 8, 12, 10},
    {"ASTC_UNORM_12x12", 8, 12, 12}, {"RGBA12", 48, 1, 1},
    {"Depth16", 16, 1, 1},         {"BC4_UNORM", 1, 4, 4},
    {"BC5_UNORM", 1, 4, 4},
};

constexpr const char* kFilterNames[TextureFilter_Count] = {"Default3d", "Trilinear", "Bilinear", "Nearest"};
constexpr const char* kRoleNames[7] = {"Undef", "Albedo", "Specular", "Normal", "Glossiness", "Emissive",
                                       "AmbientOcclusion"};

// Role colours of the placeholders, as RGBA bytes.
constexpr u8 kRoleColours[TextureRole_Count][4] = {
    {255, 0, 255, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
    {255, 0, 0, 255},   {0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
};
constexpr u32 kPlaceholderBytes = qCTexture::kPlaceholderSize * qCTexture::kPlaceholderSize * 4;

struct qSPlaceholderImages
{
    u8 m_aImages[TextureRole_Count][kPlaceholderBytes];

    // Builds the image of each role once; textures then point into this storage instead of holding
    // copies.
    qSPlaceholderImages()
    {
        static constexpr u8 kGrey[4] = {170, 170, 170, 170};
        for (u32 role = 0; role < TextureRole_Count; ++role)
            BuildCheckerImage(kGrey, kRoleColours[role], m_aImages[role]);
    }
};

const qSPlaceholderImages& PlaceholderImages()
{
    // A function-local static, built on first use and kept until the program ends, so the pointers
    // given to missing textures stay valid.
    static const qSPlaceholderImages s_Images;
    return s_Images;
}

void PlaceholderHook(bool start)
{
    // Builds the images at start-up rather than when the first texture turns out to be missing.
    // Nothing is undone at the stop call.
    if (start)
        (void)PlaceholderImages();
}

qSInitHook gPlaceholderHook(&PlaceholderHook, 1500);

void FillTexture(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Texture"_qs);
    metaClass->SetVersion(qCTexture::kVersionMajor, qCTexture::kVersionMinor);
    metaClass->AddFileFilter("*.jpg;*.png;*.psd;*.dxt;*.bmp;*.ico;*.tga;*.tif"_qs);
    // Shown, never edited: the size comes from the file or from SetSize.
    RegisterMetaProperty<qCTexture>(meta, 1, "Width"_qs, &qCTexture::GetWidth);
    RegisterMetaProperty<qCTexture>(meta, 2, "Height"_qs, &qCTexture::GetHeight);
    GetTextureLibrary().m_uKind = 1;
    // Textures come before every other library.
    GetTextureLibrary().m_iOrder = 0;
}

qCTLibrary<qCTexture> gTextureLibrary;

// The file name of a texture's database entry, for reports.
const char* NameOf(const qCTexture& texture)
{
    const qSResourceDbEntry* entry = texture.GetDatabaseEntry();
    return entry ? entry->GetRelativePath().CStr() : "(dynamic texture)";
}

u32 LevelDimension(u32 size, u32 level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. A side never
    // drops below one pixel: 256 at level 3 is 32, while 5 at level 3 shifts to 0 and becomes 1.
    const u32 halved = level < 32 ? size >> level : 0;
    return halved ? halved : 1;
}
} // namespace

Q_META_CLASS_REGISTER(qCTextureMip, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTexture, qIResource, MetaClassOption_NoCopy, &FillTexture)
Q_META_RESOURCE_REF_INSTANCE(qCTextureRef)

qCTLibrary<qCTexture>& GetTextureLibrary()
{
    return gTextureLibrary;
}

const u8* GetTexturePlaceholderImage(u32 role)
{
    // An unknown role gets the image of role 0, so the result is never null.
    return PlaceholderImages().m_aImages[role < TextureRole_Count ? role : 0];
}

namespace
{
// The names are hashed once and looked up by index afterwards. m_oNone stays default constructed
// and answers for an index out of range, so the getters can return a reference in every case.
struct CFxTextureHashIds
{
    qCHashId m_aColor[8];
    qCHashId m_aDepth[8];
    qCHashId m_oNone;

    CFxTextureHashIds()
    {
        static const char* const kColor[8] = {"FxTexture0", "FxTexture1", "FxTexture2", "FxTexture3",
                                              "FxTexture4", "FxTexture5", "FxTexture6", "FxTexture7"};
        static const char* const kDepth[8] = {"FxTextureDepth0", "FxTextureDepth1", "FxTextureDepth2",
                                              "FxTextureDepth3", "FxTextureDepth4", "FxTextureDepth5",
                                              "FxTextureDepth6", "FxTextureDepth7"};
        for (u32 i = 0; i < 8; ++i)
        {
            m_aColor[i] = qCHashId(qCTStringRef<>(kColor[i]));
            m_aDepth[i] = qCHashId(qCTStringRef<>(kDepth[i]));
        }
    }
};

const CFxTextureHashIds& FxTextureHashIds()
{
    static const CFxTextureHashIds ids;
    return ids;
}
} // namespace

const qCHashId& GetDefaultTextureHashId()
{
    static const qCHashId id("u_DefaultTexture"_qs);
    return id;
}

const qCHashId& GetFxTextureHashId(u32 index)
{
    const CFxTextureHashIds& ids = FxTextureHashIds();
    return index < 8 ? ids.m_aColor[index] : ids.m_oNone;
}

const qCHashId& GetFxTextureDepthHashId(u32 index)
{
    const CFxTextureHashIds& ids = FxTextureHashIds();
    return index < 8 ? ids.m_aDepth[index] : ids.m_oNone;
}

// ---------------------------------------------------------------------------------------------
// Mip records

bool qCTextureMip::Serialize(qISerializer& s)
{
    u32 size = m_vData.GetCount();
    if (!s.SerializeUInt(size, ""))
        return false;
    // The announced size is compared with what the file still holds before the block is read, so a
    // damaged count is reported instead of being used as a length.
    if (!s.IsSaving() && size > s.GetBytesRemaining())
    {
        s.ReportError("texture mip: %u bytes announced, fewer left in the file", size);
        return false;
    }
    return s.SerializeDataBlock(m_vData, size, "LockedData");
}

// ---------------------------------------------------------------------------------------------
// Tables

const char* qCTexture::GetFormatName(u32 format)
{
    return format < TextureFormat_Count ? kFormats[format].m_pName : "";
}

const char* qCTexture::GetFilterName(u32 filter)
{
    return filter < TextureFilter_Count ? kFilterNames[filter] : "";
}

const char* qCTexture::GetRoleName(u32 role)
{
    // Roles past the seven names give an empty string, even where the colour table has an entry.
    return role < 7 ? kRoleNames[role] : "";
}

u32 qCTexture::GetFormatBitsPerPixel(u32 format)
{
    return format < TextureFormat_Count ? kFormats[format].m_uBits : 0;
}

qCUInt2 qCTexture::GetFormatBlockSize(u32 format)
{
    // An unknown format counts as 1x1 blocks, so a caller that divides by the block size does not
    // divide by zero.
    return format < TextureFormat_Count ? qCUInt2(kFormats[format].m_uBlockWidth, kFormats[format].m_uBlockHeight)
                                        : qCUInt2(1, 1);
}

bool qCTexture::GetExactLevelSize(u32 format, u32 width, u32 height, u64& out)
{
    // Widened first, so the products below are computed in 64 bits.
    const u64 w = width;
    const u64 h = height;
    switch (format)
    {
    case TextureFormat_RGBA8:
        out = w * h * 4;
        return true;
    case TextureFormat_R8:
        out = w * h;
        return true;
    case TextureFormat_Depth16:
        out = w * h * 2;
        return true;
    case TextureFormat_DXT1:
        // Blocks cover 4x4 pixels and partly filled ones count in full: 5x5 takes 2x2 blocks,
        // which is 32 bytes here and 64 for DXT5.
        out = ((w + 3) / 4) * ((h + 3) / 4) * 8;
        return true;
    case TextureFormat_DXT5:
        out = ((w + 3) / 4) * ((h + 3) / 4) * 16;
        return true;
    default:
        // No exact size is known for the other formats and out is left unset. Callers skip their
        // size check in that case.
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Life

qCTexture::~qCTexture()
{
    m_vMips.Clear();
    // Pixels still owned here (a texture deleted without Unload) would otherwise leak.
    FreePixels();
}

void qCTexture::FreePixels()
{
    // Pixels that are not owned, such as the shared placeholder, are only forgotten. The mip
    // records and the ownership flag are left to the caller.
    if (m_pPixels && m_bOwnsPixels)
        GetMemoryManager()->Free(m_pPixels);
    m_pPixels = nullptr;
    m_uPixelSize = 0;
}

void qCTexture::StoreSize(u32 width, u32 height)
{
    m_uWidth = width;
    m_uHeight = height;
    m_fWidth = f32(width);
    m_fHeight = f32(height);
    // The inverses are finite only for sides above zero. Serialize refuses a zero side before it
    // gets here.
    m_fInvWidth = 1.0f / m_fWidth;
    m_fInvHeight = 1.0f / m_fHeight;
}

// ---------------------------------------------------------------------------------------------
// Resource operations

void qCTexture::Lock()
{
    m_bLocked = true;
    // Forgets earlier changes, so Unlock reacts only to what is changed between the two calls.
    m_uDirtyFlags = 0;
}

void qCTexture::Unlock()
{
    // A texture that has no GPU object yet just keeps its changes for a later upload. If
    // rebuilding fails the flag drops to 0, and further Unlock calls do not try again; Restore
    // does.
    if (m_uDirtyFlags != 0 && m_iHasApiObject == 1)
        m_iHasApiObject = CreateApiObject() ? 1 : 0;
    m_bLocked = false;
}

void qCTexture::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    ram += m_uPixelSize;
    for (const qCTextureMip& mip : m_vMips)
        ram += mip.GetSize();
    // CPU and GPU copies are counted separately, so a texture that kept its pixels after the
    // upload appears in both figures.
    if (m_iHasApiObject == 1)
        vram += GetGpuMemorySize();
}

bool qCTexture::UsesMips() const
{
    // Target kinds 1 and 2 are render targets, which use no mips, and neither does the placeholder
    // of a missing texture.
    return m_eTargetKind == 0 && !m_bNoMips && (m_uLoadFlags & TextureLoad_NoMips) == 0 && !m_bMissing &&
           m_bGenerateMips;
}

void qCTexture::GetInfo(qCTString<>& out) const
{
    out.Clear();
    out.AppendFormat("%ux%u %s MIP=%u", m_uWidth, m_uHeight, GetFormatName(m_eFormat), UsesMips() ? 1u : 0u);
}

bool qCTexture::Restore()
{
    // A texture without a database entry has no file to read again, and one that keeps its CPU
    // data does not need to; both go straight to the upload.
    if (m_pDatabaseEntry && (m_uLoadFlags & TextureLoad_KeepCpuData) == 0)
    {
        // The pixels were dropped after the upload: read the file again first.
        const bool useCookedCopy = (m_uLoadFlags & ResourceLoad_NoCookedCopy) == 0;
        if (!LoadContent(useCookedCopy))
        {
            Lock();
            // A file that can no longer be read is not a failure of Restore: the placeholder takes
            // its place and is uploaded below.
            MarkMissing();
            Invalidate();
            Unlock();
        }
    }
    if (!CreateApiObject())
        return false;
    m_iHasApiObject = 1;
    m_bApiObjectReleased = false;
    return true;
}

bool qCTexture::CreateApiObject()
{
    // Without a size there is nothing to upload, and that counts as success.
    if (!HasSize())
        return true;
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Without a render module nothing is uploaded, so the pixels stay the only copy.
    if (!module)
        return true;
    if (!module->CreateTextureGpuObject(*this))
        return false;
    // Reached only after the render module has made its object, so a failed upload leaves the
    // pixels in place for another attempt.
    if ((m_uLoadFlags & TextureLoad_KeepCpuData) == 0)
        DiscardLocalData();
    return true;
}

bool qCTexture::ReleaseApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Without a render module there is no object to destroy, which counts as success.
    return module ? module->DestroyTextureGpuObject(*this) : true;
}

bool qCTexture::Load()
{
    qLogError("Texture %s: only cooked textures can be read; the placeholder is used", NameOf(*this));
    return false;
}

bool qCTexture::LoadFile(const qCTString<>& path)
{
    if (qIResource::LoadFile(path))
        return true;
    qLogError("Texture file %s is missing or refused: the placeholder of its role is used", ToPosixPath(path).c_str());
    return false;
}

void qCTexture::DiscardLocalData()
{
    if (!m_pPixels)
        return;
    // Owned pixels are freed together with the mip records that belong to them. Borrowed ones are
    // only let go, since other textures may point at the same memory.
    if (m_bOwnsPixels)
    {
        GetMemoryManager()->Free(m_pPixels);
        m_vMips.Clear();
    }
    m_pPixels = nullptr;
    m_uPixelSize = 0;
}

void qCTexture::MarkMissing()
{
    // Whatever a refused file left half read goes first.
    m_bKnownOpaque = false;
    m_vMips.Clear();
    // Has to run while m_bOwnsPixels still describes the old buffer; with the flag cleared first,
    // that buffer would never be freed.
    FreePixels();
    if (m_pDatabaseEntry)
        SetTextureRoleFromPath(m_pDatabaseEntry->GetRelativePath(), *this);
    m_bMissing = true;
    m_eFormat = TextureFormat_RGBA8;
    StoreSize(kPlaceholderSize, kPlaceholderSize);
    // The image is shared and static. With the flag off, FreePixels and DiscardLocalData drop the
    // pointer without handing it to the memory manager.
    m_bOwnsPixels = false;
    m_pPixels = const_cast<u8*>(GetTexturePlaceholderImage(m_eRole));
    m_uPixelSize = kPlaceholderBytes;
}

void qCTexture::Reset()
{
    m_bKnownOpaque = false;
    m_bLocked = false;
    // Must come before m_bOwnsPixels is set back to true, or a placeholder's static image would be
    // passed to Free.
    FreePixels();
    m_vMips.Clear();
    m_uLoaded = 0;
    // Only forgets the GPU object; destroying it is the work of ReleaseApiObject.
    m_iHasApiObject = 0;
    m_bMissing = false;
    m_bOwnsPixels = true;
}

// ---------------------------------------------------------------------------------------------
// Editing

void qCTexture::SetSize(const qCUInt2& size)
{
    // Setting the current size again keeps the pixels and causes no upload.
    if (size.m_uX == m_uWidth && size.m_uY == m_uHeight)
        return;
    m_bKnownOpaque = false;
    StoreSize(size.m_uX, size.m_uY);
    // The old buffer fits the old size. With it gone, the next GetPixelsForWrite allocates one for
    // the new size.
    DiscardLocalData();
    m_uDirtyFlags |= TextureDirty_Size;
}

void qCTexture::SetSizeOnly(const qCUInt2& size)
{
    // Changes the numbers alone: the pixels stay and no dirty bit is set, so Unlock does not
    // upload because of it.
    StoreSize(size.m_uX, size.m_uY);
}

void qCTexture::SetFormat(u32 format)
{
    // Like the setters below, an unchanged value sets no bit, which spares the upload at Unlock.
    // The pixels are kept as they are and not converted to the new format.
    if (format == m_eFormat)
        return;
    m_uDirtyFlags |= TextureDirty_Format;
    m_eFormat = format;
    m_bKnownOpaque = false;
}

void qCTexture::SetMode(u32 mode)
{
    if (mode == m_eMode)
        return;
    m_uDirtyFlags |= TextureDirty_Mode;
    m_eMode = mode;
}

void qCTexture::SetWrap(u32 wrap)
{
    if (wrap == m_eWrap)
        return;
    m_uDirtyFlags |= TextureDirty_Wrap;
    m_eWrap = wrap;
}

void qCTexture::SetMaxLod(u32 level)
{
    if (level == m_uMaxLod)
        return;
    m_uDirtyFlags |= TextureDirty_MaxLod;
    m_uMaxLod = level;
}

void qCTexture::SetFilters(u32 minFilter, u32 magFilter)
{
    if (minFilter == m_eMinFilter && magFilter == m_eMagFilter)
        return;
    m_uDirtyFlags |= TextureDirty_Filters;
    m_eMinFilter = minFilter;
    m_eMagFilter = magFilter;
}

void qCTexture::EditFilters(u32 minFilter, u32 magFilter)
{
    // A complete edit of its own. It should not be called between another Lock and Unlock, because
    // this Lock clears the dirty bits collected so far.
    Lock();
    SetFilters(minFilter, magFilter);
    Unlock();
}

void qCTexture::DisableMips()
{
    if (!m_bGenerateMips)
        return;
    m_uDirtyFlags |= TextureDirty_NoMips;
    m_bGenerateMips = false;
}

u8* qCTexture::GetPixelsForWrite(u64 size, u64 alignment)
{
    // The caller may write any alpha, so the result of the last opacity scan no longer holds.
    m_bKnownOpaque = false;
    // An existing buffer is returned whatever size was asked for, so a caller must compare
    // m_uPixelSize with its need, as RgbaPixelsForEdit does.
    if (!m_pPixels)
    {
        m_pPixels = static_cast<u8*>(GetMemoryManager()->Alloc(size, alignment < 5 ? 4 : alignment));
        m_uPixelSize = size;
        m_bOwnsPixels = true;
    }
    // Set when the pointer is handed out, since the writes themselves cannot be seen. Asking for
    // it inside a Lock is enough to cause an upload.
    m_uDirtyFlags |= TextureDirty_Pixels;
    return m_pPixels;
}

u8* qCTexture::GetRgbaPixelsForWrite()
{
    return GetPixelsForWrite(u64(m_uWidth) * m_uHeight * 4, 4);
}

void qCTexture::SetPixelData(u8* data, u64 size)
{
    m_bKnownOpaque = false;
    // Takes over the pointer as given. m_bOwnsPixels is not changed here, and it decides whether
    // FreePixels later frees this data.
    m_pPixels = data;
    m_uPixelSize = size;
}

u8* qCTexture::RgbaPixelsForEdit(const char* operation, u64 alignment)
{
    if (!HasSize())
    {
        qLogError("Texture %s: %s on a texture without size", NameOf(*this), operation);
        return nullptr;
    }
    const u64 bytes = u64(m_uWidth) * m_uHeight * 4;
    u8* pixels = GetPixelsForWrite(bytes, alignment < 4 ? 4 : alignment);
    // Catches buffers that were made for a smaller format: an 8x8 DXT1 image holds 32 bytes, while
    // editing it as RGBA needs 256.
    if (m_uPixelSize < bytes)
    {
        qLogError("Texture %s: %s needs %" PRIu64 " bytes of RGBA pixels, the texture holds %" PRIu64, NameOf(*this),
                  operation, bytes, m_uPixelSize);
        return nullptr;
    }
    return pixels;
}

void qCTexture::Fill(const qCColor& colour)
{
    u8* pixels = RgbaPixelsForEdit("Fill");
    if (!pixels)
        return;
    // The conversion truncates, so 0.5 becomes 127. Components are expected within 0 to 1, because
    // the byte cast keeps just the low eight bits.
    const u8 rgba[4] = {u8(i32(colour.m_fR * 255.0f)), u8(i32(colour.m_fG * 255.0f)), u8(i32(colour.m_fB * 255.0f)),
                        u8(i32(colour.m_fA * 255.0f))};
    const u64 count = u64(m_uWidth) * m_uHeight;
    for (u64 i = 0; i < count; ++i)
        std::memcpy(pixels + i * 4, rgba, 4);
}

u8* qCTexture::LockPixels(u64 alignment)
{
    return RgbaPixelsForEdit("LockPixels", alignment);
}

void qCTexture::FillColor(const qCColor& colour)
{
    u8* pixels = RgbaPixelsForEdit("FillColor");
    if (!pixels)
        return;
    const u8 rgb[3] = {u8(TruncToI32(colour.m_fR * 255.0f)), u8(TruncToI32(colour.m_fG * 255.0f)),
                       u8(TruncToI32(colour.m_fB * 255.0f))};
    const u64 count = u64(m_uWidth) * m_uHeight;
    // Steps over four bytes but copies three, so the alpha of each pixel is kept.
    for (u64 i = 0; i < count; ++i)
        std::memcpy(pixels + i * 4, rgb, 3);
}

void qCTexture::ConvertToGrey()
{
    u8* pixels = RgbaPixelsForEdit("ConvertToGrey");
    if (!pixels)
        return;
    const u64 count = u64(m_uWidth) * m_uHeight;
    for (u64 i = 0; i < count; ++i)
    {
        u8* p = pixels + i * 4;
        // The weights add up to 255, so white stays 255 and the result always fits a byte; pure
        // red becomes 54. Alpha is not touched.
        const u8 grey = u8((54u * p[0] + 183u * p[1] + 18u * p[2]) / 255u);
        p[0] = p[1] = p[2] = grey;
    }
}

bool qCTexture::CopyPixelsTo(qCTexture& destination) const
{
    const u64 bytes = HasSize() ? u64(m_uWidth) * m_uHeight * 4 : 0;
    if (!m_pPixels || bytes == 0 || m_uPixelSize < bytes)
    {
        qLogError("Texture %s: CopyPixelsTo from a texture without its pixels", NameOf(*this));
        return false;
    }
    // Copying onto itself has nothing to do, and returning before Lock avoids a needless upload.
    if (&destination == this)
        return true;
    destination.Lock();
    // Gives null when the destination has no size or its buffer is too small; the destination is
    // then unlocked and false returned.
    u8* target = destination.RgbaPixelsForEdit("CopyPixelsTo");
    if (target && destination.m_uWidth == m_uWidth && destination.m_uHeight == m_uHeight)
        std::memcpy(target, m_pPixels, bytes);
    else if (target)
    {
        // The destination keeps its own size, so a source of another size is resampled to it by
        // way of two temporary images.
        qCImage source, resampled;
        ::SetSize(source, m_uWidth, m_uHeight);
        std::memcpy(source.GetPixels(), m_pPixels, bytes);
        ::SetSize(resampled, destination.m_uWidth, destination.m_uHeight);
        ResizeImageBilinear(source, resampled);
        std::memcpy(target, resampled.GetPixels(), u64(destination.m_uWidth) * destination.m_uHeight * 4);
    }
    destination.Unlock();
    // Used only as a flag by now: Unlock may have uploaded the texture and freed the pixels target
    // points to.
    return target != nullptr;
}

bool CreateTextureOfSize(qCTResourcePtr<qCTexture>& out, const qCUInt2& size, u32 flags)
{
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, out);
    if (!out)
        return false;
    out->Lock();
    // Sets the size alone. The pixels are allocated by the first call that asks to write them.
    out->SetSize(size);
    out->Unlock();
    return true;
}

bool qCTexture::ReadBackFromRenderTarget()
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    // Without a render module no buffer is allocated and the result is false. Otherwise the module
    // writes into the texture's CPU pixels, which are created if they were dropped.
    u8* pixels = module ? RgbaPixelsForEdit("ReadBackFromRenderTarget") : nullptr;
    return pixels && module->ReadTexturePixels(*this, pixels, m_uPixelSize);
}

void qCTexture::CopyFrom(const u8* srcPixels, const qCUInt2& srcSize, const qCUInt2& at)
{
    u8* pixels = RgbaPixelsForEdit("CopyFrom");
    // A position outside the texture is turned away here, which also keeps the subtractions below
    // from wrapping.
    if (!pixels || !srcPixels || at.m_uX >= m_uWidth || at.m_uY >= m_uHeight)
        return;
    // Clipped to both images: rows and columns past the texture's edge are left out.
    const u64 columns = std::min<u64>(srcSize.m_uX, u64(m_uWidth) - at.m_uX);
    const u64 rows = std::min<u64>(srcSize.m_uY, u64(m_uHeight) - at.m_uY);
    // At x 90 in a texture 100 wide, 10 columns of a 32 wide source are copied. The source still
    // advances by its full 32 pixels per row, or the rows would slant.
    for (u64 row = 0; row < rows; ++row)
        std::memcpy(pixels + ((at.m_uY + row) * m_uWidth + at.m_uX) * 4, srcPixels + row * srcSize.m_uX * 4,
                    columns * 4);
}

void qCTexture::CopyFrom(const qCTexture& src, const qCUInt2& at)
{
    // The size in bytes is checked, not only the pointer, so a block-compressed source is refused
    // instead of being read past its end.
    if (!src.m_pPixels || !src.HasSize() || src.m_uPixelSize < u64(src.m_uWidth) * src.m_uHeight * 4)
    {
        qLogError("Texture %s: CopyFrom a texture without RGBA pixels", NameOf(*this));
        return;
    }
    CopyFrom(src.m_pPixels, qCUInt2(src.m_uWidth, src.m_uHeight), at);
}

void qCTexture::CopyFrom(const qCTResourcePtr<qCTexture>& src, const qCUInt2& at)
{
    if (src)
        CopyFrom(*src, at);
}

void qCTexture::CopyRows(const qCImage& src, const qCUInt2& at)
{
    CopyFrom(src.GetPixels(), qCUInt2(src.GetWidth(), src.GetHeight()), at);
}

u32 qCTexture::GetGpuMemorySize() const
{
    if (!HasSize())
        return 0;
    // In 64 bits and clamped: the product wraps in 32 bits from 16384x16384 RGBA8 up, which would
    // report such a texture as taking no memory.
    u64 pixels = u64(m_uWidth) * m_uHeight;
    // The mips are counted as half of the base level. A full chain takes about a third, so this is
    // on the high side: 256x256 RGBA8 gives 98304 pixels, or 393216 bytes.
    if (m_bHasMips)
        pixels += pixels / 2;
    // Multiplied before dividing, because formats below 8 bits per pixel would otherwise round
    // down to no bytes.
    const u64 bytes = pixels * GetFormatBitsPerPixel(m_eFormat) / 8;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(bytes);
}

// ---------------------------------------------------------------------------------------------
// Stored form

bool qCTexture::SerializePixels(qISerializer& s)
{
    // The stored count has 32 bits, so a larger size is clamped. When loading, the value is
    // replaced by the one in the file.
    u32 count = u32(std::min<u64>(m_uPixelSize, 0xFFFFFFFFull));
    if (s.IsSaving())
        return s.SerializeUInt(count, "") && s.SerializeData(m_pPixels, count, "LockedData");

    m_vMips.Clear();
    // Freed under the old ownership flag, then marked as owned: after MarkMissing the pointer
    // still refers to the static placeholder.
    FreePixels();
    m_bOwnsPixels = true;
    if (!s.SerializeUInt(count, ""))
        return false;
    u64 exact = 0;
    if (!HasSize())
    {
        if (count != 0)
        {
            s.ReportError("texture: %u pixel bytes for a texture without size", count);
            return false;
        }
    }
    else if (GetExactLevelSize(m_eFormat, m_uWidth, m_uHeight, exact) && count != exact)
    {
        s.ReportError("texture: %u pixel bytes for a %ux%u %s image, which takes %" PRIu64, count, m_uWidth,
                      m_uHeight, GetFormatName(m_eFormat), exact);
        return false;
    }
    if (count > s.GetBytesRemaining())
    {
        s.ReportError("texture: %u pixel bytes announced, fewer left in the file", count);
        return false;
    }
    qCTVector<u8> bytes;
    if (!s.SerializeDataBlock(bytes, count, "LockedData"))
        return false;
    if (count == 0)
        return true;
    // Copied into a block of the memory manager because FreePixels returns it there; the vector's
    // own storage goes away with the function.
    m_pPixels = static_cast<u8*>(GetMemoryManager()->Alloc(count, 4));
    std::memcpy(m_pPixels, bytes.GetData(), count);
    m_uPixelSize = count;
    return true;
}

bool qCTexture::CheckLoaded(qISerializer& s) const
{
    if (!HasSize() && !m_vMips.IsEmpty())
    {
        s.ReportError("texture: %u mip levels for a texture without size", m_vMips.GetCount());
        return false;
    }
    // Mip records must hold their level: level i is (w >> i) x (h >> i), at least one pixel.
    u32 levels = 0;
    // Counts the levels below the base, halving the longer side down to one pixel: 256x64 allows
    // 8.
    for (u32 size = std::max(m_uWidth, m_uHeight); size > 1; size >>= 1)
        ++levels;
    if (!m_vMips.IsEmpty() && m_vMips.GetCount() > levels)
    {
        s.ReportError("texture: %u mip levels for a %ux%u image", m_vMips.GetCount(), m_uWidth, m_uHeight);
        return false;
    }
    for (u32 i = 0; i < m_vMips.GetCount(); ++i)
    {
        u64 exact = 0;
        // The base level is in m_pPixels, so the first mip record is level 1. For an 8x4 RGBA8
        // image it is 4x2 and must hold 32 bytes.
        const u32 level = i + 1;
        if (GetExactLevelSize(m_eFormat, LevelDimension(m_uWidth, level), LevelDimension(m_uHeight, level), exact) &&
            m_vMips[i].GetSize() != exact)
        {
            s.ReportError("texture: mip level %u holds %u bytes, its %ux%u size takes %" PRIu64, level,
                          m_vMips[i].GetSize(), LevelDimension(m_uWidth, level), LevelDimension(m_uHeight, level),
                          exact);
            return false;
        }
    }
    return true;
}

bool qCTexture::Serialize(qISerializer& s)
{
    if (!qIGpuResource::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes the newest layout, while loading follows the version in the file. The order of
    // the reads below is the stored order, so a new field needs a higher minor version and a place
    // that older files do not reach.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;

    if (version >= 2)
    {
        if (!s.SerializeUInt(m_eMode, ""))
            return false;
    }
    else
    {
        bool a = false;
        bool b = false;
        if (!s.SerializeBool(a, "") || !s.SerializeBool(b, ""))
            return false;
        // Files before version 2 stored the mode as two flags. The first wins when both are set
        // and gives mode 2; the second alone gives 1.
        m_eMode = a ? 2 : (b ? 1 : 0);
    }

    if (version >= 3)
    {
        // Read into locals, so a refused size never reaches the members.
        u32 width = m_uWidth;
        u32 height = m_uHeight;
        if (!s.SerializeUInt(width, "") || !s.SerializeUInt(height, ""))
            return false;
        if (!saving)
        {
            // Both sides at the no-size mark: a texture saved before it was given a size.
            const bool unsized = width == kNoSize && height == kNoSize;
            if (!unsized && (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize))
            {
                s.ReportError("texture: size %ux%u refused (1 to %u pixels a side)", width, height, kMaxSize);
                return false;
            }
            m_uWidth = width;
            m_uHeight = height;
        }
        if (version >= 6)
        {
            if (!s.SerializeUInt(m_eWrap, ""))
                return false;
        }
        else if (version >= 4)
        {
            bool clamp = m_eWrap != 0;
            if (!s.SerializeBool(clamp, ""))
                return false;
            m_eWrap = clamp ? 1 : 0;
        }
        else
        {
            u32 packed = 0;
            if (!s.SerializeUInt(packed, ""))
                return false;
            // Version 3 packed two flags into one number: the low byte is the wrap, the next one
            // the mip generation. 0x0100 means no wrap flag, with mips generated.
            m_eWrap = (packed & 0xFF) != 0 ? 1 : 0;
            m_bGenerateMips = ((packed >> 8) & 0xFF) != 0;
        }
        if (!s.SerializeUInt(m_eFormat, ""))
            return false;
        // Must be checked before the pixels are read, because SerializePixels compares their size
        // with the format and the dimensions just loaded.
        if (!saving && m_eFormat >= TextureFormat_Count)
        {
            s.ReportError("texture: unknown format %u", m_eFormat);
            return false;
        }
        if (!SerializePixels(s))
            return false;
    }
    if (version >= 5 && (!s.SerializeUInt(m_eMinFilter, "") || !s.SerializeUInt(m_eMagFilter, "")))
        return false;
    if (version >= 7 && !s.SerializeBool(m_bNoMips, ""))
        return false;
    // This field and those after it are read only from files new enough to have them; for older
    // files the members keep the values they had.
    if (version >= 9 && !SerializeVector(s, m_vMips))
        return false;
    if (version >= 10 &&
        (!s.SerializeFloat(m_fLodMin, "") || !s.SerializeFloat(m_fLodMax, "") || !s.SerializeFloat(m_fLodBias, "")))
        return false;
    if (version >= 11 && !s.SerializeBool(m_bClampToEdge, ""))
        return false;
    if (version >= 12 && !s.SerializeUInt(m_uAux, ""))
        return false;
    if (version >= 13 && !s.SerializeBool(m_bSrgb, ""))
        return false;
    if (!saving)
    {
        // Only now are the float sizes and their inverses derived. A texture saved without a size
        // skips this.
        if (m_uWidth != kNoSize && m_uHeight != kNoSize)
            StoreSize(m_uWidth, m_uHeight);
        // Needs the format, the size and the mip records, so it runs after all of them have been
        // read.
        if (!CheckLoaded(s))
            return false;
    }
    if (version >= 14 && !s.SerializeUInt(m_uMaxLod, ""))
        return false;
    if (!saving)
        m_bKnownOpaque = ComputeKnownOpaque();
    return true;
}

bool qCTexture::ComputeKnownOpaque() const
{
    const u64 bytes = HasSize() ? u64(m_uWidth) * m_uHeight * 4 : 0;
    // False means not known to be opaque, not that there is transparency. Other formats, render
    // targets and textures without their full pixels end here.
    if (m_eFormat != TextureFormat_RGBA8 || m_eTargetKind != 0 || !m_pPixels || bytes == 0 || m_uPixelSize != bytes)
        return false;
    auto opaque = [](const u8* rgba, u64 count) {
        // Alpha is the fourth byte of a pixel, so the scan starts at 3 and steps by 4.
        for (u64 i = 3; i < count; i += 4)
            if (rgba[i] != 255)
                return false;
        return true;
    };
    if (!opaque(m_pPixels, bytes))
        return false;
    // The stored mips are drawn too when the texture is seen smaller, so one transparent pixel in
    // them is enough to lose the mark.
    for (const qCTextureMip& mip : m_vMips)
        if (!opaque(mip.GetData(), mip.GetSize()))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Descriptions

void AppendTextureDescription(const qCTexturePtr& texture, qCTString<>& out)
{
    if (!texture)
    {
        out.Append("<null rsc ptr>"_qs);
        return;
    }
    switch (texture->m_eTargetKind)
    {
    case 1:
        out.Append("RT color"_qs);
        return;
    case 2:
        out.Append("RT depth"_qs);
        return;
    default:
        // A texture without a database entry, such as one made at run time, adds nothing to the
        // text.
        if (const qSResourceDbEntry* entry = texture->GetDatabaseEntry())
            out.Append(entry->GetRelativePath());
        return;
    }
}
