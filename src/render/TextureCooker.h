// The texture cooker (textures are cooked by the data tools, never converted here) and the
// texture roles: a texture's role is guessed from the suffix of its file name ("_NRM", "_ALB"...)
// and decides its placeholder colour and whether its pixels are colours.
#pragma once

#include "kernel/text/String.h"
#include "resources/ResourceCooker.h"

class qCTexture;

class qCTextureCooker : public qIResourceCooker
{
public:
    qCTextureCooker();
    // Images are not converted by the program: always false.
    bool Cook(qSCookJob& job) override;
};

qCTextureCooker& GetTextureCooker();

// The file name's suffix from its last "_" (trailing digits removed), after cutting the name at
// its first "." and then its first "~"; empty when there is no "_" past the first character.
qCTString<> GetTextureSuffix(const qCTStringRef<>& path);
// The role of the first suffix group that holds the suffix; 0 when none.
u32 GetTextureRoleFromPath(const qCTStringRef<>& path);
// Stores the role unless the path gives no suffix.
void SetTextureRoleFromPath(const qCTStringRef<>& path, qCTexture& texture);
bool PathHasRole(const qCTStringRef<>& path, u32 role);
bool SuffixMatchesRole(const qCTStringRef<>& suffix, u32 role);
// Albedo, specular and emissive pixels are colours.
bool IsColourRole(u32 role);
// Fills texture with width x height RGBA8 pixels (top row first) and, when withMips, every
// smaller level down to 1x1 by 2x2 box averages: the cooked form of a source image. The sRGB
// flag follows the role the name gives.
void MakeCookedRgbaTexture(qCTexture& texture, const u8* pixels, u32 width, u32 height, bool withMips);
// A 16x16 RGBA8 image of 8x8 blocks: a at the top left and bottom right, b elsewhere.
void BuildCheckerImage(const u8 (&a)[4], const u8 (&b)[4], u8* out);
