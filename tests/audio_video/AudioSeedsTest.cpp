// Writes the level text and binary seeds of every stored version of the audio classes: placed
// events and sounds, the calls, a receiver, the entity event component and, in an effect's
// timeline, the event blocs and the event entry, a category, a mix and a groups preload object
// (Q_SEED_DIR: the fuzz corpus folder).
#include "audio_video/audio/SoundCalls.h"
#include "audio_video/entity/EntityCpntFModEvent.h"
#include "audio_video/entity/EntityCpntFModGlobalParam.h"
#include "audio_video/fmod/EventGroups.h"
#include "audio_video/fmod/FModCineBlocs.h"
#include "audio_video/fmod/FModEventGo.h"
#include "audio_video/fmod/FModGameCalls.h"
#include "audio_video/fmod/Mix.h"
#include "effects/framework/FModEventVisualEffect.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "game_objects/Timer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace AudioSeeds
{
// Fills any holder's event with the same bank set, id and volume, so the seeds differ in the class
// that stores the event and not in the event itself. The parameter is appended, not replaced: a
// second call on the same event would leave two "speed" entries.
void SetEvent(qCFModDataDrivenEvent& event)
{
    event.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    qStudio::ParseGuid("{6a1c0001-0000-4000-8000-000000000003}", event.m_oId);
    event.m_fVolume = 0.5f;
    qCFModDataDrivenEventParameter* parameter = event.m_vParameters.AppendDefault();
    parameter->m_sName = "speed"_qs;
    parameter->m_fValue = 3.0f;
}

// Builds one level in which the objects refer to each other by name. Paths such as
// "level:Receiver" and "level:Category" and the message "Bell" are plain text matched to names set
// elsewhere in this function, so renaming an object means changing the places that name it too.
void AddSeedObjects(qCGameLevel& level)
{
    auto* go = new qCBasicFModEventGo;
    go->SetName("Event"_qs);
    SetEvent(go->m_oEvent);
    go->m_bPlayOnStart = go->m_bSaveWhetherPlaying = true;
    level.AddGameObject(go);

    auto* timer = new qCTimerGo;
    timer->SetName("Timer"_qs);
    auto* play = new qCFModEventCall;
    SetEvent(play->m_oEvent);
    play->m_bStopPreviousInstance = false;
    // Names the receiver, which is created and added further down: at this point only the path is
    // stored.
    play->m_pPlayPosGoPtr.SetPath("level:Receiver"_qs);
    // Three calls of different classes go on this one signal, so the seed holds a call list of
    // mixed types as well as each call's own fields.
    timer->GetAllLoopsEndSignal().AddCall(play, true);
    auto* reverb = new qCFModEventGlobalReverbCall;
    reverb->m_oPreset.m_sName = "Cave"_qs;
    timer->GetAllLoopsEndSignal().AddCall(reverb, true);
    auto* bell = new qCSpatiatializedEventGameCall;
    bell->m_sMessage = "Bell"_qs;
    bell->m_fRadius = 4.0f;
    timer->GetAllLoopsEndSignal().AddCall(bell, true);
    level.AddGameObject(timer);

    auto* receiver = new qCSpatiatializedEventReceiverGo;
    receiver->SetName("Receiver"_qs);
    receiver->SetPosition(qCVec3(1, 2, 3));
    // The same text as the message of the timer's bell call above.
    receiver->m_sMessageFilter = "Bell"_qs;
    auto* sound = new qCSoundCall;
    sound->m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Click.ogg"_qs);
    receiver->m_oSignal.AddCall(sound, true);
    level.AddGameObject(receiver);

    auto* spawner = new qCEntitySpawnerGo;
    spawner->SetName("Entity"_qs);
    auto* event = new qCEntityCpntFModEventSettings;
    SetEvent(event->m_oEvent);
    event->m_bLoop = event->m_bPause = true;
    // The parameter settings get the event settings at construction and are also appended to their
    // list by hand below, before the event settings go to the spawner.
    auto* parameter = new qCEntityCpntFModEventParamSettings(event);
    parameter->m_sName = "speed"_qs;
    parameter->m_oValue.m_oDefault.SetFloat(2.0f);
    event->m_vpParameters.Append(parameter);
    spawner->GetSettings().AddCpntSettings(event);
    auto* global = new qCEntityCpntFModGlobalParamSettings;
    global->m_sName = "wind"_qs;
    spawner->GetSettings().AddCpntSettings(global);
    level.AddGameObject(spawner);

    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("Settings"_qs);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    auto* entry = new qCFModEventVisualEffectSetting;
    entry->m_oEvent.Unload();
    SetEvent(entry->m_oEvent);
    entry->m_bUpdate3d = true;
    settings.m_oSetting.AddSettings(entry);
    auto* playBloc = new qCPlayFModEventCineBloc;
    SetEvent(playBloc->m_oEvent);
    // The stop bloc below carries the same identifier: that text is what pairs the two blocs.
    playBloc->m_sInstanceIdentifier = "Tone"_qs;
    playBloc->m_b3d = playBloc->m_bUpdate3d = playBloc->m_bStopOnBlocExit = true;
    playBloc->m_pPlayPosition.SetPath("level:Receiver"_qs);
    settings.m_oCine.AddBloc(playBloc);
    auto* stopBloc = new qCStopFModEventCineBloc;
    stopBloc->m_sInstanceIdentifier = "Tone"_qs;
    stopBloc->m_bForceStop = true;
    settings.m_oCine.AddBloc(stopBloc);
    level.AddGameObject(settingsGo);

    auto* category = new qCFModEventCategoryGo;
    category->SetName("Category"_qs);
    category->m_oCategory.m_sName = "bus:/SFX"_qs;
    category->m_fStartVolume = 0.5f;
    level.AddGameObject(category);
    auto* mix = new qCFModEventMixGo;
    mix->SetName("Mix"_qs);
    mix->m_uPriority = 3;
    // Two setups on the same category, alike but for the pause flag, so that both of its values
    // are stored in one mix.
    for (bool pause : {false, true})
    {
        auto* setup = new qCFModEventMixSetup;
        setup->m_pCategory.SetPath("level:Category"_qs);
        setup->m_oSetup.m_bPause = pause;
        setup->m_oSetup.SetVolume(0.5f);
        mix->AppendSetup(setup);
    }
    level.AddGameObject(mix);

    auto* preload = new qCFModEventGroupsPreloadGo;
    preload->SetName("Preload"_qs);
    preload->m_bLoadOnStart = true;
    preload->m_oGroups.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    preload->m_oGroups.AddGroup("Music"_qs);
    // An empty group name beside a real one, so the list also holds an entry without text.
    preload->m_oGroups.AddGroup(""_qs);
    level.AddGameObject(preload);
}

// The DISABLED_ prefix keeps GoogleTest from running this in a normal run, as it writes files; it
// takes --gtest_also_run_disabled_tests. With Q_SEED_DIR unset the assertion ends the test before
// anything is written.
TEST(AudioSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Each row is a class whose stored version is varied and the part of the seed name that stands
    // for it. Rows need distinct names, or their seeds would share one.
    const struct
    {
        const qIMetaClass* m_pMeta;
        const char* m_pName;
    } classes[] = {
        {qCFModDataDrivenEvent::GetStaticMetaClass(), "DataDrivenEvent"},
        {qCBasicFModEventGo::GetStaticMetaClass(), "BasicFModEventGo"},
        {qCFModEventCall::GetStaticMetaClass(), "FModEventCall"},
        {qCEntityCpntFModEventSettings::GetStaticMetaClass(), "EntityCpntFModEvent"},
        {qCPlayFModEventCineBloc::GetStaticMetaClass(), "PlayFModEventCineBloc"},
        {qCFModEventVisualEffectSetting::GetStaticMetaClass(), "FModEventVisualEffect"},
        {qCFModEventCategoryGo::GetStaticMetaClass(), "FModEventCategoryGo"},
    };
    // The bound is inclusive and read from the class itself: a current minor version of 2 gives
    // passes 0, 1 and 2, and a raised version adds its pass without a change here.
    for (const auto& c : classes)
        for (u16 minor = 0; minor <= c.m_pMeta->GetClassVersion().m_u16Minor; ++minor)
        {
            // A new level for each pass: AddSeedObjects only adds, so a reused level would hold
            // every object twice on the second pass.
            qCGameLevel level;
            AddSeedObjects(level);
            // For the first row and minor 0 the name is "Audio_DataDrivenEvent_1_0". The 1 is
            // fixed text; only the minor number follows the loop.
            WriteLevelSeeds(dir, std::string("Audio_") + c.m_pName + "_1_" + std::to_string(minor), level, c.m_pMeta,
                            minor);
        }
}
} // namespace AudioSeeds
