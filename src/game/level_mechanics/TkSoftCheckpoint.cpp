/*
 * Two level props share this code: one hands the game scene a respawn transform when it activates,
 * the other runs a pad vibration through the scene's input context. Both find their scene through
 * PropScene and do nothing further at activation without a game scene. The vibration keeps only
 * the serial of its request and looks the request up again before each use. Its value pickers are
 * bound in ResolveLinks, read in OnActivate, and intensity changes then reach the running request
 * through a callback. Its stored layout has changed over several minors, and Serialize reads and
 * writes all of them.
 */
#include "game/level_mechanics/TkSoftCheckpoint.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSoftCheckpointSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklin Soft Checkpoint"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntSoftCheckpointSettings::kVersionMinor);
}
void FillVibrationSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Vibration"_qs);
    // This is the minor that Serialize branches on, so a change to the stored fields needs a new
    // minor and a matching branch there.
    metaClass->SetVersion(1, qCTkEntityCpntVibrationSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Gives null for a null entity as well as for a scene of another type, so one check of the result
// covers both.
qCTkGameScene* PropScene(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntSoftCheckpointSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSoftCheckpointSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSoftCheckpoint, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntVibrationSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillVibrationSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntVibration, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Soft checkpoint

bool qCTkEntityCpntSoftCheckpointSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && m_oRespawnPoint.Serialize(s);
}

const qIMetaClass* qCTkEntityCpntSoftCheckpointSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSoftCheckpoint::s_pMetaClass;
}

void qCTkEntityCpntSoftCheckpointSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The result is dropped here; GetRespawnPoint later reads the reference through GetTarget.
    m_oRespawnPoint.Get(GoPtrReason_Other);
}

void qCTkEntityCpntSoftCheckpointSettings::Reresolve()
{
    m_oRespawnPoint._Reresolve();
}

void qCTkEntityCpntSoftCheckpointSettings::UnloadResources()
{
    m_oRespawnPoint.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

// Writes both outputs on every path: the dummy's transform if there is one, else the entity's,
// else the origin with the identity rotation.
void qCTkEntityCpntSoftCheckpoint::GetRespawnPoint(qCVec3& position, qCQuaternion& rotation) const
{
    const auto* settings = static_cast<const qCTkEntityCpntSoftCheckpointSettings*>(m_pSettings);
    const qCGameObject* dummy = settings ? settings->m_oRespawnPoint.GetTarget() : nullptr;
    if (dummy)
    {
        position = dummy->GetPosition();
        rotation = dummy->GetRotation();
        return;
    }
    position = m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    rotation = m_pEntity ? m_pEntity->GetRotation() : qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
}

void qCTkEntityCpntSoftCheckpoint::OnActivate()
{
    qCTkGameScene* scene = PropScene(m_pEntity);
    if (!scene)
        return;
    qCVec3 position;
    qCQuaternion rotation;
    GetRespawnPoint(position, rotation);
    const qCEntitySettings* settings = m_pEntity->GetEntitySettings();
    const qCGameObject* owner = settings ? settings->GetOwnerGo() : nullptr;
    // The third argument is the name of the object that owns the entity settings, or an empty
    // string without settings or owner.
    scene->SetSoftCheckpoint(position, rotation, owner ? qCTString<qChar>(owner->GetName()) : qCTString<qChar>());
}

void qCTkEntityCpntSoftCheckpoint::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    if (!renderer)
        return;
    qCVec3 position;
    qCQuaternion rotation;
    // The same lookup as in OnActivate, so the drawing shows what an activation at this moment
    // would record.
    GetRespawnPoint(position, rotation);
    renderer->DrawLine(position, position + qCVec3(0.0f, 100.0f, 0.0f), qSImDrawParams());
    renderer->DrawArrow(position, position + rotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f)), 0.2f, 0.1f, 0.0f,
                        qSImDrawParams());
}

// ---------------------------------------------------------------------------------------------
// Vibration

qCTkEntityCpntVibrationSettings::qCTkEntityCpntVibrationSettings()
    : m_oIntensity(this, qCEntityValueUnion(1.0f), true), m_oDuration(this, qCEntityValueUnion(1.0f), true)
{
}

// Field order by stored minor: 0 has a dropped integer, motor, intensity; 1 adds duration at the
// end; 2 has motor, intensity, duration, pad; 3 has motor, pad and the two pickers as objects. The
// order of the calls below is the file layout.
bool qCTkEntityCpntVibrationSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // The version tested is that of the settings base, not of this class: base minor 5 still
    // forces the flag, 6 keeps what the base call left.
    if (!saving &&
        s.GetClassVersion(qIEntityCpntSettings::GetStaticMetaClass()->GetTypeId()).m_uMinor <= kLastOneShotBaseMinor)
        m_bAutoDeactivate = true;
    // Written at the stored minor too, so that older layouts can be produced.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    i32 dropped = 0;
    if (minor <= 1 && !s.SerializeInt(dropped, ""))
        return false;
    if (!s.SerializeInt(m_iMotorSelector, ""))
        return false;
    if (minor <= 2)
    {
        // Starting from the pickers' defaults serves both directions: saving an old layout writes
        // them, and loading minor 0, which has no duration, keeps the default. A minor 0 file with
        // intensity 0.6 ends up with 0.6 and a duration of 1.0.
        f32 intensity = m_oIntensity.m_oDefault.GetFloat(), duration = m_oDuration.m_oDefault.GetFloat();
        if (!s.SerializeFloat(intensity, "") || (minor >= 1 && !s.SerializeFloat(duration, "")))
            return false;
        if (!saving)
        {
            m_oIntensity.m_oDefault.SetFloat(intensity);
            m_oDuration.m_oDefault.SetFloat(duration);
        }
    }
    if (minor >= 2 && !s.SerializeInt(m_iPad, ""))
        return false;
    return minor < 3 || (s.SerializeObject(m_oIntensity, "") && s.SerializeObject(m_oDuration, ""));
}

const qIMetaClass* qCTkEntityCpntVibrationSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntVibration::s_pMetaClass;
}

void qCTkEntityCpntVibrationSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oIntensity.AcquireValueResources();
    m_oDuration.AcquireValueResources();
}

void qCTkEntityCpntVibrationSettings::UnloadResources()
{
    m_oIntensity.ReleaseValueResources();
    m_oDuration.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntVibration::~qCTkEntityCpntVibration()
{
    Stop();
}

void qCTkEntityCpntVibration::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntVibrationSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_oIntensity.Bind(m_pEntity, settings->m_oIntensity);
    m_oDuration.Bind(m_pEntity, settings->m_oDuration);
    m_oIntensity.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntVibration::OnIntensityChanged>(this));
}

void qCTkEntityCpntVibration::UnresolveLinks()
{
    // The callback goes first, so that nothing reported while unbinding reaches this component.
    m_oIntensity.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    m_oIntensity.Unbind();
    m_oDuration.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntVibration::UnbindPersistentData()
{
    // Ends a pulse too, which OnDeactivate lets run on.
    Stop();
    qIEntityCpnt::UnbindPersistentData();
}

qSTkVibrationRequest* qCTkEntityCpntVibration::GetRequest() const
{
    return m_pInput ? m_pInput->FindVibration(m_uRequest) : nullptr;
}

void qCTkEntityCpntVibration::Stop()
{
    if (qSTkVibrationRequest* request = GetRequest())
        m_pInput->StopVibration(request);
    m_uRequest = 0;
}

void qCTkEntityCpntVibration::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntVibrationSettings*>(m_pSettings);
    qCTkGameScene* scene = PropScene(m_pEntity);
    // Must come before m_pInput is replaced, because the old request is looked up through the old
    // context. It also makes a repeated activation restart the vibration instead of adding a
    // second one.
    Stop();
    m_pInput = scene ? scene->GetInputSceneContext() : nullptr;
    // A negative pad means no vibration; the test precedes the cast below, which would turn -1
    // into 4294967295.
    if (!settings || !m_pInput || settings->m_iPad < 0)
        return;
    // Only the low byte counts: 256 selects the first motor like 0, and -1 becomes 255, which
    // means both.
    const u8 motor = u8(settings->m_iMotorSelector & 0xFF);
    const f32 intensity = m_oIntensity.GetFloat();
    const qSTkVibrationRequest* request =
        settings->m_bAutoDeactivate
            ? m_pInput->AddVibration(u32(settings->m_iPad), motor, intensity, m_oDuration.GetFloat())
            : m_pInput->AddVibration(u32(settings->m_iPad), motor, intensity);
    m_uRequest = request ? request->m_uSerial : 0u;
}

void qCTkEntityCpntVibration::OnDeactivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntVibrationSettings*>(m_pSettings);
    // A pulse runs to its end after its one-shot component stopped.
    if (settings && !settings->m_bAutoDeactivate)
        Stop();
}

void qCTkEntityCpntVibration::OnIntensityChanged(const qCEntityValueUnion& value)
{
    qSTkVibrationRequest* request = GetRequest();
    // A request that was found implies a non-null m_pInput. If it is gone or refuses the value,
    // the serial is forgotten and further changes do nothing until the next activation.
    if (!request || !m_pInput->SetVibrationIntensity(request, value.GetFloat()))
        m_uRequest = 0;
}
