// Image processors: small stateless steps that prepare an image for use as a texture, created by
// class name through their meta classes. Only their reflected identities are declared here; their
// processing comes with the texture preparation that runs them.
#pragma once

#include "meta/ClassRegistration.h"

class qIImageProcessor
{
    Q_META_CLASS(qIImageProcessor, 0x0CFA24D3u)

public:
    virtual ~qIImageProcessor() = default;
};

#define Q_IMAGE_PROCESSOR(X, typeId)                                                                             \
    class X : public qIImageProcessor                                                                            \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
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
