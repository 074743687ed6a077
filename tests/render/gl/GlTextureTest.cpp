/*
 * Checks how pixel data becomes GL textures: format codes and byte sizes first, without GL, then
 * uploads whose pixels and state are read back. A case fills an upload description, passes it on
 * with a null object pointer and, on success, works with the object stored there. The GL queries
 * see whatever texture is bound to GL_TEXTURE_2D, so they have to follow the upload they are
 * about. Tests that touch GL begin by requiring a context.
 */
#include "kernel/system/LogTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlTexture.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
// Owns the object an upload hands back. A failed ASSERT returns from the middle of a test, so the
// cleanup sits in a destructor.
struct qSUploaded
{
    qSUploaded() = default;
    // Two copies would release and delete the same texture.
    qSUploaded(const qSUploaded&) = delete;
    qSUploaded& operator=(const qSUploaded&) = delete;
    ~qSUploaded()
    {
        // Still null when the upload was refused.
        if (m_pObject)
        {
            m_pObject->ReleaseApiObject();
            delete m_pObject;
        }
    }
    qCGlTexture* m_pObject = nullptr;
};

// Asks about the texture bound at the time of the call. A query GL rejects leaves value alone, so
// the result is then 0.
GLint LevelParameter(GLint level, GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// The description borrows the pixels: the vector has to outlive the upload. An empty vector
// becomes a null pointer with 0 bytes, which stands for storage without data.
qSGlTextureUpload Describe(u32 format, i32 width, i32 height, const std::vector<u8>& pixels)
{
    qSGlTextureUpload texture;
    texture.m_uPixelFormat = format;
    texture.m_iWidth = width;
    texture.m_iHeight = height;
    texture.m_pPixels = pixels.empty() ? nullptr : pixels.data();
    texture.m_uPixelBytes = pixels.size();
    return texture;
}
} // namespace

TEST(GlTexture, FormatsAndSizes)
{
    EXPECT_EQ(GetGlInternalFormat(0, false), u32(GL_RGBA8));
    EXPECT_EQ(GetGlInternalFormat(0, true), u32(GL_SRGB8_ALPHA8));
    // Codes 17 and 30 give the smallest and the largest 2D ASTC block, so a table shifted by one
    // shows at either end.
    EXPECT_EQ(GetGlInternalFormat(17, false), u32(GL_COMPRESSED_RGBA_ASTC_4x4_KHR));
    EXPECT_EQ(GetGlInternalFormat(30, true), u32(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR));
    EXPECT_EQ(GetGlInternalFormat(32, false), u32(GL_DEPTH_COMPONENT16));
    // 0 is the answer for a code without a GL format. 16 and 33 lie right beside the mapped codes
    // 17 and 32.
    for (const u32 none : {6u, 15u, 16u, 33u, 35u})
        EXPECT_EQ(GetGlInternalFormat(none, false), 0u) << none;
    u64 bytes = 0;
    // A 6 x 6 DXT1 image is four blocks.
    ASSERT_TRUE(GetGlUploadSize(4, 6, 6, bytes));
    // 6 pixels round up to 2 blocks a side: 2 x 2 blocks of 8 bytes.
    EXPECT_EQ(bytes, 32u);
    ASSERT_TRUE(GetGlUploadSize(5, 6, 6, bytes));
    // The same four blocks at 16 bytes each.
    EXPECT_EQ(bytes, 64u);
    ASSERT_TRUE(GetGlUploadSize(0, 3, 2, bytes));
    // 3 x 2 pixels of 4 bytes, with no padding after a row of 12.
    EXPECT_EQ(bytes, 24u);
    // A negative side is refused, not turned into a huge unsigned size.
    EXPECT_FALSE(GetGlUploadSize(0, -1, 2, bytes));
}

TEST(GlTextureGl, FormatsUploadAndReadBack)
{
    Q_REQUIRE_GL_CONTEXT();
    // RGBA8: a 4 x 2 gradient comes back byte for byte.
    {
        std::vector<u8> pixels(4 * 2 * 4);
        // 32 bytes, the last 31 x 7 = 217: no value wraps, so each byte is distinct and a
        // misplaced one shows.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = u8(i * 7);
        qSGlTextureUpload texture = Describe(0, 4, 2, pixels);
        texture.m_bWantsMipmaps = false;
        qSUploaded gpu;
        ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "rgba"));
        qCTVector<u8> back;
        ReadGlTexturePixels(*gpu.m_pObject, 0, 0, back);
        EXPECT_EQ(std::vector<u8>(back.begin(), back.end()), pixels);
        // As a render target the rows come back top first.
        ReadGlTexturePixels(*gpu.m_pObject, 0, 1, back);
        // Byte 16 begins the second of two rows (4 pixels x 4 bytes), so the flip puts it first.
        EXPECT_EQ(back[0], pixels[16]);
    }
    // One byte per pixel into red; rows of 3 bytes need no padding.
    {
        const std::vector<u8> pixels = {10, 20, 30, 40, 50, 60};
        qSGlTextureUpload texture = Describe(1, 3, 2, pixels);
        qSUploaded gpu;
        ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "red"));
        qCTVector<u8> back;
        ReadGlTexturePixels(*gpu.m_pObject, 1, 0, back);
        // The readback widens each pixel to four channels: 3 x 2 x 4 = 24 bytes from 6.
        ASSERT_EQ(back.GetCount(), 24u);
        // Pixel 4 is column 1 of row 1. Were rows read as padded to 4 bytes, row 1 would start at
        // byte 4 and this would be 60.
        EXPECT_EQ(back[4 * 4], 50);
        EXPECT_EQ(back[4 * 4 + 1], 0);
    }
    // DXT1 and DXT5 blocks of solid red.
    for (const u32 format : {4u, 5u})
    {
        std::vector<u8> block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
        // DXT5 puts 8 bytes of alpha ahead of the colour block, so the same colour bytes serve
        // both formats.
        if (format == 5)
            block.insert(block.begin(), {255, 0, 0, 0, 0, 0, 0, 0});
        std::vector<u8> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), block.begin(), block.end());
        qSGlTextureUpload texture = Describe(format, 6, 6, pixels);
        texture.m_bWantsMipmaps = false;
        qSUploaded gpu;
        ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "dxt")) << format;
        qCTVector<u8> back;
        ReadGlTexturePixels(*gpu.m_pObject, format, 0, back);
        ASSERT_EQ(back.GetCount(), 6u * 6u * 4u);
        EXPECT_EQ(back[0], 255) << format;
        EXPECT_EQ(back[1], 0) << format;
        EXPECT_EQ(back[3], 255) << format;
    }
    // Half floats: storage only, no mipmaps.
    {
        qSGlTextureUpload texture = Describe(8, 16, 8, {});
        qSUploaded gpu;
        ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "hdr"));
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
        EXPECT_FALSE(texture.m_bHasMipmaps);
    }
    // 16-bit depth.
    {
        std::vector<u8> pixels(4 * 2 * 2);
        // Column 1 of row 1 is the one texel that isn't 0; its neighbour, checked below, would
        // give away a shift.
        reinterpret_cast<u16*>(pixels.data())[5] = 0x8000;
        qSGlTextureUpload texture = Describe(32, 4, 2, pixels);
        qSUploaded gpu;
        ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "depth"));
        std::vector<u16> back(8);
        // Rows of 4 x 2 = 8 bytes meet this alignment, so the 8 values arrive without gaps.
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, back.data());
        EXPECT_EQ(back[5], 0x8000);
        EXPECT_EQ(back[4], 0);
    }
    // GL holds an error until it is read, so one raised in a block above can still show here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlTextureGl, MipmapsLimitsAndShortData)
{
    Q_REQUIRE_GL_CONTEXT();
    std::vector<u8> base(256 * 256 * 4, 200);
    std::vector<u8> l1(128 * 128 * 4, 100), l2(64 * 64 * 4, 50), l3(32 * 32 * 4, 25);
    // The list starts at level 1; the base image is level 0.
    const qSGlMipLevel levels[3] = {{l1.data(), u32(l1.size())}, {l2.data(), u32(l2.size())}, {l3.data(), u32(l3.size())}};
    qSGlTextureUpload texture = Describe(0, 256, 256, base);
    texture.m_pLevels = levels;
    texture.m_uLevelCount = 3;
    qSUploaded gpu;
    ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "mips"));
    EXPECT_TRUE(texture.m_bHasMipmaps);
    EXPECT_TRUE(gpu.m_pObject->m_bHasMipmaps);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // Three levels after the base end at 3, while a full chain from 256 would run to 8. Without
    // this limit the missing levels would leave the texture incomplete under a mipmap filter.
    EXPECT_EQ(maxLevel, 3);
    EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), 128);
    EXPECT_EQ(LevelParameter(3, GL_TEXTURE_WIDTH), 32);

    // Filter update with minification 0 keeps the trilinear filter of the mipmap step.
    texture.m_uUpdateBits = qGlTextureUpdate::Filters;
    texture.m_uMagFilter = 3;
    // The pointer is already filled, so this call works on an existing texture.
    ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "mips"));
    GLint min = 0;
    GLint mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(mag, GL_NEAREST);

    // Too large for the limit: refused before any storage is made.
    qSGlTextureUpload large = Describe(0, 4096, 4096, {});
    qCGlTexture* none = nullptr;
    EXPECT_FALSE(UploadGlTexture(large, none, 2048, "large"));
    EXPECT_EQ(none, nullptr);

    // Fewer bytes than the format needs: reported, never read past the end.
    CLogCapture log;
    const std::vector<u8> shortData(10);
    qSGlTextureUpload truncated = Describe(0, 4, 4, shortData);
    EXPECT_FALSE(UploadGlTexture(truncated, none, 8192, "short.tga"));
    EXPECT_EQ(none, nullptr);
    // 4 x 4 x 4 = 64 bytes are needed; the message has to carry the texture's name and both sizes.
    EXPECT_TRUE(log.Contains({"short.tga", "10 bytes", "64 needed"}, qSLogLevel::Error)) << log.Text();

    // A lost texture deletes nothing.
    qCGlTexture lost;
    glGenTextures(1, &lost.m_uName);
    // A generated name becomes a texture at its first bind; before that glIsTexture would say no.
    glBindTexture(GL_TEXTURE_2D, lost.m_uName);
    const u32 name = lost.m_uName;
    lost.MarkApiLost();
    lost.ReleaseApiObject();
    EXPECT_TRUE(glIsTexture(name));
    // The release left the name alive, so the test deletes it.
    glDeleteTextures(1, &name);
}

TEST(GlTextureGl, StoredMipsOfAnOblongTextureStopAtOnePixel)
{
    Q_REQUIRE_GL_CONTEXT();
    // The sides halve as 4 x 2, 2 x 1, 1 x 1. Plain halving would make the last height 0, so it
    // has to stay at 1.
    std::vector<u8> base(4 * 2 * 4, 200), l1(2 * 1 * 4, 100), l2(1 * 1 * 4, 50);
    const qSGlMipLevel levels[2] = {{l1.data(), u32(l1.size())}, {l2.data(), u32(l2.size())}};
    qSGlTextureUpload texture = Describe(0, 4, 2, base);
    texture.m_pLevels = levels;
    texture.m_uLevelCount = 2;
    qSUploaded gpu;
    ASSERT_TRUE(UploadGlTexture(texture, gpu.m_pObject, 8192, "oblong"));
    EXPECT_EQ(LevelParameter(1, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(LevelParameter(2, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(LevelParameter(2, GL_TEXTURE_HEIGHT), 1) << "a level of height 0 leaves the texture incomplete";
}

TEST(GlTextureGl, CubeMaps)
{
    Q_REQUIRE_GL_CONTEXT();
    const std::vector<u8> face(2 * 2 * 4, 77);
    qSGlCubeFace faces[6];
    for (qSGlCubeFace& f : faces)
        f = {face.data(), face.size(), 2, 2, 0, true};
    // An absent face doesn't stop the cube map from being made.
    faces[3].m_bPresent = false;
    qCGlCubeMapTexture* cube = CreateGlCubeMap(faces);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(glIsTexture(cube->m_uName));
    cube->ReleaseApiObject();
    delete cube;

    faces[2].m_uPixelFormat = 4;
    EXPECT_EQ(CreateGlCubeMap(faces), nullptr);
    // The format is put back so that the missing pixels alone account for the next refusal.
    faces[2].m_uPixelFormat = 0;
    faces[2].m_pPixels = nullptr;
    EXPECT_EQ(CreateGlCubeMap(faces), nullptr);
}
