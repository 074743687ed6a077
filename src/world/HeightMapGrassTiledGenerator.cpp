/*
 * Spreads grass roots over a height map tile by tile and keeps the grass material supplied with
 * its shader values. The map size and the density set the tile count, then each tile mesh is
 * filled with root points thinned by the mask layer. The tiles draw with one shared material
 * instance: its parameters are added first, the settings are copied in afterwards, and wind,
 * collision map and camera values are refreshed on game updates. Writes skip parameters the set
 * lacks, so adding them has to come before the other two steps.
 */
#include "world/HeightMapGrassTiledGenerator.h"

#include "game_framework/GameScene.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/Camera.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "world/BasicHeightMapGo.h"
#include "world/WeatherSceneContext.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCHeightMapGrassTiledGenerator, qIHmGeneratorTiledGeometry, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          // Serialize takes its minor number from this registration when saving,
                          // so a field appended to the stream needs a higher minor here and a
                          // matching test there.
                          static_cast<qCMetaClass*>(meta)->SetVersion(qCHeightMapGrassTiledGenerator::kVersionMajor,
                                                                      qCHeightMapGrassTiledGenerator::kVersionMinor);
                          meta->SetLabel("Grass tiled generator"_qs);
                      })

namespace
{
// Indexes the name table in ParamName, so both must keep the same order; a new entry goes before
// ParamCount and its name at the same position.
enum EGrassParam : u32
{
    Param_HmPos,
    Param_HmSizeRatio,
    Param_HmFloorScale,
    Param_HmFloorTex,
    Param_HmUseColor,
    Param_GrassHeight,
    Param_GrassWidthRatio,
    Param_GrassHeightNoiseRatio,
    Param_GrassNbQuad,
    Param_GrassCameraOriented,
    Param_WindDirection,
    Param_WindSpeedForceFreq,
    Param_CollisionMap,
    Param_TopViewProjMat,
    Param_ViewProj,
    Param_CamPos,
    ParamCount
};

const qCHashId& ParamName(EGrassParam which)
{
    // Built on the first call and kept, so the names are hashed once and not on each parameter
    // write during GameUpdate.
    static const qCHashId names[ParamCount] = {
        qCHashId("_hmPos"_qs),          qCHashId("_hmSizeRatio"_qs),
        qCHashId("_hmFloorScale"_qs),   qCHashId("_hmFloorTex"_qs),
        qCHashId("_hmUseColor"_qs),     qCHashId("_grassHeight"_qs),
        qCHashId("_grassWidthRatio"_qs), qCHashId("_grassHeightNoiseRatio"_qs),
        qCHashId("_grassNbQuad"_qs),    qCHashId("_grassCameraOriented"_qs),
        qCHashId("_windDirection"_qs),  qCHashId("_windSpeedForceFreq"_qs),
        qCHashId("_collisionMap"_qs),   qCHashId("_topViewProjMat"_qs),
        qCHashId("_viewProj"_qs),       qCHashId("_CamPos"_qs),
    };
    return names[which];
}

// Added once: a set that already holds the name keeps its parameter.
template <class T, class Add>
void AddOnce(qCShaderParamSet& set, EGrassParam which, Add add)
{
    // The search is by name alone. A parameter that came with the material keeps its value and its
    // type, and calling the setup twice adds nothing.
    if (!set.FindParam(ParamName(which)))
        (set.*add)(ParamName(which));
}

// Written (and so marked changed) only where the set has the parameter.
template <class P, class V>
void Write(qCShaderParamSet& set, EGrassParam which, const V& value)
{
    set.SetValue<P>(ParamName(which), value);
}

// Gives null for a missing pipeline, a missing layer or a layer of another kind, so callers need
// one test before reading camera or matrices. The kind check is what makes the static cast valid.
const qCViewRenderLayer* FindViewLayer(const qCRenderPipeline* pipeline, const qCTStringRef<>& name)
{
    const qIRenderLayer* layer = pipeline ? pipeline->FindLayer(name) : nullptr;
    return layer && layer->GetMetaClass()->IsKindOf(qCViewRenderLayer::GetStaticMetaClass())
               ? static_cast<const qCViewRenderLayer*>(layer)
               : nullptr;
}
} // namespace

bool qCHeightMapGrassTiledGenerator::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // Saving uses the registered version, loading the one stored in the stream, so older data is
    // read by its own layout.
    const u32 minor =
        saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // The order of these calls is the stream layout and must not change. The chain stops at the
    // first failure and leaves the later fields untouched.
    if (!qIHmGeneratorTiledGeometry::Serialize(s) || !s.SerializeObject(m_oMaskSelector, nullptr) ||
        !s.SerializeObject(m_oGrassSettings, nullptr) || !s.SerializeFloat(m_fGrassHeight, nullptr) ||
        !s.SerializeFloat(m_fGrassWidthRatio, nullptr) || !s.SerializeFloat(m_fGrassHeightNoiseRatio, nullptr) ||
        !s.SerializeUInt(m_uGrassNbQuad, nullptr) || !s.SerializeBool(m_bGrassCameraOriented, nullptr))
        return false;
    // Minor version 0 ends before the colour fields; loading it succeeds and leaves the three
    // members as they were.
    return minor < 1 || (s.SerializeString(m_sFloorScaleParamName, nullptr) &&
                         s.SerializeString(m_sFloorTexParamName, nullptr) && s.SerializeBool(m_bUseColor, nullptr));
}

void qCHeightMapGrassTiledGenerator::AttachToHeightMap(qCBasicHeightMapGo* map)
{
    qIHmGeneratorTiledGeometry::AttachToHeightMap(map);
    // Limits the mask to layers of colour bytes, since root generation keeps or drops a candidate
    // by the mask's byte at its place.
    m_oMaskSelector.Register(m_oSelectors, qIHmColorByteInputLayer::GetStaticMetaClass());
}

u32 qCHeightMapGrassTiledGenerator::GetTilesPerSide() const
{
    if (!m_pHeightMap)
        return 1;
    const qCVec2& size = m_pHeightMap->GetSize();
    // Aims at about 32000 candidates per tile. A 200 x 200 map at density 16 asks for 640000,
    // which is 20 tiles' worth; the root is 4.47, cut to 4 per side, so 16 tiles get about 40000
    // each. The product is taken in f64 to keep large maps precise.
    const f64 wanted = std::sqrt(f64(size.m_fY) * f64(size.m_fX) * f64(m_oGrassSettings.m_fDensity) / 32000.0);
    // Written as a negated test so that NaN, for instance from a negative density, enters here too
    // and ends as 1 tile; infinity gives the maximum. The cast to u32 below then sees only values
    // in range.
    if (!(wanted < f64(kMaxTilesPerSide)))
        return wanted >= f64(kMaxTilesPerSide) ? kMaxTilesPerSide : 1;
    // Small or sparse maps give a value below 1 and would otherwise end up with no tile at all.
    return wanted >= 1.0 ? u32(wanted) : 1;
}

void qCHeightMapGrassTiledGenerator::BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh)
{
    u32 countX = 0;
    u32 countZ = 0;
    GetPointsCount(countX, countZ);
    const qCVec2 cell = GetCellSize();
    // Tile entries 0 and 1 are the start and 2 and 3 the extent, counted in cells; m_fY of the
    // cell size runs along z. With cells of 0.5, a start of 32 and an extent of 16 give an origin
    // of 16 and a size of 8.
    const qCVec2 size(f32(tile.m_aiPoints[2]) * cell.m_fX, f32(tile.m_aiPoints[3]) * cell.m_fY);
    const qCVec2 origin(f32(tile.m_aiPoints[0]) * cell.m_fX, f32(tile.m_aiPoints[1]) * cell.m_fY);
    // Splits the root budget evenly, so all tiles together stay within kMaxRoots however dense the
    // settings are. The inner test avoids dividing by zero while the tile list is empty.
    const u32 share = kMaxRoots / (m_vTiles.GetCount() ? m_vTiles.GetCount() : 1);
    // With few tiles the share can exceed what one generation may draw, so the smaller limit
    // counts.
    const u32 cap = share < qCGrassFieldSettings::kMaxCandidates ? share : qCGrassFieldSettings::kMaxCandidates;
    m_oGrassSettings.GenerateOnHeightMap(mesh, m_oMaskSelector, GetHeightsSource(true), countX, countZ, cell, size,
                                         origin, cap);
}

void qCHeightMapGrassTiledGenerator::SetupMaterialParameters()
{
    qCMaterial* instance = m_pMaterialInstance.Get();
    if (!instance)
        return;
    qCShaderParamSet& set = instance->m_oParams;
    using S = qCShaderParamSet;
    AddOnce<qCVec2ShaderParam>(set, Param_HmPos, &S::AddVec2Param);
    AddOnce<qCVec2ShaderParam>(set, Param_HmSizeRatio, &S::AddVec2Param);
    AddOnce<qCVec2ShaderParam>(set, Param_HmFloorScale, &S::AddVec2Param);
    AddOnce<qCTextureShaderParam>(set, Param_HmFloorTex, &S::AddTextureParam);
    AddOnce<qCBoolShaderParam>(set, Param_HmUseColor, &S::AddBoolParam);
    AddOnce<qCFloatShaderParam>(set, Param_GrassHeight, &S::AddFloatParam);
    AddOnce<qCFloatShaderParam>(set, Param_GrassWidthRatio, &S::AddFloatParam);
    AddOnce<qCFloatShaderParam>(set, Param_GrassHeightNoiseRatio, &S::AddFloatParam);
    AddOnce<qCIntShaderParam>(set, Param_GrassNbQuad, &S::AddIntParam);
    AddOnce<qCBoolShaderParam>(set, Param_GrassCameraOriented, &S::AddBoolParam);
    AddOnce<qCVec3ShaderParam>(set, Param_WindDirection, &S::AddVec3Param);
    AddOnce<qCVec3ShaderParam>(set, Param_WindSpeedForceFreq, &S::AddVec3Param);
    AddOnce<qCTextureShaderParam>(set, Param_CollisionMap, &S::AddTextureParam);
    AddOnce<qCMatrix4ShaderParam>(set, Param_TopViewProjMat, &S::AddMatrix4Param);
    AddOnce<qCMatrix4ShaderParam>(set, Param_ViewProj, &S::AddMatrix4Param);
    AddOnce<qCVec3ShaderParam>(set, Param_CamPos, &S::AddVec3Param);
}

void qCHeightMapGrassTiledGenerator::ApplyMaterialParameters(qCMaterial& instance)
{
    qIHmGeneratorTiledGeometry::ApplyMaterialParameters(instance);
    qCShaderParamSet& set = instance.m_oParams;
    Write<qCBoolShaderParam>(set, Param_HmUseColor, m_bUseColor);
    // With colour off, the map values below are not written and keep their last content; only the
    // flag tells the shader.
    if (m_bUseColor && m_pHeightMap)
    {
        Write<qCVec2ShaderParam>(set, Param_HmPos, m_pHeightMap->GetUvOffset());
        Write<qCVec2ShaderParam>(set, Param_HmSizeRatio, m_pHeightMap->GetUvScale());
        const qCMaterial* mapMaterial = m_pHeightMap->GetMaterialInstance();
        // An empty name means the map material has no such parameter to copy, and the grass
        // material's own floor scale stays.
        if (!m_sFloorScaleParamName.IsEmpty())
        {
            qCVec2 scale(1.0f, 1.0f);
            // The cast also gives null when the name belongs to a parameter of another type; the
            // scale then falls back to 1, 1.
            const auto* named = mapMaterial ? dynamic_cast<const qCVec2ShaderParam*>(mapMaterial->m_oParams.FindParam(
                                                  qCHashId(m_sFloorScaleParamName)))
                                            : nullptr;
            if (named)
                scale = named->m_tValue;
            Write<qCVec2ShaderParam>(set, Param_HmFloorScale, scale);
        }
        if (!m_sFloorTexParamName.IsEmpty())
        {
            const auto* named = mapMaterial ? dynamic_cast<const qCTextureShaderParam*>(
                                                  mapMaterial->m_oParams.FindParam(qCHashId(m_sFloorTexParamName)))
                                            : nullptr;
            // A texture not found is written as an empty pointer, which clears one left from an
            // earlier map material.
            Write<qCTextureShaderParam>(set, Param_HmFloorTex, named ? named->m_tValue : qCTexturePtr());
        }
    }
    Write<qCFloatShaderParam>(set, Param_GrassHeight, m_fGrassHeight);
    Write<qCFloatShaderParam>(set, Param_GrassWidthRatio, m_fGrassWidthRatio);
    Write<qCFloatShaderParam>(set, Param_GrassHeightNoiseRatio, m_fGrassHeightNoiseRatio);
    Write<qCIntShaderParam>(set, Param_GrassNbQuad, i32(m_uGrassNbQuad));
    Write<qCBoolShaderParam>(set, Param_GrassCameraOriented, m_bGrassCameraOriented);
}

void qCHeightMapGrassTiledGenerator::GameUpdate(const qSTime&)
{
    qCMaterial* instance = m_pMaterialInstance.Get();
    if (!instance)
        return;
    qCShaderParamSet& set = instance->m_oParams;
    // A scene without weather sways the grass with the default wind.
    const qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(m_pHeightMap ? m_pHeightMap->GetScene() : nullptr);
    // Supplies speed, force and frequency when there is no weather; the direction has its own
    // default below.
    const qSWeatherWind fallback;
    const qSWeatherWind& wind = weather ? weather->GetWind() : fallback;
    const bool active = weather ? weather->m_bSettingsActive : true;
    const qCVec3 direction = weather ? wind.m_v3WindDirection : qCWeatherSceneContext::GetDefaultWindDirection();
    if (active)
    {
        // Works on a copy because the weather's wind is read-only here.
        qCVec3 normalised = direction;
        normalised.Normalize();
        Write<qCVec3ShaderParam>(set, Param_WindDirection, normalised);
        // Turns per second become radians per second and percent a fraction: speed 0.5 and force
        // 50 are sent as about 3.14 and 0.5.
        Write<qCVec3ShaderParam>(set, Param_WindSpeedForceFreq,
                                 qCVec3(wind.m_fWindSpeed * qCGrassShading::kTwoPi, wind.m_fWindForce * 0.01f,
                                        wind.m_fWindFrequency));
    }
    else
        Write<qCVec3ShaderParam>(set, Param_WindSpeedForceFreq, qCVec3(0.0f, 0.0f, 0.0f));

    const qCRenderPipeline* pipeline = GetMainViewPipeline();
    if (const qIRenderLayer* top = pipeline ? pipeline->FindLayer("Top View Layer"_qs) : nullptr)
    {
        // Without a target the last bound texture stays. This needs only a layer of that name,
        // whereas the matrix below needs a view layer with a camera.
        if (top->m_oTarget)
            Write<qCTextureShaderParam>(set, Param_CollisionMap, top->m_oTarget->m_aColorTextures[0]);
        const qCViewRenderLayer* view = FindViewLayer(pipeline, "Top View Layer"_qs);
        if (view && view->m_pCamera)
        {
            qCMatrix4 m;
            // Projection times view, in this order, takes a world position into the top view,
            // where the shader looks up the collision map.
            m.SetProduct(view->m_mProjection, view->m_mView);
            Write<qCMatrix4ShaderParam>(set, Param_TopViewProjMat, m);
        }
    }
    const qCViewRenderLayer* base = FindViewLayer(pipeline, "Base Layer"_qs);
    // The camera test guards the eye position read below; without a camera, matrix and position
    // keep their previous values.
    if (base && base->m_pCamera)
    {
        qCMatrix4 m;
        m.SetProduct(base->m_mProjection, base->m_mView);
        Write<qCMatrix4ShaderParam>(set, Param_ViewProj, m);
        Write<qCVec3ShaderParam>(set, Param_CamPos, base->m_pCamera->m_v3Eye);
    }
}
