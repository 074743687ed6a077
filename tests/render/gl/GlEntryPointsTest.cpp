/*
 * Checks the OpenGL loading and state code in two ways. The first tests need no context: they feed
 * a fake name lookup, extension lists, version numbers, error codes and driver strings to plain
 * functions and compare the answers. The later ones ask for a context, call the state record or
 * the driver queries, and then read GL back to see that it agrees. The last GL error is kept
 * outside the tests, so a test that sets it clears it again.
 */
#include "platform/Window.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlEntryPoints.h"
#include "render/gl/GlTestSupport.h"

#include <epoxy/gl.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
// The lookup is passed as a bare function pointer that takes only a name, so what it exports and
// what it was asked have to live outside it. A test sets both before its first lookup, or it would
// see the names of an earlier one.
std::set<std::string> gExported;
std::vector<std::string> gAsked;

void* FakeLookup(const char* name)
{
    gAsked.push_back(name);
    static int s_Marker;
    return gExported.count(name) ? &s_Marker : nullptr;
}
} // namespace

TEST(GlEntryPoints, PlainThenArbThenExtName)
{
    gExported = {"glGenBuffersARB", "glBlendEquationiEXT"};
    gAsked.clear();
    EXPECT_NE(LoadGlEntryPoint(&FakeLookup, "glGenBuffers"), nullptr);
    EXPECT_EQ(gAsked, (std::vector<std::string>{"glGenBuffers", "glGenBuffersARB"}));
    gAsked.clear();
    EXPECT_NE(LoadGlEntryPoint(&FakeLookup, "glBlendEquationi"), nullptr);
    // Only the EXT spelling is exported here, so the plain and the ARB name are asked first: three
    // lookups. In the case above the ARB name answers and EXT is not asked for.
    EXPECT_EQ(gAsked.size(), 3u);
    EXPECT_EQ(LoadGlEntryPoint(&FakeLookup, "glIsQuery"), nullptr);

    qSGlEntryPoints table;
    LoadGlEntryPoints(&FakeLookup, table);
    // FindGlEntryPoint gives the slot in the table, and its -1 for an unlisted name would index
    // before the array, so both names used here must be listed ones. A function the lookup does
    // not find leaves null in its slot.
    EXPECT_NE(table.m_apPointers[FindGlEntryPoint("glGenBuffers")], nullptr);
    EXPECT_EQ(table.m_apPointers[FindGlEntryPoint("glGetProgramiv")], nullptr);
    EXPECT_EQ(FindGlEntryPoint("glProgramParameteri"), i32(kGlEntryPointCount) - 1);
    EXPECT_EQ(FindGlEntryPoint("glBegin"), -1);
}

TEST(GlEntryPoints, ExtensionIsAWholeWord)
{
    // A hit counts only between spaces or the ends of the list, and a rejected hit must not end
    // the search: in "GL_XGL_EXT_foo GL_EXT_foo" the name first occurs at offset 4, behind an X,
    // and as a word of its own at offset 15.
    const struct
    {
        const char* m_pList;
        const char* m_pName;
        bool m_bFound;
    } cases[] = {
        {"GL_ARB_a GL_EXT_texture_filter_anisotropic GL_b", "GL_EXT_texture_filter_anisotropic", true},
        {"GL_EXT_texture_filter_anisotropic", "GL_EXT_texture_filter_anisotropic", true},
        {"GL_EXT_texture_filter_anisotropic_x GL_b", "GL_EXT_texture_filter_anisotropic", false},
        {"GL_XGL_EXT_foo GL_EXT_foo", "GL_EXT_foo", true},
        {"GL_XGL_EXT_foo", "GL_EXT_foo", false},
        {"", "GL_EXT_foo", false},
        {nullptr, "GL_EXT_foo", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExtensionInString(c.m_pList, c.m_pName), c.m_bFound) << (c.m_pList ? c.m_pList : "(null)");
    EXPECT_TRUE(ContainsNoCase("WGL_ARB_x wgl_ext_SWAP_control", "WGL_EXT_swap_control"));
    EXPECT_FALSE(ContainsNoCase("WGL_ARB_x", "WGL_EXT_swap_control"));
}

// The shader cache uses program binaries only where the driver has them: GL 3.0 to 4.0 need the
// extension.
TEST(GlEntryPoints, ProgramBinariesFromGl41OrTheirExtension)
{
    // Versions are ten times the major number plus the minor one, so 41 is GL 4.1. From there on
    // the extension flag is not needed; below it, 33 passes because the flag is set.
    const struct
    {
        i32 m_iVersion;
        bool m_bExtension;
        bool m_bSupported;
    } cases[] = {{30, false, false}, {40, false, false}, {33, true, true}, {41, false, true}, {45, false, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsGlProgramBinarySupported(c.m_iVersion, c.m_bExtension), c.m_bSupported) << c.m_iVersion;
}

TEST(GlEntryPoints, ErrorTexts)
{
    const struct
    {
        u32 m_uCode;
        const char* m_pText;
    } cases[] = {
        {1285, " GL_OUT_OF_MEMORY (1285) <no GLU for GL error texts>"},
        {1280, " GL_INVALID_ENUM (1280) <no GLU for GL error texts>"},
        {1286, " GL_INVALID_FRAMEBUFFER_OPERATION (1286) <no GLU for GL error texts>"},
        {32817, " GL_TABLE_TOO_LARGE (32817) <no GLU for GL error texts>"},
        {7, " <unknown error value> (7) <no GLU for GL error texts>"},
    };
    for (const auto& c : cases)
    {
        qCTString<qChar> text;
        text.AppendCStr("x");
        AppendGlErrorText(text, c.m_uCode);
        EXPECT_STREQ(text.CStr(), (std::string("x") + c.m_pText).c_str());
    }
    qCTString<qChar> text;
    ClearLastGlError();
    EXPECT_FALSE(AppendLastGlErrorText(text));
    EXPECT_FALSE(AppendGlErrorTextIfAny(0, text));
    EXPECT_EQ(text.GetLength(), 0u);
    SetLastGlError(1281);
    EXPECT_TRUE(AppendLastGlErrorText(text));
    EXPECT_STREQ(text.CStr(), " GL_INVALID_VALUE (1281) <no GLU for GL error texts>");
    ClearLastGlError();
}

TEST(GlEntryPoints, GpuIdentityDropsSeparators)
{
    qCTString<qChar> id;
    ComposeGpuIdString("4.5 (Compatibility Profile) Mesa 22.3.6", "l/l v@m p?i<p>e|*\\", id);
    EXPECT_STREQ(id.CStr(), "CI-4.5(CompatibilityProfile)Mesa22.3.6-llvmpipe");
    ComposeGpuIdString(nullptr, "a b", id);
    EXPECT_STREQ(id.CStr(), "CI-ab");
    ComposeGpuIdString("3.0", nullptr, id);
    EXPECT_STREQ(id.CStr(), "CI-3.0-");
}

TEST(GlContextStateGl, RecordsWhatItSets)
{
    Q_REQUIRE_GL_CONTEXT();
    qSGlContextState state;
    // A fresh record says that blending and alpha test are on, which is not how a new GL context
    // starts. ResetForNewContext brings the two together, so it comes before the setters.
    EXPECT_TRUE(state.m_bBlend);
    EXPECT_TRUE(state.m_bAlphaTest);
    EXPECT_EQ(state.m_fClearDepth, 1.0f);
    state.ResetForNewContext();
    EXPECT_TRUE(state.m_bInitialised);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(state.m_bDepthWrite);

    // Culling off leaves the culled face as it was.
    state.SetCullMode(1);
    state.SetCullMode(0);
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    // GL starts with GL_BACK, so GL_FRONT here was set by mode 1 and left alone by mode 0.
    EXPECT_EQ(face, GL_FRONT);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    const struct
    {
        u32 m_uMode;
        GLint m_iFunction;
    } depth[] = {{1, GL_LESS}, {2, GL_LEQUAL}, {3, GL_GREATER}, {4, GL_GEQUAL}, {5, GL_EQUAL}, {7, GL_EQUAL}};
    for (const auto& d : depth)
    {
        state.SetDepthMode(d.m_uMode);
        GLint function = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        EXPECT_EQ(function, d.m_iFunction) << d.m_uMode;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    state.SetDepthMode(0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // A blend function clears only the record's alpha-test flag, not GL's alpha test.
    glEnable(GL_ALPHA_TEST);
    state.SetAlphaTestFlagOn();
    state.SetBlendAdditive(0);
    EXPECT_FALSE(state.m_bAlphaTest);
    EXPECT_TRUE(state.m_abBlendFlagB[0]);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    glDisable(GL_ALPHA_TEST);
    state.SetBlendAlphaBy(1, 1);
    EXPECT_TRUE(state.m_abBlendFlagA[1]);
    state.SetBlendEquation(2, 3);
    EXPECT_EQ(state.m_auBlendEquation[2], 3u);

    // A zero-sized scissor rectangle switches clipping off instead of clipping everything.
    state.SetScissorRect({1, 2, 30, 40});
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 30);
    state.SetScissorRect({5, 5, 0, 0});
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(state.m_bScissor);

    state.SetPolygonMode(1);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    state.SetPolygonMode(0);
    state.SetPolygonOffset(1.0f, 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    state.DisablePolygonOffset();
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlContextStateGl, ClearColourReachesTheWindow)
{
    Q_REQUIRE_GL_CONTEXT();
    qSGlContextState state;
    state.SetClearColor({0.0f, 1.0f, 0.0f, 1.0f});
    glViewport(0, 0, 32, 24);
    // Scissoring limits glClear, so a rectangle left on by another test would keep part of the
    // window in its old colour.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    const qSGlTestImage image = ReadGlTestImage(32, 24);
    u32 green = 0;
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 32; ++x)
            green += image.At(x, y)[1] == 255 && image.At(x, y)[0] == 0;
    EXPECT_EQ(green, 768u) << SaveGlTestImage(image);
    EXPECT_EQ(state.m_afClearColor[1], 1.0f);
}

TEST(GlEntryPointsGl, ContextAnswers)
{
    Q_REQUIRE_GL_CONTEXT();
    EXPECT_GE(epoxy_gl_version(), 30);
    EXPECT_FALSE(IsGlExtensionSupported("GL_EXT_not_an_extension"));
    EXPECT_EQ(IsAnisotropicFilteringSupported(), IsAnisotropicFilteringSupportedUncached());
    BuildGpuIdString();
    EXPECT_EQ(std::string(GetGpuIdString().CStr()).rfind("CI-", 0), 0u);
    EXPECT_EQ(strchr(GetGpuIdString().CStr(), ' '), nullptr);
    // No texture target has this value, so GL raises GL_INVALID_ENUM. FetchGlError returns the
    // error and also stores it as the last one.
    glBindTexture(0x1234, 0);
    EXPECT_EQ(FetchGlError(), u32(GL_INVALID_ENUM));
    EXPECT_EQ(GetLastGlError(), u32(GL_INVALID_ENUM));
    ClearLastGlError();

    // The answer is whether an interval is taken; asking twice answers the same.
    const bool control = IsSwapControlSupported();
    EXPECT_EQ(IsSwapControlSupported(), control);
    EXPECT_EQ(SetPlatformSwapInterval(0), control);
}
