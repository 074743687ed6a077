// Two-dimensional image resources, held by materials, entity values and game objects through
// counted pointers and resolved through the texture library. Pixels, sampling and the GPU object
// come with the texture loader; a texture whose file exists loads as an empty image until then,
// one whose file is absent is missing.
#pragma once

#include "render/GpuResource.h"
#include "resources/Library.h"

class qCTexture : public qIGpuResource
{
    Q_META_CLASS(qCTexture, 5878u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTexture() = default;

    bool Load() override { return true; }
};

using qCTextureRef = qCTResourceRef<qCTexture>;
using qCTexturePtr = qCTResourcePtr<qCTexture>;

qCTLibrary<qCTexture>& GetTextureLibrary();
