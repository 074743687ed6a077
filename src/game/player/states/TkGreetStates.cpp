/*
 * Runs two timed entity states that share one shape: CanEnter tests the conditions, OnActivate
 * loads m_fRemaining, and UpdateState counts it down, returning 1 once the state is over. The
 * greet switches on one of two linked greeting components, points the entity's dialog actor at the
 * player's and counts itself in the scene's dialog context; OnDeactivate undoes all three. Its
 * cooldown is measured from m_fLastGreet, which both activation and deactivation write. The
 * celebration is driven by the taken flag of the collectible context, which it clears on entry so
 * that one flag gives one celebration.
 */
#include "game/player/states/TkGreetStates.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

namespace
{
void FillGreetMeta(qIMetaClass* meta, const char* label, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
    AddCategory(meta, MetaCategoryWipTiklins());
}
void FillGreetSettings(qIMetaClass* meta)
{
    FillGreetMeta(meta, " Enhanced State - Greet", qCTkEntityCpntEnhancedStateGreetSettings::kVersionMinor);
}
void FillCelebrationSettings(qIMetaClass* meta)
{
    FillGreetMeta(meta, " Enhanced State - Celebration", qCTkEntityCpntEnhancedStateCelebrationSettings::kVersionMinor);
}

qCTkGameScene* TkSceneOf(const qCEntity* entity)
{
    // The result is null for a null entity and also for a scene that is not a qCTkGameScene, so
    // callers must test it before asking for a context.
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}

qCTkEntityCpntDialogActor* DialogActorOf(const qCEntity* entity)
{
    return entity ? static_cast<qCTkEntityCpntDialogActor*>(entity->FindCpnt(qCTkEntityCpntDialogActor::s_pMetaClass))
                  : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateGreetSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillGreetSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateGreet, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateCelebrationSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillCelebrationSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateCelebration, qCEntityCpntEnhancedState, MetaClassOption_None,
                      nullptr)

qCTkEntityCpntEnhancedStateGreetSettings::qCTkEntityCpntEnhancedStateGreetSettings()
{
    m_oGreetCpntPicker.m_pOwner = this;
    m_oStage3GreetCpntPicker.m_pOwner = this;
}

bool qCTkEntityCpntEnhancedStateGreetSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s) || !s.SerializeFloat(m_fCooldown, "") ||
        !s.SerializeFloat(m_fGreetDistance, "") || !s.SerializeObject(m_oGreetCpntPicker, ""))
        return false;
    // The first three fields are in every stored layout; later ones were appended by minor version
    // and must be read in this order. Data of minor 1, for example, holds the cooldown spread but
    // no durations, so those keep their defaults of 1.5 s and 0.5 s.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return (v < 1 || s.SerializeFloat(m_fCooldownSpread, "")) &&
           (v < 2 || (s.SerializeFloat(m_fDurationSpread, "") && s.SerializeFloat(m_fDuration, ""))) &&
           (v < 3 || s.SerializeObject(m_oStage3GreetCpntPicker, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateGreetSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateGreet::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateCelebrationSettings::Serialize(qISerializer& s)
{
    return qCEntityCpntEnhancedStateSettings::Serialize(s) && s.SerializeFloat(m_fDuration, "");
}

const qIMetaClass* qCTkEntityCpntEnhancedStateCelebrationSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateCelebration::s_pMetaClass;
}

// --- Greet -----------------------------------------------------------------------------------

qCTkGameScene* qCTkEntityCpntEnhancedStateGreet::GetTkScene() const
{
    return TkSceneOf(m_pEntity);
}

f32 qCTkEntityCpntEnhancedStateGreet::SceneTime() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

void qCTkEntityCpntEnhancedStateGreet::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateGreetSettings* settings = GetGreetSettings();
    if (!settings || !m_pEntity)
        return;
    m_pGreet = settings->m_oGreetCpntPicker.Pick(m_pEntity);
    m_pStage3Greet = settings->m_oStage3GreetCpntPicker.Pick(m_pEntity);
}

void qCTkEntityCpntEnhancedStateGreet::UnresolveLinks()
{
    // m_pActive points at one of the two linked greetings, so it has to be dropped together with
    // them.
    m_pGreet = m_pStage3Greet = m_pActive = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateGreet::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    // The first greet may come at once.
    m_fLastGreet = -3.4028235e38f;
    m_fRemaining = 0.0f;
    m_pDialogActor = DialogActorOf(m_pEntity);
}

void qCTkEntityCpntEnhancedStateGreet::UnbindPersistentData()
{
    qCEntityCpntEnhancedState::UnbindPersistentData();
    m_pDialogActor = nullptr;
}

qIEntityCpnt* qCTkEntityCpntEnhancedStateGreet::ChosenGreeting() const
{
    const qCTkGameScene* scene = GetTkScene();
    const qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // Only a stage of exactly 3 selects the second greeting. Any other stage, or a scene without
    // progression, falls back to the ordinary one.
    return progression && progression->GetStage() == 3 ? m_pStage3Greet : m_pGreet;
}

bool qCTkEntityCpntEnhancedStateGreet::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateGreetSettings* settings = GetGreetSettings();
    // Both greetings must be linked even though one entry uses a single one, so ChosenGreeting
    // cannot return null after this test. The cooldown must be strictly exceeded: with 180 s and a
    // last greet at 20, entry opens just after 200.
    if (!settings || !m_pEntity || !qCEntityCpntEnhancedState::CanEnter() || !m_pGreet || !m_pStage3Greet ||
        !(SceneTime() - m_fLastGreet > settings->m_fCooldown))
        return false;
    const qCTkEntityCpntCharacterController* player = qSTkSceneSlots::GetPlayer(m_pEntity->GetScene());
    if (!player || !player->GetEntity())
        return false;
    if (m_pDialogActor && m_pDialogActor->IsBusy())
        return false;
    // Squared lengths avoid a square root, and height counts as well. With a distance of 3 the
    // limit is 9: an offset of (2, 0, 2) gives 8 and passes, while (3, 0, 0) gives 9 and is
    // refused.
    const qCVec3 d = player->GetEntity()->GetPosition() - m_pEntity->GetPosition();
    if (!(d.Dot(d) < settings->m_fGreetDistance * settings->m_fGreetDistance))
        return false;
    const qCTkGameScene* scene = GetTkScene();
    const qCTkCutsceneSceneContext* cutscenes = scene ? scene->GetCutsceneSceneContext() : nullptr;
    // A scene without a cutscene context counts as having no cutscene playing.
    return !cutscenes || cutscenes->GetPlayingCount() == 0;
}

void qCTkEntityCpntEnhancedStateGreet::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    m_fLastGreet = SceneTime();
    const qCTkEntityCpntEnhancedStateGreetSettings* settings = GetGreetSettings();
    // The random fraction is stretched over twice the spread and shifted back by one spread, which
    // centres the result on m_fDuration. With 1.5 and 0.5, a fraction of 0 gives 1.0 s and a
    // fraction of 0.5 gives 1.5 s.
    if (settings)
        m_fRemaining = settings->m_fDuration + qRandFraction1000() * 2.0f * settings->m_fDurationSpread -
                       settings->m_fDurationSpread;
    // The choice is made once and remembered, because the story stage may change while the
    // greeting runs.
    m_pActive = ChosenGreeting();
    if (m_pActive)
        m_pActive->Activate();
    // The target is the player's own dialog actor, and is null when the player's entity has none.
    if (m_pDialogActor)
        if (const qCTkEntityCpntCharacterController* player = qSTkSceneSlots::GetPlayer(m_pEntity->GetScene()))
            m_pDialogActor->SetGreetTarget(DialogActorOf(player->GetEntity()));
    // This +1 is balanced by the -1 in OnDeactivate; changing one without the other would leave
    // the scene's greeting count off.
    if (qCTkDialogSceneContext* dialogs = m_pEntity ? qCTkDialogSceneContext::Find(m_pEntity->GetScene()) : nullptr)
        dialogs->AddGreeting(1);
}

i32 qCTkEntityCpntEnhancedStateGreet::UpdateState(const qSTime& time)
{
    m_fRemaining -= time.m_fElapsed;
    if (m_fRemaining < 0.0f)
        return 1;
    // The greeting component may finish before the timer does. Once neither of the two is active,
    // the state ends early.
    if (!(m_pGreet && m_pGreet->IsActive()) && !(m_pStage3Greet && m_pStage3Greet->IsActive()))
        return 1;
    const qCTkGameScene* scene = GetTkScene();
    const qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    // Play state 0 is "Cutscene".
    return world && world->GetPlayState() == 0 ? 1 : 0;
}

void qCTkEntityCpntEnhancedStateGreet::OnDeactivate()
{
    const qCTkEntityCpntEnhancedStateGreetSettings* settings = GetGreetSettings();
    // This replaces the time stored on entry, so the cooldown runs from the end of the greet.
    // Moving it back by a random part of the spread shortens the wait: ending at 100 with a spread
    // of 25 and a fraction of 0.4 stores 90, so a cooldown of 180 is over after 270 instead of
    // 280.
    m_fLastGreet = SceneTime() - qRandFraction1000() * (settings ? settings->m_fCooldownSpread : 0.0f);
    // The greeting switched on when entering, whatever the stage is now.
    if (m_pActive)
        m_pActive->Deactivate();
    m_pActive = nullptr;
    if (m_pDialogActor)
        m_pDialogActor->SetGreetTarget(nullptr);
    if (qCTkDialogSceneContext* dialogs = m_pEntity ? qCTkDialogSceneContext::Find(m_pEntity->GetScene()) : nullptr)
        dialogs->AddGreeting(-1);
    qCEntityCpntEnhancedState::OnDeactivate();
}

// --- Celebration -----------------------------------------------------------------------------

bool qCTkEntityCpntEnhancedStateCelebration::CanEnter() const
{
    const qCTkGameScene* scene = TkSceneOf(m_pEntity);
    const qCTkCollectibleSceneContext* collectibles = scene ? scene->GetCollectibleSceneContext() : nullptr;
    // The flag is only read here. If the base class refuses entry, it stays set and the
    // celebration can still start later.
    return collectibles && collectibles->IsTaken() && qCEntityCpntEnhancedState::CanEnter();
}

void qCTkEntityCpntEnhancedStateCelebration::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkGameScene* scene = TkSceneOf(m_pEntity);
    // Clearing the flag on entry keeps CanEnter from accepting the same collectible again when
    // this celebration is over.
    if (qCTkCollectibleSceneContext* collectibles = scene ? scene->GetCollectibleSceneContext() : nullptr)
        collectibles->SetTaken(false);
    const auto* settings = static_cast<const qCTkEntityCpntEnhancedStateCelebrationSettings*>(m_pSettings);
    m_fRemaining = settings ? settings->m_fDuration : 2.5f;
}

i32 qCTkEntityCpntEnhancedStateCelebration::UpdateState(const qSTime& time)
{
    m_fRemaining -= time.m_fElapsed;
    // The test is strict, so a remainder of exactly 0 lasts one more update.
    return m_fRemaining < 0.0f ? 1 : 0;
}
