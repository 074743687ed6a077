// Textures for description tests: a reference whose texture the library holds with a given size
// (no file is read: the texture is the library's own for that name).
#pragma once

#include "render/Texture.h"
#include "resources/Library.h"
#include "resources/ResourceRef.h"

#include <gtest/gtest.h>

inline qCTexturePtr SizedUiTexture(qCTextureRef& ref, const char* name, u32 width, u32 height)
{
    ref.Set("UiTest"_qs, qCTStringRef<>(name));
    qCTexturePtr texture;
    GetTextureLibrary().GetResource(ref, nullptr, texture);
    EXPECT_TRUE(texture) << name;
    if (texture)
        texture->SetSizeOnly(qCUInt2(width, height));
    return texture;
}
