/*
 * Plays one animation as a leaf of an entity's animation tree. The settings read older file
 * layouts as well as the current one, own the alternates and load the animations; the component
 * copies those settings into a play node. ResolveLinks binds the value pickers, BindPersistentData
 * fills the play node and installs either the time or the speed callback, and OnActivate then
 * settles which animation plays. UnbindPersistentData and UnresolveLinks take the callbacks and
 * bindings away again. The play node holds the current time and speed that the queries at the end
 * read.
 */
#include "animation/EntityAnimatic.h"

#include "animation/Animatics.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "animation/AnimGraphic3dObject.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

namespace
{
void FillAlternateSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animation alternate"_qs);
    metaClass->SetVersion(qCAnimaticCpntAnimAlternateSettings::kVersionMajor,
                          qCAnimaticCpntAnimAlternateSettings::kVersionMinor);
}

void FillAnimaticSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animatic"_qs);
    metaClass->SetVersion(qCEntityCpntAnimaticSettings::kVersionMajor, qCEntityCpntAnimaticSettings::kVersionMinor);
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;

// The mode travels as a u32 through a local, so a failed read or an out-of-range number leaves the
// caller's mode as it was. The range test comes before the cast, which would accept any number.
bool SerializeRootMotion(qISerializer& s, qSRootMotion& mode)
{
    u32 stored = u32(mode);
    if (!s.SerializeUInt(stored, nullptr))
        return false;
    if (stored >= u32(qSRootMotion::Count))
    {
        s.ReportError("the root motion mode %u, past the last one (2)", stored);
        return false;
    }
    mode = qSRootMotion(stored);
    return true;
}

// An empty reference is a valid choice and gives no warning; only a named file that fails the
// existence test is reported, with the error text from that test. A null owner is allowed and
// gives a warning tied to no object.
void CheckAnimationFile(const qCResourceRef& reference, const qCTString<qChar>& label, qCCheckReport& report,
                        qCEntitySettings* owner)
{
    qCTString<> error;
    if (reference.IsEmpty() || reference.CheckFileExists(error))
        return;
    qCTString<qChar> message;
    FormatText(message, "{} : {}", label, error);
    report.AddWarning(message, owner ? owner->GetOwnerGo() : nullptr);
}
} // namespace

Q_META_CLASS_REGISTER(qCAnimaticCpntAnimAlternateSettings, qISerializable, MetaClassOption_None, &FillAlternateSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimaticSettings, qIEntityCpntAnimaticNodeSettings, MetaClassOption_NoCopy,
                      &FillAnimaticSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimatic, qIEntityCpntAnimaticNode, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Alternates

bool qCAnimaticCpntAnimAlternateSettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && m_rAnimation.Serialize(s) && s.SerializeObject(m_oCondition, "");
}

void qCAnimaticCpntAnimAlternateSettings::GetClassLabel(qCTString<qChar>& out) const
{
    qCTStringRef<> name;
    m_rAnimation.GetFileName(name);
    out = name;
}

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntAnimaticSettings::qCEntityCpntAnimaticSettings()
    : m_oSpeed(this, qCEntityValueUnion(1.0f), true), m_oTime(this, qCEntityValueUnion(0.0f), true)
{
}

qCEntityCpntAnimaticSettings::~qCEntityCpntAnimaticSettings()
{
    // The vector holds plain pointers, so the alternates it owns have to be freed here.
    for (qCAnimaticCpntAnimAlternateSettings* alternate : m_vpAlternates)
        delete alternate;
}

const qIMetaClass* qCEntityCpntAnimaticSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimatic::s_pMetaClass;
}

bool qCEntityCpntAnimaticSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return qIEntityCpntAnimaticNodeSettings::UpgradeClassInfo(record);
}

bool qCEntityCpntAnimaticSettings::Serialize(qISerializer& s)
{
    // Saving uses the current minor version, loading the one stored in the file. The version tests
    // below therefore pick the layout, and their order is the order of the fields in the file: a
    // new field needs a new minor version and its own test.
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && v <= 1)
    {
        // Before the animatic node base: the node members, the loop flag, then an animatic record
        // whose timeline and animation these settings take over.
        if (!qIEntityCpntAnimNodeSettings::Serialize(s) || !s.SerializeObject(m_oGraphicObject, ""))
            return false;
        // Version 1 added these two fields. A version 0 file goes straight from the graphic object
        // to the loop flag and keeps the defaults for both.
        if (v == 1 && (!s.SerializeObject(m_oAnimaticPlayer, "") || !s.SerializeFloat(m_fBlendDuration, "")))
            return false;
        if (!s.SerializeBool(m_bLoop, ""))
            return false;
        qCAnimatic animatic;
        const bool read = s.SerializeObject(animatic, "");
        // Kept even when the read failed part way: the blocs read so far are ours to free.
        m_oCinematic.TakeBlocsFrom(animatic.m_oCinematic);
        if (!read)
            return false;
        m_rAnimation = animatic.m_oAnimation;
        // Those files stored a speed that playback ignored.
        m_fSpeed = 1.0f;
        return true;
    }
    if (!qIEntityCpntAnimaticNodeSettings::Serialize(s) || !s.SerializeBool(m_bLoop, ""))
        return false;
    // Versions 4 to 6 stored root motion as a flag, later ones as a mode number. A version 5 file
    // with the flag set gets mode 1 and then reads its scale; a version 4 file has the flag but no
    // scale; a version 7 file skips this block and reads the number.
    if (!saving && v >= 4 && v <= 6)
    {
        bool rootMotion = false;
        if (!s.SerializeBool(rootMotion, ""))
            return false;
        if (rootMotion)
            m_eRootMotion = qSRootMotion(1);
    }
    if ((saving || v >= 7) && !SerializeRootMotion(s, m_eRootMotion))
        return false;
    if ((saving || v >= 5) && !s.SerializeFloat(m_fRootMotionScale, ""))
        return false;
    if (!s.SerializeFloat(m_fSpeed, "") || !m_rAnimation.Serialize(s))
        return false;
    // Those files stored a speed that playback ignored.
    if (!saving && v <= 11)
        m_fSpeed = 1.0f;
    // Versions 3 to 12 held exactly one alternate, written in place with its condition before its
    // animation. That is the reverse of the alternate's own Serialize, so the two fields are read
    // one by one here. An empty animation meant that there was no alternate, and the object is
    // dropped.
    if (!saving && v >= 3 && v <= 12)
    {
        auto* alternate = new qCAnimaticCpntAnimAlternateSettings;
        if (!s.SerializeObject(alternate->m_oCondition, "") || !alternate->m_rAnimation.Serialize(s))
        {
            delete alternate;
            return false;
        }
        if (alternate->m_rAnimation.IsEmpty())
            delete alternate;
        else
            m_vpAlternates.Append(alternate);
    }
    if ((saving || v >= 6) && !s.SerializeObject(m_oSpeed, ""))
        return false;
    if ((saving || v >= 10) && !s.SerializeBool(m_bValueDrivenTime, ""))
        return false;
    if ((saving || v >= 11) && !s.SerializeObject(m_oTime, ""))
        return false;
    if (saving || v >= 13)
    {
        // A releasing walk only hands back the alternates the loader made: nothing is deleted.
        if (!saving && !s.IsReleasing())
        {
            // Loading over settings that already hold alternates would leak them, as the vector is
            // about to be refilled.
            for (qCAnimaticCpntAnimAlternateSettings* alternate : m_vpAlternates)
                delete alternate;
            m_vpAlternates.Clear();
        }
        // The result is kept until the null entries are gone, so that even a read that failed part
        // way leaves no null for the loops that dereference each alternate. Counting down keeps
        // the indices still to be visited valid after a removal.
        const bool read = SerializeVector(s, m_vpAlternates);
        // A null entry would be read as an alternate that never applies: drop it.
        for (u32 i = m_vpAlternates.GetCount(); i-- > 0;)
            if (!m_vpAlternates[i])
                m_vpAlternates.RemoveAt(i);
        if (!read)
            return false;
    }
    return true;
}

void qCEntityCpntAnimaticSettings::LoadResources(qCEntitySettings* owner)
{
    // OnActivate reads each condition as a Bool, so a default of another type is replaced by false
    // rather than converted: a float default of 1.0 also becomes false, and the alternate then
    // needs a value that yields true.
    qIEntityCpntAnimaticNodeSettings::LoadResources(owner);
    m_rAnimation.Resolve();
    for (qCAnimaticCpntAnimAlternateSettings* alternate : m_vpAlternates)
    {
        alternate->m_rAnimation.Resolve();
        alternate->m_pOwner = this;
        qCEntityValueUnion& condition = alternate->m_oCondition.m_oDefault;
        if (condition.GetType() != qCEntityValueUnion::Type_Bool)
            condition = qCEntityValueUnion(false);
    }
}

void qCEntityCpntAnimaticSettings::UnloadResources()
{
    m_rAnimation.Release();
    for (qCAnimaticCpntAnimAlternateSettings* alternate : m_vpAlternates)
    {
        alternate->m_rAnimation.Release();
        alternate->m_pOwner = nullptr;
    }
    qIEntityCpntAnimaticNodeSettings::UnloadResources();
}

void qCEntityCpntAnimaticSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntAnimaticNodeSettings::Check(pass, report, owner);
    // The file tests run in the first pass only, so that a check of several passes reports a
    // missing file once.
    if (pass != 0)
        return;
    // Warnings name the component as description\name, or by its name alone when it has no
    // description.
    qCTString<qChar> label;
    if (m_sDescription.IsEmpty())
        label = m_oName.GetNameString();
    else
        FormatText(label, "{}\\{}", m_sDescription, m_oName.GetNameString());
    CheckAnimationFile(m_rAnimation, label, report, owner);
    for (const qCAnimaticCpntAnimAlternateSettings* alternate : m_vpAlternates)
        CheckAnimationFile(alternate->m_rAnimation, label, report, owner);
}

// ---------------------------------------------------------------------------------------------
// Component

const qCEntityCpntAnimaticSettings* qCEntityCpntAnimatic::GetAnimaticSettings() const
{
    // Gives null when there are no settings or they are of another class, which is why the callers
    // test the result.
    return dynamic_cast<const qCEntityCpntAnimaticSettings*>(m_pSettings);
}

// Creates one condition picker per alternate, in the same order, because OnActivate pairs the two
// lists by index. Without settings or an entity the list stays empty and no alternate can be
// chosen.
void qCEntityCpntAnimatic::ResolveLinks()
{
    qIEntityCpntAnimaticNode::ResolveLinks();
    const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings();
    if (!settings || !m_pEntity)
        return;
    m_oSpeedValue.Bind(m_pEntity, settings->m_oSpeed);
    m_oTimeValue.Bind(m_pEntity, settings->m_oTime);
    for (const qCAnimaticCpntAnimAlternateSettings* alternate : settings->m_vpAlternates)
    {
        auto* condition = new qCEntityCpntValuePickerRt;
        condition->Bind(m_pEntity, alternate->m_oCondition);
        m_vpConditions.Append(condition);
    }
}

void qCEntityCpntAnimatic::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* condition : m_vpConditions)
        delete condition;
    m_vpConditions.Clear();
    m_oSpeedValue.Unbind();
    m_oTimeValue.Unbind();
    qIEntityCpntAnimaticNode::UnresolveLinks();
}

void qCEntityCpntAnimatic::BindPersistentData()
{
    qIEntityCpntAnimaticNode::BindPersistentData();
    const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings();
    if (!settings)
        return;
    // Published before the graphic is tested, so listeners get the duration even when nothing can
    // be animated. It is the duration of the main animation, not of an alternate picked later.
    if (const qCAnimation* animation = settings->m_rAnimation.Get())
        PublishEntityValue(m_vDurationListeners, qCEntityValueUnionArg(animation->GetDuration()));
    // Only one of the two values drives playback: with value-driven time, changes of the speed
    // value do not reach the play node.
    if (settings->m_bValueDrivenTime)
        m_oTimeValue.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntAnimatic::_OnTime>(this));
    else
        m_oSpeedValue.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntAnimatic::_OnSpeed>(this));
    qCAnimGraphic3dObject* graphic = GetAnimatedGraphic();
    if (!m_pGraphicCpnt || !(graphic || m_pGraphicCpnt->AnimatesNode()))
        return;
    m_oPlay.SetAnimation(settings->m_rAnimation.GetPointer());
    m_oPlay.m_bLoop = settings->m_bLoop;
    m_oPlay.m_eRootMotion = settings->m_eRootMotion;
    m_oPlay.m_fRootMotionScale = settings->m_fRootMotionScale;
    // With value-driven time the speed is zero, so the play node does not advance by itself and
    // the time comes from SetTime. Otherwise the two speeds multiply: a value of 0.5 and a setting
    // of 2 give 1.
    m_oPlay.m_fSpeed = settings->m_bValueDrivenTime ? 0.0f : m_oSpeedValue.GetFloat() * settings->m_fSpeed;
    // A graphic gives its skeleton to match the tracks against; a component that animates its own
    // node has none, so the tracks are taken in their order.
    if (graphic)
        m_oPlay.SetSkeleton(graphic->GetSkeleton());
    else
        m_oPlay.UseTrackOrder();
}

void qCEntityCpntAnimatic::UnbindPersistentData()
{
    m_oTimeValue.SetChangeCallback({});
    m_oSpeedValue.SetChangeCallback({});
    qIEntityCpntAnimaticNode::UnbindPersistentData();
}

qCEntityValueListeners* qCEntityCpntAnimatic::GetValueListeners(u32 valueId)
{
    if (valueId == kDurationValueId)
        return &m_vDurationListeners;
    return qIEntityCpntAnimaticNode::GetValueListeners(valueId);
}

void qCEntityCpntAnimatic::_OnSpeed(const qCEntityValueUnion& value)
{
    if (const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings())
        m_oPlay.m_fSpeed = settings->m_fSpeed * value.GetFloat();
}

// The value is a fraction of the duration: 0.25 on a 4 second animation sets the time to 1 second.
// It is not clamped here.
void qCEntityCpntAnimatic::_OnTime(const qCEntityValueUnion& value)
{
    if (m_oPlay.m_pAnimation)
        SetTime(m_oPlay.GetDuration() * value.GetFloat());
}

void qCEntityCpntAnimatic::OnActivate()
{
    const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings();
    if (settings)
    {
        qCAnimationPtr chosen = settings->m_rAnimation.GetPointer();
        // The first alternate whose condition is true and whose animation is set wins, so their
        // order is their priority. The second bound covers settings with alternates whose links
        // were not resolved. If none applies, the main animation replaces an alternate left from
        // an earlier activation.
        for (u32 i = 0; i < settings->m_vpAlternates.GetCount() && i < m_vpConditions.GetCount(); ++i)
        {
            const qCAnimaticCpntAnimAlternateSettings* alternate = settings->m_vpAlternates[i];
            if (m_vpConditions[i]->GetValue().GetBool() && !alternate->m_rAnimation.IsEmpty())
            {
                chosen = alternate->m_rAnimation.GetPointer();
                break;
            }
        }
        if (chosen.Get() != m_oPlay.m_pAnimation.Get())
            m_oPlay.SetAnimation(chosen);
    }
    qIEntityCpntAnimaticNode::OnActivate();
    if (!settings)
        return;
    // Uses the duration of the animation just chosen, so the same value can give another time than
    // before.
    if (settings->m_bValueDrivenTime && m_oPlay.m_pAnimation)
        SetTime(m_oPlay.GetDuration() * m_oTimeValue.GetFloat());
    // Runs last, once the start time is set. The play node's own mode is tested too, because
    // BindPersistentData copies the setting only when there is a graphic to animate.
    if (settings->m_eRootMotion != qSRootMotion::None && m_oPlay.m_eRootMotion != qSRootMotion::None)
        m_oPlay.SyncRootMotionTime();
}

// Both sides need the time: the base class for the timeline, the play node for the pose.
void qCEntityCpntAnimatic::SetTime(f32 time)
{
    qIEntityCpntAnimaticNode::SetTime(time);
    m_oPlay.m_fTime = time;
}

bool qCEntityCpntAnimatic::IsLooping() const
{
    const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings();
    return !settings || settings->m_bLoop;
}

bool qCEntityCpntAnimatic::IsReversed() const
{
    const qCEntityCpntAnimaticSettings* settings = GetAnimaticSettings();
    // Works from the setting and the value, not from the play node, whose speed is zero under
    // value-driven time. A setting of -1 and a value of 2 give -2, which is reversed.
    return settings && settings->m_fSpeed * m_oSpeedValue.GetFloat() < 0.0f;
}

// Looks ahead by elapsed without moving the time. At speed 2, time 3.5 and elapsed 0.25, the next
// time is 4, which ends a 4 second animation. Backwards the end is below zero, so landing exactly
// on 0 is not finished yet. Missing settings count as looping and never finish.
bool qCEntityCpntAnimatic::IsFinished(f32 elapsed) const
{
    if (IsLooping())
        return false;
    const f32 speed = m_oPlay.m_fSpeed;
    const f32 next = speed * elapsed + m_oPlay.m_fTime;
    if (speed < 0.0f)
        return next < 0.0f;
    return next >= m_oPlay.GetDuration();
}
