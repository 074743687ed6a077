/*
 * Plays animations chosen by direction, in two variants: one set of four directions, or two such
 * sets that are blended by a further value. In both, the settings read old and new file layouts
 * and load the animations, ResolveLinks binds the entity values and fills the blend node, and
 * BindPersistentData installs the callbacks that pass later changes on to that node. The node is
 * filled only when the graphic component is ready, while the values are bound regardless. The time
 * goes to the base class and the node together, so that the timeline and the pose stay in step.
 */
#include "animation/EntityQuadDirAnimatic.h"

#include "animation/AnimGraphic3dObject.h"
#include "entity/Entity.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

// The fixed animation arrays store each reference as its two strings, unlabelled.
static bool Serialize(qISerializer& s, qCAnimationRef& animation)
{
    return animation.Serialize(s);
}

namespace
{
void FillQuadSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quad dir animatic"_qs);
    metaClass->SetVersion(qCEntityCpntQuadDirAnimaticSettings::kVersionMajor,
                          qCEntityCpntQuadDirAnimaticSettings::kVersionMinor);
}

void FillTwoSpeedSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quad dir two speed animatic"_qs);
    metaClass->SetVersion(qCEntityCpntQuadDirTwoSpeedAnimaticSettings::kVersionMajor,
                          qCEntityCpntQuadDirTwoSpeedAnimaticSettings::kVersionMinor);
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;

// The array size is deduced, so the same helper serves both variants. Empty slots are allowed and
// skipped.
template <u32 N>
void LoadAnimations(qCAnimationRef (&animations)[N])
{
    for (qCAnimationRef& animation : animations)
        if (!animation.IsEmpty())
            animation.Resolve();
}

template <u32 N>
void ReleaseAnimations(qCAnimationRef (&animations)[N])
{
    for (qCAnimationRef& animation : animations)
        animation.Release();
}

// Null covers three cases: no component, a drawable of another kind, and a drawable that has no
// skeleton. Callers can then use the result's skeleton without a further test.
qCAnimGraphic3dObject* SkinnedDrawable(qCEntityCpnt3dGraphicObject* cpnt)
{
    auto* graphic = cpnt ? dynamic_cast<qCAnimGraphic3dObject*>(cpnt->GetDrawable()) : nullptr;
    return graphic && graphic->HasSkeleton() ? graphic : nullptr;
}

// The graphic component shows a skeleton or animates its own node, and evaluates a root.
bool GraphicReady(qCEntityCpnt3dGraphicObject* cpnt)
{
    return cpnt && (SkinnedDrawable(cpnt) || cpnt->AnimatesNode()) && cpnt->GetAnimRootCpnt();
}

// The result is empty for a component that animates its own node; ResolveLinks passes it to the
// blend node in that case too.
qCSkeletonPtr SkeletonOf(qCEntityCpnt3dGraphicObject* cpnt)
{
    qCAnimGraphic3dObject* graphic = SkinnedDrawable(cpnt);
    return graphic ? graphic->GetSkeleton() : qCSkeletonPtr();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntQuadDirAnimaticSettings, qIEntityCpntAnimaticNodeSettings, MetaClassOption_NoCopy,
                      &FillQuadSettings)
Q_META_CLASS_REGISTER(qCEntityCpntQuadDirAnimatic, qIEntityCpntAnimaticNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntQuadDirTwoSpeedAnimaticSettings, qIEntityCpntAnimaticNodeSettings,
                      MetaClassOption_NoCopy, &FillTwoSpeedSettings)
Q_META_CLASS_REGISTER(qCEntityCpntQuadDirTwoSpeedAnimatic, qIEntityCpntAnimaticNode, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Four directions

qCEntityCpntQuadDirAnimaticSettings::qCEntityCpntQuadDirAnimaticSettings()
    : m_oSpeed(this, qCEntityValueUnion(1.0f), true), m_oAngle(this, qCEntityValueUnion(0.0f), true)
{
}

const qIMetaClass* qCEntityCpntQuadDirAnimaticSettings::GetCpntMetaClass() const
{
    return qCEntityCpntQuadDirAnimatic::s_pMetaClass;
}

bool qCEntityCpntQuadDirAnimaticSettings::Serialize(qISerializer& s)
{
    // Saving uses the current layout, loading the one named by the file's minor version. The calls
    // below have to keep the order of the fields in the file.
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && v <= 3)
    {
        // Before the animatic node base: the node members and the timeline sit among the others.
        if (!qIEntityCpntAnimNodeSettings::Serialize(s) || !s.SerializeObject(m_oGraphicObject, "") ||
            !s.SerializeObject(m_oAnimaticPlayer, "") || !s.SerializeObject(m_oAngle, ""))
            return false;
        // The old layouts differ in three fields. Version 0 has no speed value and no turn rate,
        // but has the float that is dropped; version 1 has that float and then the turn rate;
        // versions 2 and 3 have the speed value and the turn rate, without the float.
        if (v >= 2 && !s.SerializeObject(m_oSpeed, ""))
            return false;
        if (!s.SerializeFloat(m_fBlendDuration, "") || !s.SerializeBool(m_bLoop, ""))
            return false;
        // The number is not kept, but it has to be read so that the fields after it are taken from
        // the right place.
        f32 dropped = 0.0f;
        if (v <= 1 && !s.SerializeFloat(dropped, ""))
            return false;
        if (v >= 1 && !s.SerializeFloat(m_fTurnRate, ""))
            return false;
        // In these layouts the timeline comes last, after the animations; from version 4 on it is
        // left to the base class.
        return SerializeArray(s, m_arAnimations) && s.SerializeObject(m_oCinematic, "");
    }
    if (!qIEntityCpntAnimaticNodeSettings::Serialize(s) || !s.SerializeObject(m_oAngle, "") ||
        !s.SerializeObject(m_oSpeed, "") || !s.SerializeBool(m_bLoop, "") || !s.SerializeFloat(m_fTurnRate, "") ||
        !SerializeArray(s, m_arAnimations))
        return false;
    // Version 4 files end with the animations. Version 5 added this float and version 6 the speed
    // factor, so older files succeed here and keep the defaults.
    if ((saving || v >= 5) && !s.SerializeFloat(m_fStored, ""))
        return false;
    return !(saving || v >= 6) || s.SerializeFloat(m_fSpeed, "");
}

// The base class loads first and, in UnloadResources, releases last.
void qCEntityCpntQuadDirAnimaticSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntAnimaticNodeSettings::LoadResources(owner);
    LoadAnimations(m_arAnimations);
}

void qCEntityCpntQuadDirAnimaticSettings::UnloadResources()
{
    ReleaseAnimations(m_arAnimations);
    qIEntityCpntAnimaticNodeSettings::UnloadResources();
}

const qCEntityCpntQuadDirAnimaticSettings* qCEntityCpntQuadDirAnimatic::GetQuadSettings() const
{
    return dynamic_cast<const qCEntityCpntQuadDirAnimaticSettings*>(m_pSettings);
}

// Tested anew at each use, as the answer depends on the graphic component and its drawable at that
// time.
bool qCEntityCpntQuadDirAnimatic::IsReady() const
{
    return GraphicReady(m_pGraphicCpnt);
}

// The values are bound before the readiness test, so the callbacks and OnBlendIn have bound values
// to read even when the node was left without animations.
void qCEntityCpntQuadDirAnimatic::ResolveLinks()
{
    qIEntityCpntAnimaticNode::ResolveLinks();
    const qCEntityCpntQuadDirAnimaticSettings* settings = GetQuadSettings();
    if (!settings || !m_pEntity)
        return;
    m_oAngleValue.Bind(m_pEntity, settings->m_oAngle);
    m_oSpeedValue.Bind(m_pEntity, settings->m_oSpeed);
    if (!IsReady())
        return;
    using D = qCEntityCpntQuadDirAnimaticSettings;
    m_oNode.SetSkeleton(SkeletonOf(m_pGraphicCpnt));
    // The arguments go by position: front, back, left, right. The enumerators name the slots, so
    // this call does not rely on the order of the array.
    m_oNode.SetAnimations(settings->m_arAnimations[D::Front].GetPointer(), settings->m_arAnimations[D::Back].GetPointer(),
                          settings->m_arAnimations[D::Left].GetPointer(), settings->m_arAnimations[D::Right].GetPointer());
    m_oNode.SetLoop(settings->m_bLoop);
    m_oNode.m_fTurnRate = settings->m_fTurnRate;
}

void qCEntityCpntQuadDirAnimatic::UnresolveLinks()
{
    m_oAngleValue.Unbind();
    m_oSpeedValue.Unbind();
    qIEntityCpntAnimaticNode::UnresolveLinks();
}

void qCEntityCpntQuadDirAnimatic::BindPersistentData()
{
    qIEntityCpntAnimaticNode::BindPersistentData();
    m_oAngleValue.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntQuadDirAnimatic::_OnAngle>(this));
    m_oSpeedValue.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntQuadDirAnimatic::_OnSpeed>(this));
    // The callback reports changes, so the present speed is applied by hand. The angle is not
    // applied here: OnBlendIn takes it.
    if (IsReady())
        _OnSpeed(m_oSpeedValue.GetValue());
}

void qCEntityCpntQuadDirAnimatic::UnbindPersistentData()
{
    m_oAngleValue.SetChangeCallback({});
    m_oSpeedValue.SetChangeCallback({});
    qIEntityCpntAnimaticNode::UnbindPersistentData();
}

// A change sets only the target direction, for the node to turn to at its turn rate. OnBlendIn
// uses SetDirection instead, so that blending in starts at the current angle.
void qCEntityCpntQuadDirAnimatic::_OnAngle(const qCEntityValueUnion& value)
{
    m_oNode.m_fTargetDirection = value.GetFloat();
}

void qCEntityCpntQuadDirAnimatic::_OnSpeed(const qCEntityValueUnion& value)
{
    // The factor from the settings scales the value: 1.5 and 2 give a node speed of 3. Without
    // settings the node keeps its speed.
    if (const qCEntityCpntQuadDirAnimaticSettings* settings = GetQuadSettings())
        m_oNode.SetSpeed(settings->m_fSpeed * value.GetFloat());
}

void qCEntityCpntQuadDirAnimatic::OnBlendIn()
{
    qIEntityCpntAnimaticNode::OnBlendIn();
    m_oNode.SetDirection(m_oAngleValue.GetFloat());
}

void qCEntityCpntQuadDirAnimatic::SetTime(f32 time)
{
    qIEntityCpntAnimaticNode::SetTime(time);
    m_oNode.SetTime(time);
}

bool qCEntityCpntQuadDirAnimatic::IsLooping() const
{
    const qCEntityCpntQuadDirAnimaticSettings* settings = GetQuadSettings();
    // Without settings the component counts as looping, so IsFinished stays false.
    return !settings || settings->m_bLoop;
}

bool qCEntityCpntQuadDirAnimatic::IsFinished(f32 elapsed) const
{
    if (IsLooping())
        return false;
    const qCEntityCpntQuadDirAnimaticSettings* settings = GetQuadSettings();
    const f32 speed = settings ? settings->m_fSpeed : 1.0f;
    return speed * elapsed + m_oNode.GetTime() >= m_oNode.GetDuration();
}

// ---------------------------------------------------------------------------------------------
// Two speeds

qCEntityCpntQuadDirTwoSpeedAnimaticSettings::qCEntityCpntQuadDirTwoSpeedAnimaticSettings()
    : m_oSpeed(this, qCEntityValueUnion(1.0f), true)
    , m_oAngle(this, qCEntityValueUnion(0.0f), true)
    , m_oFastWeight(this, qCEntityValueUnion(0.0f), true)
{
}

const qIMetaClass* qCEntityCpntQuadDirTwoSpeedAnimaticSettings::GetCpntMetaClass() const
{
    return qCEntityCpntQuadDirTwoSpeedAnimatic::s_pMetaClass;
}

bool qCEntityCpntQuadDirTwoSpeedAnimaticSettings::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Before version 2. Version 0 has no duration for the speed blend and keeps the default;
    // version 1 has it between the turn rate and the animations. Here the speed value comes before
    // the angle, unlike in the four direction settings, so the two readers cannot share their
    // calls.
    if (!saving && v < 2)
    {
        // Before the animatic node base: the node members and the timeline sit among the others.
        if (!qIEntityCpntAnimNodeSettings::Serialize(s) || !s.SerializeObject(m_oGraphicObject, "") ||
            !s.SerializeObject(m_oAnimaticPlayer, "") || !s.SerializeObject(m_oSpeed, "") ||
            !s.SerializeObject(m_oAngle, "") || !s.SerializeObject(m_oFastWeight, "") ||
            !s.SerializeFloat(m_fBlendDuration, "") || !s.SerializeBool(m_bLoop, "") ||
            !s.SerializeFloat(m_fTurnRate, ""))
            return false;
        if (v >= 1 && !s.SerializeFloat(m_fSpeedBlendDuration, ""))
            return false;
        return SerializeArray(s, m_arAnimations) && s.SerializeObject(m_oCinematic, "");
    }
    if (!qIEntityCpntAnimaticNodeSettings::Serialize(s) || !s.SerializeObject(m_oSpeed, "") ||
        !s.SerializeObject(m_oAngle, "") || !s.SerializeObject(m_oFastWeight, "") || !s.SerializeBool(m_bLoop, "") ||
        !s.SerializeFloat(m_fTurnRate, "") || !s.SerializeFloat(m_fSpeedBlendDuration, "") ||
        !SerializeArray(s, m_arAnimations))
        return false;
    // Version 3 added two floats at the end. A version 2 file is complete without them and
    // succeeds at once; a newer one needs both reads to succeed.
    return !(saving || v >= 3) || (s.SerializeFloat(m_afStored[0], "") && s.SerializeFloat(m_afStored[1], ""));
}

void qCEntityCpntQuadDirTwoSpeedAnimaticSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntAnimaticNodeSettings::LoadResources(owner);
    LoadAnimations(m_arAnimations);
    // The timeline takes its length from the fast front animation, which must be loaded by now. If
    // that slot has no animation, the duration read from the file stays.
    if (const qCAnimation* fastFront = m_arAnimations[kFastFront].Get())
        m_oCinematic.m_fDuration = fastFront->GetDuration();
}

void qCEntityCpntQuadDirTwoSpeedAnimaticSettings::UnloadResources()
{
    ReleaseAnimations(m_arAnimations);
    qIEntityCpntAnimaticNodeSettings::UnloadResources();
}

const qCEntityCpntQuadDirTwoSpeedAnimaticSettings* qCEntityCpntQuadDirTwoSpeedAnimatic::GetTwoSpeedSettings() const
{
    return dynamic_cast<const qCEntityCpntQuadDirTwoSpeedAnimaticSettings*>(m_pSettings);
}

// The same test as for four directions: a skeleton or an animated node, and an animation root.
bool qCEntityCpntQuadDirTwoSpeedAnimatic::IsReady() const
{
    return GraphicReady(m_pGraphicCpnt);
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::ResolveLinks()
{
    qIEntityCpntAnimaticNode::ResolveLinks();
    const qCEntityCpntQuadDirTwoSpeedAnimaticSettings* settings = GetTwoSpeedSettings();
    if (!settings || !m_pEntity)
        return;
    m_oSpeedValue.Bind(m_pEntity, settings->m_oSpeed);
    m_oAngleValue.Bind(m_pEntity, settings->m_oAngle);
    m_oFastWeightValue.Bind(m_pEntity, settings->m_oFastWeight);
    if (!IsReady())
        return;
    const qCAnimationRef* a = settings->m_arAnimations;
    m_oNode.SetSkeleton(SkeletonOf(m_pGraphicCpnt));
    // The array holds the first speed in slots 0 to 3 and the second in slots 4 to 7. Changing the
    // order of the slots would change both these calls and the meaning of saved files.
    m_oNode.SetFirstSpeedAnimations(a[0].GetPointer(), a[1].GetPointer(), a[2].GetPointer(), a[3].GetPointer());
    m_oNode.SetSecondSpeedAnimations(a[4].GetPointer(), a[5].GetPointer(), a[6].GetPointer(), a[7].GetPointer());
    m_oNode.SetLoop(settings->m_bLoop);
    m_oNode.SetTurnRate(settings->m_fTurnRate);
    // The node wants a rate, so the duration is inverted: 0.25 seconds give 4 per second. A zero,
    // tiny or negative duration would give a useless rate or divide by zero, so the node then
    // keeps the rate it has.
    if (settings->m_fSpeedBlendDuration > 1e-7f)
        m_oNode.m_fRate = 1.0f / settings->m_fSpeedBlendDuration;
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::UnresolveLinks()
{
    m_oSpeedValue.Unbind();
    m_oAngleValue.Unbind();
    m_oFastWeightValue.Unbind();
    qIEntityCpntAnimaticNode::UnresolveLinks();
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::BindPersistentData()
{
    qIEntityCpntAnimaticNode::BindPersistentData();
    using C = qCEntityCpntQuadDirTwoSpeedAnimatic;
    // Three values drive the node separately: the play speed, the direction and the weight between
    // the two speeds.
    m_oSpeedValue.SetChangeCallback(ValueCallback::FromMember<&C::_OnRateValue>(this));
    m_oAngleValue.SetChangeCallback(ValueCallback::FromMember<&C::_OnDirectionValue>(this));
    m_oFastWeightValue.SetChangeCallback(ValueCallback::FromMember<&C::_OnSpeedBlendValue>(this));
    // The direction and speed blend take effect at their first change.
    if (m_pGraphicCpnt && m_pGraphicCpnt->IsAnimated())
        _OnRateValue(m_oSpeedValue.GetValue());
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::UnbindPersistentData()
{
    // The callbacks hold a pointer to this component, so they are cleared here, before
    // UnresolveLinks drops the bindings themselves.
    m_oSpeedValue.SetChangeCallback({});
    m_oAngleValue.SetChangeCallback({});
    m_oFastWeightValue.SetChangeCallback({});
    qIEntityCpntAnimaticNode::UnbindPersistentData();
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::OnBlendIn()
{
    qIEntityCpntAnimaticNode::OnBlendIn();
    // Starts at the current angle instead of turning to it from the direction of the last use. The
    // weight between the speeds is not touched here.
    m_oNode.SetDirection(m_oAngleValue.GetFloat());
}

void qCEntityCpntQuadDirTwoSpeedAnimatic::SetTime(f32 time)
{
    qIEntityCpntAnimaticNode::SetTime(time);
    // The time is given in terms of the second speed set, which matches the timeline, as its
    // length comes from the fast front animation.
    m_oNode.SetSecondSpeedTime(time);
}

bool qCEntityCpntQuadDirTwoSpeedAnimatic::IsLooping() const
{
    const qCEntityCpntQuadDirTwoSpeedAnimaticSettings* settings = GetTwoSpeedSettings();
    return !settings || settings->m_bLoop;
}

bool qCEntityCpntQuadDirTwoSpeedAnimatic::IsFinished(f32 elapsed) const
{
    if (IsLooping())
        return false;
    // The first play node of the second speed stands for the whole blend, whatever the weight or
    // direction. With speed 1.5, time 1.8 and elapsed 0.2 it would reach 2.1, past the end of a 2
    // second animation, so the component is finished.
    const qCAnimPlayNode& fast = m_oNode.m_oSecondSpeed.m_oFirst;
    return fast.m_fSpeed * elapsed + fast.m_fTime >= fast.GetDuration();
}
