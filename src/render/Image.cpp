/*
 * Holds RGBA8 pixels in a buffer from the image's own allocator, resamples and pads them, and
 * turns a requested window capture into a numbered PNG. A change of size replaces the buffer and
 * both sides together, and the bilinear paths share SplitCoordinate to choose their texels. A
 * screenshot starts in a hook that runs before the main window is presented:
 * ServeScreenshotRequest reads the back buffer, SaveNumberedScreenshot encodes it, and
 * GetScreenshotPath proposes names until one can be created. Naming and writing share one lock and
 * one counter.
 */
#include "render/Image.h"
#include "render/HalveImage.h"

#include "app/Engine.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/containers/Vector.h"
#include "kernel/files/File.h"
#include "kernel/files/OutputFiles.h"
#include "kernel/files/Path.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/DateTime.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "platform/FileSystem.h"
#include "render/ImageWriters.h"
#include "render/RenderModule.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

qCImage::~qCImage()
{
    FreePixels();
}

void qCImage::FreePixels()
{
    if (m_pPixels)
        m_pAllocator->Free(m_pPixels);
    // Pointer and sides are reset together, so a second call does nothing and IsEmpty holds
    // afterwards.
    m_pPixels = nullptr;
    m_uWidth = 0;
    m_uHeight = 0;
}

u32 qCImage::GetPixel(u32 x, u32 y) const
{
    u32 value;
    // The index is widened to 64 bits because byte offsets outgrow 32: 40000 x 30000 pixels take
    // 4.8 billion bytes. Nothing here checks the range or a null buffer.
    std::memcpy(&value, m_pPixels + (u64(y) * m_uWidth + x) * 4, 4);
    return value;
}

void qCImage::CopyFrom(const qCImage& source)
{
    // SetSize frees this image's pixels first, so copying an image onto itself would destroy the
    // source.
    if (&source == this)
        return;
    SetSize(*this, source.m_uWidth, source.m_uHeight);
    // When the allocation failed, SetSize left this image empty and there is nothing to copy into.
    if (m_pPixels && source.m_pPixels)
        std::memcpy(m_pPixels, source.m_pPixels, u64(m_uWidth) * m_uHeight * 4);
}

// The old pixels are gone before the new buffer is requested, so a failure leaves an empty image
// and not the former picture. Callers that still need the old content must copy it beforehand, as
// Resize does.
void SetSize(qCImage& image, u32 width, u32 height)
{
    image.FreePixels();
    const u64 bytes = u64(width) * height * 4;
    // A zero side allocates nothing, yet both sides are still recorded below; the image then
    // counts as empty with a null buffer.
    if (bytes != 0)
    {
        image.m_pPixels = static_cast<u8*>(image.m_pAllocator->Alloc(bytes, 4));
        if (!image.m_pPixels)
        {
            // Stays empty rather than claiming pixels it does not have.
            qLogError("Image: no memory for %ux%u pixels (%" PRIu64 " bytes)", width, height, bytes);
            return;
        }
    }
    image.m_uWidth = width;
    image.m_uHeight = height;
}

namespace
{
u32 PixelAt(const u8* pixels, u32 width, u32 x, u32 y)
{
    u32 value;
    std::memcpy(&value, pixels + (u64(y) * width + x) * 4, 4);
    return value;
}

void StorePixel(u8* pixels, u32 width, u32 x, u32 y, u32 value)
{
    std::memcpy(pixels + (u64(y) * width + x) * 4, &value, 4);
}

// Texel and fraction of a source coordinate: below 0 the first texel, at or past size - 1 the last
// pair with fraction 1. A one-pixel side uses its pixel twice.
void SplitCoordinate(f32 s, u32 size, u32& texel, u32& next, f32& fraction)
{
    // The result is a texel, its neighbour and the weight of the neighbour. With size 4, s = 1.25
    // gives texels 1 and 2 with fraction 0.25, while s = 3.5 gives texels 2 and 3 with fraction 1,
    // which is the last pixel alone. Neither index ever reaches size.
    if (size < 2 || s < 0.0f)
    {
        texel = 0;
        fraction = 0.0f;
    }
    else if (s >= f32(size - 1))
    {
        texel = size - 2;
        fraction = 1.0f;
    }
    else
    {
        texel = u32(s);
        fraction = s - f32(texel);
    }
    next = size < 2 ? 0 : texel + 1;
}

// Recursive because SaveNumberedScreenshot holds it while calling GetScreenshotPath, which takes
// it again.
std::recursive_mutex gScreenshotLock;
std::atomic<u32> gScreenshotCounter{0};
} // namespace

u32 qCImage::SampleBilinear(f32 u, f32 v) const
{
    if (IsEmpty())
        return 0;
    u32 tx, tx1, ty, ty1;
    f32 fx, fy;
    // Scaling by side - 1 puts 1 exactly on the last pixel: with width 5, u = 0.5 gives 2.0, the
    // middle pixel, and u = 1 gives 4.0, which SplitCoordinate turns into texels 3 and 4 with
    // fraction 1.
    SplitCoordinate(u * f32(m_uWidth - 1), m_uWidth, tx, tx1, fx);
    SplitCoordinate(v * f32(m_uHeight - 1), m_uHeight, ty, ty1, fy);
    u32 out = 0;
    BilinearRgba8(out, PixelAt(m_pPixels, m_uWidth, tx, ty), PixelAt(m_pPixels, m_uWidth, tx1, ty),
                  PixelAt(m_pPixels, m_uWidth, tx, ty1), PixelAt(m_pPixels, m_uWidth, tx1, ty1), fx, fy);
    return out;
}

void qCImage::FlipVertically()
{
    if (IsEmpty() || m_uHeight < 2)
        return;
    const u64 rowBytes = u64(m_uWidth) * 4;
    qCTVector<u8> row;
    row.Resize(u32(rowBytes));
    // Going halfway swaps each pair once; a full pass would swap everything back. With 5 rows, 0
    // trades with 4 and 1 with 3, and row 2 stays where it is.
    for (u32 i = 0; i < m_uHeight / 2; ++i)
    {
        u8* top = m_pPixels + i * rowBytes;
        u8* bottom = m_pPixels + (m_uHeight - 1 - i) * rowBytes;
        std::memcpy(row.GetData(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.GetData(), rowBytes);
    }
}

bool qCImage::IsGreyscale() const
{
    const u64 count = u64(m_uWidth) * m_uHeight;
    // The pointer test ends the loop at once for an image without a buffer, so an empty image
    // counts as greyscale.
    for (u64 i = 0; i < count && m_pPixels; ++i)
    {
        const u8* p = m_pPixels + i * 4;
        // The colour of a fully transparent pixel is ignored, as it would not show.
        if (p[3] != 0 && (p[0] != p[1] || p[1] != p[2]))
            return false;
    }
    return true;
}

bool qCImage::IsOpaque() const
{
    const u64 count = u64(m_uWidth) * m_uHeight;
    // As in IsGreyscale, an image without pixels passes the test and yields true.
    for (u64 i = 0; i < count && m_pPixels; ++i)
        if (m_pPixels[i * 4 + 3] != 255)
            return false;
    return true;
}

void qCImage::Downsample(qCImage& out) const
{
    const u32 width = m_uWidth / 2;
    const u32 height = m_uHeight / 2;
    // An out image that already has the halved size keeps its buffer; ResizeImageBilinear relies
    // on this when it passes its destination here. A side of 1 halves to 0, which leaves out empty
    // and ends the call below.
    if (out.m_uWidth != width || out.m_uHeight != height)
        SetSize(out, width, height);
    if (out.IsEmpty() || !out.m_pPixels)
        return;
    HalveImage(*this, out);
}

void ResizeImageBilinear(const qCImage& source, qCImage& destination)
{
    if (destination.IsEmpty() || !destination.m_pPixels)
        return;
    if (source.IsEmpty() || !source.m_pPixels)
    {
        // Nothing to sample: the new pixels are not left as whatever the allocator gave.
        std::memset(destination.m_pPixels, 0, u64(destination.m_uWidth) * destination.m_uHeight * 4);
        return;
    }
    // Integer halves count as exact, so 5 pixels to 2 also comes here. A one-pixel source side
    // never does, since its half is 0 and the destination is known not to be empty.
    if (destination.m_uWidth == source.m_uWidth / 2 && destination.m_uHeight == source.m_uHeight / 2)
    {
        source.Downsample(destination);
        return;
    }
    // The step is the ratio of the full sides, unlike SampleBilinear's side - 1. From 4 to 8
    // pixels it is 0.5: destination pixel 1 reads coordinate 0.5, a mix of texels 0 and 1, and
    // pixel 7 reads 3.5, which is clamped to the last texel.
    const f32 stepX = f32(source.m_uWidth) / f32(destination.m_uWidth);
    const f32 stepY = f32(source.m_uHeight) / f32(destination.m_uHeight);
    for (u32 y = 0; y < destination.m_uHeight; ++y)
    {
        u32 ty, ty1;
        f32 fy;
        SplitCoordinate(stepY * f32(y), source.m_uHeight, ty, ty1, fy);
        for (u32 x = 0; x < destination.m_uWidth; ++x)
        {
            u32 tx, tx1;
            f32 fx;
            SplitCoordinate(stepX * f32(x), source.m_uWidth, tx, tx1, fx);
            u32 value = 0;
            BilinearRgba8(value, PixelAt(source.m_pPixels, source.m_uWidth, tx, ty),
                          PixelAt(source.m_pPixels, source.m_uWidth, tx1, ty),
                          PixelAt(source.m_pPixels, source.m_uWidth, tx, ty1),
                          PixelAt(source.m_pPixels, source.m_uWidth, tx1, ty1), fx, fy);
            StorePixel(destination.m_pPixels, destination.m_uWidth, x, y, value);
        }
    }
}

void qCImage::Resize(u32 width, u32 height)
{
    if (width == m_uWidth && height == m_uHeight)
        return;
    // SetSize below frees the pixels, so the source has to live in a second image. If the copy
    // gets no memory, the resized image is filled with zeros; if SetSize gets none, this image
    // ends up empty.
    qCImage copy(GetMemoryManager());
    copy.CopyFrom(*this);
    SetSize(*this, width, height);
    ResizeImageBilinear(copy, *this);
}

void qCImage::AddBorder(u32 border, bool wrap)
{
    if (border == 0 || IsEmpty() || !m_pPixels)
        return;
    // The sum is made in 64 bits so that a large border is caught by the check below instead of
    // wrapping around to a small side.
    const u64 newWidth = u64(m_uWidth) + 2ull * border;
    const u64 newHeight = u64(m_uHeight) + 2ull * border;
    if (newWidth > 0xFFFFFFFFull || newHeight > 0xFFFFFFFFull)
    {
        qLogError("Image: a border of %u does not fit a %ux%u image", border, m_uWidth, m_uHeight);
        return;
    }
    const u32 w = u32(newWidth);
    const u32 h = u32(newHeight);
    const u64 bytes = newWidth * newHeight * 4;
    // The bordered picture is built in a work buffer from the general memory manager, and the
    // image's own allocator is asked only once that is complete. The old pixels are freed last, so
    // running out of memory at either point leaves the image unchanged.
    u8* work = static_cast<u8*>(GetMemoryManager()->Alloc(bytes, 4));
    if (!work)
    {
        qLogError("Image: no memory for a %ux%u bordered image", w, h);
        return;
    }
    // Each destination pixel reads the source pixel its coordinates map to.
    const auto map = [&](i64 c, u32 size) -> u32 {
        if (wrap)
            return u32(((c % i64(size)) + i64(size)) % i64(size));
        return u32(std::clamp<i64>(c, 0, i64(size) - 1));
    };
    for (u32 y = 0; y < h; ++y)
    {
        // Coordinates are signed here because the first border rows and columns lie before the
        // source: with border 2, destination row 0 maps from -2.
        const u32 sy = map(i64(y) - i64(border), m_uHeight);
        for (u32 x = 0; x < w; ++x)
            StorePixel(work, w, x, y, PixelAt(m_pPixels, m_uWidth, map(i64(x) - i64(border), m_uWidth), sy));
    }
    u8* pixels = static_cast<u8*>(m_pAllocator->Alloc(bytes, 4));
    if (pixels)
    {
        std::memcpy(pixels, work, bytes);
        FreePixels();
        m_pPixels = pixels;
        m_uWidth = w;
        m_uHeight = h;
    }
    else
        qLogError("Image: no memory for a %ux%u bordered image", w, h);
    GetMemoryManager()->Free(work);
}

void Blit(const u8* sourcePixels, const qCUInt2& sourceSize, u8* destinationPixels, u32 destinationWidth,
          u32 destinationHeight, const qCUInt2& position)
{
    if (!sourcePixels || !destinationPixels || position.m_uX >= destinationWidth || position.m_uY >= destinationHeight)
        return;
    // Clipped: a source reaching past the destination would write outside its rows.
    const u32 columns = std::min(sourceSize.m_uX, destinationWidth - position.m_uX);
    const u32 rows = std::min(sourceSize.m_uY, destinationHeight - position.m_uY);
    // Source rows still advance by the full source width when fewer columns are copied.
    for (u32 i = 0; i < rows; ++i)
        std::memcpy(destinationPixels + ((u64(position.m_uY) + i) * destinationWidth + position.m_uX) * 4,
                    sourcePixels + u64(i) * sourceSize.m_uX * 4, u64(columns) * 4);
}

bool SaveImage(const qCTStringRef<>& path, const qCImage& image)
{
    if (path.GetLength() < 4)
        return false;
    // Only the last four characters decide the format, and a path shorter than that has no
    // extension to match.
    const qCTStringRef<> extension(path.GetData() + path.GetLength() - 4, 4);
    if (extension.EndsWithNoCase(".png"_qs))
        return WritePng(path, image);
    if (extension.EndsWithNoCase(".bmp"_qs))
        return WriteBmp(path, image);
    if (extension.EndsWithNoCase(".tga"_qs))
        return WriteTga(path, image);
    return false;
}

std::recursive_mutex& GetScreenshotLock()
{
    return gScreenshotLock;
}

u32 GetScreenshotCounter()
{
    return gScreenshotCounter.load();
}

qCTString<> MakeTimestampedName(const qCTStringRef<>& suffix)
{
    qCTString<> name;
    qSDateTime::NowLocal().AppendForFileName(name);
    // Suffix "1.png" becomes the time, "_" and "1.png"; a suffix that already starts with "_" gets
    // no second one.
    if (suffix.IsEmpty() || suffix[0] != '_')
        name.AppendChar('_');
    name.Append(suffix);
    name.ReplaceChar('/', '\\');
    return name;
}

qCTString<> GetScreenshotFolder()
{
    qCTString<> folder;
    if (GetExeOutputFolder(folder, "Screenshots"_qs) &&
        (FolderExists(qCFilePath(folder)) || CreateFolderWithParents(qCFilePath(folder), false)))
        return folder;
    // Kept for the messages below, since folder is reused for the fallback location.
    const qCTString<> refused = folder;
    qCTString<> executable;
    GetExecutablePath(executable);
    folder.Clear();
    if (GetKnownFolder(GetSavedGamesFolderId(), folder))
    {
        folder.AppendChar('\\');
        folder.Append(GetFileNameWithoutExtension(executable));
        folder.Append("\\Screenshots\\"_qs);
        if (FolderExists(qCFilePath(folder)) || CreateFolderWithParents(qCFilePath(folder), false))
        {
            qLogWarn("Screenshots: %s cannot be made; screenshots go to %s", refused.CStr(), folder.CStr());
            return folder;
        }
    }
    qLogError("Screenshots: neither %s nor %s can be made", refused.CStr(), folder.CStr());
    return qCTString<>();
}

qCTString<> GetScreenshotPath(const qCTStringRef<>& name)
{
    // A given name is returned before the lock, the folder and the counter are touched, so it uses
    // up no number.
    if (!name.IsEmpty())
    {
        // A given name is used as it stands, so it may only be a plain file name: no folder
        // separator, and not "..", which names the parent folder ("..png" is a plain name).
        if (name.IndexOf('/') >= 0 || name.IndexOf('\\') >= 0 || qCTString<>(name) == ".."_qs)
        {
            qLogError("Screenshots: the name \"%s\" is refused: it may not name a folder", qCTString<>(name).CStr());
            return qCTString<>();
        }
        return qCTString<>(name);
    }
    std::lock_guard<std::recursive_mutex> lock(gScreenshotLock);
    const qCTString<> folder = GetScreenshotFolder();
    if (folder.IsEmpty())
        return folder;
    // Another run of the program shares the folder and counts from 1 too: a name taken within the
    // same second is skipped, so no earlier picture is written over.
    for (;;)
    {
        qCTString<> counter;
        // Raised before use, so the first name tried carries 1. A skipped name uses up its number,
        // and the time is read again on each pass.
        counter.AppendFormat("%u.png", ++gScreenshotCounter);
        qCTString<> path = folder;
        path.Append(MakeTimestampedName(counter));
        // This check only avoids names known to be taken; another process can still create the
        // file before the caller does, which SaveNumberedScreenshot handles when it creates it.
        if (!FileExists(qCFilePath(path)))
            return path;
    }
}

bool ServeScreenshotRequest()
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine || !engine->IsScreenshotRequested())
        return false;
    // Cleared before anything can fail, so a failed capture is reported once and not retried every
    // frame.
    engine->ClearScreenshotRequest();
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
    {
        qLogError("Screenshot: no render module to read the window from");
        return false;
    }
    u8* rgb = nullptr;
    qCUInt2 size;
    module->CaptureBackBuffer(rgb, size);
    // The image stays empty when the capture gave no pixels or no size, so the one null test below
    // covers both a failed capture and a failed allocation.
    qCImage image;
    if (rgb && size.m_uX && size.m_uY)
        SetSize(image, size.m_uX, size.m_uY);
    u8* pixels = image.GetPixels();
    if (!pixels)
    {
        delete[] rgb;
        qLogError("Screenshot: the window's %ux%u pixels cannot be read", size.m_uX, size.m_uY);
        return false;
    }
    const u64 count = u64(size.m_uX) * size.m_uY;
    // The capture has 3 bytes per pixel and the image 4: pixel 2 moves from bytes 6 to 8 to bytes
    // 8 to 10, and byte 11 becomes the opaque alpha.
    for (u64 i = 0; i < count; ++i)
    {
        pixels[i * 4 + 0] = rgb[i * 3 + 0];
        pixels[i * 4 + 1] = rgb[i * 3 + 1];
        pixels[i * 4 + 2] = rgb[i * 3 + 2];
        pixels[i * 4 + 3] = 255;
    }
    // The capture buffer is owned here and released with delete[] on both paths that follow the
    // capture.
    delete[] rgb;
    const qCTString<> path = SaveNumberedScreenshot(image);
    if (path.IsEmpty())
        return false;
    qLogInfo("Screenshot: %s (%ux%u)", ToPosixPath(qCFilePath(path)).c_str(), size.m_uX, size.m_uY);
    return true;
}

qCTString<> SaveNumberedScreenshot(const qCImage& image)
{
    std::vector<u8> bytes;
    // Encoding comes before the lock and the naming, so an image that cannot be encoded uses up no
    // number and the lock is not held during the compression.
    if (!EncodePng(image, bytes))
    {
        qLogError("Screenshot: a %ux%u image cannot be written as PNG", image.GetWidth(), image.GetHeight());
        return qCTString<>();
    }
    std::lock_guard<std::recursive_mutex> lock(gScreenshotLock);
    // Another copy of the program may take the same second and number: each name is only ever
    // created, never replaced, and a taken one moves on to the next number.
    constexpr u32 kAttempts = 1000;
    for (u32 attempt = 0; attempt < kAttempts; ++attempt)
    {
        const qCTString<> path = GetScreenshotPath(qCTStringRef<>());
        if (path.IsEmpty())
            break;
        const std::string posix = ToPosixPath(qCFilePath(path));
        const qEPlatformCreateResult result =
            posix.empty() ? qEPlatformCreateResult::Failed : CreateFileAtomically(posix.c_str(), bytes.data(), bytes.size());
        // A result that is neither Created nor Failed goes round the loop for another name. Failed
        // ends the search, as another number would not help.
        if (result == qEPlatformCreateResult::Created)
            return path;
        if (result == qEPlatformCreateResult::Failed)
        {
            qLogError("Screenshot: %s cannot be written", posix.empty() ? path.CStr() : posix.c_str());
            return qCTString<>();
        }
    }
    qLogError("Screenshot: no free screenshot name is left in %s",
              ToPosixPath(qCFilePath(GetScreenshotFolder())).c_str());
    return qCTString<>();
}

namespace
{
void BeforeMainWindowPresent()
{
    ServeScreenshotRequest();
}

// The engine reaches the screenshot through its service calls.
void ScreenshotHook(bool start)
{
    // The whole set of calls is read, changed in one member and written back, so the other
    // services keep theirs. On stop the member is cleared only while it still points here; a
    // function installed by someone else stays.
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (start)
        calls.m_pBeforeMainWindowPresent = &BeforeMainWindowPresent;
    else if (calls.m_pBeforeMainWindowPresent == &BeforeMainWindowPresent)
        calls.m_pBeforeMainWindowPresent = nullptr;
    else
        return;
    SetEngineServiceCalls(&calls);
}

qSInitHook gScreenshotHook(&ScreenshotHook, 3000);
} // namespace
