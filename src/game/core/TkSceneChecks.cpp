#include "game/core/TkSceneChecks.h"

#include "game/core/TkGameScene.h"
#include "game_framework/CheckReport.h"
#include "render/Texture.h"

#include <cstdio>

namespace
{
bool IsPowerOfTwo(u32 value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

void Warn(qCCheckReport& report, const qCTexture& texture, const char* text)
{
    report.AddWarning(qCTStringRef<qChar>(text), &texture);
}
} // namespace

void CheckTkTextureSize(const qCTexture& texture, bool powerOfTwoRule, qCCheckReport& report)
{
    const qCTString<> name = texture.Ui_GetName();
    const u32 width = texture.GetWidth(), height = texture.GetHeight();
    char text[512];
    if (powerOfTwoRule && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
    {
        std::snprintf(text, sizeof(text),
                      "Texture %s : The size of textures should preferably be powers of 2. Instead : %u,%u.",
                      name.GetData() ? name.GetData() : "", width, height);
        Warn(report, texture, text);
    }
    if (width % 4 != 0 || height % 4 != 0)
    {
        std::snprintf(text, sizeof(text),
                      "Texture %s : The size of textures should be multiples of 4 for DXT compression. Instead : %u, %u.",
                      name.GetData() ? name.GetData() : "", width, height);
        Warn(report, texture, text);
    }
}

void CheckTkTextures(qCCheckReport& report)
{
    for (const qIResource* resource : GetTextureLibrary().GetFileList())
    {
        const auto* texture = static_cast<const qCTexture*>(resource);
        // A texture not loaded yet has no size to judge.
        if (texture->HasSize())
            CheckTkTextureSize(*texture, texture->m_eTargetKind == 0, report);
    }
}

void qCTkGameScene::Check(u32 pass, qCCheckReport& report)
{
    qCGameScene::Check(pass, report);
    if (pass == 0)
        CheckTkTextures(report);
}
