/*
 * Drives the GL render module in a live context and compares the outcome with what GL reports,
 * with the cached state record and with pixels read back. The fixture gives a test a new module,
 * then puts its own state record in place of the module's, so cached values and glGet answers can
 * be checked side by side. Most drawing goes through Quad with identity matrices, where
 * coordinates are device coordinates from -1 to 1. Teardown frees GPU objects while module and
 * record are both still there. The memory figures test alone runs without a context, on a table of
 * made-up values.
 */
#include "kernel/color/Color.h"
#include "app/MainWindow.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/InfoFeed.h"
#include "meta/MetaTestSupport.h"
#include "render/GpuTimer.h"
#include "render/CubeMap.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/gl/GlContextCaps.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The GL module of one test, with the test window's state record current.
class GlModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // Without a usable window the test is skipped with the reason, not failed. The skip leaves
        // SetUp at once, so no module exists then.
        std::string why;
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        ASSERT_TRUE(m_pModule->InitContextCaps());
        // The context checks leave the module's own record current, as the program runs.
        ASSERT_NE(GetCurrentGlState(), nullptr);
        EXPECT_TRUE(GetCurrentGlState()->m_bInitialised);
        // This must follow InitContextCaps, which makes the module's own record current and would
        // otherwise replace this one. The reset then gives the test's record its starting values.
        SetCurrentGlState(&m_oState);
        m_oState.ResetForNewContext();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Also runs after a skipped SetUp, when there is no module to release.
    void TearDown() override
    {
        if (m_pModule)
        {
            // The limit is raised to the largest 64-bit value first, so that it does not hold back
            // the release on the next line.
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
        }
        // The module goes while a state record is still current. Only then is the pointer cleared,
        // because m_oState dies with the fixture and would leave it dangling.
        m_pModule.reset();
        SetCurrentGlState(nullptr);
        GetRenderFrameCounters().Reset();
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
};

// A target of that size with one RGBA8 colour texture (null when it cannot be made).
qCRenderTargetPtr ColourTarget(u32 width, u32 height)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (!target)
        return target;
    // The size is set before the texture is made, because CreateColorTexture is given only a
    // format and an index.
    target->m_uWidth = width;
    target->m_uHeight = height;
    return target->CreateColorTexture(TextureFormat_RGBA8, 0) ? target : qCRenderTargetPtr();
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise, a front face by GL's default.
// Passing the larger x first covers the same area clockwise, which the culling test uses. The
// colour is whatever glColor4f set last.
void Quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}
} // namespace

TEST_F(GlModule, NamesAndSettings)
{
    EXPECT_STREQ(m_pModule->GetName(), "GL render module");
    EXPECT_TRUE(m_pModule->IsDeferred());
    EXPECT_EQ(m_pModule->GetShaderApiSuffix(), ".gl");
    // 10000 microseconds are 10 ms, the same default the settings test expects when the file names
    // no wait.
    EXPECT_EQ(m_pModule->GetQueryMaxWaitMicroSec(), 10000u);
    EXPECT_FALSE(m_pModule->m_sRendererName.IsEmpty());
    EXPECT_FALSE(m_pModule->m_sApiVersion.IsEmpty());
    EXPECT_EQ(m_pModule->GetTypeId(), 0x019DAAE6u);
    EXPECT_EQ(qIGlRenderModule::kTypeId, 0x019EBC50u);
}

TEST_F(GlModule, SettingsReadTheWaitAndOnlySwitchGpuTimingOn)
{
    // The first row starts with timing on and reads 0: timing stays on, since the setting can only
    // switch it on. The second shows that any non-zero number such as 2 counts as on, and that a
    // missing wait keeps its default.
    const struct
    {
        const char* m_pText;
        bool m_bTimingBefore;
        u32 m_uWait;
        bool m_bTiming;
    } cases[] = {{"[Render]\nQueryMaxWaitMicroSec=250\nEnableGpuTiming=0\n", true, 250u, true},
                 {"[Render]\nEnableGpuTiming=2\n", false, 10000u, true},
                 {"[Render]\nEnableGpuTiming=0\n", false, 10000u, false},
                 // Read as a signed decimal into the unsigned wait: -1 waits as long as it can.
                 {"[Render]\nQueryMaxWaitMicroSec=-1\n", false, 4294967295u, false}};
    const std::string path = ::testing::TempDir() + "GlModuleSettings.ini";
    for (const auto& c : cases)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(c.m_pText, file);
        // Closing flushes the text to disk, so the INI reader that opens the same path next sees
        // all of it.
        std::fclose(file);
        qCIniFile ini;
        ASSERT_TRUE(ini.Open(qCTStringRef<qChar>(path.c_str())));
        // A new module for each case, so that no wait or timing flag carries over from the row
        // before.
        qCGlslRenderModule module;
        module.SetGpuTimingEnabled(c.m_bTimingBefore);
        module.SetSettingsIni(&ini);
        module.ReadSettings();
        EXPECT_EQ(module.GetQueryMaxWaitMicroSec(), c.m_uWait) << c.m_pText;
        EXPECT_EQ(module.IsGpuTimingEnabled(), c.m_bTiming) << c.m_pText;
    }
    std::remove(path.c_str());
}

TEST_F(GlModule, OcclusionQueryCountsAQuad)
{
    // A 32 x 24 quad covering its viewport passes 768 samples.
    m_pModule->SetRenderTarget(nullptr);
    // With identity matrices a quad from -1 to 1 fills the viewport exactly, so the count is 32 *
    // 24 = 768 with one sample per pixel.
    glViewport(0, 0, 32, 24);
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->SetViewMatrix(qCMatrix4());
    // Without the depth test, depth left in the buffer cannot reject samples and lower the count.
    m_oState.SetDepthMode(0);
    // A software rasteriser under the sanitizers may take longer than the default wait.
    m_pModule->SetQueryMaxWaitMicroSec(5000000);
    qSGpuQuery query;
    m_pModule->BeginOcclusionQuery(query, true);
    EXPECT_NE(query.m_uApiQueryId, 0u);
    // The module reports the open query's name between begin and end, and 0 once it is closed.
    EXPECT_EQ(m_pModule->GetCurrentQueryId(), query.m_uApiQueryId);
    Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    m_pModule->EndOcclusionQuery(query);
    EXPECT_EQ(m_pModule->GetCurrentQueryId(), 0u);
    m_pModule->WaitOcclusionQuery(query);
    EXPECT_EQ(query.m_uState, u32(qSGpuQuery::kResultReady));
    EXPECT_EQ(query.m_uResult, 768u);
    // Taking the result also gives up the query object: the name is 0 while the result stays in
    // the record.
    EXPECT_EQ(query.m_uApiQueryId, 0u);
}

TEST_F(GlModule, ListedQueriesStayPendingUntilReadAndAreReissuedWithoutLeaks)
{
    m_pModule->SetQueryMaxWaitMicroSec(5000000);
    qSGpuQuery first;
    qSGpuQuery second;
    qSGpuQuery unlisted;
    // GL allows only one active query of this kind at a time, so each is ended before the next
    // begins. Nothing is drawn, because this test is about the list and not the counts. The second
    // argument decides whether the query is listed.
    m_pModule->BeginOcclusionQuery(first, true);
    m_pModule->EndOcclusionQuery(first);
    m_pModule->BeginOcclusionQuery(second, true);
    m_pModule->EndOcclusionQuery(second);
    m_pModule->BeginOcclusionQuery(unlisted, false);
    m_pModule->EndOcclusionQuery(unlisted);
    const qCTNodeList<qSGpuQuery>& pending = m_pModule->GetPendingOcclusionQueries();
    ASSERT_EQ(pending.GetCount(), 2u);
    EXPECT_EQ(pending.GetFirst(), &second) << "the latest first";

    // All three marks are set by hand. The clear walks the pending list, so the unlisted query
    // keeps its 1.
    first.m_uMark = second.m_uMark = unlisted.m_uMark = 1;
    m_pModule->ClearOcclusionQueryMarks();
    EXPECT_EQ(first.m_uMark, 0u);
    EXPECT_EQ(second.m_uMark, 0u);
    EXPECT_EQ(unlisted.m_uMark, 1u) << "not listed";

    const u32 oldId = first.m_uApiQueryId;
    m_pModule->ReissueOcclusionQueries();
    EXPECT_EQ(pending.GetCount(), 2u) << "listed once";
    EXPECT_EQ(first.m_uState, u32(qSGpuQuery::kEnded));
    EXPECT_NE(first.m_uApiQueryId, 0u);
    // GL may hand a deleted name out again. When the new name equals the old one it belongs to a
    // live query, so the deletion can only be checked when they differ.
    if (first.m_uApiQueryId != oldId)
    {
        EXPECT_FALSE(glIsQuery(oldId)) << "the earlier query object was deleted";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Waiting takes the first query off the list, leaving 1, and releasing the second leaves 0.
    // Releasing the unlisted one must not disturb the list.
    m_pModule->WaitOcclusionQuery(first);
    EXPECT_EQ(pending.GetCount(), 1u);
    m_pModule->ReleaseOcclusionQuery(second);
    m_pModule->ReleaseOcclusionQuery(unlisted);
    EXPECT_TRUE(pending.IsEmpty());

    // A query still listed when the module goes is only unlinked.
    qSGpuQuery kept;
    m_pModule->BeginOcclusionQuery(kept, true);
    m_pModule->EndOcclusionQuery(kept);
    // The query outlives the module here, so its link must be cut before the list goes. The
    // reference to the pending list dangles from this line on, which is why the query itself is
    // asked.
    m_pModule.reset();
    EXPECT_FALSE(kept.IsLinked());
}

TEST_F(GlModule, GpuInfoCarriesTheLimitsAndNoMemoryWithoutAnExtension)
{
    qSGpuInfo info;
    // A value that is not 0 beforehand shows that GetGpuInfo writes the field even when no memory
    // figure is known.
    info.m_uVideoMemoryFree = 7;
    m_pModule->GetGpuInfo(info);
    const qSGlContextCaps& caps = GetGlContextCaps();
    EXPECT_EQ(info.m_iMaxTextureSize, caps.m_iMaxTextureSize);
    EXPECT_GT(info.m_iMaxCombinedTextureUnits, 0);
    EXPECT_GT(info.m_iMaxVertexUniformComponents, 0);
    EXPECT_EQ(info.m_bAnisotropySupported, caps.m_bAnisotropySupported);
    u32 total = 1;
    u32 free = 1;
    const bool known = m_pModule->GetGpuMemoryKb(total, free);
    if (!known)
    {
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(free, 0u);
        EXPECT_EQ(info.m_uVideoMemoryTotal, 0u);
        EXPECT_EQ(info.m_uVideoMemoryFree, 0u);
    }

    qCTString<qChar> text;
    qCStringInfoFeedParam param(text);
    m_pModule->FeedInfo(param);
    const std::string fed = text.CStr();
    size_t at = 0;
    for (const char* key : {"GlRenderer", "GlVendor", "GlVersion", "GlExtensions", "MaxTextureCoords", "MaxTextureSize",
                            "MaxFragmentShaderTexturesSamples", "MaxFragmentShaderUniforms", "MaxVertexShaderUniforms"})
    {
        // Each search starts at the previous match, so the keys must appear in this order. The
        // blank before and the colon after keep a key from matching inside a longer name.
        const size_t found = fed.find(std::string(" ") + key + " :", at);
        ASSERT_NE(found, std::string::npos) << key << " in order in:\n" << fed;
        at = found;
    }
    // The memory line appears exactly when GetGpuMemoryKb had figures to give.
    EXPECT_EQ(fed.find("FreeMemory (Kb)") != std::string::npos, known);
    EXPECT_NE(fed.find("GL_ARB_"), std::string::npos) << "the extension list";
}

TEST(GpuMemoryFigures, TheFirstMemoryExtensionPresentGivesTheFigures)
{
    // Static, so that the lambda below can read it without a capture and still convert to a plain
    // function pointer.
    static const std::map<u32, i32> s_Values = {{GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, 3000},
                                                {GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, 8000},
                                                {GL_TEXTURE_FREE_MEMORY_ATI, 2000}};
    // A name outside the table makes at() throw, so a query for anything else fails the test. One
    // number is enough for the ATI query too, whose first value is the total free memory.
    const qFnGlIntegerQuery get = [](u32 name, i32* out) { out[0] = s_Values.at(name); };
    struct qSCase
    {
        bool m_bNvx, m_bAti, m_bKnown;
        u32 m_uTotal, m_uFree;
    };
    // With both extensions the NVX figures win. The ATI one tells only free memory, so its total
    // is 0. With neither, both figures are 0 and the answer is false.
    const qSCase cases[] = {
        {true, false, true, 8000, 3000},
        {true, true, true, 8000, 3000},
        {false, true, true, 0, 2000},
        {false, false, false, 0, 0},
    };
    for (const qSCase& c : cases)
    {
        // Starting at 99 shows that both outputs are written in every case, the unknown one
        // included.
        u32 total = 99;
        u32 free = 99;
        EXPECT_EQ(ReadGpuMemoryKb(c.m_bNvx, c.m_bAti, get, total, free), c.m_bKnown) << c.m_bNvx << c.m_bAti;
        EXPECT_EQ(total, c.m_uTotal) << c.m_bNvx << c.m_bAti;
        EXPECT_EQ(free, c.m_uFree) << c.m_bNvx << c.m_bAti;
    }
}

TEST_F(GlModule, BackBufferCaptureIsTopRowFirst)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, 2, 2);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    // The top row (y = 1 from the bottom) red.
    m_oState.SetScissor(0, 1, 2, 1);
    m_pModule->Clear(qCColor(1.0f, 0.0f, 0.0f, 1.0f), true, false);
    m_oState.DisableScissor();
    u8* rgb = nullptr;
    qCUInt2 size;
    // The module allocates the buffer and stores it through the reference. The caller owns it and
    // frees it with delete[].
    m_pModule->CaptureBackBuffer(rgb, size);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(size.m_uX, 2u);
    EXPECT_EQ(size.m_uY, 2u);
    // Three bytes a pixel: two red pixels, then two blue. GL's own bottom-up order would put blue
    // first.
    const u8 expected[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(std::vector<u8>(rgb, rgb + 12), std::vector<u8>(expected, expected + 12));
    delete[] rgb;

    // Neither flag: only the depth write changes.
    m_oState.SetDepthWrite(false);
    m_pModule->Clear(qCColor(), false, false);
    EXPECT_TRUE(m_oState.m_bDepthWrite);
}

TEST_F(GlModule, DepthOrderUnderAnAsymmetricProjection)
{
    m_pModule->SetRenderTarget(nullptr);
    glViewport(0, 0, 64, 32);
    // An off-centre frustum: left -0.5, right 1.5, bottom -1, top 1, near 1, far 10 (rows are the
    // transposed columns, as the fixed-function stack takes them).
    qCMatrix4 projection;
    // The numbers work out to 2n / (r - l) = 1, (r + l) / (r - l) = 0.5 and -(f + n) / (f - n) =
    // -1.222. The 0.5 shifts the picture sideways, so a matrix loaded transposed would not give
    // the expected image.
    const f32 l = -0.5f, r = 1.5f, b = -1.0f, t = 1.0f, n = 1.0f, f = 10.0f;
    const f32 m[16] = {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l), (t + b) / (t - b),
                       -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    std::memcpy(&projection.m_af[0][0], m, sizeof(m));
    m_pModule->SetProjectionMatrix(projection);
    m_pModule->SetViewMatrix(qCMatrix4());
    m_oState.SetDepthMode(1);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    // Near green drawn first, far red after: the depth test keeps green.
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    // At z = -2 the device depth is (2.444 - 2.222) / 2 = 0.111, and at z = -5 it is (6.111 -
    // 2.222) / 5 = 0.778, so green is nearer. The frustum spans x from -1 to 3 and from -2.5 to
    // 7.5 there, and both quads cover it.
    Quad(-10.0f, -10.0f, 10.0f, 10.0f, -2.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    Quad(-10.0f, -10.0f, 10.0f, 10.0f, -5.0f);
    const qSGlTestImage image = ReadGlTestImage(64, 32);
    u32 green = 0;
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 64; ++x)
            green += image.At(x, y)[1] == 255 && image.At(x, y)[0] == 0;
    EXPECT_EQ(green, 64u * 32u) << SaveGlTestImage(image);
    // The read leaves the bound texture comparing nothing, in intensity mode, and reads from no
    // colour buffer.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Comparing is switched on first, so that the 0 found afterwards must come from ReadDepthAt.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    f32 depth = 0.0f;
    m_pModule->ReadDepthAt(nullptr, qCUInt2(3, 3), depth);
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);
    // GL_NONE and "no comparison" are both 0, so the variables start at -1: a query that wrote
    // nothing would fail the checks.
    GLint compare = -1, mode = -1, read = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, &mode);
    glGetIntegerv(GL_READ_BUFFER, &read);
    EXPECT_EQ(compare, 0);
    EXPECT_EQ(mode, GL_INTENSITY);
    EXPECT_EQ(read, GL_NONE);
    // ReadDepthAt leaves no colour buffer to read from, so the back buffer is chosen again for
    // later pixel reads.
    glReadBuffer(GL_BACK);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    m_oState.SetDepthMode(0);
}

TEST_F(GlModule, TexturesFromTheirResource)
{
    std::vector<u8> pixels(8 * 4 * 4, 128);
    qCTexture texture;
    texture.m_uWidth = 8;
    texture.m_uHeight = 4;
    texture.m_pPixels = pixels.data();
    texture.m_uPixelSize = pixels.size();
    // The vector owns the pixels, so the texture must not free them. The pointer is also taken out
    // again before the texture is destroyed.
    texture.m_bOwnsPixels = false;
    texture.m_eFormat = TextureFormat_RGBA8;
    ASSERT_TRUE(m_pModule->CreateTextureGpuObject(texture));
    const auto* object = static_cast<const qCGlTexture*>(texture.GetGpuObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_iWidth, 8);
    EXPECT_TRUE(texture.m_bHasMips);
    EXPECT_TRUE(m_pModule->DestroyTextureGpuObject(texture));
    EXPECT_EQ(texture.GetGpuObject(), nullptr);
    texture.m_pPixels = nullptr;
    texture.m_uPixelSize = 0;
}

TEST_F(GlModule, RenderTargetsAttachOnce)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->m_uWidth = 16;
    target->m_uHeight = 8;
    ASSERT_TRUE(target->CreateColorTexture(TextureFormat_RGBA8, 0));
    ASSERT_TRUE(target->CreateDepthTexture(TextureFormat_Depth16));
    ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*target));
    ASSERT_NE(target->m_uFramebufferId, 0u);

    m_pModule->SetRenderTarget(target.Get());
    // Counted after the first bind, so the attaching it needed does not enter the comparison with
    // the second.
    const u32 changes = m_pModule->GetAttachmentChanges();
    m_pModule->SetRenderTarget(target.Get());
    EXPECT_EQ(m_pModule->GetAttachmentChanges(), changes) << "the same target twice re-attaches nothing";
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    m_pModule->Clear(qCColor(0.0f, 1.0f, 0.0f, 1.0f), true, true);
    std::vector<u8> rgba(16 * 8 * 4);
    m_pModule->ReadRenderTargetPixels(target.Get(), rgba.data());
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
    // Back to the window before the framebuffer is destroyed, so that the module does not keep a
    // target that is gone as its current one.
    m_pModule->SetRenderTarget(nullptr);
    EXPECT_EQ(m_pModule->GetCurrentTarget(), nullptr);
    EXPECT_TRUE(m_pModule->DestroyRenderTargetGpuObject(*target));
    EXPECT_EQ(target->m_uFramebufferId, 0u);
    // The library keeps the textures past this module: their GPU objects go with it.
    m_pModule->DestroyTextureGpuObject(*target->m_aColorTextures[0]);
    m_pModule->DestroyTextureGpuObject(*target->m_pDepthTexture);
}

TEST_F(GlModule, TargetsMadeAgainOrUpdatedKeepOneFramebufferAndTheBinding)
{
    qCRenderTargetPtr target = ColourTarget(16, 8);
    ASSERT_TRUE(target);
    ASSERT_TRUE(m_pModule->CreateRenderTarget(*target));
    const u32 first = target->m_uFramebufferId;
    ASSERT_NE(first, 0u);
    // Made again (as a resized target is): the first framebuffer does not outlive it.
    ASSERT_TRUE(m_pModule->CreateRenderTarget(*target));
    EXPECT_NE(target->m_uFramebufferId, 0u);
    // GL may reuse the freed name for the new framebuffer. Only when the names differ must the
    // first one be gone.
    if (target->m_uFramebufferId != first)
    {
        EXPECT_FALSE(glIsFramebuffer(first));
    }

    // The update does nothing on the GPU; binding the target attaches the new colour texture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Holding the old texture keeps its address in use, so the new one is certain to compare
    // different. It also lets the test free the old GPU object at the end.
    const qCTexturePtr old = target->m_aColorTextures[0];
    ASSERT_TRUE(target->CreateColorTexture(TextureFormat_RGBA8, 0));
    ASSERT_NE(target->m_aColorTextures[0].Get(), old.Get());
    const u32 changes = m_pModule->GetAttachmentChanges();
    EXPECT_TRUE(m_pModule->UpdateRenderTarget(*target));
    EXPECT_EQ(m_pModule->GetAttachmentChanges(), changes);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    m_pModule->SetRenderTarget(target.Get());
    // Exactly one change: the new colour texture is attached at the bind, since the update left
    // the framebuffer alone.
    EXPECT_EQ(m_pModule->GetAttachmentChanges(), changes + 1);
    m_pModule->SetRenderTarget(nullptr);

    // A view's target at its own size, whatever the size asked for or its window's client size.
    qCRenderView* view = m_pModule->CreateRenderView(target);
    ASSERT_NE(view, nullptr);
    const struct
    {
        u32 m_uWidth, m_uHeight;
        bool m_bWindow;
    } binds[] = {{10, 6, false}, {16, 8, false}, {12, 4, true}};
    // The requests are smaller than, equal to and different from the target's 16 x 8, and each
    // must end with a 16 x 8 viewport.
    for (const auto& b : binds)
    {
        if (b.m_bWindow)
        {
            qCNullRenderWindow window(nullptr, nullptr);
            window.m_uClientWidth = b.m_uWidth;
            window.m_uClientHeight = b.m_uHeight;
            m_pModule->BindTargetWithViewport(*view, window);
        }
        else
            m_pModule->BindWindowTarget(*view, qCUInt2(b.m_uWidth, b.m_uHeight));
        EXPECT_EQ(m_pModule->GetCurrentTarget(), target.Get());
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(u32(bound), target->m_uFramebufferId);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 16);
        EXPECT_EQ(viewport[3], 8);
    }
    // The colour texture reads its GPU picture back into its pixels.
    m_pModule->ClearTarget(qCColor(0.0f, 0.0f, 1.0f, 1.0f), true, false);
    qCTexture& colour = *target->m_aColorTextures[0];
    // The pixel flag is cleared first, so finding it set afterwards proves that the read-back
    // raised it.
    colour.ClearChanges(TextureDirty_Pixels);
    ASSERT_TRUE(colour.ReadBackFromRenderTarget());
    ASSERT_NE(colour.m_pPixels, nullptr);
    EXPECT_EQ(colour.m_pPixels[2], 255);
    EXPECT_EQ(colour.m_pPixels[0], 0);
    EXPECT_NE(colour.m_uDirtyFlags & TextureDirty_Pixels, 0u);
    m_pModule->DestroyRenderView(view);
    m_pModule->SetRenderTarget(nullptr);
    EXPECT_TRUE(m_pModule->ReleaseRenderTarget(*target));
    m_pModule->DestroyTextureGpuObject(*target->m_aColorTextures[0]);
    m_pModule->DestroyTextureGpuObject(*old);
}

// Cube maps and render targets free their handles at once, except after their library released
// them for a restore (the handles went with the context).
TEST_F(GlModule, CubeMapsAndTargetsKeepTheirHandlesOnlyWhenReleasedForARestore)
{
    const std::vector<u8> face(2 * 2 * 4, 77);
    qSGlCubeFace faces[6];
    for (qSGlCubeFace& f : faces)
        f = {face.data(), face.size(), 2, 2, 0, true};
    // Without a restore the GL objects are deleted at once. With it the module only forgets the
    // names, which is visible here because the context was never really lost: GL still knows them.
    for (const bool forRestore : {false, true})
    {
        qCCubeMapTexture cubeMap;
        qCGlCubeMapTexture* object = CreateGlCubeMap(faces);
        ASSERT_NE(object, nullptr);
        // The name is copied out because the wrapper object may not be touched after the release.
        const u32 name = object->m_uName;
        cubeMap.SetGpuObject(object);
        cubeMap.m_bApiObjectReleased = forRestore;
        EXPECT_TRUE(m_pModule->ReleaseCubeMapTexture(cubeMap));
        EXPECT_EQ(cubeMap.GetGpuObject(), nullptr);
        EXPECT_EQ(bool(glIsTexture(name)), forRestore) << forRestore;
        // Cleans up the name the restore case left alive. In the other case it is already free,
        // and GL ignores unknown names.
        glDeleteTextures(1, &name);

        qCRenderTarget target;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        // glGenFramebuffers only reserves a name. GL counts it as a framebuffer after its first
        // bind, and without that glIsFramebuffer would answer false in both cases.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.m_uFramebufferId = framebuffer;
        target.m_bApiObjectReleased = forRestore;
        EXPECT_TRUE(m_pModule->ReleaseRenderTarget(target));
        EXPECT_EQ(target.m_uFramebufferId, 0u);
        EXPECT_EQ(bool(glIsFramebuffer(framebuffer)), forRestore) << forRestore;
        glDeleteFramebuffers(1, &framebuffer);
    }
}

TEST_F(GlModule, GpuTimersMeasureOnlyWhenSwitchedOn)
{
    qCGpuTimer timer("Clear", nullptr);
    // Off: the timer is left as it is.
    m_pModule->SetGpuTimingEnabled(false);
    // A recognisable value that must survive begin, end and resolve while timing is off.
    timer.m_fElapsed = 7.0;
    m_pModule->BeginGpuTimer(timer);
    m_pModule->EndGpuTimer(timer);
    m_pModule->ResolveGpuTimer(timer);
    EXPECT_EQ(timer.m_uStartQuery, 0u);
    EXPECT_DOUBLE_EQ(timer.m_fElapsed, 7.0);

    // The read waits for the end stamp, however short the occlusion wait is.
    m_pModule->SetGpuTimingEnabled(true);
    // With a wait of 0 a read that obeyed the occlusion limit could give up early, so a resolved
    // timer shows that it does not.
    m_pModule->SetQueryMaxWaitMicroSec(0);
    m_pModule->BeginGpuTimer(timer);
    EXPECT_NE(timer.m_uStartQuery, 0u);
    EXPECT_FALSE(timer.m_bResolved);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    m_pModule->EndGpuTimer(timer);
    m_pModule->ResolveGpuTimer(timer);
    EXPECT_TRUE(timer.m_bResolved);
    EXPECT_GT(timer.m_uEndTime, 0u);
    EXPECT_GE(timer.m_uEndTime, timer.m_uStartTime);
    EXPECT_EQ(timer.m_uStartQuery, 0u);
    EXPECT_EQ(timer.m_uEndQuery, 0u);

    // Begun but never ended: 0, resolved.
    m_pModule->BeginGpuTimer(timer);
    m_pModule->ResolveGpuTimer(timer);
    // The start query is freed without an end stamp, and the elapsed time is set to 0 instead of
    // keeping the last measurement.
    EXPECT_DOUBLE_EQ(timer.m_fElapsed, 0.0);
    EXPECT_TRUE(timer.m_bResolved);
    EXPECT_EQ(timer.m_uStartQuery, 0u);

    // Measured, then timing switched off: destroying the timer still frees its queries.
    u32 start = 0;
    u32 end = 0;
    {
        qCGpuTimer measured("Measured", nullptr);
        m_pModule->BeginGpuTimer(measured);
        m_pModule->EndGpuTimer(measured);
        // The names are copied because the timer is destroyed at the closing brace. Timing is
        // switched off just before that, so the destructor has to free the queries with the switch
        // off.
        start = measured.m_uStartQuery;
        end = measured.m_uEndQuery;
        m_pModule->SetGpuTimingEnabled(false);
    }
    ASSERT_NE(start, 0u);
    EXPECT_FALSE(glIsQuery(start));
    EXPECT_FALSE(glIsQuery(end));
}

TEST_F(GlModule, ViewsOfTargetsAndFrames)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->m_uWidth = 40;
    target->m_uHeight = 20;
    qCRenderView* view = m_pModule->CreateRenderView(target);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTypeId(), 342289680u);
    EXPECT_EQ(view->m_oViewport.m_pOwner, view);
    EXPECT_EQ(view->m_oViewport.m_uWidth, 40u);
    EXPECT_EQ(view->m_pTarget.Get(), target.Get());
    // Counted while the view still holds its reference, so destroying the view must lower it by
    // exactly 1.
    const i32 references = target->GetReferenceCount();
    m_pModule->DestroyRenderView(view);
    EXPECT_EQ(target->GetReferenceCount(), references - 1);

    // A target without framebuffer use makes none and still answers true.
    qCRenderTargetPtr plain = CreateDynamicRenderTarget();
    EXPECT_TRUE(m_pModule->CreateRenderTargetGpuObject(*plain));
    EXPECT_EQ(plain->m_uFramebufferId, 0u);

    qCRenderFrame frame;
    qCRenderCommandBuffer* buffer = frame.AddCommandBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(frame.GetCommandBuffers().GetCount(), 1u);
    // The buffer is handed the new command and the test does not delete it.
    buffer->Append(new qCEndUIRenderCommand);
}

namespace
{
// A render state with slot 0 blending by mode and operation, the others off.
qSRenderState BlendState(i32 mode, i32 op, bool colourOutput = true)
{
    // The render state carries only the number the blend table returns, so the description must be
    // registered before the state can use it.
    qSBlendDescription blend;
    blend.m_aSlots[0].m_iBlendMode = mode;
    blend.m_aSlots[0].m_iBlendOp = op;
    blend.m_aSlots[0].m_bColorOutput = colourOutput;
    qSRenderState state;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    return state;
}

bool Near(const u8* pixel, u8 r, u8 g, u8 b)
{
    // The bytes widen to int before the subtraction, so a difference below 0 does not wrap. The
    // tolerance of 2 allows for rounding in the blend.
    return std::abs(pixel[0] - r) <= 2 && std::abs(pixel[1] - g) <= 2 && std::abs(pixel[2] - b) <= 2;
}
} // namespace

TEST_F(GlModule, RenderStateBlendsBySlotModeAndOperation)
{
    m_pModule->SetRenderTarget(nullptr);
    glViewport(0, 0, 8, 8);
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->SetViewMatrix(qCMatrix4());
    // Source (0.4, 0.2, 0, 0.5) over destination (0.2, 0.2, 0.2).
    struct Case
    {
        i32 m_iMode, m_iOp;
        u8 m_aExpected[3];
    };
    // In bytes the source is (102, 51, 0) and the destination 51 in each channel. Mode 1 mixes by
    // alpha: 0.4 * 0.5 + 0.2 * 0.5 = 0.3, or 77. Mode 2 adds the destination to the source times
    // alpha: 0.2 + 0.2 = 0.4, or 102. Modes 3 and 7 both give the plain sum here, 0.6 or 153. On
    // mode 3, operation 1 subtracts and stops at 0, 2 takes the smaller and 3 the larger value.
    const Case cases[] = {
        {0, 0, {102, 51, 0}},  {0, 1, {102, 51, 0}},   {1, 0, {77, 51, 26}}, {2, 0, {102, 77, 51}},
        {3, 0, {153, 102, 51}}, {7, 0, {153, 102, 51}}, {3, 1, {51, 0, 0}},   {3, 2, {51, 51, 0}},
        {3, 3, {102, 51, 51}},
    };
    for (const Case& c : cases)
    {
        qSRenderState state;
        m_pModule->ApplyRenderState(state);
        m_pModule->Clear(qCColor(0.2f, 0.2f, 0.2f, 1.0f), true, true);
        state = BlendState(c.m_iMode, c.m_iOp);
        m_pModule->ApplyRenderState(state);
        EXPECT_EQ(m_oState.m_bBlend, c.m_iMode != 0);
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.m_iMode != 0);
        // The operation is recorded even in mode 0, where blending is off and the source simply
        // replaces the destination.
        EXPECT_EQ(m_oState.m_auBlendEquation[0], u32(c.m_iOp));
        glColor4f(0.4f, 0.2f, 0.0f, 0.5f);
        Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
        const qSGlTestImage image = ReadGlTestImage(8, 8);
        EXPECT_TRUE(Near(image.At(4, 4), c.m_aExpected[0], c.m_aExpected[1], c.m_aExpected[2]))
            << "mode " << c.m_iMode << " op " << c.m_iOp << ": " << int(image.At(4, 4)[0]) << ","
            << int(image.At(4, 4)[1]) << "," << int(image.At(4, 4)[2]) << " " << SaveGlTestImage(image);
    }

    // Any blending slot switches blending on; the alpha test is always left off.
    qSBlendDescription blend;
    // Slot 0 stays without blending, so a check of the first slot alone would leave the switch
    // off.
    blend.m_aSlots[3].m_iBlendMode = 2;
    qSRenderState state;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    // The flag is raised first, so the check below shows that ApplyRenderState lowers it.
    m_oState.SetAlphaTestFlagOn();
    m_pModule->ApplyRenderState(state);
    EXPECT_TRUE(m_oState.m_bBlend);
    EXPECT_FALSE(m_oState.m_bAlphaTest);
    state.Reset();
    m_pModule->ApplyRenderState(state);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GlModule, RenderStateDepthScissorAndPolygonOffset)
{
    m_pModule->SetRenderTarget(nullptr);
    glViewport(0, 0, 8, 8);
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->SetViewMatrix(qCMatrix4());
    // Near green first, far red after: "less" with writes keeps green, without writes red wins.
    for (bool write : {true, false})
    {
        qSRenderState state;
        m_pModule->ApplyRenderState(state);
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
        // Identity matrices map z = 0 to depth 0.5 and z = 0.5 to 0.75, so green is nearer.
        // Without writes the buffer stays at its cleared 1, and red passes the test as well.
        state.m_iDepthTest = 1;
        state.m_bDepthWrite = write;
        m_pModule->ApplyRenderState(state);
        EXPECT_EQ(m_oState.m_uDepthMode, 1u);
        EXPECT_EQ(m_oState.m_bDepthWrite, write);
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f);
        const qSGlTestImage image = ReadGlTestImage(8, 8);
        EXPECT_TRUE(write ? Near(image.At(2, 2), 0, 255, 0) : Near(image.At(2, 2), 255, 0, 0))
            << "depth write " << write << " " << SaveGlTestImage(image);
    }

    // A scissor clips to its rectangle; width and height 0 switch it off.
    qSRenderState state;
    m_pModule->ApplyRenderState(state);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    // The rectangle is the lower left quarter of the 8 x 8 viewport: pixel (1, 1) lies inside it
    // and (6, 6) outside.
    const i32 scissor[4] = {0, 0, 4, 4};
    std::copy(scissor, scissor + 4, state.m_aScissor);
    m_pModule->ApplyRenderState(state);
    EXPECT_TRUE(m_oState.m_bScissor);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    const qSGlTestImage image = ReadGlTestImage(8, 8);
    EXPECT_TRUE(Near(image.At(1, 1), 255, 255, 255)) << SaveGlTestImage(image);
    EXPECT_TRUE(Near(image.At(6, 6), 0, 0, 0)) << SaveGlTestImage(image);

    // Polygon offset only when the factor or the units are not 0.
    state.Reset();
    // Units alone, with the factor still 0, must be enough. Both fill and line offset are enabled,
    // so wireframe passes are shifted too.
    state.m_fPolygonOffsetUnits = -2.0f;
    m_pModule->ApplyRenderState(state);
    EXPECT_FALSE(m_oState.m_bScissor);
    EXPECT_TRUE(m_oState.m_bPolygonOffset);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    state.m_fPolygonOffsetUnits = 0.0f;
    m_pModule->ApplyRenderState(state);
    EXPECT_FALSE(m_oState.m_bPolygonOffset);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GlModule, RenderStateWithoutColourOutputLeavesTheTarget)
{
    qCRenderTargetPtr target = ColourTarget(8, 8);
    ASSERT_TRUE(target);
    ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*target));
    m_pModule->SetRenderTarget(target.Get());
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->SetViewMatrix(qCMatrix4());
    std::vector<u8> rgba(8 * 8 * 4);
    for (bool output : {true, false})
    {
        qSRenderState state;
        // The default state brings the colour output back before the clear. With GL_NONE as draw
        // buffer, clearing would write nothing and the pass would not start from green.
        m_pModule->ApplyRenderState(state);
        m_pModule->Clear(qCColor(0.0f, 1.0f, 0.0f, 1.0f), true, false);
        state = BlendState(0, 0, output);
        m_pModule->ApplyRenderState(state);
        GLint drawBuffer = 0;
        // GL keeps the draw buffer for each framebuffer, so this asks about the target bound above
        // and not about the window.
        glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        EXPECT_EQ(drawBuffer, output ? GLint(GL_COLOR_ATTACHMENT0) : GLint(GL_NONE));
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
        m_pModule->ReadRenderTargetPixels(target.Get(), rgba.data());
        // With output the red quad replaces the green clear. Without it the quad is drawn but the
        // green stays.
        EXPECT_EQ(rgba[0], output ? 255 : 0) << "colour output " << output;
        EXPECT_EQ(rgba[1], output ? 0 : 255) << "colour output " << output;
    }
    // Colour output again: the attached colour texture is drawn into.
    qSRenderState state;
    m_pModule->ApplyRenderState(state);
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    EXPECT_EQ(drawBuffer, GLint(GL_COLOR_ATTACHMENT0));
    // On the window no draw buffer changes.
    m_pModule->SetRenderTarget(nullptr);
    state = BlendState(0, 0, false);
    m_pModule->ApplyRenderState(state);
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    // The state asks for no colour output, yet the window keeps its back buffer: the switch
    // applies only to targets.
    EXPECT_EQ(drawBuffer, GLint(GL_BACK));
    EXPECT_TRUE(m_pModule->DestroyRenderTargetGpuObject(*target));
    m_pModule->DestroyTextureGpuObject(*target->m_aColorTextures[0]);
}

TEST_F(GlModule, RasterStateCullsAndFillsByPass)
{
    m_pModule->SetRenderTarget(nullptr);
    glViewport(0, 0, 8, 4);
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->SetViewMatrix(qCMatrix4());
    qSRenderState plain;
    m_pModule->ApplyRenderState(plain);
    // Left half wound counter-clockwise (front), right half clockwise (back).
    struct Case
    {
        u32 m_uCullMode;
        bool m_bFrontDrawn, m_bBackDrawn;
    };
    // Mode 0 culls nothing, 1 the front faces, 2 the back faces and 3 both, so nothing at all is
    // drawn in the last case.
    for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{3, false, false}})
    {
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
        qSRasterState raster;
        raster.m_uCullMode = c.m_uCullMode;
        m_pModule->SetRasterState(raster);
        EXPECT_EQ(m_oState.m_uCullMode, c.m_uCullMode);
        EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), c.m_uCullMode != 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "cull mode " << c.m_uCullMode;
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        Quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f);
        // The x values run from 1 to 0, which reverses the winding while still covering the right
        // half.
        Quad(1.0f, -1.0f, 0.0f, 1.0f, 0.0f);
        const qSGlTestImage image = ReadGlTestImage(8, 4);
        EXPECT_EQ(image.At(1, 2)[0] == 255, c.m_bFrontDrawn) << "cull mode " << c.m_uCullMode << SaveGlTestImage(image);
        EXPECT_EQ(image.At(6, 2)[0] == 255, c.m_bBackDrawn) << "cull mode " << c.m_uCullMode << SaveGlTestImage(image);
    }

    // Wireframe draws lines and keeps the alpha-test flag; filled passes set it.
    GLint modes[2] = {};
    qSRasterState raster;
    raster.m_bWireframe = true;
    // The flag is raised before the wireframe pass, which must leave it alone. The same flag then
    // shows that the filled pass changes it.
    m_oState.SetAlphaTestFlagOn();
    m_pModule->SetRasterState(raster);
    // GL returns two values for this query, one for each face, so the array needs room for both.
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GLint(GL_LINE));
    EXPECT_EQ(m_oState.m_uPolygonMode, 1u);
    EXPECT_TRUE(m_oState.m_bAlphaTest);
    raster.m_bWireframe = false;
    m_pModule->SetRasterState(raster);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GLint(GL_FILL));
    EXPECT_FALSE(m_oState.m_bAlphaTest);
    m_pModule->ResetRasterState();
    // The reset returns to culling back faces, mode 2 in the table above.
    EXPECT_EQ(m_oState.m_uCullMode, 2u);
}
