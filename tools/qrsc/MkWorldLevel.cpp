// The world sample level's objects ("Game\Sample_World.level.ot", written by qrsc mklevels; the
// program loads it with -withlevel=): a height map of 65 x 65 points over 256 x 256 units, far
// beside the other samples, whose height layer is a sine hill with a flat top 8 high, with an RGBA
// layer of four ground channels (by height and slope) and a byte mask of the top; a tile-mesh
// generator with two materials split halfway along x and a physic terrain generator; three static
// meshes (the cube, sphere and capsule of qgeom's samples) standing on the slope; and a dynamic box
// let go above the top at the start. Long after it came to rest, a timer switches on a thin
// detector round its resting place, which logs once when the box is there. A camera south of the
// hill looks north across it, the scenery before the top; its staging zone round the falling box
// outranks the sample cameras from the start, so pictures of this level show the terrain.
// Weather settings blow a steady wind; a fourth layer (RGBA, "Growth") masks grass on its channel 1
// in a patch before the camera, grown by a grass tiled generator in one green and swayed by the
// wind, and stones (small cubes) on its channel 2 behind the camera, scattered by a tile geometry
// generator; a limiter box there cuts one scatter tile out. A magenta decal (the soft round) lies on
// the slope before the camera. Behind the camera a local transform object carries a small cube
// 1.5 above itself. Before the camera, just above its eye, floats a quick-mesh platform with
// collision, a fence of cubes and spheres (drawn from a distribution) standing along a curve on its
// front edge, both against the sky in the picture's upper left; a static
// wall runs beside the decal, and a merge configuration merges the three static meshes into cluster
// files when the level is cooked (the carried box stays its own).
#include "cameras/CameraGameObject.h"
#include "cameras/CameraInterface.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_objects/Detector.h"
#include "game_objects/LocalTransformGo.h"
#include "physics/PhysicGameObjects.h"
#include "ui/tools/EditionNoteGo.h"
#include "SampleTimeline.h"
#include "physics/StaticWall.h"
#include "world/BasicHeightMapGo.h"
#include "world/BasicHeightMapLimiterGo.h"
#include "world/CurvedMeshGo.h"
#include "world/DecalGo.h"
#include "world/DistribSettingsGo.h"
#include "world/HeightMapGrassTiledGenerator.h"
#include "world/HmGeneratorTileGeom.h"
#include "world/HmGeneratorPhysicTerrain.h"
#include "world/HmGeneratorTileMesh.h"
#include "world/MergeMeshCookConfigGo.h"
#include "world/QuickMeshGo.h"
#include "world/StaticMeshGo.h"
#include "world/WeatherSettingsGo.h"
#include "SampleEntities.h"
#include "SampleIds.h"

#include <algorithm>
#include <cmath>

void AddWorldSampleObjects(qCGameLevel& level);

namespace
{
constexpr u32 kPoints = 65;
constexpr f32 kSize = 256.0f;
constexpr f32 kWorldCell = kSize / f32(kPoints);
const qCVec3 kWorldCorner(200.0f, 0.0f, -128.0f);
constexpr f32 kTop = 8.0f;
// The detector is switched on at 4 s, long after the box (let go 12 units above the top) came
// to rest.
constexpr f32 kWorldRestCheck = 4.0f;
// South of the hill, looking north across it and down at the slope the scenery stands on.
const qCVec3 kWorldEye(315.0f, 14.0f, -85.0f);
const qCVec3 kWorldLookAt(315.0f, 2.0f, -38.0f);

// Flat within 3 points of the centre, then a half sine down to 0 over the next 20 points.
f32 Hill(u32 x, u32 z)
{
    const f32 dx = f32(x) - 32.0f;
    const f32 dz = f32(z) - 32.0f;
    const f32 r = std::sqrt(dx * dx + dz * dz);
    const f32 t = std::clamp((r - 3.0f) / 20.0f, 0.0f, 1.0f);
    return kTop * (0.5f + 0.5f * std::cos(3.14159265f * t));
}

// The growth patches in grid points: grass before the camera (in the picture's lower right, clear
// of the ground and mesh checks of the world picture test), stones behind it.
constexpr u32 kGrassX0 = 22, kGrassX1 = 27, kGrassZ0 = 14, kGrassZ1 = 18;
constexpr u32 kStonesX0 = 40, kStonesX1 = 58, kStonesZ0 = 1, kStonesZ1 = 8;

qCVec3 PointAt(u32 x, u32 z)
{
    return kWorldCorner + qCVec3(f32(x) * kWorldCell, Hill(x, z), f32(z) * kWorldCell);
}

// A note for the level's editors behind the camera, out of the view, turned to the camera.
void AddWorldEditionNote(qCGameLevel& level)
{
    auto* note = AddObject<qCEditionNoteGo>(level, "SampleWorldNote");
    note->SetPosition(kWorldEye + qCVec3(0.0f, -4.0f, -30.0f));
    note->GetTextComponent().SetText("World sample\nterrain, scenery, grass"_qs);
    note->m_sDescription = "The world sample: a hill with its generators, meshes, a decal and a falling box."_qs;
    note->m_sUrl = "README.md"_qs;
    note->m_bFaceCamera = true;
}

// The platform's top centre, its underside at the camera's eye height, and its half size.
const qCVec3 kPlatformCentre(304.0f, 15.0f, -55.0f);
constexpr f32 kPlatformHalf = 4.0f;

void AddWorldBuildingObjects(qCGameLevel& level, qCStaticMeshGO* carried)
{
    auto* platform = AddObject<qCQuickMeshGo>(level, "SampleWorldPlatform");
    platform->m_oPath.Clear();
    const f32 h = kPlatformHalf;
    for (const qCVec3& corner : {qCVec3(h, 0, -h), qCVec3(-h, 0, -h), qCVec3(-h, 0, h), qCVec3(h, 0, h)})
        platform->m_oPath.AddPoint(kPlatformCentre + corner);
    platform->m_oPath.UpdateLength();
    platform->m_fHeight = 1.0f;
    platform->m_oMaterial.Set("Materials"_qs, "Unlit.mat.ot"_qs);
    platform->m_oCollisionFilter = qCPhysicFilter(-1, 1, ~u64(0));

    // Along the platform's front edge, bending back at its ends.
    auto* curve = AddObject<qCCurve3dGo>(level, "SampleWorldFenceCurve");
    curve->m_oControlLine.Clear();
    const qCVec3 lift(0.0f, 0.5f, 0.0f);
    curve->m_oControlLine.AddPoint(kPlatformCentre + lift + qCVec3(-h + 0.5f, 0, -h + 2.0f));
    curve->m_oControlLine.AddPoint(kPlatformCentre + lift + qCVec3(-h + 1.5f, 0, -h + 0.5f));
    curve->m_oControlLine.AddPoint(kPlatformCentre + lift + qCVec3(h - 1.5f, 0, -h + 0.5f));
    curve->m_oControlLine.AddPoint(kPlatformCentre + lift + qCVec3(h - 0.5f, 0, -h + 2.0f));
    curve->m_oControlLine.UpdateLength();
    curve->RebuildSampledLine();
    auto* parts = AddObject<qCDistribSettingsGo>(level, "SampleWorldFenceParts");
    parts->AddValue(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), 2.0f);
    parts->AddValue(qCResourceRef("Meshes"_qs, "Sphere.ogeo"_qs), 1.0f);
    auto* fence = AddObject<qCCurvedMeshGo>(level, "SampleWorldFence");
    fence->m_pCurve.SetPath("SampleWorldFenceCurve"_qs);
    fence->m_pDistribSettings.SetPath("SampleWorldFenceParts"_qs);
    fence->m_fSpacing = 0.25f;
    fence->m_uSeed = 143;

    // Beside the decal, on the slope: collision only.
    auto* wall = AddObject<qCStaticWallGo>(level, "SampleWorldWall");
    wall->m_oLine.m_v3Points.Clear();
    wall->m_oLine.m_v3Points.Append(PointAt(36, 14));
    wall->m_oLine.m_v3Points.Append(PointAt(40, 14));
    wall->m_oLine.m_v3Points.Append(PointAt(40, 18));
    wall->m_oFilter = qCPhysicFilter(-1, 1, ~u64(0));

    // The static meshes merge by material when the level is cooked; the carried box moves, so it
    // stays out.
    carried->m_bIgnoredByMerge.m_uState = 1;
    auto* merge = AddObject<qCMergeMeshCookConfigGo>(level, "SampleWorldMerge");
    merge->m_uMaxGameObjectVertex = 20000;
    merge->m_uMaxVertexCluster = 60000;
    merge->m_fRadiusMaxCluster = 100.0f;
}
} // namespace

void AddWorldSampleObjects(qCGameLevel& level)
{
    auto* map = AddObject<qCBasicHeightMapGo>(level, "SampleWorldTerrain");
    map->SetPosition(kWorldCorner);
    map->SetSize(qCVec2(kSize, kSize));
    map->SetCounts(kPoints, kPoints);

    auto* heights = new qCHmInputLayerHeight;
    heights->SetName("Hill"_qs);
    heights->SetCounts(kPoints, kPoints);
    auto* colours = new qCHmInputLayerColor;
    colours->SetName("Ground"_qs);
    colours->SetCounts(kPoints, kPoints);
    colours->m_bFourChannels = true;
    colours->SetChannelName(0, "Grass"_qs);
    colours->SetChannelName(1, "Earth"_qs);
    colours->SetChannelName(2, "Rock"_qs);
    colours->SetChannelName(3, "Snow"_qs);
    auto* mask = new qCHmInputLayerByteColorChannel;
    mask->SetName("Top"_qs);
    mask->SetCounts(kPoints, kPoints);
    auto* growth = new qCHmInputLayerColor;
    growth->SetName("Growth"_qs);
    growth->SetCounts(kPoints, kPoints);
    growth->m_bFourChannels = true;
    growth->SetChannelName(1, "Grass"_qs);
    growth->SetChannelName(2, "Stones"_qs);
    growth->GetPixels().Resize(kPoints * kPoints);
    heights->GetHeights().Resize(kPoints * kPoints);
    colours->GetPixels().Resize(kPoints * kPoints);
    mask->GetBytes().Resize(kPoints * kPoints);
    for (u32 z = 0; z < kPoints; ++z)
        for (u32 x = 0; x < kPoints; ++x)
        {
            const u32 i = x + kPoints * z;
            const f32 h = Hill(x, z);
            heights->GetHeights()[i] = h;
            const f32 slope = std::fabs(Hill(std::min(x + 1, kPoints - 1), z) - Hill(x > 0 ? x - 1 : 0, z));
            // Grass low, earth higher, rock on steep ground, snow on the top.
            u32 pixel = 0x000000FFu;
            if (h >= kTop - 0.01f)
                pixel = 0xFF000000u;
            else if (slope > 1.0f)
                pixel = 0x00FF0000u;
            else if (h > 2.0f)
                pixel = 0x0000FF00u;
            colours->GetPixels()[i] = pixel;
            mask->GetBytes()[i] = h >= kTop - 0.01f ? 255 : 0;
            const bool grass = x >= kGrassX0 && x <= kGrassX1 && z >= kGrassZ0 && z <= kGrassZ1;
            const bool stones = x >= kStonesX0 && x <= kStonesX1 && z >= kStonesZ0 && z <= kStonesZ1;
            growth->GetPixels()[i] = (grass ? 0x0000FF00u : 0u) | (stones ? 0x00FF0000u : 0u);
        }
    map->AddLayer(heights);
    map->AddLayer(colours);
    map->AddLayer(mask);
    map->AddLayer(growth);

    auto* surface = new qCHmGeneratorTileMesh;
    surface->SetName("Surface"_qs);
    surface->m_uTileSize = 32;
    surface->m_oMaterial.Set("Materials"_qs, "Lit.mat.ot"_qs);
    surface->m_oSecondMaterial.Set("Materials"_qs, "Unlit.mat.ot"_qs);
    surface->m_v2Split = qCVec2(kSize * 0.5f, qIHmGeneratorTiledGeometry::kNoSplit);
    map->AddGenerator(surface);
    auto* collision = new qCHmGeneratorPhysicTerrain;
    collision->SetName("Collision"_qs);
    collision->m_oFilter = qCPhysicFilter(-1, 1, ~u64(0));
    // Both build when the level enters the scene: the source level carries only the layers.
    map->AddGenerator(collision);

    // About 4000 roots in the grass patch, four tiles a side.
    auto* grass = new qCHeightMapGrassTiledGenerator;
    grass->SetName("Grass"_qs);
    grass->m_oMaterial.Set("Materials"_qs, "Grass.mat.ot"_qs);
    grass->m_oMaskSelector.m_uLayerIndex = 3;
    grass->m_oMaskSelector.m_uChannel = 1;
    grass->m_oGrassSettings.m_fDensity = 10.0f;
    grass->m_oGrassSettings.m_uSeed = 142;
    grass->m_fGrassHeight = 1.5f;
    grass->m_fGrassWidthRatio = 0.15f;
    grass->m_fGrassHeightNoiseRatio = 0.5f;
    grass->m_uGrassNbQuad = 2;
    map->AddGenerator(grass);
    // Seven tiles a side of about 39 units: the limiter below holds one whole.
    auto* stones = new qCHmGeneratorTileGeom;
    stones->SetName("Stones"_qs);
    stones->m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    stones->m_fDensity = 0.5f;
    stones->m_v2ScaleRange = qCVec2(0.3f, 0.7f);
    stones->m_v2YawRange = qCVec2(0.0f, 3.1415927f);
    stones->m_oMaskSelector.m_uLayerIndex = 3;
    stones->m_oMaskSelector.m_uChannel = 2;
    map->AddGenerator(stones);
    // Round the scatter tile of points 45 to 55 in x and 0 to 10 in z, and no other whole tile;
    // behind the camera and off to its right, its debug box out of the pictures.
    auto* limiter = AddObject<qCBasicHeightMapLimiterGo>(level, "SampleWorldLimiter");
    limiter->SetPosition(kWorldCorner + qCVec3(50.0f * kWorldCell, 0.0f, 5.0f * kWorldCell));
    limiter->SetBoxSize(qCVec3(10.5f * kWorldCell, 3.0f, 10.7f * kWorldCell));

    // Five units across, looking down at the slope in the picture's lower middle; the terrain's
    // triangles it touches are kept whole, so its mesh reaches a little beyond.
    auto* decal = AddObject<qCDecalGo>(level, "SampleWorldDecal");
    decal->m_oTexture.Set("Textures"_qs, "SoftRound.png"_qs);
    decal->m_cColor = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    decal->m_fSize = 2.5f;
    decal->m_fDepth = 8.0f;
    decal->SetPosition(PointAt(32, 17) + qCVec3(0.5f * kWorldCell, 4.0f, 0.0f));

    auto* carried = AddObject<qCStaticMeshGO>(level, "SampleWorldCarriedBox");
    carried->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    carried->SetPosition(PointAt(25, 4));
    auto* carrier = AddObject<qCLocalTransformGo>(level, "SampleWorldCarrier");
    carrier->SetPosition(PointAt(25, 4));
    carrier->m_pLocalTransformedGo.SetPath("level:SampleWorldCarriedBox"_qs);
    carrier->m_v3InitLocalTranslation = qCVec3(0.0f, 1.5f, 0.0f);
    carrier->m_bActiveOnStart = true;

    auto* weather = AddObject<qCWeatherSettingsGo>(level, "SampleWorldWeather");
    weather->m_bWindEnabled = true;
    weather->m_v3WindDirection = qCVec3(1.0f, 0.0f, 0.3f);
    weather->m_fWindSpeed = 0.5f;
    weather->m_fWindForce = 100.0f;
    weather->m_fWindFrequency = 1.0f;

    const struct
    {
        const char* m_pName;
        const char* m_pFile;
        u32 m_uX;
        u32 m_uZ;
        f32 m_fLift;
    } meshes[] = {
        {"SampleWorldCube", "Cube.ogeo", 20, 24, 2.0f},
        {"SampleWorldSphere", "Sphere.ogeo", 26, 20, 2.0f},
        {"SampleWorldCapsule", "Capsule.ogeo", 38, 22, 4.0f},
    };
    for (const auto& m : meshes)
    {
        auto* mesh = AddObject<qCStaticMeshGO>(level, m.m_pName);
        mesh->GetGeometry().m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(m.m_pFile));
        // Four times their size: the camera sees them from afar.
        mesh->GetGeometry().SetUniformScale(4.0f);
        mesh->SetPosition(PointAt(m.m_uX, m.m_uZ) + qCVec3(0.0f, m.m_fLift, 0.0f));
    }

    const qCVec3 top = PointAt(32, 32);
    auto* box = AddObject<qCPhysicDynamicBoxGo>(level, "SampleWorldBox");
    box->m_v3HalfExtent = qCVec3(0.5f, 0.5f, 0.5f);
    qCMatrix4 start;
    start.SetTranslation(top + qCVec3(0.0f, 12.0f, 0.0f));
    box->SetMatrix(start);
    auto* detector = AddObject<qCDetectorGo>(level, "SampleWorldRestDetector");
    detector->SetPosition(top + qCVec3(0.0f, 0.5f, 0.0f));
    detector->m_oExtent = qCExtentUnion(qCVec3(0.5f, 0.02f, 0.5f));
    detector->m_bDetectOnStart = false;
    detector->m_bAutoDeactivate = true;
    detector->m_oTargets.Append("level:SampleWorldBox"_qs);
    auto* rested = new qCLogGameCall();
    rested->m_sMsg = qCTStringRef<qChar>("Sample world: the box rests on the terrain");
    rested->m_eLevel = qSLogLevel::Info;
    detector->m_oTargetEntersSignal.AddCall(rested, true);

    auto* camera = AddObject<qCCameraGameObject>(level, "SampleWorldCamera");
    camera->m_v3Position = kWorldEye;
    camera->m_v3FixedLookAt = kWorldLookAt;
    auto* staging = AddObject<qCCameraStagingGO>(level, "SampleWorldStaging");
    staging->SetPosition(top);
    staging->m_oActivatorPtr.SetPath("SampleWorldBox"_qs);
    staging->m_oCameraPtr.SetPath("SampleWorldCamera"_qs);
    // Round the box from its start 12 above the top down to its rest, out of the way of the view.
    staging->m_v3BoxMin = qCVec3(-3.0f, 0.0f, -3.0f);
    staging->m_v3BoxMax = qCVec3(3.0f, 25.0f, 3.0f);
    staging->m_iPriority = 10;
    staging->m_bDetectionAtStart = true;

    AddWorldBuildingObjects(level, carried);

    AddTimedCall(level, "SampleWorldTimer", kWorldRestCheck, "level:SampleWorldRestDetector", kEnableDetectionMethod);
    AddWorldEditionNote(level);
}
