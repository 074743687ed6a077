// The lens-flare sample level's objects ("Game\Sample_Flares.level.ot", written by qrsc mklevels),
// far from the root's player sample and seen from the sample's own camera, placed and aimed as the
// second sample camera (8, 3, 0) is at the root's origin: a settings object
// with a magenta halo and three advanced ghosts (at 0.75, 0.5 and 0.25 of the source's place on
// the screen, so on the line through its centre), a spawner drawing it high on the left of the
// picture against the dark sky, an omni light high on the right with a yellow light lens flare
// (the flares' shared layer is its), and a wall that slides along -z, from the left, in front of
// the spawner: it reaches the line of sight at 3 s and hides the spawner until past 6 s. The
// spawner's occlusion query box is half a unit wide each way, so its flares dim as the wall covers
// it.
#include "effects/LightLensFlareGo.h"
#include "effects/lens_flares/AdvancedLensFlare.h"
#include "effects/lens_flares/HaloLensFlare.h"
#include "effects/lens_flares/LensFlareGameObjects.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/GameLevel.h"
#include "game_objects/BaseLightGo.h"
#include "SampleEntities.h"
#include "SampleView.h"

void AddFlaresSampleObjects(qCGameLevel& level);

namespace
{
// Magenta and yellow: no other object of the view has them.
const qCColor kFlareColour(1.0f, 0.0f, 1.0f, 1.0f);
const qCColor kLampColour(1.0f, 1.0f, 0.0f, 1.0f);
// Where the sample stands in for the root's origin.
const qCVec3 kFlaresPlace(0.0f, 0.0f, -400.0f);
// Ten units in front of the camera, 7.5 to its left and 4.2 up; the lamp as far to the right.
const qCVec3 kSpawnerPlace = kFlaresPlace + qCVec3(-2.72f, 4.65f, 7.5f);
const qCVec3 kLampPlace = kFlaresPlace + qCVec3(-2.72f, 4.65f, -7.5f);
// From the sample's place: between x = 3.64 and 1.64 (the wall's thickness) the sight line to the spawner runs from
// z = 3.05 to 4.45, at heights 3.7 to 4. The wall, a cube of side 2, moves at 1 unit a second
// along -z; its leading face reaches z = 4.45 at 3 s.
constexpr f32 kWallSpeed = 1.0f;
constexpr f32 kWallSide = 2.0f;
constexpr f32 kWallCovers = 3.0f;
constexpr f32 kQueryRadius = 0.5f;
const qCVec3 kWallStart = kFlaresPlace + qCVec3(2.64f, 3.85f, 4.45f + 0.5f * kWallSide + kWallSpeed * kWallCovers);

qCHaloLensFlareSettings* NewHalo(f32 size, const qCColor& colour)
{
    auto* halo = new qCHaloLensFlareSettings;
    halo->m_oTexture.Set("Textures"_qs, "SoftRound.png"_qs);
    halo->SetColor(colour);
    halo->SetSize(size);
    return halo;
}
} // namespace

void AddFlaresSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleFlares", kFlaresPlace + qCVec3(8.0f, 3.0f, 0.0f), kFlaresPlace + qCVec3(0.0f, 1.0f, 0.0f));
    auto* lamp = new qCOmniLightGo;
    lamp->SetName("SampleFlareLamp"_qs);
    lamp->SetPosition(kLampPlace);
    lamp->GetOmni().m_fRadius = 3.0f;
    level.AddGameObject(lamp);
    // First in the level: it adds the shared lens layer that the spawner then finds.
    auto* lampFlare = new qCLightLensFlareGo;
    lampFlare->SetName("SampleLampFlare"_qs);
    lampFlare->GetLight().SetPath("level:SampleFlareLamp"_qs);
    lampFlare->GetFlare().GetSettings().AddSettings(NewHalo(0.5f, kLampColour));
    level.AddGameObject(lampFlare);

    auto* settings = new qCLensFlareSettingsGo;
    settings->SetName("SampleFlareSettings"_qs);
    level.AddGameObject(settings);
    settings->m_oSettingsGroup.AddSettings(NewHalo(0.5f, kFlareColour));
    for (const f32 dispersal : {0.75f, 0.5f, 0.25f})
    {
        auto* ghost = new qCAdvancedLensFlareSettings;
        ghost->m_oParam.m_oTexture.Set("Textures"_qs, "SoftRound.png"_qs);
        ghost->m_oParam.m_cColor = kFlareColour;
        ghost->m_oParam.m_fScreenHalfHeight = 0.06f;
        ghost->m_oParam.m_fDispersal = dispersal;
        settings->m_oSettingsGroup.AddSettings(ghost);
    }

    auto* spawner = new qCLensFlareSpawner;
    spawner->SetName("SampleFlare"_qs);
    spawner->SetPosition(kSpawnerPlace);
    spawner->GetFlare().m_oSettings.SetPath("level:SampleFlareSettings"_qs);
    // A query box as wide as the wall is deep: the wall covers it over a good part of a second,
    // and the flare dims with the part it hides.
    spawner->GetFlare().GetHelper().SetQueryRadius(kQueryRadius);
    level.AddGameObject(spawner);

    // Turned half a turn about y: it moves along -z.
    auto* wallSpawner = new qCEntitySpawnerGo();
    wallSpawner->SetName("SampleFlareWall"_qs);
    wallSpawner->SetPosition(kWallStart);
    wallSpawner->SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    wallSpawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(wallSpawner);
    qCEntitySettings& wall = wallSpawner->GetSettings();
    auto* body = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(wall, "Body", true);
    body->m_fUniformScale = kWallSide;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    body->m_oProfile.SetAll(entry);
    auto* move = AddCpnt<qCEntityCpntBasicMoveSettings>(wall, "Move", true);
    move->m_oSpeedPicker.m_oDefault.SetFloat(kWallSpeed);
}
