/*
 * Poses one character per activation: it finds a controller on the target spawner's character, or
 * on its own entity when there is no target, and starts an animation on its main and second state
 * machines. The settings carry the target, the two animation indexes and their options, and
 * OnActivate reads them once. The component then keeps bare pointers to the spawner and the
 * controller. Listeners on the spawner guard them, so wherever the links are dropped Forget
 * disconnects first and clears after.
 */
#include "game/cutscenes/TkCinematicPlayAnim.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkPlayAnimState.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillPlayAnimSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins CinematicPlayAnim"_qs);
    metaClass->SetVersion(qCTkEntityCpntCinematicPlayAnimSettings::kVersionMajor,
                          qCTkEntityCpntCinematicPlayAnimSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Valid indexes run from 0 to count - 1: for the main list of 60, 59 passes and 60 fails the whole
// read. Saving and releasing skip the range test.
bool SerializeAnim(qISerializer& s, u32& anim, u32 count, const char* layer)
{
    if (!s.SerializeUInt(anim, ""))
        return false;
    if (!s.IsSaving() && !s.IsReleasing() && anim >= count)
    {
        s.ReportError("qCTkEntityCpntCinematicPlayAnimSettings: %s animation %u is past the %u of its list", layer, anim,
                      count);
        return false;
    }
    return true;
}

// Takes the first state, in the machine's order, that is of this class or derives from it. Null
// means no machine or no such state, and the caller then leaves that layer alone.
qCTkEntityCpntEnhancedStatePlayAnim* PlayState(const qCEntityCpntEnhancedStateMachine* machine)
{
    if (!machine)
        return nullptr;
    for (qCEntityCpntEnhancedState* state : machine->GetStates())
        if (auto* play = dynamic_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(state))
            return play;
    return nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCinematicPlayAnimSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPlayAnimSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCinematicPlayAnim, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntCinematicPlayAnimSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Saving goes by the class's current version, reading by the version stored with the data.
    // Data of 1.0 ends after the base, so the fields keep their defaults: the main layer plays
    // kIdle and the top layer plays nothing.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.IsReleasing() && minor < 1)
        return true;
    // This order is the stored layout. The chain stops at the first failure, so nothing is read
    // from a wrong position.
    return m_oTarget.Serialize(s) && s.SerializeBool(m_bPlayMain, "") && s.SerializeObject(m_oMainOptions, "") &&
           SerializeAnim(s, m_eMainAnim, kMainAnimCount, "the main") && s.SerializeBool(m_bPlayTop, "") &&
           s.SerializeObject(m_oTopOptions, "") && SerializeAnim(s, m_eTopAnim, kTopAnimCount, "the top");
}

const qIMetaClass* qCTkEntityCpntCinematicPlayAnimSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCinematicPlayAnim::s_pMetaClass;
}

void qCTkEntityCpntCinematicPlayAnimSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oTarget.Get(2);
}

void qCTkEntityCpntCinematicPlayAnimSettings::Reresolve()
{
    m_oTarget._Reresolve();
}

void qCTkEntityCpntCinematicPlayAnimSettings::UnloadResources()
{
    // The reverse of LoadResources: the link goes first, the base last.
    m_oTarget.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

// Listeners are tied to an object's address, so copying the pointers is not enough. Without its
// own connection the copy would keep pointing at a spawner that has gone.
qCTkEntityCpntCinematicPlayAnim::qCTkEntityCpntCinematicPlayAnim(const qCTkEntityCpntCinematicPlayAnim& other)
    : qIEntityCpnt(other)
    , m_pTarget(other.m_pTarget)
    , m_pController(other.m_pController)
{
    if (m_pTarget)
        ListenToTarget();
}

qCTkEntityCpntCinematicPlayAnim::~qCTkEntityCpntCinematicPlayAnim()
{
    Forget();
}

void qCTkEntityCpntCinematicPlayAnim::ListenToTarget()
{
    m_pTarget->GetDeactivatedAllRelay().ConnectMember<&qCTkEntityCpntCinematicPlayAnim::_OnTargetGone>(this);
    // A spawner whose level goes is freed with it: the link must not outlive it.
    m_pTarget->GetExitListeners().ConnectMember<&qCTkEntityCpntCinematicPlayAnim::_OnSpawnerExitScene>(this);
}

void qCTkEntityCpntCinematicPlayAnim::OnActivate()
{
    auto* settings = static_cast<qCTkEntityCpntCinematicPlayAnimSettings*>(m_pSettings);
    if (!settings)
        return;
    // A copy arrives with its source's links: they give way to its own.
    Forget();
    // A target that resolves but has no entity leaves character null. It does not fall back to the
    // component's own entity, so nothing plays.
    m_pTarget = static_cast<qCEntitySpawnerGo*>(settings->m_oTarget.GetTarget());
    const qCEntity* character = m_pEntity;
    if (m_pTarget)
    {
        ListenToTarget();
        character = m_pTarget->GetEntity();
    }
    m_pController = character ? static_cast<qCTkEntityCpntBaseController*>(
                                    character->FindCpnt(qCTkEntityCpntBaseController::GetStaticMetaClass()))
                              : nullptr;
    if (!m_pController)
        return;
    // The two layers are independent: either may play alone, and a missing play state on one
    // machine does not hold back the other.
    if (settings->m_bPlayMain)
        if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayState(m_pController->GetMainStateMachine()))
            play->Play(i32(settings->m_eMainAnim), settings->m_oMainOptions);
    if (settings->m_bPlayTop)
        if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayState(m_pController->GetSecondStateMachine()))
            play->Play(i32(settings->m_eTopAnim), settings->m_oTopOptions);
}

// May be called repeatedly, since a null target skips the removals. It also runs from inside the
// spawner's own signals, so the listeners are then removed while that signal is being sent. Any
// connection added to ListenToTarget needs its removal here.
void qCTkEntityCpntCinematicPlayAnim::Forget()
{
    if (m_pTarget)
    {
        m_pTarget->GetDeactivatedAllRelay().RemoveMember<&qCTkEntityCpntCinematicPlayAnim::_OnTargetGone>(this);
        m_pTarget->GetExitListeners().RemoveMember<&qCTkEntityCpntCinematicPlayAnim::_OnSpawnerExitScene>(this);
    }
    m_pTarget = nullptr;
    m_pController = nullptr;
}

void qCTkEntityCpntCinematicPlayAnim::_OnTargetGone(qCEntity*)
{
    Forget();
}

void qCTkEntityCpntCinematicPlayAnim::_OnSpawnerExitScene(qIGameSceneObject*)
{
    Forget();
}

void qCTkEntityCpntCinematicPlayAnim::OnDeactivate()
{
    // The animations play on.
    Forget();
}
