/*
 * Warns about height map and texture settings outside fixed limits, adding to a report and leaving
 * the inspected objects unchanged. The scene's Check runs the base checks, then CheckTkSceneData,
 * which picks the height maps out of the scene's objects and afterwards goes through the whole
 * texture library. Layers and generators are told apart by dynamic_cast, and kinds without a rule
 * pass silently.
 */
#include "game/core/TkSceneChecks.h"

#include "game/core/TkGameScene.h"
#include "game_framework/CheckReport.h"
#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"
#include "render/Texture.h"
#include "world/BasicHeightMapGo.h"
#include "world/HmGeneratorPhysicTerrain.h"
#include "world/HmGeneratorTileMesh.h"
#include "world/HmInputLayer.h"

#include <cstdio>
#include <string>

namespace
{
// Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, while 12 & 11 is 8. Zero
// needs its own test, since it would pass the mask.
bool IsPowerOfTwo(u32 value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

void Warn(qCCheckReport& report, const qCTexture& texture, const char* text)
{
    report.AddWarning(qCTStringRef<qChar>(text), &texture);
}
// The heights and the colour layers share their rules, with their own limits.
void CheckHmLayerPoints(const qIHmInputLayer& layer, const qCBasicHeightMapGo& map, const char* kind, u32 maxCount,
                        qCCheckReport& report)
{
    qCTString<qChar> name;
    layer.GetClassLabel(name);
    const char* shown = name.GetData() ? name.GetData() : "";
    qCTString<> text;
    // Index 1 is the layer's Z count, paired below with the map size's m_fY and called Y in the
    // messages.
    const u32 counts[2] = {layer.GetCountX(), layer.GetCountZ()};
    const char* const axes[2] = {"X", "Y"};
    for (u32 axis = 0; axis < 2; ++axis)
        if (counts[axis] > maxCount)
        {
            text.Clear();
            const std::string format = std::string("Heightmap ") + kind + " layer '{}' has 'Points counts " +
                                       axes[axis] + "' equal to {} instead of {}";
            FormatText(text, format.c_str(), shown, counts[axis], maxCount);
            report.AddWarning(text, &map);
        }
    // Spacing is size over point count, so a layer within its count limit can still warn: 2048
    // points over a size of 256 are 0.125 apart and warn, 1024 are 0.25 apart and pass.
    const f32 minSpacing = 0.13f;
    const f32 sizes[2] = {map.GetSize().m_fX, map.GetSize().m_fY};
    for (u32 axis = 0; axis < 2; ++axis)
    {
        // No points along an axis: nothing is spaced (the quotient is infinite).
        const f32 spacing = sizes[axis] / f32(counts[axis]);
        if (spacing < minSpacing)
        {
            text.Clear();
            const std::string format = std::string("Heightmap ") + kind + " layer '{}' has 'Points spacing " +
                                       axes[axis] + "' equal to {} instead of {}";
            FormatText(text, format.c_str(), shown, spacing, minSpacing);
            report.AddWarning(text, &map);
        }
    }
}

void CheckHmGenerator(const qIHmGenerator& generator, const qCBasicHeightMapGo& map, qCCheckReport& report)
{
    qCTString<qChar> name;
    generator.GetClassLabel(name);
    const char* shown = name.GetData() ? name.GetData() : "";
    qCTString<> text;
    // The three tile mesh tests are independent, so one mesh can collect three warnings.
    if (const auto* mesh = dynamic_cast<const qCHmGeneratorTileMesh*>(&generator))
    {
        if (!mesh->m_bSimplify)
        {
            FormatText(text, "Heightmap tiled height mesh '{}' has 'Simplify mesh' equal to false", shown);
            report.AddWarning(text, &map);
        }
        if (mesh->m_uStep < 2)
        {
            text.Clear();
            FormatText(text, "Heightmap tiled height mesh '{}' has 'Step' equal to {} instead of {}", shown,
                       mesh->m_uStep, 2u);
            report.AddWarning(text, &map);
        }
        // The limit is in radians, 1.3089969 being 75 degrees. The message converts by 180/pi, so
        // 1.0472 shows as about 60.
        if (mesh->m_fSlopeLimit < 1.3089969f)
        {
            text.Clear();
            FormatText(text, "Heightmap tiled height mesh '{}' has 'Slope limit' equal to {} deg instead of {} deg",
                       shown, mesh->m_fSlopeLimit * 57.29578f, 75u);
            report.AddWarning(text, &map);
        }
    }
    else if (const auto* terrain = dynamic_cast<const qCHmGeneratorPhysicTerrain*>(&generator))
    {
        if (terrain->m_uPointStep < 4)
        {
            FormatText(text, "Heightmap physic terrain '{}' has 'Point step' equal to {} instead of {}", shown,
                       terrain->m_uPointStep, 4u);
            report.AddWarning(text, &map);
        }
    }
}
} // namespace

void CheckTkHeightMap(const qCBasicHeightMapGo& map, qCCheckReport& report)
{
    for (u32 i = 0; i < map.GetLayerCount(); ++i)
    {
        const qIHmInputLayer* layer = map.GetLayer(i);
        // A null layer fails both casts and is skipped. The limits are inclusive: 2048 height
        // points on an axis pass, 2049 warn.
        if (dynamic_cast<const qCHmInputLayerHeight*>(layer))
            CheckHmLayerPoints(*layer, map, "heights", 2048, report);
        else if (dynamic_cast<const qCHmInputLayerColor*>(layer))
            CheckHmLayerPoints(*layer, map, "color", 1024, report);
    }
    for (u32 i = 0; i < map.GetGeneratorCount(); ++i)
        if (const qIHmGenerator* generator = map.GetGenerator(i))
            CheckHmGenerator(*generator, map, report);
}

// The two rules are judged separately. With the first one on, 100 x 64 breaks just that, 2 x 2
// just the second and 30 x 64 both. 0 x 0 breaks the first alone, as 0 is no power of two but
// divides by 4.
void CheckTkTextureSize(const qCTexture& texture, bool powerOfTwoRule, qCCheckReport& report)
{
    const qCTString<> name = texture.Ui_GetName();
    const u32 width = texture.GetWidth(), height = texture.GetHeight();
    // snprintf cuts an overlong name to fit this buffer.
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
        // The cast is unchecked and relies on the library listing nothing but qCTexture. Textures
        // of a nonzero target kind skip the power-of-two rule but are still held to multiples of
        // 4.
        const auto* texture = static_cast<const qCTexture*>(resource);
        // A texture not loaded yet has no size to judge (unset, not 0: a 0 x 0 one is judged).
        if (texture->HasSize())
            CheckTkTextureSize(*texture, texture->m_eTargetKind == 0, report);
    }
}

void CheckTkSceneData(u32 pass, const qCTVector<qIGameSceneObject*>& objects, qCCheckReport& report)
{
    // The checks do not depend on the pass, so running them in one pass keeps repeated warnings
    // out of the report.
    if (pass != 0)
        return;
    for (qIGameSceneObject* object : objects)
        if (const auto* map = dynamic_cast<const qCBasicHeightMapGo*>(object))
            CheckTkHeightMap(*map, report);
    CheckTkTextures(report);
}

void qCTkGameScene::Check(u32 pass, qCCheckReport& report)
{
    // The base checks get each pass; the restriction to pass 0 sits in CheckTkSceneData.
    qCGameScene::Check(pass, report);
    CheckTkSceneData(pass, GetGameObjects(), report);
}
