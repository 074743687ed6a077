/*
 * Drives a grass field and a fuzz field from entity components. Both components push their
 * settings into the field on every last update, and the field's setters filter out values that did
 * not change, so no change tracking is needed here. The grass component hangs its node under the
 * scene graph's root and copies the entity's position to it, while the fuzz placer hangs its node
 * under the entity's own node. The settings classes read older layouts by the stored minor version
 * and name the component class that belongs to them.
 */
#include "world/EntityCpntGrassField.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/MainViewCamera.h"
#include "kernel/serialize/Serializer.h"
#include "maths/IntVector.h"
#include "meta/GoPtr.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
// Shared by both settings classes; T supplies the version numbers, so a raised constant in the
// class reaches the registration by itself.
template <class T>
void FillGrassCpntSettingsClass(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
void FillGrassCpntSettings(qIMetaClass* meta)
{
    FillGrassCpntSettingsClass<qCEntityCpntGrassFieldSettings>(meta, "Grass field");
}
void FillFuzzPlacerCpntSettings(qIMetaClass* meta)
{
    FillGrassCpntSettingsClass<qCEntityCpntFuzzPlacerSettings>(meta, "Fuzz Placer");
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGrassFieldSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGrassCpntSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGrassField, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntFuzzPlacerSettings, qIEntityCpntPlacerSettings, MetaClassOption_NoCopy,
                      &FillFuzzPlacerCpntSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFuzzPlacer, qIEntityCpntGraphicObjectPlacer, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Grass field settings

bool qCEntityCpntGrassFieldSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oGrass, nullptr) || !m_oMaterial.Serialize(s) ||
        !s.SerializeFloat(m_fGrassValue1, "") || !s.SerializeFloat(m_fGrassValue2, "") ||
        !s.SerializeFloat(m_fGrassValue3, "") || !s.SerializeBool(m_bGrassFlag, ""))
        return false;
    // The stored minor decides two fields independently. A 1.0 stream has the dropped pointer and
    // no count, 1.1 and 1.2 have both, and 1.3 has the count without the pointer.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 2)
    {
        // Older layouts held a game object that nothing reads any more.
        qCTGoPtr<qCGameObject> dropped;
        if (!dropped.Serialize(s))
            return false;
    }
    if (!s.SerializeBool(m_bFollowSceneWind, ""))
        return false;
    // Without a stored count, m_uGrassCount keeps its present value and the read still succeeds.
    return minor < 1 || s.SerializeUInt(m_uGrassCount, "");
}

const qIMetaClass* qCEntityCpntGrassFieldSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGrassField::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Grass field component

const qCEntityCpntGrassFieldSettings* qCEntityCpntGrassField::GetGrassSettings() const
{
    return static_cast<const qCEntityCpntGrassFieldSettings*>(m_pSettings);
}

void qCEntityCpntGrassField::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // The base class may leave the component without an entity; the field then stays uninitialised
    // and _UpdateGrassField returns early on its null node.
    if (!m_pEntity)
        return;
    m_oField.Init(m_pEntity->GetScene());
    // Without a scene graph the field is still set up, but its node has no parent.
    if (qCSceneGraph* graph = FindSceneGraph(m_pEntity->GetScene()))
        graph->GetRoot().AddChild(m_oField.GetNode());
}

void qCEntityCpntGrassField::Uninit()
{
    m_oField.Uninit();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntGrassField::LastUpdate(const qSTime&)
{
    _UpdateGrassField();
}

void qCEntityCpntGrassField::OnActivate()
{
    // The check keeps a repeated activation from registering the update twice; OnDeactivate
    // mirrors it with the same priority.
    if (!IsPhaseRegistered(EntityPhase_Last))
        RegisterLastUpdate(kLastUpdatePriority);
}

void qCEntityCpntGrassField::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Last))
        UnregisterLastUpdate(kLastUpdatePriority);
}

void qCEntityCpntGrassField::_UpdateGrassField()
{
    const qCEntityCpntGrassFieldSettings* settings = GetGrassSettings();
    qCBasic3dGraphNode* node = m_oField.GetNode();
    if (!settings || !m_pEntity || !node)
        return;
    // Values go in before Update, because a new height marks the bounds dirty and Update then
    // renews them in the same pass.
    m_oField.SetMaterial(settings->m_oMaterial);
    m_oField.SetGrassHeight(settings->m_fGrassValue1);
    m_oField.SetGrassWidthRatio(settings->m_fGrassValue2);
    m_oField.SetGrassHeightNoiseRatio(settings->m_fGrassValue3);
    m_oField.SetGrassNbQuad(i32(settings->m_uGrassCount));
    m_oField.SetGrassCameraOriented(settings->m_bGrassFlag);
    m_bLastGrassFlag = settings->m_bGrassFlag;

    // The setter marks the node dirty only when the position changed.
    node->SetPosition(m_pEntity->GetPosition());
    // Must follow SetPosition: when the points are rebuilt, ground rays start from the node's
    // world position.
    m_oField.Update(settings->m_oGrass);

    const qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(m_pEntity->GetScene());
    if (weather && weather->m_bSettingsActive && settings->m_bFollowSceneWind)
        m_oField.SetWind(weather->GetWind());
    else
    {
        // Reached when there is no weather context, its settings are inactive or this field does
        // not follow the wind. The default direction is set explicitly and the other wind values
        // stay as qSWeatherWind constructs them.
        qSWeatherWind calm;
        calm.m_v3WindDirection = qCWeatherSceneContext::GetDefaultWindDirection();
        m_oField.SetWind(calm);
    }

    const qCCamera* camera = nullptr;
    qCUInt2 viewport;
    // With no main view camera the shader keeps the last matrix it was given.
    if (!FindMainViewCamera(camera, viewport))
        return;
    qCMatrix4 viewProj;
    camera->GetViewProjMatrix(viewport, viewProj);
    m_oField.SetTopViewMatrix(viewProj);
}

// ---------------------------------------------------------------------------------------------
// Fuzz placer settings

bool qCEntityCpntFuzzPlacerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntPlacerSettings::Serialize(s) && m_oMaterial.Serialize(s) &&
           s.SerializeFloat(m_fFuzzValue1, "") && s.SerializeFloat(m_fFuzzValue2, "") &&
           s.SerializeFloat(m_fFuzzValue3, "") && s.SerializeBool(m_bFuzzFlag, "") && s.SerializeUInt(m_uFuzzCount, "");
}

const qIMetaClass* qCEntityCpntFuzzPlacerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFuzzPlacer::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Fuzz placer

void qCEntityCpntFuzzPlacer::Init(qCEntity* entity)
{
    qIEntityCpntGraphicObjectPlacer::Init(entity);
    if (!m_pEntity)
        return;
    // The field has to exist before the first update, which does nothing on an uninitialised
    // field.
    m_oField.Init();
    _UpdateFuzzField();
    m_pEntity->GetNode().AddChild(m_oField.GetNode());
}

void qCEntityCpntFuzzPlacer::Uninit()
{
    // Clearing the override first frees its params; the field's Uninit then finds them gone from
    // the set and just resets its pointers.
    m_oField.GetOverride().Clear();
    m_oField.Uninit();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntFuzzPlacer::LastUpdate(const qSTime& time)
{
    qIEntityCpntGraphicObjectPlacer::LastUpdate(time);
    _UpdateFuzzField();
}

void qCEntityCpntFuzzPlacer::_UpdateFuzzField()
{
    const auto* settings = static_cast<const qCEntityCpntFuzzPlacerSettings*>(m_pSettings);
    // Also covers an update that comes before Init or after Uninit.
    if (!settings || !m_oField.IsInitialised())
        return;
    m_oField.SetMaterial(settings->m_oMaterial);
    m_oField.SetGrassHeight(settings->m_fFuzzValue1);
    m_oField.SetGrassWidthRatio(settings->m_fFuzzValue2);
    m_oField.SetGrassHeightNoiseRatio(settings->m_fFuzzValue3);
    m_oField.SetGrassNbQuad(i32(settings->m_uFuzzCount));
    m_oField.SetGrassCameraOriented(settings->m_bFuzzFlag);
    // Points are handed over once per change, since doing it on every update would repeat the work
    // for the same points.
    if (m_bPointsChanged)
    {
        m_oField.SetPoints(m_vPoints);
        m_bPointsChanged = false;
    }
    // Without a game instance the field keeps the last eye position.
    if (const qIGame* game = qIGame::GetInstance())
        m_oField.SetViewPosition(game->GetFirstViewCamera().m_v3Eye);
}
