/*
 * Moves a projectile from activation to the end of its life and hands its size to listeners.
 * Activation rolls a life and a launch speed from the settings and turns the entity's orientation
 * into a velocity. Each post update then spends life, turns the spent fraction into a position on
 * the two curves, and applies scale, damping and displacement in that order. The settings side
 * reads its current layout as well as older ones, stepping over values it no longer keeps.
 */
#include "game/player/TkBullet.h"

#include "entity/Entity.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

namespace
{
void FillBulletSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Bullet"_qs);
    metaClass->SetVersion(qCTkEntityCpntBulletSettings::kVersionMajor, qCTkEntityCpntBulletSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntBulletSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillBulletSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBullet, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntBulletSettings::qCTkEntityCpntBulletSettings()
{
    m_oSizeCurve.ResetToOne();
    m_oMotionCurve.ResetToOne();
}

bool qCTkEntityCpntBulletSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor version 0 data starts with values of the interactor settings, whose own version w
    // decides how many. They are read into locals only to move the stream on: an int and one float
    // for w 0, an int and four floats for w 1, an int, three floats and a picker from w 2.
    if (!saving && v == 0)
    {
        const u32 w = s.GetClassVersion(qCTkEntityCpntInteractorSettings::kTypeId).m_uMinor;
        i32 word = 0;
        f32 value = 0.0f;
        if (!s.SerializeInt(word, ""))
            return false;
        if (w < 2 && !s.SerializeFloat(value, ""))
            return false;
        for (u32 i = 0; w >= 1 && i < 3; ++i)
            if (!s.SerializeFloat(value, ""))
                return false;
        if (w > 1)
        {
            qCEntityCpntValuePicker dropped(this, TkFloatValue(0.0f), false);
            if (!s.SerializeObject(dropped, ""))
                return false;
        }
    }
    if (!s.SerializeFloat(m_fLifeMin, "") || !s.SerializeFloat(m_fLifeMax, "") || !s.SerializeFloat(m_fSpeedMin, "") ||
        !s.SerializeFloat(m_fSpeedMax, "") || !s.SerializeFloat(m_fDamping, "") || !m_oSizeCurve.Serialize(s) ||
        !s.SerializeFloat(m_fVerticalAcceleration, ""))
        return false;
    // Data older than minor 2 has no motion curve, so the one set in the constructor stays.
    // Reading it regardless would consume bytes that belong to whatever follows.
    if ((saving || v >= 2) && !m_oMotionCurve.Serialize(s))
        return false;
    if ((saving || v >= 3) && !s.SerializeBool(m_bDampVertical, ""))
        return false;
    return true;
}

bool qCTkEntityCpntBulletSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return qIEntityCpntSettings::UpgradeClassInfo(record) ||
           KeepLoadedClass(record, qCTString<qChar>("qCTkEntityCpntInteractorSettings"_qs));
}

const qIMetaClass* qCTkEntityCpntBulletSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBullet::s_pMetaClass;
}

f32 qCTkEntityCpntBullet::RandomInRange(f32 min, f32 max)
{
    // Gives 1000 evenly spaced steps that include min but stop just short of max. With 4 and 5, a
    // remainder of 500 gives 4.5 and 999 gives 4.999; equal bounds give that bound.
    return static_cast<f32>(qRand() % 1000u) * 0.001f * (max - min) + min;
}

void qCTkEntityCpntBullet::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_fTotalLife = m_fRemainingLife = 0.0f;
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    m_fSize = 1.0f;
}

void qCTkEntityCpntBullet::OnActivate()
{
    // Registered before the early return, so the unregistration in OnDeactivate has a match even
    // without settings or entity.
    RegisterPostUpdate(kPostUpdatePriority);
    const qCTkEntityCpntBulletSettings* settings = GetBulletSettings();
    if (!settings || !m_pEntity)
        return;
    m_fTotalLife = m_fRemainingLife = RandomInRange(settings->m_fLifeMin, settings->m_fLifeMax);
    const f32 speed = RandomInRange(settings->m_fSpeedMin, settings->m_fSpeedMax);
    // Local +Z is the flight direction. The orientation is read only here, so turning the entity
    // later does not bend its path.
    m_v3Velocity = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)) * speed;
    TkPublish(m_vSizeListeners, TkFloatValue(settings->m_oSizeCurve.GetPointAt(0.0f).m_fY));
}

void qCTkEntityCpntBullet::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
}

qCEntityValueListeners* qCTkEntityCpntBullet::GetValueListeners(u32 valueId)
{
    if (valueId == kSizeValueId)
        return &m_vSizeListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntBullet::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    const qCTkEntityCpntBulletSettings* settings = GetBulletSettings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    const f32 size = GetSize();
    renderer->DrawSphere(qSImSphere(m_pEntity->GetPosition(), size, size * size, 16, 8),
                         qSImDrawParams(params ? params->m_cColor : qCColor(0.5f, 0.5f, 1.0f, 1.0f)));
}

void qCTkEntityCpntBullet::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntBulletSettings* settings = GetBulletSettings();
    if (!settings || !m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    m_fRemainingLife -= dt;
    // A life of 0 ends here too, before any division by it.
    if (!(m_fRemainingLife > 0.0f))
    {
        // The negated test also catches a NaN life. The final frame neither rescales nor moves the
        // entity.
        m_pEntity->QueueDeferredNotify();
        return;
    }
    // Runs from 0 towards 1 as life is spent: a total of 4 with 3 remaining gives 0.25.
    const f32 f = 1.0f - m_fRemainingLife / m_fTotalLife;
    m_fSize = settings->m_oSizeCurve.GetPointAt(f).m_fY;
    m_pEntity->SetScale(qCVec3(m_fSize, m_fSize, m_fSize));
    TkPublish(m_vSizeListeners, TkFloatValue(m_fSize));
    // Fraction of speed lost this frame: damping 1.5 over 0.02 s gives 0.03, leaving 97 percent.
    const f32 k = settings->m_fDamping * dt;
    m_v3Velocity.m_fX *= 1.0f - k;
    m_v3Velocity.m_fZ *= 1.0f - k;
    if (settings->m_bDampVertical)
        m_v3Velocity.m_fY = m_v3Velocity.m_fY * (1.0f - k) + settings->m_fVerticalAcceleration * dt;
    else
        m_v3Velocity.m_fY += settings->m_fVerticalAcceleration * dt;
    // The motion curve scales only this frame's step, not the stored velocity, so its effect does
    // not build up from frame to frame.
    const qCVec3 displacement = m_v3Velocity * (dt * settings->m_oMotionCurve.GetPointAt(f).m_fY);
    if (displacement.m_fX != 0.0f || displacement.m_fY != 0.0f || displacement.m_fZ != 0.0f)
        m_pEntity->SetPosition(m_pEntity->GetPosition() + displacement, "Bullet");
}
