/*
 * Casts a ray down from the entity in each post-update and turns the hit into published values. A
 * missing world, missing settings or a miss goes through Reset, which hides the shadow at once.
 * Ground that refuses shadows lets the current one fade out first, and accepted ground updates
 * place, slope and height. SmoothRatio holds the one state carried between frames for the fade,
 * m_fRatio.
 */
#include "game/player/TkShadowController.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkPhysicLayers.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void FillShadowSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Shadow Controller"_qs);
    metaClass->SetVersion(qCTkEntityCpntShadowControllerSettings::kVersionMajor,
                          qCTkEntityCpntShadowControllerSettings::kVersionMinor);
}

// The collision layer "Water Dead Zone"; 64 (none) when the table lacks it.
u32 WaterDeadZoneLayer()
{
    // The search runs once, on the first call, and its result is kept.
    static const u32 s_uLayer = [] {
        for (u32 i = 0; i < qSTkPhysicLayers::kUsedLayerCount; ++i)
            if (std::strcmp(qSTkPhysicLayers::GetLayerName(i), "Water Dead Zone") == 0)
                return i;
        return 64u;
    }();
    return s_uLayer;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntShadowControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillShadowSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntShadowController, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntShadowControllerSettings::Serialize(qISerializer& s)
{
    // Fields follow the order in which versions added them, not their order in the class: filter
    // and ray length, then airborne height (1), fade-in height (2), and ground normal with fade
    // time (3). Older data leaves the later fields at their defaults.
    if (!qIEntityCpntSettings::Serialize(s) || !m_oGroundFilter.Serialize(s) || !s.SerializeFloat(m_fRayLength, ""))
        return false;
    const u32 v = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (v >= 1 && !s.SerializeFloat(m_fAirborneHeight, ""))
        return false;
    if (v >= 2 && !s.SerializeFloat(m_fFadeInHeight, ""))
        return false;
    return v < 3 || (s.SerializeFloat(m_fMinGroundNormalY, "") && s.SerializeFloat(m_fFadeTime, ""));
}

const qIMetaClass* qCTkEntityCpntShadowControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntShadowController::s_pMetaClass;
}

void qCTkEntityCpntShadowController::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    m_fRatio = 0.0f;
    TkPublish(m_avListeners[Value_Airborne], TkBoolValue(false));
    TkPublish(m_avListeners[Value_Height], TkFloatValue(0.0f));
    TkPublish(m_avListeners[Value_WaterDeadZone], TkBoolValue(false));
    TkPublish(m_avListeners[Value_Visible], TkBoolValue(false));
}

qCEntityValueListeners* qCTkEntityCpntShadowController::GetValueListeners(u32 valueId)
{
    // kValueIds, EValue and m_avListeners share one index, so their orders must match. Other ids
    // go to the base class.
    for (u32 i = 0; i < 7; ++i)
        if (kValueIds[i] == valueId)
            return &m_avListeners[i];
    return qIEntityCpnt::GetValueListeners(valueId);
}

f32 qCTkEntityCpntShadowController::SmoothRatio(const qCTkEntityCpntShadowControllerSettings& settings, f32 target,
                                                const qSTime& time)
{
    // A fade time near zero jumps straight to the target and keeps the division below from blowing
    // up.
    if (settings.m_fFadeTime <= 0.0001f)
        return m_fRatio = target;
    // The largest change for this frame. With a fade time of 0.1 and a frame of 0.016 the step is
    // 0.16, so going from 0 to 1 takes seven frames, the last one cut short by std::min.
    const f32 rate = time.m_fElapsed / settings.m_fFadeTime;
    f32 next = m_fRatio;
    if (target > m_fRatio)
        next = std::min(target, m_fRatio + rate);
    else if (target < m_fRatio)
        next = std::max(target, m_fRatio - rate);
    else
        return m_fRatio;
    // The target can leave the range 0 to 1, because the ray begins above the entity: at h = -0.1
    // with the default settings it is 1.02 * -0.2 = -0.204.
    return m_fRatio = std::clamp(next, 0.0f, 1.0f);
}

void qCTkEntityCpntShadowController::Reset()
{
    m_fRatio = 0.0f;
    TkPublish(m_avListeners[Value_Opacity], TkFloatValue(0.0f));
    TkPublish(m_avListeners[Value_Visible], TkBoolValue(false));
}

void qCTkEntityCpntShadowController::PostUpdate(const qSTime& time)
{
    const auto* settings = static_cast<const qCTkEntityCpntShadowControllerSettings*>(m_pSettings);
    qIPhysicWorld* world = m_pEntity && m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
    if (!settings || !world)
    {
        Reset();
        return;
    }
    const qCVec3 up(0.0f, 1.0f, 0.0f);
    const qCVec3 position = m_pEntity->GetPosition();
    // Starting 0.1 above the entity lets the ray meet ground that lies level with its position or
    // slightly above it.
    const qCVec3 from = position + up * 0.1f;
    const qCVec3 to = position - up * settings->m_fRayLength;
    qCVec3 point, normal(0.0f, 1.0f, 0.0f);
    qIPhysicObject* object = nullptr;
    if (!world->RayCastClosest(settings->m_oGroundFilter, from, to, &point, &normal, &object))
    {
        Reset();
        return;
    }
    bool rejected = object && object->GetUserFlags().IsSet(kNoPastilleFlag);
    if (object)
    {
        const u32 layer = WaterDeadZoneLayer();
        TkPublish(m_avListeners[Value_WaterDeadZone],
                  TkBoolValue(layer < 64 && (object->GetFilter().m_uGroup >> layer) & 1u));
        // For a unit normal, the default limit of 0.65 refuses ground steeper than about 49
        // degrees.
        rejected = rejected || normal.m_fY < settings->m_fMinGroundNormalY;
    }
    f32 target = 0.0f;
    if (rejected)
    {
        // While some opacity is left, control goes on with a target of 0 and no new position, so
        // the shadow fades out where it last lay.
        if (m_fRatio <= 0.0f)
        {
            Reset();
            return;
        }
    }
    else
    {
        TkPublish(m_avListeners[Value_Position], qCEntityValueUnion(point));
        // Gives the uphill direction in the ground plane, not normalised: the normal (0.6, 0.8, 0)
        // yields (-0.48, 0.36, 0).
        const qCVec3 slope = normal.Cross(up).Cross(normal);
        // The clamp keeps rounding from pushing acos out of its domain. On flat ground the slope
        // vector vanishes, so the fixed forward axis is published in its place.
        const bool tilted = std::acos(std::clamp(normal.Dot(up) / std::sqrt(normal.Dot(normal)), -1.0f, 1.0f)) > 1e-7f;
        TkPublish(m_avListeners[Value_Slope], qCEntityValueUnion(tilted ? slope : qCVec3(0.0f, 0.0f, 1.0f)));
        const f32 h = position.m_fY - point.m_fY;
        TkPublish(m_avListeners[Value_Airborne], TkBoolValue(h > settings->m_fAirborneHeight));
        TkPublish(m_avListeners[Value_Height], TkFloatValue(h));
        m_fGroundHeight = point.m_fY;
        if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
            scene->SetGroundHeight(point.m_fY);
        // Opacity falls with height and also rises from zero just above the ground. With the
        // defaults, h = 0.25 gives 0.95 * 0.5 = 0.475, h = 1 gives 0.8, and h = 0 gives 0.
        target = 1.0f - h / settings->m_fRayLength;
        if (settings->m_fFadeInHeight > 0.0f)
            target *= std::min(1.0f, h / settings->m_fFadeInHeight);
    }
    TkPublish(m_avListeners[Value_Opacity], TkFloatValue(SmoothRatio(*settings, target, time)));
    TkPublish(m_avListeners[Value_Visible], TkBoolValue(true));
}
