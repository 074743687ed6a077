// The player sample level's objects ("Game\Sample_Player.level.ot", written by qrsc mklevels,
// linked from the root level): the game's root settings ("Tk Root Settings") whose play level
// record 0 names this level's stream, the in-game settings naming the entity settings of the
// first playable character ("Tk Player Settings"), and the game pipeline's look:
// - render settings applied at game start with a dark height fog in a thin band over the ground,
//   thickening from 11 to 30 units from the camera (the far ground darkens beyond the prop);
// - a LOD manager measuring from the main camera with one category "SampleProps" of three levels
//   (0, 6, 20 units), and two props that show a cube at their first two levels and nothing at the
//   last; they stand 40 units away, out of the picture, so that they never hide the ground;
// - a sun entity that hands its direction to the fog, and a spot light entity with its light cone,
//   both beside the props.
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game/core/TkEntityCpntLightCone.h"
#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkEntityCpntSunIdentifier.h"
#include "game/core/TkFogSettings.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkLod.h"
#include "game/core/TkRootSettingsGo.h"
#include "game_framework/GameLevel.h"
#include "game_objects/render/RenderSettingsGo.h"

#include <cmath>

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName);
void AddPlayerCharacterObjects(qCGameLevel& level);

namespace
{
qCEntitySettings& AddEntity(qCGameLevel& level, const char* name, const qCVec3& at)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    spawner->SetPosition(at);
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    return spawner->GetSettings();
}

template <class T>
T* AddCpnt(qCEntitySettings& entity, const char* name, bool active)
{
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    settings->m_bInitiallyActive = active;
    entity.AddCpntSettings(settings);
    return settings;
}

void SetMesh(qCEntityCpnt3dGraphicObjectSettings& body, const char* mesh, f32 scale)
{
    body.m_fUniformScale = scale;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(mesh));
    body.m_oProfile.SetAll(entry);
}

void AddLook(qCGameLevel& level)
{
    auto* settings = new qCRenderSettingsGo();
    settings->SetName("SampleTkLook"_qs);
    settings->m_bAutoApply = true;
    auto* height = new qCTkHeightFogSettings;
    // The demo run compares the far and near ground with this colour.
    height->m_oFogColor = qCColor(0.0f, 0.0f, 0.05f, 1.0f);
    height->m_fHeightStart = 0.0f;
    height->m_fHeightEnd = 0.5f;
    height->m_v2DepthRange = qCVec2(11.0f, 30.0f);
    settings->AddSettings(height);
    level.AddGameObject(settings);

    auto* manager = new qCTkLodManagerGo();
    manager->SetName("SampleLodManager"_qs);
    manager->m_uComputerClassId = qCTkLodComputerCameraDistance::kTypeId;
    manager->m_pComputer = new qCTkLodComputerCameraDistance;
    auto* category = new qCTkLODCategory;
    category->m_oName = qCHashId("SampleProps"_qs);
    for (f32 distance : {0.0f, 6.0f, 20.0f})
    {
        auto* lod = new qCTkLODSettings;
        lod->m_oDistance.SetAll(distance);
        lod->m_uSpreadSteps = 2;
        category->m_vLevels.Append(lod);
    }
    manager->m_vCategories.Append(category);
    level.AddGameObject(manager);
}

// A prop whose LOD shows a full cube near, a small one further and nothing far.
void AddLodProp(qCGameLevel& level, const char* name, const qCVec3& at)
{
    qCEntitySettings& prop = AddEntity(level, name, at);
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(prop, "Near", false), "Cube.ogeo", 1.0f);
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(prop, "Mid", false), "Cube.ogeo", 0.5f);
    auto* lod = AddCpnt<qCTkEntityCpntLodSettings>(prop, "Lod", true);
    lod->m_oCategory = qCHashId("SampleProps"_qs);
    for (const char* level : {"Near", "Mid", ""})
    {
        qCEntityCpntPicker& picker = *lod->m_vLevelCpnts.AppendDefault();
        if (*level)
            picker.m_oMainId.SetNameString(qCTString<qChar>(level));
    }
}
} // namespace

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName)
{
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    qCTkLevelSettingsItemDesc& first = root->GetLevel(0);
    first.m_oLevelRef.Set(qCTStringRef<>(archive), qCTStringRef<>(levelName));
    first.m_bCanBeLoaded = true;
    level.AddGameObject(root);

    auto* inGame = new qCTkInGameSettingsGo();
    inGame->SetName("Tk InGame Settings"_qs);
    inGame->GetCharacterPointers()[0]->SetPath("Tk Player Settings"_qs);
    level.AddGameObject(inGame);

    AddLook(level);
    AddLodProp(level, "SampleLodPropA", qCVec3(-40.0f, 0.5f, 0.0f));
    AddLodProp(level, "SampleLodPropB", qCVec3(-40.0f, 0.5f, 8.0f));

    // The sun looks down and a little sideways, as the lit sample's directional light does.
    auto* sunSpawner = new qCEntitySpawnerGo();
    sunSpawner->SetName("SampleTkSun"_qs);
    sunSpawner->SetPosition(qCVec3(-40.0f, 10.0f, 0.0f));
    sunSpawner->SetRotation(qCQuaternion(std::sin(0.5236f), 0.0f, 0.0f, std::cos(0.5236f)));
    sunSpawner->m_bMayBeOutsideSectors = true;
    AddCpnt<qCTkEntityCpntSunIdentifierSettings>(sunSpawner->GetSettings(), "Sun", true);
    level.AddGameObject(sunSpawner);

    qCEntitySettings& lamp = AddEntity(level, "SampleTkConeLamp", qCVec3(-44.0f, 4.0f, 4.0f));
    auto* spot = AddCpnt<qCEntityCpntSpotLightSettings>(lamp, "Spot", true);
    spot->m_oRange.m_oDefault.SetFloat(5.0f);
    spot->m_oConeAngle.m_oDefault.SetFloat(0.4f);
    SetMesh(*AddCpnt<qCTkEntityCpntLightConeSettings>(lamp, "Cone", true), "Capsule.ogeo", 1.0f);

    // The player character and its course (MkPlayerCharacter.cpp).
    AddPlayerCharacterObjects(level);
}
