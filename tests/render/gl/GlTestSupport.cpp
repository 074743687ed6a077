/*
 * Gives GL tests one shared window and turns rendered pixels into an image that a failing check
 * can keep. The first request tries to make the window and later ones reuse the result, failure
 * included. A test environment destroys the window after the last test, so tests must not do so
 * themselves.
 */
#include "render/gl/GlTestSupport.h"

#include "platform/PngImage.h"
#include "platform/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
qSPlatformWindow* gWindow = nullptr;
// Set before the attempt, so a failure is not tried again for each test and its reason stays in
// gWhy.
bool gTried = false;
std::string gWhy;

class qCGlTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        DestroyPlatformWindow(gWindow);
        gWindow = nullptr;
    }
};

// Registered during static initialisation, before the tests run. GoogleTest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new qCGlTestEnvironment);
} // namespace

qSPlatformWindow* GetGlTestWindow(std::string* outWhy)
{
    if (!gTried)
    {
        gTried = true;
        const char* driver = getenv("SDL_VIDEODRIVER");
        // An unset SDL_VIDEODRIVER is accepted; a set one has to be "x11".
        if (!getenv("DISPLAY") || (driver && strcmp(driver, "x11") != 0))
            gWhy = "OpenGL tests run on an X display (CTest runs them under Xvfb)";
        else
        {
            qSPlatformWindowParams params;
            params.m_pCaption = "GL tests";
            params.m_uWidth = 320;
            params.m_uHeight = 180;
            params.m_bResizable = false;
            params.m_bHidden = true;
            qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
            gWindow = CreatePlatformWindow(params, result);
            if (!gWindow)
                gWhy = std::string("no OpenGL window: ") + GetPlatformWindowError();
        }
    }
    // Done on each call, as another context may have become current since.
    if (gWindow)
        MakePlatformGlContextCurrent(gWindow);
    if (outWhy)
        *outWhy = gWhy;
    return gWindow;
}

qSGlTestImage ReadGlTestImage(u32 width, u32 height)
{
    qSGlTestImage image;
    image.m_uWidth = width;
    image.m_uHeight = height;
    // Widened before multiplying: 32 x 24 pixels take 3072 bytes.
    image.m_vPixels.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, image.m_vPixels.data());
    return image;
}

std::string SaveGlTestImage(const qSGlTestImage& image)
{
    std::string folder;
    if (const char* output = getenv("GTEST_OUTPUT"))
    {
        // "xml:path/to/file.xml" or "xml:folder/"
        std::string value = output;
        const size_t colon = value.find(':');
        // "xml:out/run.xml" becomes "out/run.xml" and then the folder "out/". Without a slash the
        // folder stays empty.
        if (colon != std::string::npos)
            value = value.substr(colon + 1);
        const size_t slash = value.rfind('/');
        if (slash != std::string::npos)
            folder = value.substr(0, slash + 1);
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "GlTest";
    // Names of parameterised tests contain slashes, which would point into folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::string path = folder + name + ".png";
    // PNG rows go top first.
    std::vector<u8> flipped(image.m_vPixels.size());
    const size_t row = size_t(image.m_uWidth) * 4;
    // With 24 rows, row 0 of the PNG is row 23 of the image.
    for (u32 y = 0; y < image.m_uHeight; ++y)
        std::copy_n(&image.m_vPixels[(image.m_uHeight - 1 - y) * row], row, &flipped[y * row]);
    std::vector<u8> png;
    if (!EncodePngRgba8(flipped.data(), image.m_uWidth, image.m_uHeight, png))
        return std::string();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return std::string();
    const bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    fclose(file);
    if (!written)
        return std::string();
    return path;
}
