/*
 * Builds a cinematic object whose timeline holds a wide mix of bloc classes and writes it out as
 * level seeds for a fuzz corpus. AddCineBlocSeedObjects fills a level it is given; the test never
 * calls it directly but passes its address to WriteLevelSeedVersions once per table row, with a
 * meta class and a label. As every row shares that builder, a bloc added there reaches the seeds
 * of all rows. The test is disabled by its name prefix, so it runs only when disabled tests are
 * asked for, and it needs Q_SEED_DIR to be set.
 */
#include "cameras/SpotLightShadowMaskGo.h"
#include "cinematics/AttachCineBlocs.h"
#include "cinematics/CinematicGo.h"
#include "cinematics/EntityCineBlocs.h"
#include "cinematics/EntityPlayAnimCineBloc.h"
#include "cinematics/LevelLoadBloc.h"
#include "cinematics/LogicCineBlocs.h"
#include "cinematics/MethodCineBlocs.h"
#include "cinematics/ObjectCineBlocs.h"
#include "cinematics/ParticleCineBloc.h"
#include "cinematics/SceneCineBlocs.h"
#include "cinematics/SoundCineBloc.h"
#include "effects/LevelSeedsTestSupport.h"
#include "game_framework/BuiltinGameCalls.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace
{
// A cinematic object holding one bloc of each class here, its fields away from their defaults.
void AddCineBlocSeedObjects(qCGameLevel& level)
{
    auto* go = new qCCinematicGo();
    go->SetName("Cine"_qs);
    level.AddGameObject(go);
    qCCinematic& cine = go->GetComponent().GetCinematic();
    auto* value = new qCCineBlocObjectValueSet;
    // The path spells the name given to the object above, so the bloc targets the object that
    // holds it; rename both together.
    value->m_pTargetGoPtr.SetPath("level:Cine"_qs);
    value->m_bBoolValue = true;
    cine.AddBloc(value);
    auto* call = new qCCineBlocGameCall;
    call->m_bIgnoreOnSkip = true;
    // One call is added so that the signal is not stored with an empty call list.
    call->m_oGameSignal.AddCall(new qCLogGameCall(), true);
    cine.AddBloc(call);
    auto* event = new qCGoNamedEventCineBloc;
    event->m_sEventName = "Open"_qs;
    cine.AddBloc(event);
    auto* delegate = new qCCineBlocDelegate;
    delegate->m_bOnlyOnSkip = true;
    cine.AddBloc(delegate);
    auto* lasting = new qCCineBlocDelegateDuration;
    lasting->m_bInvokeOnUpdate = true;
    cine.AddBloc(lasting);
    auto* move = new qCCineBlocDummyAnim;
    move->m_eEase = qSEase::InOutSine;
    move->m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
    cine.AddBloc(move);
    // No field is set on this bloc, so it enters the seed as its constructor leaves it; the same
    // goes for the others passed straight from new.
    cine.AddBloc(new qCObjectLookAtCineBloc);
    auto* show = new qCShowHideCineBloc;
    show->m_bShow = false;
    cine.AddBloc(show);
    auto* grade = new qCCineBlocRenderSettings;
    // This function adds no object named Grade, nor one named Mask for the shadow mask bloc below,
    // so these two paths name nothing built here.
    grade->m_oRenderSettingsGos.Append("level:Grade"_qs);
    cine.AddBloc(grade);
    cine.AddBloc(new qCLightOverrideCineBloc);
    cine.AddBloc(new qCPreventPhysicWorldUpdateCineBloc);
    cine.AddBloc(new qCEntityTeleportCineBloc);
    auto* sender = new qCEntityNamedEventSenderCineBloc;
    sender->m_bToGameScene = true;
    cine.AddBloc(sender);
    auto* activate = new qCActivateEntityCpntCineBloc;
    activate->m_eMode = qSActivateEntityCpntCineBlocMode::Link;
    cine.AddBloc(activate);
    cine.AddBloc(new qCFloatRampMethodCineBloc);
    auto* noise = new qCFloatNoiseMethodCineBloc;
    // Unlike the 0.5, 1 and 2 used for other fields here, 0.1 has no exact binary form, so its
    // text needs enough digits to give the same float back.
    noise->m_fFadeInDuration = 0.1f;
    cine.AddBloc(noise);
    auto* load = new qCLevelLoadBloc;
    load->m_rrStream.Set("Levels"_qs, "Game\\Game_Sub.level.ot"_qs);
    cine.AddBloc(load);
    cine.AddBloc(new qCGoBoneAttachCineBloc);
    auto* controller = new qCCineControlerCineBloc;
    controller->m_bStretch = true;
    cine.AddBloc(controller);
    cine.AddBloc(new qCCameraActiveLightCineBloc);
    auto* sound = new qCCineBlocSound;
    sound->m_oDesc.m_rSound.Set("Sounds"_qs, "Click.ogg"_qs);
    cine.AddBloc(sound);
    cine.AddBloc(new qCCineBlocParticle);
    auto* play = new qCEntityPlayAnimCineBloc;
    play->m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    play->m_fSpeed = 0.5f;
    play->m_eRootMotion = qSRootMotion::TranslationXZRotationY;
    // The flag and the length are set as a pair, so the seed holds a fixed duration that is
    // switched on and not zero.
    play->m_bFixedDuration = true;
    play->m_fFixedDuration = 2.0f;
    cine.AddBloc(play);
    auto* mask = new qCSpotLightShadowMaskCineBloc;
    mask->m_pShadowMask.SetPath("level:Mask"_qs);
    cine.AddBloc(mask);
}
} // namespace

// Writes the level text and binary seeds (Q_SEED_DIR: the fuzz corpus folder), each read back.
TEST(CineBlocSeeds, DISABLED_WriteFuzzSeeds)
{
    // Comes first because the table below already asks the classes for their meta classes.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // getenv gives null for an unset variable; the assertion ends the test before that null can
    // reach the writer.
    ASSERT_NE(dir, nullptr);
    // Lists twelve of the classes the builder adds. The others have no row of their own but are
    // still in the level built for each row. A class listed here should also be added by the
    // builder, or its seeds would hold no bloc of it.
    const std::pair<const qIMetaClass*, const char*> classes[] = {
        {qCCineBlocGameCall::GetStaticMetaClass(), "GameCall"},
        {qCCineBlocDelegate::GetStaticMetaClass(), "Delegate"},
        {qCCineBlocDelegateDuration::GetStaticMetaClass(), "DelegateDuration"},
        {qCCineBlocDummyAnim::GetStaticMetaClass(), "ObjectMove"},
        {qCShowHideCineBloc::GetStaticMetaClass(), "ShowHide"},
        {qCEntityNamedEventSenderCineBloc::GetStaticMetaClass(), "EntityNamedEvent"},
        {qCActivateEntityCpntCineBloc::GetStaticMetaClass(), "ActivateCpnt"},
        {qCFloatNoiseMethodCineBloc::GetStaticMetaClass(), "NoiseMethod"},
        {qCCineControlerCineBloc::GetStaticMetaClass(), "CineController"},
        {qCCineBlocSound::GetStaticMetaClass(), "Sound"},
        {qCEntityPlayAnimCineBloc::GetStaticMetaClass(), "EntityPlayAnim"},
        {qCSpotLightShadowMaskCineBloc::GetStaticMetaClass(), "SpotLightShadowMask"},
    };
    // The label completes the name, as in Cine_Blocs_GameCall, so labels must differ for the rows
    // to get names of their own.
    for (const auto& [meta, label] : classes)
        WriteLevelSeedVersions(dir, meta, std::string("Cine_Blocs_") + label, &AddCineBlocSeedObjects);
}
