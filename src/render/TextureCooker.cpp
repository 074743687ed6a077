/*
 * Derives a texture's role from the suffix of its file name and turns plain RGBA8 pixels into a
 * finished texture. GetTextureSuffix isolates the suffix, SuffixMatchesRole compares it with the
 * table, and the path functions build on those two. MakeCookedRgbaTexture reads the role from the
 * texture, so the role has to be stored before the pixels are handed over. The cooker object
 * itself answers every cook job with false.
 */
#include "render/TextureCooker.h"

#include "render/Texture.h"

#include <cstring>

namespace
{
struct qSRoleSuffixes
{
    const char* m_aSuffixes[4];
};

// The row index is the role number, so the rows must stay in the order of the role constants.
// Entries left out are null; the first and last rows hold no suffix, so no name can match them.
constexpr qSRoleSuffixes kRoleSuffixes[7] = {
    {{}},
    {{"_ALB", "_DIF", "_COLOR", "_ALBEDO"}},
    {{"_SPECULAR", "_SPEC", "_SPE"}},
    {{"_NORMAL", "_NRM", "_NOR"}},
    {{"_GLOSSINESS", "_GLOSS", "_GLO"}},
    {{"_EMI"}},
    {{}},
};

bool EqualNoCase(const qCTStringRef<>& text, const char* other)
{
    const u32 length = u32(std::strlen(other));
    if (text.GetLength() != length)
        return false;
    for (u32 i = 0; i < length; ++i)
    {
        const auto a = static_cast<unsigned char>(text.GetData()[i]);
        const auto b = static_cast<unsigned char>(other[i]);
        // Bit 0x20 folds ASCII letter case: 'N' (0x4E) and 'n' (0x6E) both give 0x6E. The range
        // test keeps pairs such as '[' and '{', which also differ by that bit, from matching;
        // bytes from 128 up must be identical.
        if (a != b && !(a < 128 && b < 128 && (a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z'))
            return false;
    }
    return true;
}
} // namespace

qCTextureCooker::qCTextureCooker() : qIResourceCooker(qCTexture::GetStaticMetaClass()) {}

bool qCTextureCooker::Cook(qSCookJob&)
{
    return false;
}

qCTextureCooker& GetTextureCooker()
{
    static qCTextureCooker s_Cooker;
    if (!s_Cooker.GetResourceClass())
        s_Cooker.SetResourceClass(qCTexture::GetStaticMetaClass());
    return s_Cooker;
}

qCTString<> GetTextureSuffix(const qCTStringRef<>& path)
{
    const char* data = path.GetData();
    u32 begin = 0;
    for (u32 i = 0; i < path.GetLength(); ++i)
        if (data[i] == '\\')
            begin = i + 1;
    u32 end = begin;
    while (end < path.GetLength() && data[end] != '.')
        ++end;
    for (u32 i = begin; i < end; ++i)
    {
        if (data[i] == '~')
        {
            end = i;
            break;
        }
    }
    i32 underscore = -1;
    for (u32 i = begin; i < end; ++i)
        if (data[i] == '_')
            underscore = i32(i);
    // With no underscore the value is still -1, so the signed compare covers that case along with
    // a name whose sole underscore is its first character.
    if (underscore <= i32(begin))
        return qCTString<>();
    // "Rock_NRM02" becomes "_NRM". The bound keeps the underscore, so "Rock_01" gives "_", which
    // is not empty yet matches no role.
    while (end > u32(underscore) + 1 && data[end - 1] >= '0' && data[end - 1] <= '9')
        --end;
    return qCTString<>(qCTStringRef<>(data + underscore, end - u32(underscore)));
}

bool SuffixMatchesRole(const qCTStringRef<>& suffix, u32 role)
{
    if (role >= 7 || suffix.GetLength() == 0)
        return false;
    for (const char* candidate : kRoleSuffixes[role].m_aSuffixes)
        if (candidate && EqualNoCase(suffix, candidate))
            return true;
    return false;
}

u32 GetTextureRoleFromPath(const qCTStringRef<>& path)
{
    const qCTString<> suffix = GetTextureSuffix(path);
    if (suffix.IsEmpty())
        return TextureRole_Undef;
    for (u32 role = 0; role < TextureRole_Count; ++role)
        if (SuffixMatchesRole(suffix, role))
            return role;
    return TextureRole_Undef;
}

void SetTextureRoleFromPath(const qCTStringRef<>& path, qCTexture& texture)
{
    if (GetTextureSuffix(path).IsEmpty())
        return;
    // An unknown suffix still overwrites the role, with TextureRole_Undef.
    texture.m_eRole = GetTextureRoleFromPath(path);
}

bool PathHasRole(const qCTStringRef<>& path, u32 role)
{
    return GetTextureRoleFromPath(path) == role;
}

bool IsColourRole(u32 role)
{
    return role == TextureRole_Albedo || role == TextureRole_Specular || role == TextureRole_Emissive;
}

void BuildCheckerImage(const u8 (&a)[4], const u8 (&b)[4], u8* out)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            std::memcpy(out + (y * 16 + x) * 4, ((x < 8) == (y < 8)) ? a : b, 4);
}

void MakeCookedRgbaTexture(qCTexture& texture, const u8* pixels, u32 width, u32 height, bool withMips)
{
    texture.Lock();
    texture.SetFormat(TextureFormat_RGBA8);
    texture.SetSize(qCUInt2(width, height));
    std::memcpy(texture.GetRgbaPixelsForWrite(), pixels, u64(width) * height * 4);
    texture.m_bSrgb = IsColourRole(texture.m_eRole);
    texture.m_vMips.Clear();
    const u8* source = pixels;
    u32 w = width;
    u32 h = height;
    while (withMips && (w > 1 || h > 1))
    {
        const u32 nw = w > 1 ? w / 2 : 1;
        const u32 nh = h > 1 ? h / 2 : 1;
        qCTextureMip* mip = texture.m_vMips.AppendDefault();
        mip->m_vData.Resize(nw * nh * 4);
        u8* out = mip->m_vData.GetData();
        for (u32 y = 0; y < nh; ++y)
            for (u32 x = 0; x < nw; ++x)
                for (u32 c = 0; c < 4; ++c)
                {
                    const u32 x0 = x * 2, y0 = y * 2;
                    // At an odd size the last column or row is dropped: width 5 gives 2 texels,
                    // from columns 0-1 and 2-3. The clamp acts when a side is already 1, where the
                    // same texel counts twice.
                    const u32 x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
                    const u32 sum = source[(y0 * w + x0) * 4 + c] + source[(y0 * w + x1) * 4 + c] +
                                    source[(y1 * w + x0) * 4 + c] + source[(y1 * w + x1) * 4 + c];
                    out[(y * nw + x) * 4 + c] = u8((sum + 2) / 4);
                }
        source = out;
        w = nw;
        h = nh;
    }
    texture.Unlock();
}
