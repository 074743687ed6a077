/*
 * Takes textures through their life: sizing and filling pixels on the CPU, handing them to a
 * render module that records its calls, storing and reloading them, and fetching them from the
 * library by name or path. Setters and pixel writes raise dirty bits, and Unlock uploads again
 * only when a GPU object exists and something is dirty. Stored files are edited byte by byte to
 * show which are refused and how older class versions are read. Tests that make GPU objects open
 * the recording module first, so that it outlives the textures; those that read the samples open
 * the resource database in their fixture.
 */
#include "render/Texture.h"

#include "app/Application.h"
#include "kernel/color/Color.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/files/File.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "platform/PngImage.h"
#include "render/CubeMap.h"
#include "render/Image.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTarget.h"
#include "render/TextureCooker.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The meta system is started once per suite, not per test; SampleTextureTest inherits this and
// adds its own set-up for each test.
class TextureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

u32 PixelAt(const qCTexture& texture, u32 x, u32 y)
{
    u32 value = 0;
    // The four bytes R, G, B, A are read as one number, so on a little-endian machine red is the
    // low byte and alpha the high one: opaque cyan reads as 0xFFFFFF00. Neither the buffer nor the
    // coordinates are checked.
    std::memcpy(&value, texture.m_pPixels + (y * texture.GetWidth() + x) * 4, 4);
    return value;
}

void MakeRgba(qCTexture& texture, u32 width, u32 height)
{
    texture.SetSize(qCUInt2(width, height));
    // SetSize makes no pixels; it is Fill that allocates them. Afterwards the size and the pixels
    // are both marked dirty.
    texture.Fill(qCColor(0, 0, 0, 0));
}
} // namespace

TEST_F(TextureTest, SizeAndDirtyBitsDriveTheGpuObject)
{
    qCRecordingRenderModuleScope module;
    qCTexture texture;
    // No size: nothing to create, and no error.
    EXPECT_TRUE(texture.CreateApiObject());
    EXPECT_EQ(texture.GetGpuObject(), nullptr);

    // Without this flag the pixels would be freed by the upload below.
    texture.m_uLoadFlags = TextureLoad_KeepCpuData;
    MakeRgba(texture, 4, 2);
    EXPECT_NE(texture.m_uDirtyFlags & TextureDirty_Size, 0u);
    const u8* pixels = texture.m_pPixels;
    // Setting the size it already has must keep the buffer, or the pixels just filled would be
    // lost.
    texture.SetSize(qCUInt2(4, 2));
    EXPECT_EQ(texture.m_pPixels, pixels);
    ASSERT_TRUE(texture.AcquireApiObject());
    EXPECT_NE(texture.GetGpuObject(), nullptr);
    EXPECT_EQ(module->m_iTextureUploads, 1);

    // Unlock with nothing dirty leaves the GPU object alone; a change uploads again.
    texture.Lock();
    texture.Unlock();
    EXPECT_EQ(module->m_iTextureUploads, 1);
    texture.Lock();
    texture.SetWrap(1);
    texture.SetWrap(1);
    // Equality, not a bit test: the upload has cleared the earlier size and pixel bits, so wrap is
    // the only change left. Setting the same wrap twice adds nothing.
    EXPECT_EQ(texture.m_uDirtyFlags, u32(TextureDirty_Wrap));
    texture.Unlock();
    EXPECT_EQ(module->m_iTextureUploads, 2);
    // The upload made by Unlock leaves the wrap bit standing; it goes only when ClearChanges is
    // called with it.
    EXPECT_EQ(texture.m_uDirtyFlags, u32(TextureDirty_Wrap));
    texture.ClearChanges(TextureDirty_Wrap);
    EXPECT_EQ(texture.m_uDirtyFlags, 0u);

    // A new size frees the pixels; destroying twice queues the object once.
    texture.SetSize(qCUInt2(8, 8));
    EXPECT_EQ(texture.m_pPixels, nullptr);
    EXPECT_EQ(texture.m_uPixelSize, 0u);
    // The first drop hands the GPU object to the module's storage. The second finds none left,
    // still reports success and adds nothing, so the count stays at 1.
    EXPECT_TRUE(texture.DropApiObject(false));
    EXPECT_TRUE(texture.DropApiObject(false));
    EXPECT_EQ(module->GetGpuObjectStorage().GetObjectCount(), 1u);
}

TEST_F(TextureTest, UnlockWithoutGpuObjectOnlyClearsTheLock)
{
    qCRecordingRenderModuleScope module;
    qCTexture texture;
    texture.Lock();
    MakeRgba(texture, 2, 2);
    texture.Unlock();
    EXPECT_FALSE(texture.IsLocked());
    EXPECT_EQ(module->m_iTextureUploads, 0);
    // With no GPU object there is nothing to upload to, so the changes must stay marked instead of
    // being dropped with the lock.
    EXPECT_NE(texture.m_uDirtyFlags, 0u);
}

TEST_F(TextureTest, CpuPixelsGoOnceUploadedUnlessKept)
{
    qCRecordingRenderModuleScope module;
    qCTexture texture;
    MakeRgba(texture, 2, 2);
    ASSERT_TRUE(texture.AcquireApiObject());
    // The load flags were not set to keep CPU data, so a successful upload frees the pixels.
    EXPECT_EQ(texture.m_pPixels, nullptr);
    texture.DropApiObject(false);

    module->m_bFailCreates = true;
    qCTexture failing;
    MakeRgba(failing, 2, 2);
    EXPECT_FALSE(failing.AcquireApiObject());
    EXPECT_FALSE(failing.HasApiObject());
    // A failed creation must not cost the pixels: they are the only copy, and another attempt
    // would need them.
    EXPECT_NE(failing.m_pPixels, nullptr);
}

TEST_F(TextureTest, FillTruncatesAndCopiesClipToBothImages)
{
    qCTexture texture;
    texture.SetSize(qCUInt2(4, 4));
    texture.Fill(qCColor(1.0f, 0.5f, 0.0f, 1.0f));
    // From the high byte down: alpha FF, blue 00, green 7F, red FF. Green is 0.5 * 255 = 127.5 cut
    // to 127.
    EXPECT_EQ(PixelAt(texture, 3, 3), 0xFF007FFFu);
    EXPECT_NE(texture.m_uDirtyFlags & TextureDirty_Pixels, 0u);

    const u32 source[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The source pixel that lands on (3,3) is (3 - x, 3 - y): for (1,1) that is (2,2), holding 9,
    // and for (2,2) it is (1,1), holding 5. All rows share one texture, so the last row expects
    // the 1 left by the row before it.
    struct
    {
        u32 m_uX, m_uY;
        u32 m_uExpectCorner; // the texture's (3,3) after the copy
    } cases[] = {
        {1, 1, 9},  // in range: the source's last pixel lands on (3,3)
        {2, 2, 5},  // clipped: only the top-left 2x2 fits
        {3, 3, 1},  // one pixel fits
        {9, 0, 1},  // wholly outside: nothing changes
    };
    for (const auto& c : cases)
    {
        texture.CopyFrom(reinterpret_cast<const u8*>(source), qCUInt2(3, 3), qCUInt2(c.m_uX, c.m_uY));
        EXPECT_EQ(PixelAt(texture, 3, 3), c.m_uExpectCorner) << c.m_uX << "," << c.m_uY;
    }

    // A texture whose buffer is smaller than its RGBA size is not written past its end.
    CLogCapture log;
    qCTexture small;
    small.SetSizeOnly(qCUInt2(4, 4));
    // Only 16 bytes are allocated, where 4 x 4 RGBA pixels need 64. Fill must notice and log the
    // real size, and CopyFrom must stay within it as well.
    small.GetPixelsForWrite(16, 4);
    small.Fill(qCColor::White);
    small.CopyFrom(reinterpret_cast<const u8*>(source), qCUInt2(3, 3), qCUInt2(0, 0));
    EXPECT_TRUE(log.Contains({"Fill", "16"}, qSLogLevel::Error));
}

TEST_F(TextureTest, CopyRowsFromAnImageClipsToBothImages)
{
    // A 3x2 image of pixels 1..6 into a 4x3 texture: neither square, so a swapped size or a
    // wrong row stride shows.
    qCImage image;
    SetSize(image, 3, 2);
    for (u32 i = 0; i < 6; ++i)
    {
        // Numbered from 1, because 0 marks a pixel of the texture that the copy did not touch.
        const u32 value = i + 1;
        std::memcpy(image.GetPixels() + i * 4, &value, 4);
    }
    struct
    {
        // For (0xFFFFFFFF, 0xFFFFFFFF) a check that adds offset and width in 32 bits would get
        // 0xFFFFFFFF + 3 = 2, which looks as if it fitted. The clipping has to compare without
        // that sum wrapping.
        u32 m_uX, m_uY;
        const char* m_pExpect; // the texture's rows, '.' for an untouched pixel
    } cases[] = {
        {0, 0, "123.|456.|....|"},
        {1, 1, "....|.123|.456|"},
        {2, 2, "....|....|..12|"},  // clipped right and below
        {3, 0, "...1|...4|....|"},  // one column fits
        {0, 2, "....|....|123.|"},  // one row fits
        {4, 0, "....|....|....|"},  // wholly outside
        {0, 3, "....|....|....|"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, "....|....|....|"},
    };
    for (const auto& c : cases)
    {
        qCTexture texture;
        texture.SetSize(qCUInt2(4, 3));
        texture.Fill(qCColor(0.0f, 0.0f, 0.0f, 0.0f));
        // Fill and SetSize have left their own bits, so they are cleared here. The check after the
        // copy then shows that CopyRows marks the pixels dirty and nothing else, even where it was
        // clipped to nothing.
        texture.ClearChanges(0xFFFFFFFFu);
        texture.CopyRows(image, qCUInt2(c.m_uX, c.m_uY));
        std::string rows;
        for (u32 y = 0; y < 3; ++y)
        {
            for (u32 x = 0; x < 4; ++x)
            {
                const u32 pixel = PixelAt(texture, x, y);
                // A value that is not in the source shows as '?', so a read from the wrong place
                // is told apart from a pixel put in the wrong place.
                rows += pixel == 0 ? '.' : pixel <= 9 ? char('0' + pixel) : '?';
            }
            rows += '|';
        }
        EXPECT_EQ(rows, c.m_pExpect) << c.m_uX << "," << c.m_uY;
        EXPECT_EQ(texture.m_uDirtyFlags, u32(TextureDirty_Pixels));
    }

    // An empty image copies nothing; a texture without pixels gets them allocated first.
    qCImage empty;
    qCTexture texture;
    texture.SetSize(qCUInt2(2, 2));
    texture.CopyRows(empty, qCUInt2(0, 0));
    EXPECT_NE(texture.m_pPixels, nullptr);
    // Only one column fits beside x = 1, so the image's first column, 1 above 4, is what arrives.
    texture.CopyRows(image, qCUInt2(1, 0));
    EXPECT_EQ(PixelAt(texture, 1, 0), 1u);
    EXPECT_EQ(PixelAt(texture, 1, 1), 4u);
}

TEST_F(TextureTest, WidthAndHeightAreReadOnlyProperties)
{
    const qIMetaClass* meta = qCTexture::GetStaticMetaClass();
    EXPECT_EQ(meta->GetTypeId(), 5878u);
    std::vector<std::string> names;
    for (const qIMetaProperty* property : meta->GetProperties())
    {
        // The names are collected in the order the class lists them, and that order is checked
        // too: index 1 is taken as Height further down.
        names.push_back(ToStdString(property->GetName()));
        EXPECT_FALSE(property->IsWritable()) << names.back();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Width", "Height"}));

    qCTexture texture;
    // Width and height differ, so a property that reads the wrong one of the two shows.
    texture.SetSizeOnly(qCUInt2(64, 32));
    qCVariant value;
    ASSERT_TRUE(meta->GetProperties()[1]->GetValue(&texture, value));
    EXPECT_EQ(*static_cast<const u32*>(value.GetValue()), 32u);
}

TEST_F(TextureTest, MemoryFiguresAndInfoText)
{
    qCTexture texture;
    texture.SetSizeOnly(qCUInt2(1024, 1024));
    texture.m_bHasMips = true;
    // 1024 * 1024 * 4 is 4194304 bytes, and mips add half as much again: 6291456. That is more
    // than the third a full chain really takes, so the figure is an estimate from above.
    EXPECT_EQ(texture.GetGpuMemorySize(), 6291456u);
    // 64-bit arithmetic, clamped to 32 bits: 16384x16384 RGBA8 is 1 GiB, not the 0 that 32 bits
    // wrap to.
    texture.m_bHasMips = false;
    // 16384 * 16384 * 4 is 2^30 bytes, which itself fits in 32 bits. Counted in bits it is 2^33,
    // and that is what would wrap to 0.
    texture.SetSizeOnly(qCUInt2(16384, 16384));
    texture.SetFormat(TextureFormat_RGBA8);
    EXPECT_EQ(texture.GetGpuMemorySize(), 1073741824u);
    texture.m_bHasMips = true;
    // 2^32 pixels of 8 bytes are 2^35 bytes even before the mips, so the result is held at the
    // largest u32.
    texture.SetSizeOnly(qCUInt2(65536, 65536));
    texture.SetFormat(TextureFormat_RGBA16);
    EXPECT_EQ(texture.GetGpuMemorySize(), 0xFFFFFFFFu);

    qCTexture placeholder;
    // The role is set before MarkMissing, since the checker's colours go by the role. The digit
    // after _NRM does not hinder the match.
    SetTextureRoleFromPath("Rocks\\rock_NRM2.png"_qs, placeholder);
    placeholder.MarkMissing();
    qCTString<> info;
    placeholder.GetInfo(info);
    EXPECT_STREQ(info.CStr(), "16x16 RGBA8 MIP=0");
    EXPECT_EQ(placeholder.m_eRole, u32(TextureRole_Normal));
    EXPECT_EQ(PixelAt(placeholder, 0, 0), 0xAAAAAAAAu);
    // Pixels 0 and 8 of the first row lie in cells of different colour; here the bytes are red 00,
    // green FF, blue FF, alpha FF.
    EXPECT_EQ(PixelAt(placeholder, 8, 0), 0xFFFFFF00u); // cyan
    // The placeholder's pixels are not its own, so the texture must not free them.
    EXPECT_FALSE(placeholder.m_bOwnsPixels);
}

TEST_F(TextureTest, RolesComeFromTheFileNameSuffix)
{
    // The suffix runs from the underscore and leaves out a trailing digit (_Albedo2 gives _Albedo)
    // and whatever follows a '~' (_nrm~old gives _nrm). It keeps the case of the path, while the
    // role is found in either case. A name that starts with its underscore, such as _DIF.png, has
    // no suffix.
    struct
    {
        const char* m_pPath;
        const char* m_pSuffix;
        u32 m_uRole;
    } cases[] = {
        {"Textures\\Rock_Albedo2.tga", "_Albedo", TextureRole_Albedo},
        {"Wall_nrm~old.png", "_nrm", TextureRole_Normal},
        {"_DIF.png", "", TextureRole_Undef},
        {"Metal_spec.dds", "_spec", TextureRole_Specular},
        {"Lamp_EMI.png", "_EMI", TextureRole_Emissive},
        {"Sky_blue.png", "_blue", TextureRole_Undef},
        {"plain.png", "", TextureRole_Undef},
    };
    for (const auto& c : cases)
    {
        const qCTStringRef<> path(c.m_pPath);
        EXPECT_STREQ(GetTextureSuffix(path).CStr(), c.m_pSuffix) << c.m_pPath;
        EXPECT_EQ(GetTextureRoleFromPath(path), c.m_uRole) << c.m_pPath;
        // Holds for the undefined role too: a path without a known suffix counts as having
        // TextureRole_Undef.
        EXPECT_TRUE(PathHasRole(path, c.m_uRole));
    }
    qCTexture texture;
    texture.m_eRole = TextureRole_Glossiness;
    SetTextureRoleFromPath("_DIF.png"_qs, texture);
    // No suffix and an unknown suffix are treated differently: the first leaves the role as it
    // was, the second resets it to undefined.
    EXPECT_EQ(texture.m_eRole, u32(TextureRole_Glossiness));
    SetTextureRoleFromPath("Sky_blue.png"_qs, texture);
    EXPECT_EQ(texture.m_eRole, u32(TextureRole_Undef));
    EXPECT_TRUE(IsColourRole(TextureRole_Albedo));
    EXPECT_FALSE(IsColourRole(TextureRole_Normal));

    qSCookJob job;
    EXPECT_FALSE(GetTextureCooker().Cook(job));
}

TEST_F(TextureTest, StoredFormRoundTripsAndBadFilesAreRefused)
{
    // 8 x 4 RGBA pixels, 128 bytes. Stepping by 7 and wrapping at 256 gives no value twice in that
    // length, so shifted or swapped bytes cannot compare equal.
    std::vector<u8> rgba(8 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = u8(i * 7);
    qCTexture source;
    MakeCookedRgbaTexture(source, rgba.data(), 8, 4, true);
    source.m_uMaxLod = 2;
    // The full-size level is not counted: 8 x 4 is followed by 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(source.m_vMips.GetCount(), 3u);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&source, bytes));

    qCTexture loaded;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(bytes, &loaded));
    EXPECT_EQ(loaded.GetWidth(), 8u);
    // 1 / 4, worked out again from the height that was read.
    EXPECT_FLOAT_EQ(loaded.m_fInvHeight, 0.25f);
    EXPECT_EQ(loaded.m_uMaxLod, 2u);
    ASSERT_EQ(loaded.m_uPixelSize, rgba.size());
    EXPECT_EQ(std::memcmp(loaded.m_pPixels, rgba.data(), rgba.size()), 0);
    ASSERT_EQ(loaded.m_vMips.GetCount(), 3u);
    EXPECT_EQ(loaded.m_vMips[2].GetSize(), 4u); // 1x1

    // Bytes that do not match the size, sizes out of range, truncated files: refused.
    CLogCapture log;
    const u32 width = 8;
    for (u32 bad : {0u, 16385u})
    {
        qCTVector<u8> edited = bytes;
        // Takes the first place where the bytes of a 32-bit 8 occur, so the test relies on no
        // earlier field holding that value. Each round edits a fresh copy, leaving the good bytes
        // for the next.
        u8* at = static_cast<u8*>(memmem(edited.GetData(), edited.GetCount(), &width, 4));
        ASSERT_NE(at, nullptr);
        std::memcpy(at, &bad, 4);
        qCTexture refused;
        EXPECT_FALSE(LoadObjectFromBinaryBuffer(edited, &refused)) << bad;
    }
    qCTVector<u8> truncated = bytes;
    truncated.Resize(bytes.GetCount() - 40);
    qCTexture refused;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(truncated, &refused));

    // A texture not sized yet saves its no-size mark, which reads back as no size; with pixel
    // bytes the mark is refused.
    qCTexture unsized;
    // A mode other than the default shows that the other fields are still stored and read when
    // there is no size.
    unsized.m_eMode = 2;
    std::vector<u8> unsizedBytes = SaveBinaryBytes(unsized);
    qCTexture reloaded;
    ASSERT_TRUE(LoadBinaryBytes(unsizedBytes, reloaded));
    EXPECT_FALSE(reloaded.HasSize());
    EXPECT_EQ(reloaded.m_eMode, 2u);
    EXPECT_EQ(reloaded.m_pPixels, nullptr);
    qCTexture sized;
    MakeCookedRgbaTexture(sized, rgba.data(), 8, 4, false);
    std::vector<u8> markedBytes = SaveBinaryBytes(sized);
    const u32 mark[2] = {qCTexture::kNoSize, qCTexture::kNoSize};
    const u32 size[2] = {8, 4};
    // Width and height are sought as a pair of 8 bytes, and both are replaced by the no-size mark.
    // The pixel bytes after them stay, which is the contradiction the loader must refuse.
    u8* at = static_cast<u8*>(memmem(markedBytes.data(), markedBytes.size(), size, 8));
    ASSERT_NE(at, nullptr);
    std::memcpy(at, mark, 8);
    qCTexture marked;
    EXPECT_FALSE(LoadBinaryBytes(markedBytes, marked));
    EXPECT_TRUE(log.Contains({"without size"}, qSLogLevel::Error));
}

// Files of class versions 1 and 3: the fields those versions wrote, in their old forms.
TEST_F(TextureTest, OlderVersionsReadTheirOwnForms)
{
    // An unusual value stored as the mode, the first of the texture's own fields, so that its
    // place in the saved bytes can be found by searching. All that comes before that place is
    // header, which the older images reuse.
    constexpr u32 kModeMark = 0xA1B2C3D4u;
    const u8 rgba[4 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    qCTexture source;
    MakeCookedRgbaTexture(source, rgba, 4, 2, false);
    source.m_eMode = kModeMark;
    const std::vector<u8> newest = SaveBinaryBytes(source);
    ASSERT_FALSE(newest.empty());
    const u8* mark = static_cast<const u8*>(memmem(newest.data(), newest.size(), &kModeMark, 4));
    ASSERT_NE(mark, nullptr);
    const size_t body = size_t(mark - newest.data());
    // An image of class version 1.minor: the newest image up to the texture's own fields, then
    // fields, then the root's close tag.
    auto image = [&](u32 minor, const std::vector<u8>& fields) {
        std::vector<u8> bytes(newest.begin(), newest.begin() + std::ptrdiff_t(body));
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        // The last 4 bytes of the newest image are the root's close tag; without them the built
        // image would end too early.
        bytes.insert(bytes.end(), newest.end() - 4, newest.end());
        // Only the minor version in the class entry is rewritten, 8 bytes into it. This number
        // decides which form the reader expects.
        PutU32(bytes, FindClassEntry(bytes, "qCTexture") + 8, minor);
        return bytes;
    };

    // Version 1: two bools give the mode; no size, format or pixels follow.
    struct
    {
        // The first bool wins: with it set the mode is 2 whatever the second says. The second
        // alone gives 1, and neither gives 0.
        u8 m_uA, m_uB;
        u32 m_uMode;
    } modes[] = {{1, 0, 2}, {1, 1, 2}, {0, 1, 1}, {0, 0, 0}};
    for (const auto& c : modes)
    {
        qCTexture loaded;
        ASSERT_TRUE(LoadBinaryBytes(image(1, {c.m_uA, c.m_uB}), loaded)) << int(c.m_uA) << int(c.m_uB);
        EXPECT_EQ(loaded.m_eMode, c.m_uMode);
        EXPECT_FALSE(loaded.HasSize());
        EXPECT_EQ(loaded.m_pPixels, nullptr);
    }

    // Version 3: one u32 after the height, wrap in its low byte and the mip wish in the next.
    struct
    {
        // In 0x0105 the low byte is 5 and still gives wrap 1, while the byte above it is 1 and
        // asks for mips. 0x0100 asks for mips with wrap 0, so the two bytes must be read apart.
        u32 m_uPacked;
        u32 m_uWrap;
        bool m_bMips;
    } packs[] = {{0x0001, 1, false}, {0x0105, 1, true}, {0x0100, 0, true}, {0x0000, 0, false}};
    for (const auto& c : packs)
    {
        SBytes fields;
        // In order: mode, width, height, the packed value, format, then the byte count twice, with
        // the 32 pixel bytes after it.
        fields.U32(1).U32(4).U32(2).U32(c.m_uPacked).U32(TextureFormat_RGBA8).U32(sizeof(rgba)).U32(sizeof(rgba));
        fields.v.insert(fields.v.end(), rgba, rgba + sizeof(rgba));
        qCTexture loaded;
        ASSERT_TRUE(LoadBinaryBytes(image(3, fields.v), loaded)) << c.m_uPacked;
        EXPECT_EQ(loaded.m_eMode, 1u);
        EXPECT_EQ(loaded.GetWidth(), 4u);
        EXPECT_FLOAT_EQ(loaded.m_fInvHeight, 0.5f);
        EXPECT_EQ(loaded.m_eWrap, c.m_uWrap) << c.m_uPacked;
        EXPECT_EQ(loaded.m_bGenerateMips, c.m_bMips) << c.m_uPacked;
        // Version 3 has no filters, stored mips or highest level, so these must come out as
        // defaults and not as bytes read from a neighbouring field.
        EXPECT_EQ(loaded.m_eMinFilter, 0u);
        EXPECT_EQ(loaded.m_eMagFilter, 0u);
        EXPECT_TRUE(loaded.m_vMips.IsEmpty());
        EXPECT_EQ(loaded.m_uMaxLod, qCTexture::kMaxLodUnset);
        ASSERT_EQ(loaded.m_uPixelSize, sizeof(rgba));
        EXPECT_EQ(std::memcmp(loaded.m_pPixels, rgba, sizeof(rgba)), 0);
    }

    // A version-3 file whose byte count does not fit its size is refused like a newest one.
    CLogCapture log;
    SBytes shortPixels;
    // The count of 8 agrees with the 8 bytes that follow it, so the data is not cut short. It is
    // refused because 4 x 2 RGBA pixels need 32.
    shortPixels.U32(0).U32(4).U32(2).U32(0).U32(TextureFormat_RGBA8).U32(8).U32(8).U32(0).U32(0);
    qCTexture refused;
    EXPECT_FALSE(LoadBinaryBytes(image(3, shortPixels.v), refused));
}

TEST_F(TextureTest, RenderTargetTexturesAreClampedWithoutMips)
{
    qCRecordingRenderModuleScope module;
    RegisterLibraries();
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->Lock();
    target->m_uWidth = 32;
    target->m_uHeight = 16;
    target->m_bUsesFramebuffer = true;
    EXPECT_TRUE(target->CreateColorTexture(TextureFormat_RGBA16F, 0));
    qCTexture* first = target->m_aColorTextures[0].Get();
    // A second call for slot 0 puts a new texture there in place of the first; the old one is not
    // given the new format.
    EXPECT_TRUE(target->CreateColorTexture(TextureFormat_RGBA8, 0));
    EXPECT_NE(target->m_aColorTextures[0].Get(), first);
    EXPECT_TRUE(target->CreateDepthTexture(TextureFormat_Depth));
    target->Unlock();
    const qCTexture& colour = *target->m_aColorTextures[0];
    // Kind 1 is a colour target and kind 2 a depth target. The size comes from the target's
    // fields, which therefore have to be set before the textures are created.
    EXPECT_EQ(colour.m_eTargetKind, 1u);
    EXPECT_EQ(colour.m_eWrap, 1u);
    EXPECT_FALSE(colour.UsesMips());
    EXPECT_EQ(colour.GetWidth(), 32u);
    EXPECT_EQ(target->m_pDepthTexture->m_eTargetKind, 2u);
    EXPECT_TRUE(target->m_bHasColor && target->m_bHasDepth);
    qCTString<> text;
    AppendTextureDescription(target->m_aColorTextures[0], text);
    AppendTextureDescription(target->m_pDepthTexture, text);
    AppendTextureDescription(qCTexturePtr(), text);
    // Each call appends without a separator, and a null pointer gives its own text instead of
    // being skipped.
    EXPECT_STREQ(text.CStr(), "RT colorRT depth<null rsc ptr>");
    // The textures go while the module that made their GPU objects is there to free them.
    target.Release();
    PurgeUnusedResources();
}

// The sample textures, cooked by the data tool, read back through the library equal to their
// source PNGs; a missing name gives the checker of its role.
class SampleTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // If the database cannot be opened the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Resources go before the database they were loaded from is closed.
        UnloadAllResources();
        CloseResourceDatabase();
    }
};

TEST_F(SampleTextureTest, CookedSamplesEqualTheirSourcePixels)
{
    const u32 flags = TextureLoad_KeepCpuData;
    for (const char* name : {"Checker.png", "Rock_ALB.png", "Rock_NRM.png"})
    {
        qCTexturePtr texture;
        GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, qCTStringRef<>(name)), &flags, texture);
        ASSERT_TRUE(texture) << name;
        // A non-null pointer proves little, as a missing name also gets a texture; only IsMissing
        // tells the two apart.
        EXPECT_FALSE(texture->IsMissing()) << name;

        qCTString<> full(GetResourceRoot());
        full.Append("Textures\\"_qs);
        full.Append(qCTStringRef<>(name));
        qCTVector<u8> png;
        ASSERT_TRUE(ReadBinaryFile(qCFilePath(full), png)) << full.CStr();
        std::vector<u8> pixels;
        u32 width = 0;
        u32 height = 0;
        std::string error;
        ASSERT_TRUE(DecodePngRgba8(png.GetData(), png.GetCount(), pixels, width, height, error)) << error;
        ASSERT_EQ(texture->GetWidth(), width);
        ASSERT_EQ(texture->GetHeight(), height);
        // Sizes are compared first, with a fatal check, since memcmp below reads as many bytes as
        // the PNG decoded to.
        ASSERT_EQ(texture->m_uPixelSize, pixels.size());
        EXPECT_EQ(std::memcmp(texture->m_pPixels, pixels.data(), pixels.size()), 0) << name;
        // Of the three samples only the albedo one holds colours in sRGB; the normal map and the
        // checker must not be marked so.
        EXPECT_EQ(texture->m_bSrgb, std::string(name) == "Rock_ALB.png");
    }

    CLogCapture log;
    qCTexturePtr missing;
    GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, "Absent_NRM.png"_qs), &flags, missing);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsMissing());
    EXPECT_EQ(missing->m_eRole, u32(TextureRole_Normal));
    EXPECT_EQ(missing->GetWidth(), 16u);
    EXPECT_EQ(PixelAt(*missing, 8, 0), 0xFFFFFF00u);
}

TEST_F(SampleTextureTest, CubeMapWithAnEmptyFaceLoadsItAsNull)
{
    qCRecordingRenderModuleScope module;
    qCCubeMapTexture source;
    const u32 flags = TextureLoad_KeepCpuData;
    for (u32 i = 0; i < qCCubeMapTexture::kFaceCount; ++i)
        if (i != 2)
            GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, "Checker.png"_qs), &flags, source.m_aFaces[i]);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&source, bytes));
    // The faces are released and purged so that loading has to fetch them again instead of finding
    // them still in memory. Clearing the call list then limits the count below to what the load
    // itself does.
    source.Reset();
    PurgeUnusedResources();
    module->m_vCalls.clear();

    qCCubeMapTexture loaded;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(bytes, &loaded));
    EXPECT_FALSE(loaded.m_aFaces[2]);
    ASSERT_TRUE(loaded.m_aFaces[0]);
    EXPECT_NE(loaded.m_aFaces[0]->m_pPixels, nullptr);
    EXPECT_EQ(std::count(module->m_vCalls.begin(), module->m_vCalls.end(), "CreateTexture"), 0)
        << "faces are loaded for their pixels, without GPU textures of their own";
    qCTString<> text;
    AppendCubeMapDescription(&loaded, text);
    EXPECT_STREQ(text.CStr(), "CubeMap[Checker.png, Checker.png, <null rsc ptr>, Checker.png, Checker.png, Checker.png]");
    // The wide form writes the same characters.
    qCTString<qCharW> wide;
    AppendCubeMapDescription(&loaded, wide);
    AppendCubeMapDescription(nullptr, wide);
    qCTString<> narrowed;
    narrowed.AssignWide(wide);
    EXPECT_STREQ(narrowed.CStr(),
                 "CubeMap[Checker.png, Checker.png, <null rsc ptr>, Checker.png, Checker.png, Checker.png]<null rsc ptr>");
    // The narrowed text could match by luck if characters were lost on the way; equal lengths rule
    // that out.
    EXPECT_EQ(wide.GetLength(), narrowed.GetLength());
    EXPECT_TRUE(loaded.AcquireApiObject());
    // The cube map has one GPU object for all its faces, and dropping it is the last call the
    // module records.
    EXPECT_TRUE(loaded.DropApiObject(false));
    EXPECT_EQ(module->m_vCalls.back(), "DestroyCubeMap");

    loaded.Reset();
    for (const qCTexturePtr& face : loaded.m_aFaces)
        EXPECT_FALSE(face);
    // The faces must be gone before the module's scope ends, since Reset only lets go of them and
    // the purge frees what nobody uses.
    source.Reset();
    PurgeUnusedResources();
}

TEST_F(SampleTextureTest, CubeMapFaceWhoseFileIsMissingIsItsRolePlaceholder)
{
    qCCubeMapTexture source;
    const u32 flags = TextureLoad_KeepCpuData;
    for (qCTexturePtr& face : source.m_aFaces)
        GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, "Checker.png"_qs), &flags, face);
    std::vector<u8> bytes = SaveBinaryBytes(source);
    source.Reset();
    // The fifth face's name becomes one that has no file.
    const std::string present = std::string("\x0B\0\0\0", 4) + "Checker.png";
    // A name is stored as a 32-bit length and then its characters: 11 for Checker.png, 14 for this
    // one. The explicit 4 is needed because the prefix contains zero bytes, at which a plain C
    // string would end.
    const std::string absent = std::string("\x0E\0\0\0", 4) + "Absent_NRM.png";
    size_t at = 0;
    for (u32 face = 0; face < 5; ++face, at += present.size())
    {
        // Each search starts behind the previous match. After the fifth one the loop has moved on
        // by one more name, which is taken back below to reach its start.
        at = std::string(bytes.begin(), bytes.end()).find(present, at);
        ASSERT_NE(at, std::string::npos) << face;
    }
    at -= present.size();
    // The new name is 3 bytes longer, so it cannot be written over the old one; the bytes after it
    // move along.
    bytes.erase(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + present.size()));
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), absent.begin(), absent.end());

    CLogCapture log;
    qCCubeMapTexture loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    ASSERT_TRUE(loaded.m_aFaces[4]);
    // One absent file does not fail the cube map: that face becomes the checker for a normal map,
    // from its suffix, and the face before it is untouched.
    EXPECT_TRUE(loaded.m_aFaces[4]->IsMissing());
    EXPECT_EQ(loaded.m_aFaces[4]->m_eRole, u32(TextureRole_Normal));
    EXPECT_FALSE(loaded.m_aFaces[3]->IsMissing());
    loaded.Reset();
}

// A file path gets the texture its resource path names; a path naming no resource gets none.
TEST(TextureLibrary, GetResourceByPathGoesThroughTheResourcePath)
{
    EnsureMetaStarted();
    qCTexturePtr byPath;
    ASSERT_TRUE(GetTextureLibrary().GetResourceByPath(byPath, "textures\\by_path_probe.dds"_qs, nullptr));
    qCTexturePtr byRef;
    GetTextureLibrary().GetResource(qCResourceRef("textures"_qs, "by_path_probe.dds"_qs), nullptr, byRef);
    EXPECT_EQ(byPath.Get(), byRef.Get()) << "one texture per resource path";
    // byPath still holds the texture from the first call. A failed lookup must empty it, or the
    // caller would go on with a texture the path does not name.
    EXPECT_FALSE(GetTextureLibrary().GetResourceByPath(byPath, "..\\x.dds"_qs, nullptr));
    EXPECT_EQ(byPath.Get(), nullptr) << "the slot is released";
}

// A loaded picture tells whether it hides what lies under it: only RGBA8 files with alpha 255 in
// every level, and only until its pixels are edited.
TEST_F(TextureTest, OnlyALoadedFullyOpaqueImageIsKnownOpaque)
{
    struct
    {
        const char* m_pCase;
        // Counted over the 32 texels row by row: 13 is (5, 1) and 31 is the last one, (7, 3), so a
        // scan that stops early is caught. An alpha of 254 is the closest value that must still
        // count as not opaque.
        i32 m_iTransparentTexel; // -1: none
        bool m_bMips;
        bool m_bOpaque;
    } cases[] = {{"opaque, no mips", -1, false, true},
                 {"opaque with mips", -1, true, true},
                 {"one texel at 254", 13, false, false},
                 {"the last texel at 254", 31, true, false}};
    for (const auto& c : cases)
    {
        std::vector<u8> rgba(8 * 4 * 4, u8(255));
        if (c.m_iTransparentTexel >= 0)
            rgba[size_t(c.m_iTransparentTexel) * 4 + 3] = 254;
        qCTexture source;
        MakeCookedRgbaTexture(source, rgba.data(), 8, 4, c.m_bMips);
        EXPECT_FALSE(source.IsKnownOpaque()) << c.m_pCase; // made in memory, never loaded
        std::vector<u8> bytes = SaveBinaryBytes(source);
        qCTexture loaded;
        ASSERT_TRUE(LoadBinaryBytes(bytes, loaded)) << c.m_pCase;
        EXPECT_EQ(loaded.IsKnownOpaque(), c.m_bOpaque) << c.m_pCase;
    }

    // A transparent texel in a stored mip level only.
    std::vector<u8> rgba(8 * 4 * 4, u8(255));
    qCTexture withMips;
    MakeCookedRgbaTexture(withMips, rgba.data(), 8, 4, true);
    ASSERT_FALSE(withMips.m_vMips.IsEmpty());
    // Byte 3 is the alpha of the first texel in the first stored level, 4 x 2. The full-size
    // picture stays at 255 throughout, so checking that level alone would wrongly call the image
    // opaque.
    withMips.m_vMips[0].m_vData[3] = 0;
    qCTexture loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(withMips), loaded));
    EXPECT_FALSE(loaded.IsKnownOpaque());

    // Edits forget it.
    qCTexture opaque;
    MakeCookedRgbaTexture(opaque, rgba.data(), 8, 4, false);
    const std::vector<u8> bytes = SaveBinaryBytes(opaque);
    for (int edit = 0; edit < 3; ++edit)
    {
        qCTexture edited;
        ASSERT_TRUE(LoadBinaryBytes(bytes, edited));
        // Each edit starts from a freshly loaded texture, as the first edit would already have
        // cleared the mark for the others. Even a fill with opaque white clears it: the pixels are
        // not looked at again.
        ASSERT_TRUE(edited.IsKnownOpaque());
        edited.Lock();
        if (edit == 0)
            edited.Fill(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
        else if (edit == 1)
            edited.SetSize(qCUInt2(4, 4));
        else
            edited.SetFormat(TextureFormat_R8);
        edited.Unlock();
        EXPECT_FALSE(edited.IsKnownOpaque()) << edit;
    }
}

TEST(TextureHashIds, SharedNamesAndTheirIds)
{
    struct Case
    {
        // The first and last index of each family are checked by name and by id. The ones between
        // are checked by name only, in the loop below.
        const qCHashId& id;
        const char* name;
        u32 value;
    };
    const Case cases[] = {
        {GetDefaultTextureHashId(), "u_DefaultTexture", 0xFC6CE501u},
        {GetFxTextureHashId(0), "FxTexture0", 0xD37C27F7u},
        {GetFxTextureHashId(7), "FxTexture7", 0xE4B09BDBu},
        {GetFxTextureDepthHashId(0), "FxTextureDepth0", 0xA41D09FAu},
        {GetFxTextureDepthHashId(7), "FxTextureDepth7", 0x93D1B5D6u},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.id.GetNameString().CStr(), c.name);
        EXPECT_EQ(c.id.GetId(), c.value) << c.name;
    }
    for (u32 i = 1; i < 7; ++i)
    {
        EXPECT_EQ(std::string(GetFxTextureHashId(i).GetNameString().CStr()), "FxTexture" + std::to_string(i));
        EXPECT_EQ(std::string(GetFxTextureDepthHashId(i).GetNameString().CStr()), "FxTextureDepth" + std::to_string(i));
    }
    // 8 is the first index past the eight names; it must give an empty id and not read beyond the
    // table.
    EXPECT_TRUE(GetFxTextureHashId(8).IsEmpty());
    EXPECT_TRUE(GetFxTextureDepthHashId(8).IsEmpty());
}
