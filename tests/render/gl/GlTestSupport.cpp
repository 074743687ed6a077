#include "render/gl/GlTestSupport.h"

#include "platform/Window.h"

#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
qSPlatformWindow* gWindow = nullptr;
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

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new qCGlTestEnvironment);
} // namespace

qSPlatformWindow* GetGlTestWindow(std::string* outWhy)
{
    if (!gTried)
    {
        gTried = true;
        const char* driver = getenv("SDL_VIDEODRIVER");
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
        if (colon != std::string::npos)
            value = value.substr(colon + 1);
        const size_t slash = value.rfind('/');
        if (slash != std::string::npos)
            folder = value.substr(0, slash + 1);
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "GlTest";
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::string path = folder + name + ".png";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return std::string();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
    if (png && pngInfo && !setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, pngInfo, image.m_uWidth, image.m_uHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pngInfo);
        // PNG rows go top first.
        for (u32 row = image.m_uHeight; row-- > 0;)
            png_write_row(png, image.m_vPixels.data() + size_t(row) * image.m_uWidth * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &pngInfo);
    fclose(file);
    return path;
}
