/*
 * Uploads texture resources into GL textures, builds cube maps, reads pixels back and binds
 * textures for sampling. UploadGlTexture is the centre: it checks size and data, makes or reuses
 * the qCGlTexture, fills its storage by pixel format, then applies wrap, compare, filter and LOD
 * settings, with the update bits choosing the steps. GetGlInternalFormat and GetGlUploadSize
 * supply formats and byte counts, UploadMipmaps the smaller levels. The parameter helpers act on
 * the texture bound to GL_TEXTURE_2D on the active unit, so binding comes first. A name of ~0u
 * marks an object without a GL texture.
 */
#include "render/gl/GlTexture.h"

#include "kernel/system/Log.h"
#include "platform/Window.h"
#include "render/gl/GlContextCaps.h"
#include "render/gl/GlEntryPoints.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace
{
bool IsNew(const qCGlTexture* object)
{
    return object == nullptr;
}

void SetFilters(GLint mag, GLint min)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

void SetWrap(GLint wrap)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// One value for all four channels: 1 gives opaque white, 0 transparent black. It shows only under
// GL_CLAMP_TO_BORDER.
void SetBorder(f32 value)
{
    const f32 border[4] = {value, value, value, value};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

// Drops the GL texture and its object after a refused upload.
bool Fail(qCGlTexture*& object)
{
    if (object)
    {
        // Comes before the delete, because the GL name is stored in the object. UploadGlTexture
        // also drops a texture this way for the Recreate bit, where it ignores the result.
        object->ReleaseApiObject();
        delete object;
        object = nullptr;
    }
    return false;
}

bool ReadError()
{
    return FetchGlError() != GL_NO_ERROR;
}

u64 CompressedSize(u32 format, i32 width, i32 height)
{
    // Sizes round up to whole 4x4 blocks, so even a 1x1 image takes one. 10x6 gives 3 * 2 = 6
    // blocks: 48 bytes in format 4, 96 otherwise.
    const u64 blocks = u64((width + 3) / 4) * u64((height + 3) / 4);
    return blocks * (format == 4 ? 8u : 16u);
}

// Expects the texture to be bound and its level 0 uploaded already. Stored levels win over
// generated ones, and the outcome is written to both the resource and the object.
void UploadMipmaps(qSGlTextureUpload& texture, qCGlTexture& object, bool wantMipmaps, bool wantAnisotropy,
                   GLenum internalFormat)
{
    if (!wantMipmaps)
    {
        texture.m_bHasMipmaps = false;
        object.m_bHasMipmaps = false;
        // GL's default minification filter reads mipmaps; a texture with level 0 alone would be
        // incomplete under it.
        SetFilters(GL_LINEAR, GL_LINEAR);
        return;
    }
    texture.m_bHasMipmaps = true;
    object.m_bHasMipmaps = true;
    if (texture.m_pLevels && texture.m_uLevelCount > 0)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // Level 0 is not part of the count, so the count is also the last level's index. Without
        // this limit GL would expect a chain down to 1x1 and treat a shorter one as incomplete. A
        // 16x4 texture with 4 stored levels gets 8x2, 4x1, 2x1 and 1x1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.m_uLevelCount));
        i32 width = texture.m_iWidth;
        i32 height = texture.m_iHeight;
        for (u32 i = 1; i <= texture.m_uLevelCount; ++i)
        {
            // An oblong texture's short side stays at one pixel, or the texture is incomplete.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
            const qSGlMipLevel& level = texture.m_pLevels[i - 1];
            if (texture.m_uPixelFormat == 0)
            {
                // A level shorter than its size would be read past its end: left empty.
                const bool whole = level.m_pData && level.m_uSize >= u64(width) * u64(height) * 4;
                glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internalFormat), width, height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, whole ? level.m_pData : nullptr);
            }
            else
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), internalFormat, width, height, 0,
                                       GLsizei(level.m_uSize), level.m_pData);
        }
    }
    else
        glGenerateMipmap(GL_TEXTURE_2D);
    const qSGlContextCaps& caps = GetGlContextCaps();
    if (caps.m_bAnisotropySupported)
    {
        // Written even when not wanted, so that 1.0 undoes a higher value left on a reused
        // texture.
        texture.m_fAnisotropy = wantAnisotropy ? caps.m_fMaxAnisotropy : 1.0f;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, texture.m_fAnisotropy);
    }
    SetFilters(GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
}
} // namespace

void qCGlTexture::ReleaseApiObject()
{
    // Without the context its names are gone already.
    if (m_uName != ~0u && !m_bLost && HasPlatformGlContext())
        glDeleteTextures(1, &m_uName);
    // Makes a second call do nothing, and lets a later upload into this object generate a new
    // name.
    m_uName = ~0u;
}

void qCGlCubeMapTexture::ReleaseApiObject()
{
    if (m_uName != ~0u && !m_bLost && HasPlatformGlContext())
        glDeleteTextures(1, &m_uName);
    m_uName = ~0u;
}

// The srgb flag matters for formats 0, 4, 5 and 17 to 30; the others ignore it. UploadGlTexture
// uses the result for formats 0, 4, 5, 7 and 31, and names the internal format itself for 1, 2, 3,
// 8 and 32, so a change to those here does not reach the upload.
u32 GetGlInternalFormat(u32 pixelFormat, bool srgb)
{
    switch (pixelFormat)
    {
    case 0: return srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    case 1: return GL_RED;
    case 2: return GL_DEPTH_COMPONENT32F;
    case 3: return GL_DEPTH_COMPONENT;
    case 4: return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case 5: return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case 7: return GL_RGBA16;
    case 8: return GL_RGBA16F;
    case 9: return GL_RGB16F;
    case 10: return GL_ETC1_RGB8_OES;
    case 11: return GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
    case 12: return GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    case 13: return GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
    case 14: return GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
    case 31: return GL_RGBA12;
    case 32: return GL_DEPTH_COMPONENT16;
    default:
        if (pixelFormat >= 17 && pixelFormat <= 30)
        {
            // Indexed by pixelFormat - 17, so the order is fixed: format 21 takes entry 4, the 6x6
            // blocks. The range test above and the 14 entries must change together.
            static constexpr u32 s_Astc[14] = {
                GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                GL_COMPRESSED_RGBA_ASTC_6x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x5_KHR,
                GL_COMPRESSED_RGBA_ASTC_8x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_RGBA_ASTC_10x5_KHR,
                GL_COMPRESSED_RGBA_ASTC_10x6_KHR,  GL_COMPRESSED_RGBA_ASTC_10x8_KHR,  GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                GL_COMPRESSED_RGBA_ASTC_12x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
            const u32 linear = s_Astc[pixelFormat - 17];
            // The sRGB forms lie at the same distance from their linear ones.
            return srgb ? linear + (GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR - GL_COMPRESSED_RGBA_ASTC_4x4_KHR) : linear;
        }
        return 0;
    }
}

bool GetGlUploadSize(u32 pixelFormat, i32 width, i32 height, u64& outBytes)
{
    outBytes = 0;
    if (width < 0 || height < 0)
        return false;
    // Widened before multiplying, so large sizes do not overflow 32 bits. An 8x8 image needs 256
    // bytes in format 0, 64 in format 1, 128 in format 32 and 32 in format 4.
    const u64 pixels = u64(width) * u64(height);
    switch (pixelFormat)
    {
    case 0:
    case 2: outBytes = pixels * 4; break;
    case 1: outBytes = pixels; break;
    case 32: outBytes = pixels * 2; break;
    case 4:
    case 5: outBytes = CompressedSize(pixelFormat, width, height); break;
    // The size stays 0 but the answer is still true, so the caller's data check passes for these
    // formats whatever the byte count.
    default: break;
    }
    return true;
}

bool UploadGlTexture(qSGlTextureUpload& texture, qCGlTexture*& object, i32 sizeLimit, const char* name)
{
    const u32 bits = texture.m_uUpdateBits;
    // Errors left by earlier calls are not this upload's.
    for (u32 i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    ClearLastGlError();
    // Leaves object null, so the rest runs as for a new texture. It comes before the checks below:
    // if one of them fails, the old texture is already gone.
    if (object && (bits & qGlTextureUpdate::Recreate))
        Fail(object);
    if (texture.m_iWidth > sizeLimit || texture.m_iHeight > sizeLimit)
        return false;
    u64 needed = 0;
    // The byte count matters only when pixels are given; null pixels are accepted here. On this
    // failure an existing object is kept, unlike after a GL error.
    if (!GetGlUploadSize(texture.m_uPixelFormat, texture.m_iWidth, texture.m_iHeight, needed) ||
        (texture.m_pPixels && texture.m_uPixelBytes < needed))
    {
        qLogError("Texture '%s': %llu bytes of pixels, %llu needed for %dx%d in format %u", name ? name : "",
                  static_cast<unsigned long long>(texture.m_uPixelBytes), static_cast<unsigned long long>(needed),
                  texture.m_iWidth, texture.m_iHeight, texture.m_uPixelFormat);
        return false;
    }

    // Taken before the object is created below, since afterwards the pointer no longer tells new
    // from old.
    const bool isNew = IsNew(object);
    // PixelsChanged defines the storage anew, while Reupload by itself counts as not fresh: format
    // 0 then writes into the existing storage, and several other formats do nothing.
    const bool upload = isNew || (bits & (qGlTextureUpdate::PixelsChanged | qGlTextureUpdate::Reupload |
                                          qGlTextureUpdate::Recreate));
    const bool pixelsChanged = (bits & qGlTextureUpdate::PixelsChanged) != 0;
    const GLenum internalFormat = GetGlInternalFormat(texture.m_uPixelFormat, texture.m_bSrgb);
    // Every condition must hold: one suppressing flag, or usage 1 or 2, is enough to leave the
    // texture without mipmaps and, through the next line, without anisotropy.
    const bool wantMipmaps = texture.m_uUsage != 1 && texture.m_uUsage != 2 && !texture.m_bNoMipmaps &&
                             !texture.m_bMipmapSuppressedFlag && texture.m_uMipmapSuppressedByte == 0 &&
                             texture.m_bWantsMipmaps;
    const bool wantAnisotropy = texture.m_bAnisotropic && wantMipmaps;
    const i32 w = texture.m_iWidth;
    const i32 h = texture.m_iHeight;
    if (upload)
    {
        if (!object)
            object = new qCGlTexture;
        if (object->m_uName == ~0u)
            glGenTextures(1, &object->m_uName);
        object->m_iWidth = w;
        object->m_iHeight = h;
        glBindTexture(GL_TEXTURE_2D, object->m_uName);
        const bool fresh = isNew || pixelsChanged;
        switch (texture.m_uPixelFormat)
        {
        case 0:
            // glTexSubImage2D cannot resize the storage, so a texture whose size changed needs
            // PixelsChanged. Null pixels leave the contents alone on this path, whereas
            // glTexImage2D allocates storage with undefined contents.
            if (fresh)
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.m_pPixels);
            else if (texture.m_pPixels)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texture.m_pPixels);
            if (ReadError())
                return Fail(object);
            UploadMipmaps(texture, *object, wantMipmaps, wantAnisotropy, internalFormat);
            break;
        case 1:
            if (fresh)
            {
                // Rows of one-byte pixels are packed: at width 5 a row is 5 bytes, but under GL's
                // default alignment of 4 it would be read as 8, past the size checked above. The
                // default is restored because the other uploads count on it.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, texture.m_pPixels);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                SetFilters(GL_LINEAR, GL_LINEAR);
            }
            break;
        case 2:
        case 32:
            if (fresh)
            {
                const bool depth32 = texture.m_uPixelFormat == 2;
                // Two-byte rows need the same care: 3 pixels are 6 bytes, which alignment 4 would
                // stretch to 8.
                glPixelStorei(GL_UNPACK_ALIGNMENT, depth32 ? 4 : 2);
                glTexImage2D(GL_TEXTURE_2D, 0, depth32 ? GL_DEPTH_COMPONENT32 : GL_DEPTH_COMPONENT16, w, h, 0,
                             GL_DEPTH_COMPONENT, depth32 ? GL_FLOAT : GL_UNSIGNED_SHORT, texture.m_pPixels);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                SetFilters(GL_NEAREST, GL_NEAREST);
                SetWrap(GL_CLAMP_TO_EDGE);
            }
            break;
        case 3:
        {
            static const struct
            {
                GLint m_iInternal;
                GLenum m_eType;
            } s_Tries[] = {{GL_DEPTH_COMPONENT32, GL_UNSIGNED_INT},
                           {GL_DEPTH_COMPONENT32F, GL_FLOAT},
                           {GL_DEPTH32F_STENCIL8, GL_FLOAT},
                           {GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}};
            // Tries the depth formats in order and stops at the first that raises no error. No
            // pixels are passed, and this runs even when the upload is not fresh, so the old depth
            // contents are lost.
            for (const auto& attempt : s_Tries)
            {
                glTexImage2D(GL_TEXTURE_2D, 0, attempt.m_iInternal, w, h, 0, GL_DEPTH_COMPONENT, attempt.m_eType, nullptr);
                if (!ReadError())
                    break;
            }
            if (fresh)
            {
                SetFilters(GL_NEAREST, GL_NEAREST);
                SetWrap(GL_CLAMP_TO_BORDER);
                // Lookups outside the map read the farthest depth, which passes the GL_LEQUAL
                // compare set further down.
                SetBorder(1.0f);
            }
            break;
        }
        case 4:
        case 5:
            // Passes the computed size rather than m_uPixelBytes, because GL refuses a compressed
            // image whose byte count does not match its dimensions exactly, and the resource may
            // hold more.
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GLsizei(needed), texture.m_pPixels);
            if (ReadError())
                return Fail(object);
            if (fresh)
                UploadMipmaps(texture, *object, wantMipmaps, wantAnisotropy, internalFormat);
            break;
        case 7:
        case 31:
            if (fresh)
            {
                // Allocates storage without contents. The pixel type does not affect the stored
                // precision, which the internal format decides.
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                if (ReadError())
                    return Fail(object);
                SetFilters(GL_LINEAR, GL_LINEAR);
                texture.m_bHasMipmaps = false;
            }
            break;
        case 8:
            if (fresh)
            {
                SetWrap(GL_CLAMP_TO_EDGE);
                SetFilters(GL_LINEAR, GL_LINEAR);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
                if (ReadError())
                    return Fail(object);
                texture.m_bHasMipmaps = false;
            }
            break;
        default:
            break;
        }
    }

    // A new texture passes here whatever its bits, so this replaces any wrap mode set during the
    // upload above. The clamp flags take precedence over m_uWrap.
    if (object && (isNew || (bits & qGlTextureUpdate::Wrap)))
    {
        glBindTexture(GL_TEXTURE_2D, object->m_uName);
        const u32 wrap = texture.m_bForceClampFlag || texture.m_uForceClampByte ? 1u : texture.m_uWrap;
        if (wrap == 0)
            SetWrap(GL_REPEAT);
        else if (wrap == 1)
            SetWrap(GL_CLAMP_TO_EDGE);
        else
        {
            SetWrap(GL_CLAMP_TO_BORDER);
            SetBorder(wrap == 2 ? 1.0f : 0.0f);
        }
    }
    // Needed when neither the upload nor the wrap step ran: the parameter calls below would
    // otherwise change whatever texture was bound before.
    if (object)
        glBindTexture(GL_TEXTURE_2D, object->m_uName);
    // Makes a shadow sampler return the result of comparing with the stored depth instead of the
    // depth itself. The filter step below comes later and can still replace the linear filters.
    if ((bits & qGlTextureUpdate::ShadowCompare) && texture.m_bShadowCompare)
    {
        SetFilters(GL_LINEAR, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    // An upload may have overwritten the filters, so changed pixels bring the requested ones back.
    // When both are 2 and the Filters bit is not set, those chosen by the upload stay, including
    // trilinear for a mipmapped texture.
    if ((bits & qGlTextureUpdate::Filters) ||
        (pixelsChanged && !(texture.m_uMinFilter == 2 && texture.m_uMagFilter == 2)))
    {
        if (texture.m_uMinFilter != 0)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            texture.m_uMinFilter == 1   ? GL_LINEAR_MIPMAP_LINEAR
                            : texture.m_uMinFilter == 2 ? GL_LINEAR
                                                        : GL_NEAREST);
        if (texture.m_uMagFilter != 0)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.m_uMagFilter <= 2 ? GL_LINEAR : GL_NEAREST);
    }
    // The largest i32 stands for no limit and leaves GL's own setting in place.
    if ((bits & qGlTextureUpdate::MaxLod) && texture.m_iMaxLod != 0x7FFFFFFF)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, f32(texture.m_iMaxLod));
    return true;
}

// The result is allocated with new and belongs to the caller. Faces are checked one at a time
// while uploading, so a bad face discards those already sent.
qCGlCubeMapTexture* CreateGlCubeMap(const qSGlCubeFace (&faces)[6])
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    for (u32 i = 0; i < 6; ++i)
    {
        const qSGlCubeFace& face = faces[i];
        if (!face.m_bPresent)
            continue;
        // Negative sizes count as 0, so they cannot turn into huge unsigned values. A 64x64 face
        // needs 16384 bytes.
        const u64 needed = u64(std::max(face.m_iWidth, 0)) * u64(std::max(face.m_iHeight, 0)) * 4;
        if (!face.m_pPixels || face.m_uPixelFormat != 0 || face.m_uPixelBytes < needed)
        {
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glDeleteTextures(1, &name);
            return nullptr;
        }
        // GL numbers the six face targets consecutively from +X, so the array order is binding:
        // index 3 is -Y.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA, face.m_iWidth, face.m_iHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, face.m_pPixels);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    qCGlCubeMapTexture* cubeMap = new qCGlCubeMapTexture;
    cubeMap->m_uName = name;
    return cubeMap;
}

void ReadGlTexturePixels(const qCGlTexture& texture, u32 pixelFormat, u32 usage, qCTVector<u8>& out)
{
    const u32 width = u32(std::max(texture.m_iWidth, 0));
    const u32 height = u32(std::max(texture.m_iHeight, 0));
    // Sized before the early return, so a texture without a GL name still yields a buffer of the
    // full size, not read from GL.
    out.Resize(width * height * 4);
    if (out.IsEmpty() || texture.m_uName == ~0u)
        return;
    glBindTexture(GL_TEXTURE_2D, texture.m_uName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (pixelFormat == 3)
    {
        qCTVector<f32> depth;
        depth.Resize(width * height);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.GetData());
        for (u32 i = 0; i < depth.GetCount(); ++i)
        {
            const f64 d = depth[i];
            // Undoes the non-linear spread of depth values, of which most lie close to 1: a depth
            // of 0.5 gives grey 0, while 0.99 gives 1000 / 100.198 = 9.98 and so grey 25.
            const i32 grey = i32(1000.0 / (5000.1 - (2.0 * d - 1.0) * 4999.9) / 100.0 * 255.0);
            u8* pixel = &out[i * 4];
            pixel[0] = pixel[1] = pixel[2] = u8(grey);
            pixel[3] = 255;
        }
    }
    else
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.GetData());
    if (usage == 1 || usage == 2)
    {
        // GL returns the bottom row first. Rows are swapped in pairs from both ends; with 3 rows,
        // 0 and 2 change places and 1 stays. The height is at least 1 here, as empty output
        // returned earlier, so height - 1 cannot wrap.
        const u32 row = width * 4;
        for (u32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(&out[top * row], &out[top * row] + row, &out[bottom * row]);
    }
}

// The sampler uniform is written to the program in use, so that program must be current. The unit
// stays active afterwards, and later binds, including Bind2D and uploads, go to it.
void BindToUnit(const qCGlTexture& texture, u32 unit, i32 samplerLocation)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture.m_uName);
    glUniform1i(samplerLocation, GLint(unit));
}

void Bind2D(const qCGlTexture& texture)
{
    glBindTexture(GL_TEXTURE_2D, texture.m_uName);
}

void BindCubeMap(const qCGlCubeMapTexture& cubeMap)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap.m_uName);
}
