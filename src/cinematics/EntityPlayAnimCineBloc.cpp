/*
 * Plays an animation on an entity's anim player for the span of a bloc. Activate binds the
 * selector and loads the animation; the first OnStart then finds the entity and its player and
 * keeps both pointers for later starts. The player is handed the bloc itself as its input, and
 * OnUpdate pushes the time into the node that the player evaluates. A despawn listener clears the
 * pointers when the entity goes, and Deactivate takes the input back before the animation is
 * released.
 */
#include "cinematics/EntityPlayAnimCineBloc.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/EntityAnimPlayer.h"
#include "cinematics/BlocHelpers.h"
#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPlayAnim(qIMetaClass* meta)
{
    // The minor version has to match the layout Serialize writes: 2 stands for the fixed duration
    // fields without the dropped floats.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCEntityPlayAnimCineBloc::kVersionMinor);
    meta->SetLabel("Entity play animation"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityPlayAnimCineBloc, qICineBloc, MetaClassOption_NoCopy, &FillPlayAnim)

bool qCEntityPlayAnimCineBloc::Serialize(qISerializer& s)
{
    // The enum travels as a plain u32, so a stored value above 2 is refused before it is cast and
    // m_eRootMotion keeps its old value.
    u32 rootMotion = u32(m_eRootMotion);
    if (!qICineBloc::Serialize(s) || !s.SerializeObject(m_oSelector, "m_oSelector") ||
        !s.SerializeObject(m_oCpntPicker, "m_oCpntPicker") || !s.SerializeHashId(m_oAnimPlayerName) ||
        !m_rAnimation.Serialize(s) || !s.SerializeFloat(m_fSpeed, "") || !s.SerializeUInt(rootMotion, ""))
        return false;
    if (rootMotion > 2)
        return false;
    m_eRootMotion = qSRootMotion(rootMotion);
    if (!s.SerializeFloat(m_fBlendTime, ""))
        return false;
    // Older layouts carry floats nothing reads any more.
    const bool hasFixed = HasStoredMember(s, kTypeId, 1);
    // A 1.0 file gives up two floats here and ends there; a 1.1 file gives up one, then the flag
    // and duration follow; a 1.2 file has only the flag and duration.
    if (!s.IsSaving() && !s.IsReleasing())
    {
        f32 dropped = 0.0f;
        if (!HasStoredMember(s, kTypeId, 2) && !s.SerializeFloat(dropped, ""))
            return false;
        if (!hasFixed && !s.SerializeFloat(dropped, ""))
            return false;
    }
    else if (!HasStoredMember(s, kTypeId, 2))
    {
        // A class registered at an older version writes that layout's placeholders.
        f32 zero = 0.0f;
        if (!s.SerializeFloat(zero, "") || (!hasFixed && !s.SerializeFloat(zero, "")))
            return false;
    }
    // Data without the fixed duration fields succeeds here and leaves both members as they were.
    return !hasFixed || (s.SerializeBool(m_bFixedDuration, "") && s.SerializeFloat(m_fFixedDuration, ""));
}

void qCEntityPlayAnimCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    qICineBloc::GetClassLabel(out);
    if (m_rAnimation.IsEmpty())
        return;
    qCTStringRef<> name;
    m_rAnimation.GetFileName(name);
    out.Append(" '"_qs);
    out.Append(name);
    out.Append("'"_qs);
}

f32 qCEntityPlayAnimCineBloc::GetDuration() const
{
    // The fixed duration wins even when no animation is set.
    if (m_bFixedDuration)
        return m_fFixedDuration;
    const qCAnimation* animation = m_rAnimation.Get();
    if (!animation || m_fSpeed == 0.0f)
        return 0.0f;
    // The sign of the speed does not matter: 3 s at speed -2 lasts 1.5 s, while 0.1 s at speed 2
    // would last 0.05 s and is raised to 0.1 s.
    return std::max(0.1f, std::max(0.0f, animation->GetDuration()) / std::fabs(m_fSpeed));
}

void qCEntityPlayAnimCineBloc::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    points.Resize(3);
    points[0] = qCVec2(0.0f, 0.0f);
    points[1] = qCVec2(m_fBlendTime, 1.0f);
    points[2] = qCVec2(GetDuration(), 1.0f);
}

void qCEntityPlayAnimCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass != 0)
        return;
    qCTString<> error;
    if (!m_rAnimation.CheckFileExists(error))
        report.AddWarning(error, object);
}

void qCEntityPlayAnimCineBloc::Activate()
{
    qICineBloc::Activate();
    BindSelector();
    if (m_pCinematic)
        if (auto* settings = static_cast<qIEntityCpntSettings*>(
                m_pCinematic->FindOwnerOfKind(qIEntityCpntSettings::GetStaticMetaClass())))
        {
            // The picker gets an owner only when the cinematic belongs to component settings.
            m_oCpntPicker.m_pOwner = settings;
            m_oCpntPicker.m_pRequiredClass = qCEntityCpntAnimPlayerSettings::GetStaticMetaClass();
            m_oCpntPicker.m_bAcceptAny = true;
        }
    // Loading now also lets GetDuration see the animation's real length before the bloc starts.
    LoadAnimation();
}

// Runs at activation and again before each play, so a reference that did not resolve the first
// time gets another try.
void qCEntityPlayAnimCineBloc::LoadAnimation()
{
    // A loaded animation stays loaded.
    if (!m_rAnimation.IsEmpty() && !m_rAnimation.Get())
        m_rAnimation.Resolve();
}

void qCEntityPlayAnimCineBloc::OnSceneChanged()
{
    ReresolveSelector();
}

qCEntityCpntAnimPlayer* qCEntityPlayAnimCineBloc::FindAnimPlayer(qCEntity* entity) const
{
    const qIMetaClass* playerClass = qCEntityCpntAnimPlayer::GetStaticMetaClass();
    if (m_oSelector.m_bThisEntity)
        return static_cast<qCEntityCpntAnimPlayer*>(m_oCpntPicker.PickOfType(entity, playerClass));
    // A name id of 0 takes the first anim player of the entity; any other id needs a component
    // whose settings carry that name, so one without settings is passed over.
    const u32 wanted = m_oAnimPlayerName.GetId();
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
    {
        if (!cpnt || !cpnt->GetMetaClass()->IsKindOf(playerClass))
            continue;
        if (wanted == 0 || (cpnt->GetSettings() && cpnt->GetSettings()->GetName().GetId() == wanted))
            return static_cast<qCEntityCpntAnimPlayer*>(cpnt);
    }
    return nullptr;
}

void qCEntityPlayAnimCineBloc::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    m_fLocalTime = 0.0f;
    // The entity and its player are found once, and kept until deactivation or the entity's
    // removal.
    if (!m_pEntity)
    {
        // When nothing is retrieved the pointer stays null, and the next start searches again.
        m_pEntity = m_oSelector.Retrieve();
        if (m_pEntity)
        {
            m_pAnimPlayer = FindAnimPlayer(m_pEntity);
            // Connected even when no player was found, because m_pEntity alone must not outlive
            // the entity.
            m_pEntity->m_oDespawnListeners.ConnectMember<&qCEntityPlayAnimCineBloc::OnEntityRemoved>(this);
        }
    }
    if (m_pAnimPlayer)
        PlayOn();
}

void qCEntityPlayAnimCineBloc::OnEntityRemoved(qCEntity* entity)
{
    if (entity != m_pEntity)
        return;
    // A pooled entity keeps its list: the bloc leaves it, so a later despawn reaches no freed bloc.
    entity->m_oDespawnListeners.RemoveMember<&qCEntityPlayAnimCineBloc::OnEntityRemoved>(this);
    // With both pointers null, ReleasePlayer has nothing left to do and the next start looks for
    // an entity afresh.
    m_pEntity = nullptr;
    m_pAnimPlayer = nullptr;
}

void qCEntityPlayAnimCineBloc::PlayOn()
{
    LoadAnimation();
    if (!m_rAnimation.Get())
    {
        m_pAnimPlayer = nullptr;
        return;
    }
    if (qCAnimGraphic3dObject* graphic = m_pAnimPlayer->GetAnimatedGraphic())
        if (graphic->GetSkeleton())
            m_oNode.SetSkeleton(graphic->GetSkeleton());
    m_oNode.SetAnimation(m_rAnimation.GetPointer());
    m_oNode.m_fTime = 0.0f;
    // A fixed span can outlast its animation, such as 5 s over a 1 s clip, so it loops; otherwise
    // the span comes from the animation's own length.
    m_oNode.m_bLoop = m_bFixedDuration;
    m_oNode.m_eRootMotion = m_eRootMotion;
    if (m_eRootMotion != qSRootMotion::None)
        m_oNode.m_fPreviousTime = 0.0f;
    // Comes last, so the player receives a node that is already set up. The same pointer is the
    // key ReleasePlayer uses to remove the input.
    m_pAnimPlayer->SetCurrentInput(this, m_fBlendTime);
}

void qCEntityPlayAnimCineBloc::OnStop(const qSTime& time)
{
    qICineBloc::OnStop(time);
}

void qCEntityPlayAnimCineBloc::OnUpdate(const qSTime& time)
{
    qCGameScene* scene = GameSceneOf(*this);
    // While the cinematic is stuck, a fixed-duration bloc keeps its animation moving on scene
    // time: 2.0 s plus a 0.016 s frame gives 2.016 s. Once it is no longer stuck, the cinematic's
    // time takes over again.
    if (m_pCinematic && m_pCinematic->GetPlayer().GetState().m_bIsStuck && m_bFixedDuration)
    {
        if (scene)
            m_fLocalTime += scene->GetSceneTime().m_fElapsed;
    }
    else
        m_fLocalTime = time.m_fTotal;
    m_oNode.m_fTime = m_fLocalTime;
}

void qCEntityPlayAnimCineBloc::ReleasePlayer()
{
    if (m_pEntity)
    {
        m_pEntity->m_oDespawnListeners.RemoveMember<&qCEntityPlayAnimCineBloc::OnEntityRemoved>(this);
        if (m_pAnimPlayer)
            m_pAnimPlayer->RemoveInput(this);
    }
    m_pEntity = nullptr;
    m_pAnimPlayer = nullptr;
}

void qCEntityPlayAnimCineBloc::Deactivate()
{
    // The player must let go of the bloc first, since its node still points at the animation
    // released on the next line.
    ReleasePlayer();
    m_rAnimation.Release();
    UnbindSelector();
    qICineBloc::Deactivate();
}
