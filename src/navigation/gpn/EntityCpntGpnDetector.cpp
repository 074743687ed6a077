/*
 * Turns the result of a traverser component into published values, callbacks and the switching of
 * linked components. ResolveLinks finds the linked components, and without a traverser Detect
 * returns before doing anything. Depending on the settings, activation either runs a single Detect
 * at once or registers a step update that calls Detect until deactivation. The count kept from the
 * previous Detect decides what is reported as a change, so it has to be updated in step with what
 * listeners were told.
 */
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"

#include <cmath>

namespace
{
void FillDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Detector"_qs);
    metaClass->SetVersion(qCEntityCpntGpnDetectorSettings::kVersionMajor,
                          qCEntityCpntGpnDetectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

void Publish(const qCEntityValueListeners& listeners, const qCEntityValueUnionArg& value)
{
    PublishEntityValue(listeners, value);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGpnDetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDetectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnDetector, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntGpnDetectorSettings::qCEntityCpntGpnDetectorSettings()
{
    m_oDistanceOrigin.SetOwner(this);
    // The picker is limited by settings class here, while ResolveLinks asks for the matching
    // component class.
    m_oTraverserCpnt.m_pRequiredClass = qCEntityCpntGpnTraverserSettings::s_pMetaClass;
}

bool qCEntityCpntGpnDetectorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Fields added later are read last and only if the stored minor version has them, so the order
    // must not change. Data of minor 2, for example, yields start, while-detected and traverser,
    // and leaves the end picker and the distance origin as constructed.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oDetectStartCpnt, "") && s.SerializeObject(m_oWhileDetectedCpnt, "") &&
           (minor < 1 || s.SerializeObject(m_oTraverserCpnt, "")) &&
           (minor < 3 || s.SerializeObject(m_oDetectEndCpnt, "")) &&
           (minor < 4 || s.SerializeObject(m_oDistanceOrigin, ""));
}

bool qCEntityCpntGpnDetectorSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Data saved under the earlier class name is mapped to this class; the base upgrade is tried
    // only when the rename reports false.
    return RenameLoadedClass(record, qCTString<qChar>("qCEntityCpntGpnAutoDetectSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntGpnDetectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnDetector::s_pMetaClass;
}

void qCEntityCpntGpnDetectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oDistanceOrigin.AcquireValueResources();
}

void qCEntityCpntGpnDetectorSettings::UnloadResources()
{
    // Reverse order of LoadResources: the locator's values go before the base part.
    m_oDistanceOrigin.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

void qCEntityCpntGpnDetector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGpnDetectorSettings* settings = GetDetectorSettings();
    if (!settings || !m_pEntity)
        return;
    // The cast relies on PickOfType being given the traverser's component class. Any of these
    // links may stay null, so each use tests it first.
    m_pTraverser = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oTraverserCpnt.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
    m_pStart = settings->m_oDetectStartCpnt.Pick(m_pEntity);
    m_pEnd = settings->m_oDetectEndCpnt.Pick(m_pEntity);
    m_pWhile = settings->m_oWhileDetectedCpnt.Pick(m_pEntity);
    m_oDistanceOrigin.Bind(m_pEntity, settings->m_oDistanceOrigin);
}

void qCEntityCpntGpnDetector::UnresolveLinks()
{
    m_oDistanceOrigin.Unbind();
    m_pTraverser = nullptr;
    m_pStart = m_pEnd = m_pWhile = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntGpnDetector::GetValueListeners(u32 valueId)
{
    // The base class answers first, so an id it knows takes precedence over the ones below. The
    // returned lists are members of this component and must not be used after it is gone.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kCountValueId: return &m_vCount;
    case kDetectedValueId: return &m_vDetected;
    case kPositionValueId: return &m_vPosition;
    case kDirectionValueId: return &m_vDirection;
    case kRadiusValueId: return &m_vRadius;
    case kDistanceValueId: return &m_vDistance;
    default: return nullptr;
    }
}

qCVec3 qCEntityCpntGpnDetector::Forward() const
{
    return GetEntityForwardAxis(m_pEntity);
}

void qCEntityCpntGpnDetector::OnActivate()
{
    // In this mode no step update is registered and the count is not reset, so Detect reports
    // changes against the previous activation's result.
    if (IsOnceOnActivation())
    {
        const auto* scene = m_pEntity ? dynamic_cast<const qCGameScene*>(m_pEntity->GetScene()) : nullptr;
        Detect(scene ? scene->GetSceneTime() : qSTime());
        return;
    }
    // Starting from zero makes the first step that finds a node count as a start of detection. The
    // values published here equal those Detect gives for an empty result: the entity's position,
    // its forward axis and radius 0.
    m_uCount = 0;
    Publish(m_vCount, qCEntityValueUnionArg(i32(0)));
    Publish(m_vDetected, qCEntityValueUnionArg(false));
    Publish(m_vPosition, qCEntityValueUnionArg(m_pEntity ? m_pEntity->GetPosition() : qCVec3()));
    Publish(m_vDirection, qCEntityValueUnionArg(Forward()));
    Publish(m_vRadius, qCEntityValueUnionArg(0.0f));
    // The flag keeps registration and unregistration paired, both with the same priority.
    if (!m_bStepping)
    {
        RegisterStepUpdate(kStepPriority);
        m_bStepping = true;
    }
}

void qCEntityCpntGpnDetector::OnDeactivate()
{
    if (IsOnceOnActivation())
        return;
    if (m_bStepping)
        UnregisterStepUpdate(kStepPriority);
    m_bStepping = false;
    // Only the while-detected component is switched here; the end component and the change
    // callbacks are driven by Detect alone.
    if (m_pWhile)
        m_pWhile->Deactivate();
    m_uCount = 0;
    Publish(m_vCount, qCEntityValueUnionArg(i32(0)));
    Publish(m_vDetected, qCEntityValueUnionArg(false));
}

void qCEntityCpntGpnDetector::StepUpdate(const qSTime& time)
{
    Detect(time);
}

void qCEntityCpntGpnDetector::Detect(const qSTime& time)
{
    if (!m_pTraverser || !m_pEntity)
        return;
    const qCVec3 start = m_pEntity->GetPosition();
    qCTVector<qCGpn*> found;
    m_pTraverser->TraverseGpn(found);
    // The new count is stored before any callback runs, so GetDetectedCount already returns it
    // inside them.
    const u32 previous = m_uCount;
    m_uCount = found.GetCount();
    qCVec3 mean = start, direction = Forward();
    f32 radius = 0.0f;
    if (m_uCount > 0)
    {
        m_oOnDetectedList.Invoke(found, time);
        qCVec3 sum(0.0f, 0.0f, 0.0f);
        for (const qCGpn* node : found)
            sum = sum + node->m_v3Position;
        // Nodes at (0, 0, 0) and (4, 0, 2) give a mean of (2, 0, 1).
        mean = sum * (1.0f / f32(m_uCount));
        qCVec3 d = mean - m_pEntity->GetPosition();
        // If the offset cannot be normalised, the direction remains the entity's forward axis.
        if (d.Normalize())
            direction = d;
        // A radius is meaningful for a single node only; with two or more, 0 is published.
        if (m_uCount == 1)
            radius = found[0]->m_fRadius;
    }
    Publish(m_vPosition, qCEntityValueUnionArg(mean));
    Publish(m_vDirection, qCEntityValueUnionArg(direction));
    Publish(m_vRadius, qCEntityValueUnionArg(radius));
    // The origin is computed only when someone listens. The distance ignores height: an origin of
    // (0, 5, 0) and a mean of (3, 1, 4) give sqrt(9 + 16) = 5.
    if (!m_vDistance.IsEmpty())
    {
        qCVec3 origin;
        m_oDistanceOrigin.ComputePosition(origin);
        const f32 dx = origin.m_fX - mean.m_fX, dz = origin.m_fZ - mean.m_fZ;
        Publish(m_vDistance, qCEntityValueUnionArg(std::sqrt(dx * dx + dz * dz)));
    }
    if (m_uCount != previous)
        Publish(m_vCount, qCEntityValueUnionArg(i32(m_uCount)));
    // Going from 2 nodes to 3 publishes a new count but ends here, since both mean detected; going
    // from 0 to 1 or from 1 to 0 continues below.
    const bool detected = m_uCount > 0;
    if (detected == (previous > 0))
        return;
    m_oOnDetectionChanged.Invoke(detected);
    Publish(m_vDetected, qCEntityValueUnionArg(detected));
    // Start and end components are only ever activated here, whereas the while-detected one is
    // switched both on and off.
    if (qIEntityCpnt* link = detected ? m_pStart : m_pEnd)
        link->Activate();
    if (m_pWhile)
    {
        if (detected)
            m_pWhile->Activate();
        else
            m_pWhile->Deactivate();
    }
}

void qCEntityCpntGpnDetector::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!m_pTraverser || !m_pSettings)
        return;
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    if (m_pSettings->m_bDebugDraw || (params && params->IsRequested()) ||
        (IsActive() && flags && flags->IsFlagActive(m_pTraverser->GetDebugDrawFlagId())))
        m_pTraverser->DebugDrawTraversals(renderer, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
}
