// Image processors: small stateless steps that prepare an RGBA8 image for use as a texture (limit
// or scale its size, stretch or pad it to a square power of two, make it opaque, move its alpha
// into a lower half, clean up partly transparent pixels). Created by class name through their meta
// classes; parameters come from the ini files of the processing context. Each can apply the
// matching change to a companion image of the main one.
//
// A missing or unparsable "MaxWidth" or "Factor" leaves the image unchanged. A size factor, split
// or square step whose result would pass kMaxBytes of pixels (or a side past 2^32 - 1, as the
// square round of a side above 2^31 gives) cannot be allocated sanely: it is skipped with a
// warning naming the context.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

#include <cstddef>

class qCImage;
class qCIniFile;

struct qSImageProcessingContext
{
    // The ini section(s) of the parameters, alternatives separated by "|".
    qCTString<qChar> m_sName;
    // Looked up in order; files without a name are skipped. May be null.
    const qCTVector<qCIniFile*>* m_pIniFiles = nullptr;
};

// Bit 0 of the processing flags: the image holds colour and alpha in two halves.
constexpr u32 kImageProcessedSplitAlpha = 1u;

class qIImageProcessor
{
    Q_META_CLASS(qIImageProcessor, 0x0CFA24D3u)

public:
    // The largest pixel buffer a step makes: 2^31 bytes.
    static constexpr u64 kMaxBytes = 1ull << 31;

    virtual ~qIImageProcessor() = default;
    // Made and freed through the engine's memory manager, as their meta classes make them.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    virtual void Process(qCImage& image, const qSImageProcessingContext& context, u32& flags) = 0;
    // The change matching Process on a companion, judged by the main image as it is now.
    virtual void ProcessCompanion(const qCImage& main, qCImage& companion, u32& flags,
                                  const qSImageProcessingContext& context) = 0;
};

#define Q_IMAGE_PROCESSOR(X, typeId)                                                                             \
    class X : public qIImageProcessor                                                                            \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        void Process(qCImage& image, const qSImageProcessingContext& context, u32& flags) override;             \
        void ProcessCompanion(const qCImage& main, qCImage& companion, u32& flags,                              \
                              const qSImageProcessingContext& context) override;                                 \
    };

Q_IMAGE_PROCESSOR(qCLogImageProcessor, 0x0CFA26AFu)
Q_IMAGE_PROCESSOR(qCMaxSizeImageProcessor, 0x0D146A4Cu)
Q_IMAGE_PROCESSOR(qCSizeFactorImageProcessor, 0x1413BD59u)
Q_IMAGE_PROCESSOR(qCOpacifyImageProcessor, 0x0D148D78u)
Q_IMAGE_PROCESSOR(qCSplitAlphaChannelYImageProcessor, 0x0DE1E15Fu)
Q_IMAGE_PROCESSOR(qCStretchSqPow2ImageProcessor, 0x0D148D79u)
Q_IMAGE_PROCESSOR(qCBlitSqPow2ImageProcessor, 0x0D148D7Au)
Q_IMAGE_PROCESSOR(qCFillTransparentAlphaImageProcessor, 0x100DDB22u)

#undef Q_IMAGE_PROCESSOR

// The side of the square power-of-two image for width x height with the "SizeMin"/"SizeMax" of
// the section "qCStretchSqPow2ImageProcessor"; 2^32 when the round passes a u32 side.
u64 GetSquarePow2Side(u32 width, u32 height, const qSImageProcessingContext& context);
