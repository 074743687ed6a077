/*
 * Blends colour lookup tables on the CPU, and gamma factors, so that one grading can fade into
 * another. The constructor fetches the neutral table and ResetToDefaults copies it into a working
 * table; LoadResources can put the referenced table in its place. Lerp then mixes another object's
 * table into the working one, in place. m_oTable may be null at any point, so its users test it
 * first. Texel writes go through LockForWrite and are closed by an Unlock in the caller.
 */
#include "render/pipeline/blocs/ColorGradingSettings.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/GlobalResourceRef.h"

#include <cstring>

namespace
{
void Register(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
}

const u32 kNeutralTableFlags = qCColorGradingSettings::kTableLoadFlags;
// The neutral table's file; every grading object takes the table through the texture library.
qCTGlobalResourceRef<qCTexture> g_oNeutralColorTable("shaders"_qs,
                                                     qCTStringRef<>(qCColorGradingSettings::kNeutralTableFile),
                                                     &kNeutralTableFlags);

// Guards each direct read of m_pPixels: 4 bytes per texel must be present, so a 256 x 16 table
// needs at least 16384.
bool HasRgbaTexels(const qCTexture* texture)
{
    return texture && texture->HasSize() && texture->m_eFormat == TextureFormat_RGBA8 && texture->m_pPixels &&
           texture->m_uPixelSize >= u64(texture->GetPixelCount()) * 4u;
}

// Pixels of width x height RGBA8 texels, allocated when absent; the texture stays locked.
u8* LockForWrite(qCTexture& texture)
{
    // The lock is held even when null is returned, so callers unlock on both paths.
    texture.Lock();
    u8* pixels = texture.GetPixelsForWrite(u64(texture.GetPixelCount()) * 4u, 4);
    texture.MarkDirty(2);
    return pixels;
}
} // namespace

Q_META_CLASS_REGISTER(qCColorGradingSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { Register(meta, "Color Grading Settings"); })
Q_META_CLASS_REGISTER(qCGammaRenderSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { Register(meta, "Gamma Settings"); })

qCTexturePtr GetNeutralColorTable()
{
    qCTexturePtr table;
    GetTextureLibrary().GetResource(g_oNeutralColorTable, g_oNeutralColorTable.GetFlags(), table);
    return table;
}

bool IsNeutralColorTable(const qCTexture* table)
{
    // The size is settled before the walk below, which reads 16384 bytes without further bounds
    // checks.
    if (!HasRgbaTexels(table) || table->GetWidth() != 256 || table->GetHeight() != 16)
        return false;
    const u8* p = table->m_pPixels;
    // Sixteen 16 x 16 slices lie side by side. Texel (37, 3) must hold 5 x 17 = 85, 3 x 17 = 51
    // and 2 x 17 = 34; index 15 gives 255.
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 256; ++x, p += 4)
            if (p[0] != (x % 16) * 17 || p[1] != y * 17 || p[2] != (x / 16) * 17 || p[3] != 255)
                return false;
    return true;
}

void CopyColorTable(const qCTexture& src, qCTexture& dst)
{
    // Only dst's size is tested: the caller must already have made it RGBA8, as 4 bytes per texel
    // are written.
    if (!HasRgbaTexels(&src) || !dst.HasSize())
        return;
    u8* out = LockForWrite(dst);
    if (out)
    {
        const u32 w = dst.GetWidth(), h = dst.GetHeight();
        if (w == src.GetWidth() && h == src.GetHeight())
            std::memcpy(out, src.m_pPixels, u64(w) * h * 4u);
        else
            for (u32 y = 0; y < h; ++y)
                for (u32 x = 0; x < w; ++x)
                {
                    // The division rounds down, so the last column stays inside src: from 256 to
                    // 512 wide, x = 511 reads 255. The 64-bit product cannot overflow.
                    const u32 sx = u32(u64(x) * src.GetWidth() / w);
                    const u32 sy = u32(u64(y) * src.GetHeight() / h);
                    std::memcpy(out + (u64(y) * w + x) * 4u, src.m_pPixels + (u64(sy) * src.GetWidth() + sx) * 4u, 4);
                }
    }
    dst.Unlock();
}

qCColorGradingSettings::qCColorGradingSettings() : m_oNeutralTable(GetNeutralColorTable())
{
    // Needs m_oNeutralTable, which the initialiser list has already set.
    ResetToDefaults();
}

qCColorGradingSettings::qCColorGradingSettings(const qCColorGradingSettings& other)
    : qIRenderPipelineSettings(other), m_oNeutralTable(other.m_oNeutralTable), m_oTableRef(other.m_oTableRef),
      m_oTable(other.m_oTable)
{
}

qCColorGradingSettings::~qCColorGradingSettings()
{
    m_oNeutralTable.Release();
    m_oTable.Release();
    m_oTableRef.Release();
}

bool qCColorGradingSettings::Serialize(qISerializer& s)
{
    // Only the reference is stored, not the texels; LoadResources turns it into a table
    // afterwards.
    return qIRenderPipelineSettings::Serialize(s) && m_oTableRef.Serialize(s);
}

void qCColorGradingSettings::LoadResources()
{
    if (m_oTableRef.IsEmpty())
        return;
    m_oTableRef.Resolve(&kTableLoadFlags);
    qCTexture* loaded = m_oTableRef.Get();
    // A file that cannot be loaded stands as a placeholder: the working table stays.
    if (!loaded || loaded->IsMissing())
    {
        m_oTableRef.Release();
        return;
    }
    m_oTable = m_oTableRef.GetPointer();
}

void qCColorGradingSettings::UnloadResources()
{
    // Lerp does nothing from here until LoadResources or ResetToDefaults supplies a table again.
    m_oTable.Release();
    m_oTableRef.Release();
}

void qCColorGradingSettings::ResetToDefaults()
{
    qCTexture* neutral = m_oNeutralTable.Get();
    if (!neutral || !neutral->IsLoaded() || !HasRgbaTexels(neutral))
        return;
    if (!m_oTable)
    {
        // The working copy keeps its texels on the CPU: blending reads and writes them.
        const u32 flags = kWorkingTableFlags;
        GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_oTable);
        if (!m_oTable)
            return;
        m_oTable->Lock();
        m_oTable->SetFormat(TextureFormat_RGBA8);
        m_oTable->SetSize(qCUInt2(neutral->GetWidth(), neutral->GetHeight()));
        m_oTable->DisableMips();
        m_oTable->Unlock();
    }
    // A table that already existed keeps its size, and the neutral texels are stretched to fit it.
    CopyColorTable(*neutral, *m_oTable);
}

void qCColorGradingSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // The cast is unchecked: other must be colour grading settings.
    const auto& o = static_cast<const qCColorGradingSettings&>(other);
    qCTexture* table = m_oTable.Get();
    const qCTexture* source = o.m_oTable.Get();
    // A table shared by both sides is already its own blend; mixing it anyway could truncate bytes
    // downwards.
    if (!table || !HasRgbaTexels(source) || table == source)
        return;
    if (table->GetWidth() != source->GetWidth() || table->GetHeight() != source->GetHeight())
    {
        // A table of another size starts from the neutral table (or the source), never from
        // whatever a fresh buffer holds.
        table->Lock();
        table->SetFormat(TextureFormat_RGBA8);
        table->SetSize(qCUInt2(source->GetWidth(), source->GetHeight()));
        table->Unlock();
        const qCTexture* neutral = m_oNeutralTable.Get();
        CopyColorTable(HasRgbaTexels(neutral) ? *neutral : *source, *table);
    }
    u8* out = LockForWrite(*table);
    if (out)
    {
        // The sizes are equal by now, so source's byte count also fits the destination.
        const u64 bytes = u64(source->GetPixelCount()) * 4u;
        for (u64 i = 0; i < bytes; ++i)
        {
            // Bytes 200 and 100 at t = 0.25 give 150 + 25 = 175. At t = -1 they give 300, stored
            // as 255.
            const f32 value = f32(out[i]) * (1.0f - t) + f32(source->m_pPixels[i]) * t;
            // Weights outside 0..1 extrapolate: the byte saturates instead of wrapping.
            out[i] = value >= 255.0f ? 255u : (value > 0.0f ? u8(value) : 0u);
        }
    }
    table->Unlock();
}

bool qCGammaRenderSettings::Serialize(qISerializer& s)
{
    return qIRenderPipelineSettings::Serialize(s) && s.SerializeFloat(m_fGammaFactor, nullptr);
}

void qCGammaRenderSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    m_fGammaFactor = qLerpSettingsValue(m_fGammaFactor, static_cast<const qCGammaRenderSettings&>(other).m_fGammaFactor, t);
}
