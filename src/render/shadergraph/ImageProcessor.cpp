/*
 * Edits images of four bytes per pixel in separate steps: limiting or scaling the size, bringing
 * it to a square power of two, and rewriting or splitting off alpha. Process changes the main
 * image, ProcessCompanion a second image that belongs to it, and several steps leave the companion
 * alone. Limits and factors come from the ini files of the context; a missing key keeps a default
 * or skips the step. Steps that can enlarge an image ask CanMake first and leave it unchanged if
 * the result would be too big.
 */
#include "render/shadergraph/ImageProcessor.h"

#include "kernel/files/IniFile.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "render/Image.h"

#include <cmath>
#include <cstring>

namespace
{
// Searches the ini files in list order, and the first one that has the key wins. If none has it,
// out keeps the caller's value, which is how callers supply defaults. ReadInt and ReadFloat differ
// only in the member function they pass.
template <class T, class Read>
bool ReadParameter(const qSImageProcessingContext& context, const char* sections, const char* key, T& out,
                   Read read)
{
    if (!context.m_pIniFiles || !sections || !*sections)
        return false;
    for (const qCIniFile* ini : *context.m_pIniFiles)
    {
        if (!ini || ini->GetFileName().IsEmpty())
            continue;
        // Read into a local first, so a failed read can't disturb the default in out.
        T value{};
        if ((ini->*read)(sections, key, &value))
        {
            out = value;
            return true;
        }
    }
    return false;
}

bool ReadInt(const qSImageProcessingContext& context, const char* sections, const char* key, i32& out)
{
    return ReadParameter<i32>(context, sections, key, out, &qCIniFile::GetInt);
}

bool ReadFloat(const qSImageProcessingContext& context, const char* sections, const char* key, f32& out)
{
    return ReadParameter<f32>(context, sections, key, out, &qCIniFile::GetFloat);
}

bool CanMake(const char* what, const qSImageProcessingContext& context, u64 width, u64 height)
{
    // Divides the limit instead of multiplying the sides, so the test itself can't overflow. The
    // sides must also fit in 32 bits, because callers narrow them to u32 after this check.
    if (width <= 0xFFFFFFFFull && height <= 0xFFFFFFFFull &&
        (height == 0 || width <= qIImageProcessor::kMaxBytes / 4 / height))
        return true;
    qLogWarn("Image processor %s: the %llu x %llu result for \"%s\" passes %llu bytes; the image is left as it is",
             what, static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
             context.m_sName.CStr(), static_cast<unsigned long long>(qIImageProcessor::kMaxBytes));
    return false;
}

// A float side truncated toward zero; the max-size sides only shrink, so it fits.
u32 TruncatedSide(f32 value)
{
    // Written as a negation so that NaN also ends up here, along with zero and negative values.
    if (!(value > 0.0f))
        return 0;
    // The constant rounds to 2^32 as a float, so what passes below it fits in u32. Converting a
    // larger float would be undefined behaviour.
    if (value >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return u32(value);
}

void OpaqueAlpha(qCImage& image)
{
    // Widened before multiplying: 65536 x 65536 is 2^32 pixels, which would wrap to 0 in 32 bits.
    const u64 count = u64(image.GetWidth()) * image.GetHeight();
    u8* pixels = image.GetPixels();
    if (!pixels)
        return;
    for (u64 i = 0; i < count; ++i)
        pixels[i * 4 + 3] = 255;
}

void FillPartlyTransparent(qCImage& image)
{
    const u64 count = u64(image.GetWidth()) * image.GetHeight();
    u8* pixels = image.GetPixels();
    if (!pixels)
        return;
    for (u64 i = 0; i < count; ++i)
    {
        u8* p = pixels + i * 4;
        // Alpha 1 to 254 turns into opaque black, so (10, 20, 30, 128) becomes (0, 0, 0, 255).
        // Fully transparent and fully opaque pixels stay as they are.
        if (p[3] != 0 && p[3] != 255)
        {
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
}
} // namespace

// Processors live in the engine's memory manager, and the matching operator delete returns them
// there. Running out of memory is reported as fatal.
void* qIImageProcessor::operator new(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    return block;
}

void qIImageProcessor::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

u64 GetSquarePow2Side(u32 width, u32 height, const qSImageProcessingContext& context)
{
    // The defaults mean no limits: -1 becomes 0xFFFFFFFF when read as unsigned. The larger image
    // side is clamped to this range and then rounded up, so 300 x 200 gives 512, and with SizeMax
    // 256 it gives 256.
    i32 low = 1;
    i32 high = -1;
    ReadInt(context, "qCStretchSqPow2ImageProcessor", "SizeMin", low);
    ReadInt(context, "qCStretchSqPow2ImageProcessor", "SizeMax", high);
    u32 lo = u32(low);
    const u32 hi = u32(high);
    // If SizeMin is above SizeMax, SizeMax wins.
    lo = std::min(lo, hi);
    u64 n = std::min(std::max(std::max(width, height), lo), hi);
    // Rounded in 64 bits: above 2^31 the next power of two is 2^32, which no u32 side holds.
    if (n != 0 && (n & (n - 1)) != 0)
    {
        // Copies the highest set bit into all lower ones and adds one: for 300, 299 becomes 511
        // and the result is 512. Shifts up to 16 are enough, since n is below 2^32 here.
        u64 v = n - 1;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        n = v + 1;
    }
    return n;
}

void qCLogImageProcessor::Process(qCImage&, const qSImageProcessingContext&, u32&) {}
void qCLogImageProcessor::ProcessCompanion(const qCImage&, qCImage&, u32&, const qSImageProcessingContext&) {}

void qCMaxSizeImageProcessor::Process(qCImage& image, const qSImageProcessingContext& context, u32&)
{
    i32 limit = 0;
    if (!ReadInt(context, context.m_sName.CStr(), "MaxWidth", limit))
        return;
    // A negative MaxWidth becomes a huge unsigned number, so the width test below passes and the
    // image keeps its size.
    const u32 m = u32(limit);
    // The zero test also protects the division by the width below.
    if (image.GetWidth() <= m || image.GetWidth() == 0)
        return;
    // Keeps the aspect ratio: 2048 x 1024 with a limit of 512 gives 0.5 * 512, so 512 x 256.
    const u32 height = TruncatedSide(f32(image.GetHeight()) / f32(image.GetWidth()) * f32(m));
    image.Resize(m, height);
}

void qCMaxSizeImageProcessor::ProcessCompanion(const qCImage& main, qCImage& companion, u32&,
                                               const qSImageProcessingContext& context)
{
    i32 limit = 0;
    if (!ReadInt(context, context.m_sName.CStr(), "MaxWidth", limit))
        return;
    const u32 m = u32(limit);
    if (main.GetWidth() <= m || main.GetWidth() == 0)
        return;
    // The companion shrinks by the main image's factor, not to the limit itself: main width 2048
    // and limit 512 give 0.25, so a 1024 x 512 companion becomes 256 x 128. main must still have
    // its unreduced width here; once it is at the limit, the companion is left alone.
    const f32 f = f32(m) / f32(main.GetWidth());
    companion.Resize(TruncatedSide(f32(companion.GetWidth()) * f), TruncatedSide(f32(companion.GetHeight()) * f));
}

void qCSizeFactorImageProcessor::Process(qCImage& image, const qSImageProcessingContext& context, u32&)
{
    f32 factor = 0.0f;
    // A factor that is missing, infinite, NaN or exactly 1 leaves the image untouched.
    if (!ReadFloat(context, context.m_sName.CStr(), "Factor", factor) || !std::isfinite(factor) || factor == 1.0f)
        return;
    u64 sides[2] = {image.GetWidth(), image.GetHeight()};
    for (u64& side : sides)
    {
        const f32 v = f32(side) * factor;
        // An exact half rounds down: 5 * 0.5 = 2.5 gives 2, while 2.6 gives 3.
        const f32 rounded = v - std::trunc(v) > 0.5f ? std::ceil(v) : std::floor(v);
        // A side never drops below 1, even for a zero or negative factor. The upper bound keeps
        // the conversion to u64 defined, and CanMake then refuses such a size.
        side = rounded < 1.0f ? 1u : rounded >= 18446744073709551615.0f ? ~0ull : u64(rounded);
    }
    if (CanMake("qCSizeFactorImageProcessor", context, sides[0], sides[1]))
        image.Resize(u32(sides[0]), u32(sides[1]));
}

void qCSizeFactorImageProcessor::ProcessCompanion(const qCImage&, qCImage&, u32&, const qSImageProcessingContext&) {}

void qCOpacifyImageProcessor::Process(qCImage& image, const qSImageProcessingContext&, u32&)
{
    OpaqueAlpha(image);
}

void qCOpacifyImageProcessor::ProcessCompanion(const qCImage&, qCImage& companion, u32&,
                                               const qSImageProcessingContext&)
{
    OpaqueAlpha(companion);
}

// Doubles the height: the upper half holds the colours, the lower half the alpha as grey, and both
// are opaque.
void qCSplitAlphaChannelYImageProcessor::Process(qCImage& image, const qSImageProcessingContext& context, u32& flags)
{
    const u32 width = image.GetWidth();
    const u32 height = image.GetHeight();
    if (image.IsOpaque() || !image.GetPixels())
        return;
    if (!CanMake("qCSplitAlphaChannelYImageProcessor", context, width, u64(height) * 2))
        return;
    // Set only after the checks above, so the flag appears only on images that are really split.
    // Bits set by earlier steps are kept.
    flags |= kImageProcessedSplitAlpha;
    qCImage split(image.GetAllocator());
    SetSize(split, width, height * 2);
    const u8* from = image.GetPixels();
    u8* to = split.GetPixels();
    const u64 count = u64(width) * height;
    // Adding count moves a pixel down by exactly one image height. In a 4 x 2 image count is 8, so
    // pixel 3 fills pixels 3 and 11.
    for (u64 i = 0; i < count; ++i)
    {
        const u8* p = from + i * 4;
        u8* top = to + i * 4;
        u8* bottom = to + (i + count) * 4;
        top[0] = p[0];
        top[1] = p[1];
        top[2] = p[2];
        top[3] = 255;
        bottom[0] = bottom[1] = bottom[2] = p[3];
        bottom[3] = 255;
    }
    image.CopyFrom(split);
}

void qCSplitAlphaChannelYImageProcessor::ProcessCompanion(const qCImage&, qCImage& companion, u32&,
                                                          const qSImageProcessingContext&)
{
    // The companion keeps its size; its alpha is overwritten with 255 and not split off.
    OpaqueAlpha(companion);
}

void qCStretchSqPow2ImageProcessor::Process(qCImage& image, const qSImageProcessingContext& context, u32&)
{
    const u64 n = GetSquarePow2Side(image.GetWidth(), image.GetHeight(), context);
    // Compared in 64 bits, because n can be 2^32. CanMake refuses that value before it is
    // narrowed.
    if (image.GetWidth() == n && image.GetHeight() == n)
        return;
    if (CanMake("qCStretchSqPow2ImageProcessor", context, n, n))
        image.Resize(u32(n), u32(n));
}

void qCStretchSqPow2ImageProcessor::ProcessCompanion(const qCImage&, qCImage&, u32&, const qSImageProcessingContext&)
{
}

// Unlike the stretching variant, this keeps the pixels unscaled in the top left corner and pads to
// the right and below. If SizeMax makes the side smaller than the image, the excess is cut off:
// 300 x 200 with SizeMax 256 loses 44 columns.
void qCBlitSqPow2ImageProcessor::Process(qCImage& image, const qSImageProcessingContext& context, u32&)
{
    const u32 width = image.GetWidth();
    const u32 height = image.GetHeight();
    const u64 side = GetSquarePow2Side(width, height, context);
    if (width == side && height == side)
        return;
    if (!CanMake("qCBlitSqPow2ImageProcessor", context, side, side))
        return;
    const u32 n = u32(side);
    // The padding is opaque black for an opaque image, so that it stays opaque, and transparent
    // black otherwise.
    const u8 fill[4] = {0, 0, 0, u8(image.IsOpaque() ? 255 : 0)};
    qCImage padded(image.GetAllocator());
    SetSize(padded, n, n);
    u8* to = padded.GetPixels();
    const u8* from = image.GetPixels();
    for (u32 y = 0; y < n; ++y)
        for (u32 x = 0; x < n; ++x)
        {
            // Source and target rows differ in length, so each offset uses its own row width.
            u8* p = to + (u64(y) * n + x) * 4;
            if (x < width && y < height && from)
                std::memcpy(p, from + (u64(y) * width + x) * 4, 4);
            else
                std::memcpy(p, fill, 4);
        }
    image.CopyFrom(padded);
}

void qCBlitSqPow2ImageProcessor::ProcessCompanion(const qCImage&, qCImage&, u32&, const qSImageProcessingContext&) {}

void qCFillTransparentAlphaImageProcessor::Process(qCImage& image, const qSImageProcessingContext&, u32&)
{
    FillPartlyTransparent(image);
}

void qCFillTransparentAlphaImageProcessor::ProcessCompanion(const qCImage&, qCImage& companion, u32&,
                                                            const qSImageProcessingContext&)
{
    FillPartlyTransparent(companion);
}

// The base is registered as abstract. Settings are read from ini files when a step runs, so no
// class passes a callback to register members.
Q_META_CLASS_REGISTER(qIImageProcessor, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCLogImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCMaxSizeImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSizeFactorImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCOpacifyImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSplitAlphaChannelYImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCStretchSqPow2ImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBlitSqPow2ImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFillTransparentAlphaImageProcessor, qIImageProcessor, MetaClassOption_None, nullptr)
